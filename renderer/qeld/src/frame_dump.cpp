/*
 * Records shrunken copies of presented frames to a file without making the render thread wait for
 * the disk. A capture records a GPU copy into one readback buffer, and the next capture, or a
 * direct flush, maps that buffer, downsamples the pixels and queues them. A writer thread takes
 * records off the queue and appends them to the file. The queue, the drop count and the pause and
 * stop flags are shared between the threads under one mutex; the pending copy and the start time
 * belong to the capturing side and have no lock.
 */
#include "qeld/frame_dump.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <velkor/platform/clock.h>
#include <velkor/platform/thread.h>

#include "qeld/screen_pass.h"

namespace QELD {

// No folder means no dump. For seconds, "5-10" sets both ends and "5" only the start; an end that
// is not read keeps the default of the settings.
std::optional<FrameDumpSettings> parseFrameDumpSettings(const char* folder, const char* seconds, const char* rate) {
    if (folder == nullptr || folder[0] == '\0') return std::nullopt;
    FrameDumpSettings settings;
    settings.folder = folder;
    if (seconds != nullptr) {
        double start = 0.0, end = 0.0;
        const int read = sscanf(seconds, "%lf-%lf", &start, &end);
        if (read >= 1) settings.startSeconds = start;
        if (read == 2) settings.endSeconds = end;
    }
    if (rate != nullptr) {
        const long value = strtol(rate, nullptr, 10);
        // Text without a leading number, zero, negative and too large values all become 0; "30"
        // gives 30.
        settings.rate = value > 0 && value <= INT32_MAX ? int32_t(value) : 0;
    }
    return settings;
}

// Averages square blocks of n by n pixels into tightly packed 8-bit RGB; alpha is ignored. The
// width alone picks n, so that the result is at most 640 wide: 1280 gives n = 2 and 640 columns,
// 1000 gives n = 2 and 500. Columns and rows that do not fill a block at the right and bottom
// edges are left out.
void downsampleFrame(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch, bool wide,
                     uint32_t* outWidth, uint32_t* outHeight, std::vector<uint8_t>& rgb) {
    const uint32_t n = (width + 639) / 640;
    const uint32_t w = n == 0 ? 0 : width / n;
    const uint32_t h = n == 0 ? 0 : height / n;
    *outWidth = w;
    *outHeight = h;
    rgb.assign(size_t(w) * h * 3, 0);
    const uint32_t bytesPerPixel = wide ? 8 : 4;
    // A wide channel has 16 bits, low byte first, so the odd offsets pick its high byte and both
    // formats give 8-bit values.
    const uint32_t channelOffsets[3] = {wide ? 1u : 0u, wide ? 3u : 1u, wide ? 5u : 2u};
    const uint32_t blockArea = n * n;
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            uint32_t sums[3] = {0, 0, 0};
            for (uint32_t by = 0; by < n; by++) {
                const uint8_t* row = pixels + size_t(y * n + by) * rowPitch;
                for (uint32_t bx = 0; bx < n; bx++) {
                    const uint8_t* pixel = row + size_t(x * n + bx) * bytesPerPixel;
                    for (int c = 0; c < 3; c++) sums[c] += pixel[channelOffsets[c]];
                }
            }
            uint8_t* out = &rgb[(size_t(y) * w + x) * 3];
            for (int c = 0; c < 3; c++) out[c] = uint8_t(sums[c] / blockArea);
        }
    }
}

std::unique_ptr<FrameDump> FrameDump::create() {
    std::optional<FrameDumpSettings> settings = parseFrameDumpSettings(
        getenv("QELD_FRAME_DUMP"), getenv("QELD_FRAME_DUMP_SECONDS"), getenv("QELD_FRAME_DUMP_RATE"));
    if (!settings) return nullptr;
    return create(*settings);
}

