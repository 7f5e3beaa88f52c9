/*
 * Keeps the cache's queues and locks, and starts and stops the threads that serve them. Callers
 * add TMEM uploads, stream requests and stream results under a mutex, then signal a condition
 * variable to wake a worker. Lookups and settings go through the texture table under its own
 * mutex. Replacement matches are found by walking the table against the loaded layers, and are
 * queued for the upload thread. Where locks nest, the table lock is taken before the upload lock.
 */
#include <qeld/textures/texture_cache.h>

#include <qeld/shaderlib/descriptor_sets.h>
#include <qeld/textures/tmem_hasher.h>

#include <velkor/platform/thread.h>

#include <algorithm>
#include <cstdio>

namespace QELD {

// The copy objects, semaphore and pool exist before the upload thread starts, since that thread
// runs on this object at once. A stream thread count of 0 still starts one thread.
TextureCache::TextureCache(vlarn::RenderWorker* directWorkerIn, vlarn::RenderWorker* copyWorkerIn,
                           uint32_t streamThreadCountIn, const ShaderLibrary* shaderLibraryIn)
    : shaderLibrary(shaderLibraryIn), streamThreadCount(streamThreadCountIn), directWorker(directWorkerIn),
      copyWorker(copyWorkerIn) {
    copyCommandList = copyWorker->commandQueue->createCommandList();
    copyFence = copyWorker->device->createCommandFence();
    uploadSemaphore = directWorker->device->createCommandSemaphore();
    vlarn::RenderPoolDescription pool;
    pool.heapType = vlarn::RenderHeapType::UPLOAD;
    pool.useLinearAlgorithm = true;
    uploadPool = directWorker->device->createPool(pool);
    uploadThreadRunning = true;
    uploadThread = velkor::platform::start_guarded_thread("QELD Texture", &TextureCache::uploadLoop, this);
    for (uint32_t i = 0; i < std::max<uint32_t>(1, streamThreadCount); i++) {
        {
            // Each thread counts as busy until its first wait.
            std::lock_guard lock(streamMutex_);
            // Counted before the thread is created and taken back if creation throws, so the count
            // covers only threads that really started.
            busyStreamThreads++;
        }
        try {
            streamThreads.push_back(std::make_unique<StreamThread>(this));
        } catch (const std::exception& error) {
            {
                std::lock_guard lock(streamMutex_);
                busyStreamThreads--;
            }
            fprintf(stderr, "QELD: a texture stream thread could not start: %s\n", error.what());
            // Later threads would probably fail too, so the cache goes on with those already
            // running.
            break;
        }
    }
}

// The stream threads go first, then the upload thread is joined, and only then are the GPU objects
// released. Releasing them earlier would pull them from under a running thread. Buffers are
// dropped before the pool.
TextureCache::~TextureCache() {
    waitForStreamThreads(true);
    streamThreads.clear();
    if (uploadThread.joinable()) {
        {
            // Under the lock, so that the thread is either before its check or in its wait.
            std::lock_guard lock(uploadMutex_);
            uploadThreadRunning = false;
        }
        uploadCondition_.notify_all();
        uploadThread.join();
    }
    decodeDescriptorSets.clear();
    uploadBuffers.clear();
    replacementUploadBuffers.clear();
    uploadPool.reset();
    uploadSemaphore.reset();
    copyFence.reset();
    copyCommandList.reset();
}

// Copies the bytes into the queue entry, so the caller may overwrite its memory once this returns.
// False means that the size was refused and nothing was queued; null bytes queue an entry without
// data.
bool TextureCache::queueGPUUploadTMEM(uint64_t hash, uint64_t creationFrame, const uint8_t* bytes, int32_t byteCount,
                                      uint32_t width, uint32_t height, uint32_t tlut, const TileDescriptor& loadTile,
                                      bool decodeTMEM) {
    // The staging buffers hold 4096 bytes: a larger count would write past them.
    if (byteCount < 0 || uint32_t(byteCount) > TMEMUploadSize) return false;
    // Filled in before the lock is taken, so the copy of up to 4096 bytes does not hold up the
    // upload thread.
    TMEMUpload upload;
    upload.hash = hash;
    upload.creationFrame = creationFrame;
    upload.width = width;
    upload.height = height;
    upload.tlut = tlut;
    upload.loadTile = loadTile;
    if (bytes != nullptr) upload.bytes.assign(bytes, bytes + byteCount);
    upload.decodeTMEM = decodeTMEM;
    {
        std::lock_guard lock(uploadMutex_);
        tmemUploads.push_back(std::move(upload));
    }
    uploadCondition_.notify_all();
    return true;
}

// Waits for the TMEM queue alone; stream results and found replacements may still be pending on
// return.
void TextureCache::waitForGPUUploads() {
    std::unique_lock lock(uploadMutex_);
    uploadEmptyCondition_.wait(lock, [&] { return tmemUploads.empty(); });
}

// Not a pure lookup: a hit also marks the texture as used in this frame, which delays its
// eviction.
bool TextureCache::useTexture(uint64_t hash, uint64_t frame, TextureUse& out) {
    std::lock_guard lock(tableMutex_);
    return textureTable.use(hash, frame, out);
}

// A miss also sets the slot to 0, which is a valid index, so callers have to test the returned
// value.
bool TextureCache::lookupTexture(uint64_t hash, uint64_t frame, uint32_t& slot) {
    TextureUse use;
    const bool found = useTexture(hash, frame, use);
    slot = use.slot;
    return found;
}

// Looks the hash up as given in each layer. It does not convert it to a layer's hash version as
// findReplacement does, so a layer keyed by an older version matches only that older hash.
bool TextureCache::hasReplacement(uint64_t hash) {
    std::lock_guard lock(tableMutex_);
    const auto& layers = textureTable.replacementMap.layerHashMaps;
    return std::any_of(layers.rbegin(), layers.rend(), [&](const ReplacementLayerMap& map) { return map.count(hash); });
}

// A loaded layer with no entries does not count as a replacement.
bool TextureCache::hasReplacements() {
    std::lock_guard lock(tableMutex_);
    const auto& layers = textureTable.replacementMap.layerHashMaps;
    return std::any_of(layers.begin(), layers.end(), [](const ReplacementLayerMap& map) { return !map.empty(); });
}

// Appends at most one match, from the highest layer that has one. It takes no lock, so the caller
// must keep the table and its layers from changing meanwhile.
void TextureCache::findReplacement(uint64_t hash, uint32_t width, uint32_t height, uint32_t tlut, const TileDescriptor& tile,
                                   const std::vector<uint8_t>& bytes, bool isTMEM,
                                   std::vector<ReplacementResolvedPath>& out, uint64_t onlyHash) {
    const ReplacementMap& map = textureTable.replacementMap;
    // One past the newest version: it serves both as the array size and as the mark for a layer
    // whose version is unusable.
    constexpr uint32_t kNoHash = TMEMHasher::CurrentHashVersion + 1;
    uint64_t versionHashes[kNoHash] = {};
    bool known[kNoHash] = {};
    // Hashes once per version in use rather than once per layer, as several layers may share a
    // version.
    for (const uint32_t version : map.hashVersions) {
        if (version >= kNoHash) continue;
        // A texture that did not come from TMEM has only the given hash, which then stands for
        // every version.
        if (!isTMEM || version == TMEMHasher::CurrentHashVersion) {
            versionHashes[version] = hash;
            known[version] = true;
        } else if (bytes.size() >= kTMEMSize) {
            // Older versions hash all of TMEM; fewer bytes answer no older layer.
            versionHashes[version] =
                TMEMHasher::hash(bytes.data(), tile, uint16_t(width), uint16_t(height), tlut, version);
            known[version] = true;
        }
    }
    // Counts down without wrapping the unsigned index: three layers are visited as 2, 1, 0, and an
    // empty list not at all.
    for (size_t layer = map.layerHashMaps.size(); layer-- > 0;) {
        const uint32_t version = layer < map.layerHashVersions.size() ? map.layerHashVersions[layer] : kNoHash;
        if (version >= kNoHash || !known[version]) continue;
        const uint64_t h = versionHashes[version];
        // The filter is compared with the hash in the layer's own version, so an edited entry is
        // matched by its key in that layer. Zero means no filter.
        if (onlyHash != 0 && h != onlyHash) continue;
        const auto found = map.layerHashMaps[layer].find(h);
        if (found == map.layerHashMaps[layer].end()) continue;
        out.push_back(found->second);
        // The slot to replace is the searched texture's, whatever hash the layer knows it by.
        out.back().hash = hash;
        return;
    }
}

// Reads the table without taking tableMutex_, so the caller must hold it. Taking the table lock
// while already holding uploadMutex_ would reverse this order and could deadlock.
void TextureCache::checkReplacements(bool clearQueue, uint64_t onlyHash) {
    {
        std::lock_guard lock(uploadMutex_);
        // Matches still queued are copies of layer entries, so they are dropped when all entries
        // may have changed.
        if (clearQueue) foundReplacements.clear();
        for (uint32_t i = 0; i < textureTable.textures.size(); i++) {
            const Texture* texture = textureTable.textures[i].get();
            if (texture == nullptr) continue;
            findReplacement(textureTable.hashes[i], texture->width, texture->height, texture->tlut, texture->loadTile,
                            texture->bytesTMEM, texture->decodeTMEM, foundReplacements, onlyHash);
        }
    }
    uploadCondition_.notify_all();
}

// The upload lock is released before the stream lock is taken, so the two are never nested here.
void TextureCache::queueStreamResult(StreamResult result) {
    bool first = false;
    bool chunk = false;
    {
        std::lock_guard lock(uploadMutex_);
        first = streamResults.empty();
        streamResults.push_back(std::move(result));
        chunk = streamResults.size() >= kPreloadChunk;
    }
    // Results joining others wake no one: the upload thread was woken for the first and takes
    // them all at once.
    if (first) uploadCondition_.notify_all();
    if (chunk && collectingPreloads_.load(std::memory_order_relaxed)) {
        // A pack loader waiting for its preloaded images is woken once for a chunk of them.
        bool wake = false;
        {
            std::lock_guard lock(streamMutex_);
            // The check before the lock is only a cheap hint; the flag is read again under the
            // lock. preloadChunkQueued_ then stops further results from waking the loader again
            // until it is reset.
            wake = collectingPreloads_ && !preloadChunkQueued_;
            if (wake) preloadChunkQueued_ = true;
        }
        if (wake) streamIdleCondition_.notify_all();
    }
}

void TextureCache::queueStreamRequest(StreamDescription request) {
    {
        std::lock_guard lock(streamMutex_);
        streamRequests.push_back(std::move(request));
    }
    streamCondition_.notify_all();
}

// Returns a copy, which may be out of date as soon as the lock is released.
std::vector<TextureCache::StreamDescription> TextureCache::pendingStreamRequests() {
    std::lock_guard lock(streamMutex_);
    return {streamRequests.begin(), streamRequests.end()};
}

// While the counter is above zero, decrementLock keeps evicted textures in the delete list, so
// code that still uses them can finish.
void TextureCache::incrementLock() {
    std::lock_guard lock(tableMutex_);
    lockCounter++;
}

// Frees the delete list when the last lock goes. The list is swapped into a local declared outside
// the locked block, so the textures are destroyed after the mutex is released and lookups need not
// wait. A call without a matching increment is ignored.
void TextureCache::decrementLock() {
    std::vector<std::unique_ptr<Texture>> freed;
    {
        std::lock_guard lock(tableMutex_);
        if (lockCounter == 0) return;
        if (--lockCounter == 0) freed.swap(textureTable.deleteList);
    }
}

uint32_t TextureCache::lockCount() {
    std::lock_guard lock(tableMutex_);
    return lockCounter;
}

// Stores the limit only; nothing is freed by this call.
void TextureCache::setTexturePoolLimit(uint64_t bytes) {
    std::lock_guard lock(tableMutex_);
    textureTable.replacementMap.cachedLimitBytes = bytes;
}

uint64_t TextureCache::replacementMemoryBudget() {
    std::lock_guard lock(tableMutex_);
    return textureTable.replacementMap.cachedLimitBytes;
}

std::vector<ReplacementDirectory> TextureCache::loadedDirectories() {
    std::lock_guard lock(tableMutex_);
    return textureTable.replacementMap.replacementDirectories;
}

} // namespace QELD
