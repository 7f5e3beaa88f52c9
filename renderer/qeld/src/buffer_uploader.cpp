/*
 * Brings CPU arrays into device buffers in two steps: a thread copies the new part of each array
 * into a mapped upload buffer, and recorded commands copy the same bytes on to the default buffer.
 * After submitUploads, the barriers before, the copies and the barriers after are recorded in that
 * order. The GPU may run them only once waitUntilIdle has returned, and the next batch must wait
 * for it too, since submitting replaces the list. The record methods read that list without the
 * mutex, so no batch may be submitted while they run.
 */
#include "qeld/buffer_uploader.h"

#include <cstring>

#include "qeld/platform.h"

#include <velkor/platform/thread.h>

namespace QELD {

namespace {

std::atomic<uint64_t> bufferStampCounter{0};

// Buffer access bits of the barriers: read, then write.
constexpr uint32_t BufferAccessRead = 0x1;
constexpr uint32_t BufferAccessWrite = 0x2;
constexpr vlarn::RenderBarrierStages AllStages =
    vlarn::RenderBarrierStage::GRAPHICS | vlarn::RenderBarrierStage::COMPUTE | vlarn::RenderBarrierStage::COPY;

// One list per thread, reused between calls, so threads that record at the same time do not share
// it.
thread_local std::vector<vlarn::RenderBufferBarrier> barrierScratch;

} // namespace

// Adds half as much again and rounds up to a multiple of 256, so a slowly growing list does not
// need a new buffer each time. A size of 0 to 171 gives 256, 172 gives 258 and then 512, and 1000
// gives 1500 and then 1536.
uint64_t bufferUploadCapacity(uint64_t size) {
    const uint64_t wanted = (size * 3 < 514) ? 256 : size * 3 / 2;
    return (wanted + 255) / 256 * 256;
}

uint64_t nextBufferStamp() { return ++bufferStampCounter; }

BufferUploader::BufferUploader(vlarn::RenderWorker* worker) : worker_(worker) {
    running_ = true;
    thread_ = velkor::platform::start_guarded_thread("QELD Buffer", &BufferUploader::threadLoop, this);
}

BufferUploader::~BufferUploader() {
    {
        // Setting the flag under the mutex keeps the thread from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        running_ = false;
        stopRequested_ = true;
    }
    workCondition_.notify_all();
    thread_.join();
}

void BufferUploader::submitUploads(vlarn::RenderWorker* worker, const std::vector<BufferUpload>& uploads) {
    std::lock_guard lock(mutex_);
    // Only the descriptions are copied. The arrays and buffer pairs they point to must stay valid
    // and in place until the batch is done.
    uploads_ = uploads;
    for (BufferUpload& upload : uploads_) {
        BufferPair& pair = *upload.bufferPair;
        const uint64_t size = upload.count * upload.stride;
        // A missing buffer is created even when there is no data, so each pair ends up with one;
        // an existing pair is replaced only if it has data to copy and is too small.
        if (pair.defaultBuffer != nullptr &&
            (upload.data == nullptr || upload.first >= upload.count || pair.capacity >= size)) {
            continue;
        }
        // The views belong to the old default buffer, so they go before it is replaced.
        pair.formattedViews.clear();
        pair.capacity = bufferUploadCapacity(size);
        pair.uploadBuffer = worker->device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(pair.capacity));
        pair.defaultBuffer =
            worker->device->createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(pair.capacity, upload.usageFlags));
        pair.stamp = nextBufferStamp();
        for (vlarn::RenderFormat format : upload.formats) {
            pair.formattedViews.push_back(pair.defaultBuffer->createBufferFormattedView(format));
        }
        // The new buffer is empty, so the whole array has to be sent, not only the elements added
        // since the last upload.
        upload.first = 0;
    }
    pending_ = true;
    workCondition_.notify_all();
}

void BufferUploader::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idleCondition_.wait(lock, [this] { return !pending_; });
}

void BufferUploader::threadLoop() {
    setCurrentThreadName("QELD Buffer");
    std::unique_lock lock(mutex_);
    while (true) {
        workCondition_.wait(lock, [this] { return stopRequested_ || pending_; });
        if (stopRequested_) break;
        // The mutex stays locked during the copying, so a submitter or waiter cannot proceed
        // halfway through a batch.
        for (const BufferUpload& upload : uploads_) {
            if (!hasDataToCopy(upload)) continue;
            vlarn::RenderBuffer* buffer = upload.bufferPair->uploadBuffer.get();
            // A lost device maps nothing: the copy is skipped and the upload still completes.
            auto* mapped = static_cast<uint8_t*>(buffer->map());
            if (mapped == nullptr) continue;
            const uint64_t begin = upload.first * upload.stride;
            const uint64_t end = upload.count * upload.stride;
            // Source and destination use the same offset: with first 10, count 30 and stride 16,
            // bytes 160 to 480 are copied.
            memcpy(mapped + begin, static_cast<const uint8_t*>(upload.data) + begin, size_t(end - begin));
            const vlarn::RenderRange written = {begin, end};
            buffer->unmap(0, &written);
        }
        pending_ = false;
        idleCondition_.notify_all();
    }
    // Nobody waits on a stopped uploader.
    pending_ = false;
    idleCondition_.notify_all();
}

void BufferUploader::recordBarriersBefore(vlarn::RenderWorker* worker) {
    std::vector<vlarn::RenderBufferBarrier>& barriers = barrierScratch;
    barriers.clear();
    for (const BufferUpload& upload : uploads_) {
        if (hasDataToCopy(upload)) barriers.push_back({upload.bufferPair->defaultBuffer.get(), BufferAccessWrite});
    }
    worker->commandList->barriers(vlarn::RenderBarrierStage::COPY, barriers.data(), uint32_t(barriers.size()),
                                  nullptr, 0);
}

void BufferUploader::recordCopies(vlarn::RenderWorker* worker) {
    for (const BufferUpload& upload : uploads_) {
        if (!hasDataToCopy(upload)) continue;
        BufferPair& pair = *upload.bufferPair;
        const uint64_t offset = upload.first * upload.stride;
        worker->commandList->copyBufferRegion({pair.defaultBuffer.get(), offset}, {pair.uploadBuffer.get(), offset},
                                              (upload.count - upload.first) * upload.stride);
        // The buffer object is the same but its contents change, so it gets a new stamp.
        pair.stamp = nextBufferStamp();
    }
}

void BufferUploader::recordBarriersAfter(vlarn::RenderWorker* worker) {
    std::vector<vlarn::RenderBufferBarrier>& barriers = barrierScratch;
    barriers.clear();
    for (const BufferUpload& upload : uploads_) {
        if (hasDataToCopy(upload)) barriers.push_back({upload.bufferPair->defaultBuffer.get(), BufferAccessRead});
    }
    worker->commandList->barriers(AllStages, barriers.data(), uint32_t(barriers.size()), nullptr, 0);
}

} // namespace QELD