// A failure to create the folder is not reported by itself: it shows when the first file can't be
// opened. The object exists only with both files open, and it then owns them.
std::unique_ptr<FrameDump> FrameDump::create(const FrameDumpSettings& settings) {
    std::error_code error;
    std::filesystem::create_directories(settings.folder, error);
    const std::filesystem::path framesPath = settings.folder / "frames.bin";
    const std::filesystem::path sidesPath = settings.folder / "sides.tsv";
    FILE* frames = fopen(framesPath.c_str(), "wb");
    if (frames == nullptr) {
        fprintf(stderr, "QELD_FRAME_DUMP: can't write to %s\n", framesPath.c_str());
        return nullptr;
    }
    FILE* sides = fopen(sidesPath.c_str(), "w");
    if (sides == nullptr) {
        fclose(frames);
        fprintf(stderr, "QELD_FRAME_DUMP: can't write to %s\n", sidesPath.c_str());
        return nullptr;
    }
    return std::unique_ptr<FrameDump>(new FrameDump(settings, frames, sides));
}

FrameDump::FrameDump(const FrameDumpSettings& settings, FILE* frames, FILE* sides)
    : settings_(settings), frames_(frames), sides_(sides) {
    // Started in the body, once all members are constructed, because the loop uses the mutex, the
    // queue and the file at once.
    writer_ = velkor::platform::start_guarded_thread("QELD Frame Dump", &FrameDump::writerLoop, this);
}

// Clearing the pause lets the writer drain what is queued before it ends. The join has to come
// before the files are closed, as the writer may still be in a write. A copy still pending is not
// queued here.
FrameDump::~FrameDump() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
        paused_ = false;
    }
    queueCondition_.notify_all();
    writer_.join();
    readbackBuffer_.reset();
    fclose(frames_);
    fclose(sides_);
}

void FrameDump::writerLoop() {
    std::unique_lock lock(queueMutex_);
    while (true) {
        queueCondition_.wait(lock, [this] { return (!queue_.empty() && !paused_) || stopping_; });
        if (queue_.empty()) break; // stopping, and everything is written
        FrameDumpRecord record = std::move(queue_.front());
        queue_.pop_front();
        // The record has been moved out of the queue, so the slow write runs unlocked and push is
        // never held up by the disk.
        lock.unlock();
        fwrite(&record.header, sizeof(record.header), 1, frames_);
        fwrite(record.pixels.data(), 1, record.pixels.size(), frames_);
        fflush(frames_);
        lock.lock();
    }
}

// When the queue is full the new record is refused and the older ones stay. The loss is noted in
// the next record that gets in: after three refusals it carries droppedFrames = 3, and the count
// starts again at 0.
void FrameDump::push(FrameDumpRecord record) {
    {
        std::lock_guard lock(queueMutex_);
        if (queue_.size() >= MaxQueuedRecords) {
            dropped_++;
            return;
        }
        record.header.droppedFrames = dropped_;
        dropped_ = 0;
        queue_.push_back(std::move(record));
    }
    queueCondition_.notify_all();
}

