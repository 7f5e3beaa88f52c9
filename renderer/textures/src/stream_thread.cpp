// The "QELD Stream" threads: replacement images read and decoded away from the upload thread,
// newest request first, each on its thread's own copy queue.
#include <qeld/textures/texture_cache.h>

#include <qeld/platform.h>

#include <velkor/platform/thread.h>

#include <exception>

namespace QELD {
namespace {

constexpr uint32_t kBelowNormalPriority = 2;

} // namespace

// The worker is created first, because the loop starts with the thread and uses it.
TextureCache::StreamThread::StreamThread(TextureCache* textureCacheIn) : textureCache(textureCacheIn) {
    worker = std::make_unique<vlarn::RenderWorker>(textureCache->directWorker->device, "QELD Stream Worker",
                                                   vlarn::RenderCommandListType::COPY);
    thread = velkor::platform::start_guarded_thread("QELD Stream", &StreamThread::loop, this);
}

TextureCache::StreamThread::~StreamThread() {
    {
        // Under the lock, so that the thread is either before its check or in its wait.
        std::lock_guard lock(textureCache->streamMutex_);
        running = false;
    }
    // All stream threads wait on this one condition; waking a single one might reach a thread that
    // is not being stopped.
    textureCache->streamCondition_.notify_all();
    // The thread records with the worker and the upload buffer, so both are released only after it
    // has ended.
    if (thread.joinable()) thread.join();
    uploadBuffer.reset();
    worker.reset();
}

// Each pass gives back the busy count taken in the pass before, waits, and takes it again together
// with a request. The first pass gives back a count that this loop has not taken, so a new thread
// is expected to be counted as busy already.
void TextureCache::StreamThread::loop() {
    setCurrentThreadName("QELD Stream");
    // A refused priority change leaves the thread at normal priority.
    (void)setCurrentThreadPriority(kBelowNormalPriority);
    // Reused for every request, which spares an allocation per image.
    std::vector<uint8_t> fileBytes;
    while (running) {
        StreamDescription request;
        {
            std::unique_lock lock(textureCache->streamMutex_);
            // Waiters wait for idleness: between two requests of a full stack no one is woken.
            if (--textureCache->busyStreamThreads <= 0 && textureCache->streamRequests.empty()) {
                textureCache->streamIdleCondition_.notify_all();
            }
            textureCache->streamCondition_.wait(lock,
                                                [&] { return !running || !textureCache->streamRequests.empty(); });
            // Counted under the same lock that takes the request, so a waiter cannot see an idle
            // moment between the two.
            textureCache->busyStreamThreads++;
            if (!textureCache->streamRequests.empty()) {
                request = std::move(textureCache->streamRequests.back());
                textureCache->streamRequests.pop_back();
            }
        }
        // Without a request the thread was woken to stop; the loop condition then ends it.
        if (request.relativePath.empty()) continue;
        serve(request, fileBytes);
    }
    std::lock_guard lock(textureCache->streamMutex_);
    // Gives back the count taken in the last pass, or threads waiting for idleness would wait for
    // good.
    textureCache->busyStreamThreads--;
    textureCache->streamIdleCondition_.notify_all();
}

// Reads, decodes and uploads one image, then queues it for recording in the map. A file that
// cannot be read or decoded yields no result.
void TextureCache::StreamThread::serve(const StreamDescription& request, std::vector<uint8_t>& fileBytes) {
    bool recording = false;
    FileSystem* fileSystem = request.fileSystem;
    try {
        const uint64_t startNs = textureCache->clock();
        bool loaded = false;
        {
            const auto& fileSystems = textureCache->textureTable.replacementMap.fileSystems;
            // A preload request brings its own file system, since the map's list may still be
            // empty or being filled. Other requests look it up here without tableMutex_, so that
            // list must not change while they run; clearReplacementDirectories waits for the
            // threads first.
            if (fileSystem == nullptr && request.layerIndex < fileSystems.size()) {
                fileSystem = fileSystems[request.layerIndex].get();
            }
            // Times the reading alone, not the decoding, and counts failed reads and exceptions
            // too. The clock gives nanoseconds: 2,500,000 are added as 2,500 microseconds.
            struct Count {
                TextureCache* cache;
                uint64_t startNs;
                ~Count() {
                    const uint64_t elapsedUs = (cache->clock() - startNs) / 1000;
                    std::lock_guard lock(cache->statisticsMutex_);
                    cache->streamTimeTotal += elapsedUs;
                    cache->streamCount++;
                }
            } count{textureCache, startNs};
            loaded = fileSystem != nullptr && readPackImage(*fileSystem, request.relativePath, fileBytes);
        }
        if (!loaded) return;
        vlarn::RenderCommandList* list = worker->commandList.get();
        list->begin();
        recording = true;
        std::string problem;
        std::unique_ptr<Texture> texture =
            loadTextureFromBytes(worker->device, list, fileBytes, uploadBuffer, nullptr, nullptr, &problem);
        list->end();
        recording = false;
        if (texture == nullptr) {
            reportRefusedImage(*fileSystem, request.relativePath, problem);
            return;
        }
        worker->execute();
        // The copy has to be finished before the texture is handed on and before the next request
        // reuses the upload buffer.
        worker->wait();
        textureCache->queueStreamResult({std::move(texture), request.layerIndex, request.relativePath,
                                         request.fromPreload});
    } catch (const std::exception& error) {
        // The file is dropped; the thread goes on with a closed list.
        if (recording) worker->commandList->end();
        if (fileSystem != nullptr) reportRefusedImage(*fileSystem, request.relativePath, error.what());
    }
}

// Returns once no thread is busy. With discardPending the untaken requests are dropped and only
// the running ones are waited for; without it the queue is left alone.
void TextureCache::waitForStreamThreads(bool discardPending) {
    std::unique_lock lock(streamMutex_);
    if (discardPending) streamRequests.clear();
    streamIdleCondition_.wait(lock, [&] { return busyStreamThreads <= 0; });
}

// Mean read time in whole microseconds, 0 before the first read; 7 over 2 reads gives 3.
uint64_t TextureCache::getAverageStreamTime() {
    std::lock_guard lock(statisticsMutex_);
    return streamCount != 0 ? streamTimeTotal / streamCount : 0;
}

} // namespace QELD
