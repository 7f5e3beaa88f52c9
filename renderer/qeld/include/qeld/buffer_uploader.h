#pragma once
// Moves CPU-side arrays into GPU buffers: a "QELD Buffer" thread copies the data into upload
// buffers while the render thread records the copies into the destination buffers.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "qeld/render_worker.h"

namespace QELD {

/// The buffers of one array, kept across uploads. The views go before the buffer they view,
/// also when a pair is replaced.
struct BufferPair {
    BufferPair() = default;
    BufferPair(BufferPair&&) noexcept = default;
    BufferPair& operator=(BufferPair&& other) noexcept {
        formattedViews.clear();
        uploadBuffer = std::move(other.uploadBuffer);
        defaultBuffer = std::move(other.defaultBuffer);
        formattedViews = std::move(other.formattedViews);
        capacity = other.capacity;
        stamp = other.stamp;
        return *this;
    }
    ~BufferPair() { formattedViews.clear(); }

    std::unique_ptr<vlarn::RenderBuffer> uploadBuffer;
    std::unique_ptr<vlarn::RenderBuffer> defaultBuffer;
    std::vector<std::unique_ptr<vlarn::RenderBufferFormattedView>> formattedViews;
    uint64_t capacity = 0;
    /// Taken from one process-wide counter each time the buffers are re-created or copied.
    uint64_t stamp = 0;
};

/// One array to upload: elements [first, count) of `stride` bytes each.
struct BufferUpload {
    const void* data = nullptr;
    uint64_t first = 0;
    uint64_t count = 0;
    uint64_t stride = 0;
    vlarn::RenderBufferFlags usageFlags = vlarn::RenderBufferFlag::NONE;
    std::vector<vlarn::RenderFormat> formats;
    BufferPair* bufferPair = nullptr;
};

/// The capacity made for `size` bytes: 256 below 514 / 3, else half as much again, rounded up
/// to a multiple of 256.
uint64_t bufferUploadCapacity(uint64_t size);

/// The next value of the process-wide stamp counter.
uint64_t nextBufferStamp();

class BufferUploader {
public:
    explicit BufferUploader(vlarn::RenderWorker* worker);
    ~BufferUploader();
    BufferUploader(const BufferUploader&) = delete;
    BufferUploader& operator=(const BufferUploader&) = delete;

    /// Copies the list, re-creates the buffers that are missing or too small, and hands the
    /// copies to the thread.
    void submitUploads(vlarn::RenderWorker* worker, const std::vector<BufferUpload>& uploads);
    /// Returns once the thread copied everything submitted; call before recording the copies.
    void waitUntilIdle();
    void recordBarriersBefore(vlarn::RenderWorker* worker);
    void recordCopies(vlarn::RenderWorker* worker);
    void recordBarriersAfter(vlarn::RenderWorker* worker);

private:
    void threadLoop();
    static bool hasDataToCopy(const BufferUpload& upload) { return upload.data != nullptr && upload.first < upload.count; }

    vlarn::RenderWorker* worker_;
    std::atomic<bool> running_{false};
    // Guards the uploads and the pending flag; both conditions wait on it.
    std::mutex mutex_;
    std::condition_variable workCondition_;
    std::condition_variable idleCondition_;
    bool pending_ = false;
    bool stopRequested_ = false;
    std::vector<BufferUpload> uploads_;
    std::thread thread_;
};

} // namespace QELD