size_t FrameDump::queuedRecords() {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

// Counts the refusals since the last accepted record, not those of the whole run.
uint32_t FrameDump::droppedFrames() {
    std::lock_guard lock(queueMutex_);
    return dropped_;
}

// A record the writer has already taken is still written. Others pile up until the queue is full,
// after which push drops.
void FrameDump::pauseWriter() {
    std::lock_guard lock(queueMutex_);
    paused_ = true;
}

void FrameDump::resumeWriter() {
    {
        std::lock_guard lock(queueMutex_);
        paused_ = false;
    }
    queueCondition_.notify_all();
}

void FrameDump::queueFrame(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch, bool wide,
                           uint64_t presentId, int32_t frameIndex, int32_t frameCount) {
    const uint64_t now = velkor::platform::monotonic_ns();
    // Time runs from the first frame that arrives here, not from the creation of the dump, so that
    // frame has an elapsed time of 0.
    if (!started_) {
        started_ = true;
        startNs_ = now;
    }
    const double elapsed = double(now - startNs_) / 1e9;
    if (elapsed < settings_.startSeconds || elapsed > settings_.endSeconds) return;

    FrameDumpRecord record;
    downsampleFrame(pixels, width, height, rowPitch, wide, &record.header.width, &record.header.height,
                    record.pixels);
    record.header.frameIndex = frameIndex;
    record.header.frameCount = frameCount;
    record.header.presentId = presentId;
    record.header.wallClockMs = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
    push(std::move(record));
}

// Nothing here waits for the GPU: the commands of the last capture must have finished before this
// is called. The pending mark is cleared first, so a failed map loses that frame rather than
// trying it again.
void FrameDump::flushPending() {
    if (!pending_.active) return;
    pending_.active = false;
    const auto* mapped = static_cast<const uint8_t*>(readbackBuffer_->map());
    if (mapped == nullptr) return;
    queueFrame(mapped, pending_.width, pending_.height, pending_.rowPitch, pending_.wide, pending_.presentId,
               pending_.frameIndex, pending_.frameCount);
    readbackBuffer_->unmap();
}

void FrameDump::capture(vlarn::RenderDevice* device, vlarn::RenderCommandList* commandList,
                        const ScreenPassParams& params, uint64_t presentId, int32_t frameIndex, int32_t frameCount) {
    // The single buffer must be read before it is replaced or overwritten below.
    flushPending();
    if (params.texture == nullptr || !params.hasSource) return;
    uint32_t bytesPerPixel = 0;
    switch (params.textureFormat) {
    case vlarn::RenderFormat::R8G8B8A8_UNORM: bytesPerPixel = 4; break;
    case vlarn::RenderFormat::R16G16B16A16_UNORM: bytesPerPixel = 8; break;
    default: return;
    }
    const VISize size = screenPassSourceSize(params);
    if (size.width == 0 || size.height == 0) return;
    // Rows are padded up to a multiple of 256 bytes: 321 pixels of 4 bytes take 1284, which
    // becomes 1536.
    const uint32_t rowPitch = (size.width * bytesPerPixel + 255) / 256 * 256;
    const uint64_t needed = uint64_t(rowPitch) * size.height;
    // The buffer only grows, so smaller frames reuse it.
    if (readbackBuffer_ == nullptr || readbackSize_ < needed) {
        readbackBuffer_ = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(needed));
        readbackSize_ = needed;
    }
    const vlarn::RenderTextureBarrier toSource = {params.texture, vlarn::RenderTextureLayout::COPY_SOURCE};
    commandList->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toSource, 1);
    const vlarn::RenderBufferBarrier toDest = {readbackBuffer_.get(), 0x2};
    commandList->barriers(vlarn::RenderBarrierStage::COPY, &toDest, 1, nullptr, 0);
    vlarn::RenderBox box;
    box.right = int32_t(size.width);
    box.bottom = int32_t(size.height);
    box.back = 1;
    // The footprint takes its row length in pixels, hence the division: 1536 bytes of 4-byte
    // pixels are 384.
    commandList->copyTextureRegion(
        vlarn::RenderTextureCopyLocation::PlacedFootprint(readbackBuffer_.get(), params.textureFormat, size.width,
                                                          size.height, 1, rowPitch / bytesPerPixel),
        vlarn::RenderTextureCopyLocation::Subresource(params.texture), 0, 0, 0, &box);
    // Back to the layout the screen pass read it in: a downsampled source is no colour target.
    const vlarn::RenderTextureBarrier toRead = {params.texture, vlarn::RenderTextureLayout::SHADER_READ};
    commandList->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
    // The layout is kept with the copy, since the next flush happens when the params may already
    // describe another frame.
    pending_ = {true, presentId, frameIndex, frameCount, size.width, size.height, rowPitch, bytesPerPixel == 8};
}

} // namespace QELD
