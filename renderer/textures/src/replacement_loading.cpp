// Texture packs as layers: loading a list (placeholders, preloading), unloading, and the
// inspector's manual replacement of a texture by a file of the loaded folder.
#include <qeld/textures/texture_cache.h>

#include <qeld/textures/low_mip_textures.h>
#include <qeld/textures/replacement_pack.h>
#include <qeld/textures/tmem_hasher.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>

namespace QELD {
namespace {

/// Ends a command list left open by an exception.
struct OpenList {
    vlarn::RenderCommandList* list;
    bool open = true;
    void end() {
        list->end();
        open = false;
    }
    ~OpenList() {
        if (open) list->end();
    }
};

// Blocks until the copy queue has finished the list, so upload buffers used by it may be freed as
// soon as this returns. The list has to be ended before the call.
void submitAndWait(vlarn::RenderWorker* worker, vlarn::RenderCommandList* list, vlarn::RenderCommandFence* fence) {
    const vlarn::RenderCommandList* lists[] = {list};
    worker->commandQueue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence);
    worker->commandQueue->waitForCommandFence(fence);
}

} // namespace

// A single pack is loaded as a list of one, so it becomes layer 0.
bool TextureCache::loadReplacementDirectory(const ReplacementDirectory& directory) {
    return loadReplacementDirectories({directory});
}

// Replaces the whole list, all or nothing. The old packs are cleared first, then the new ones are
// installed; a false return or an exception from the installation leads to a second clear, which
// also removes what was already put into the map. The list is written back after that clear
// because clearing empties it too. loadingMutex_ is held throughout and locked again inside
// clearReplacementDirectories, so it has to be a mutex that its owner can lock twice.
bool TextureCache::loadReplacementDirectories(const std::vector<ReplacementDirectory>& directories) {
    std::lock_guard loading(loadingMutex_);
    clearReplacementDirectories();
    bool loaded = false;
    try {
        loaded = installReplacementDirectories(directories);
    } catch (const std::exception& error) {
        fprintf(stderr, "Failed to load texture packs: %s\n", error.what());
        loaded = false;
    }
    if (!loaded) {
        // Nothing of the list stays installed; only the list itself is remembered.
        clearReplacementDirectories();
        std::lock_guard lock(tableMutex_);
        textureTable.replacementMap.replacementDirectories = directories;
    }
    return loaded;
}

// Expects an emptied map and a caller that holds loadingMutex_. It reads every pack, uploads the
// placeholders, moves the packs into the map under tableMutex_, then records the preloaded images.
// A pack's position in the list is its layer index in all the map's per-layer vectors, so even a
// pack that replaces nothing takes its place there.
bool TextureCache::installReplacementDirectories(const std::vector<ReplacementDirectory>& directories) {
    {
        std::lock_guard lock(tableMutex_);
        textureTable.replacementMap.replacementDirectories = directories;
    }
    std::vector<ReplacementPack> packs(directories.size());
    // Preload images are requested as the databases name them, so that the stream threads decode
    // while the packs are still being read. The requests read the file systems in `packs`: on a
    // failure, no thread reads them any more before they go.
    struct StopPreloading {
        // Declared after `packs`, so it is destroyed first: on an early return or exception the
        // queue is emptied and the running requests end while the file systems still exist.
        TextureCache* cache;
        bool armed = true;
        ~StopPreloading() {
            if (armed) cache->waitForStreamThreads(true);
        }
    } stopPreloading{this};
    bool preloading = false;
    size_t requested = 0;
    uint32_t layer = 0;
    PreloadSink preload;
    // Without stream threads nobody would serve a preload request, so the sink stays empty and
    // loadReplacementPack passes no callback on.
    if (!streamThreads.empty()) {
        preload.request = [&](FileSystem& fileSystem, const std::string& path) {
            {
                std::lock_guard stream(streamMutex_);
                // `layer` is captured by reference, so the request carries the index of the pack
                // being read at that moment. The file system pointer is needed because the map has
                // no file systems of this list yet; it stays valid later, since moving a pack
                // moves the owning pointer and not the object.
                streamRequests.push_back({layer, path, true, &fileSystem});
            }
            streamCondition_.notify_one();
            preloading = true;
            requested++;
        };
        // A pack that fails fails the whole list: every request goes.
        preload.withdraw = [this] { waitForStreamThreads(true); };
    }
    for (size_t i = 0; i < directories.size(); i++) {
        const ReplacementDirectory& directory = directories[i];
        // Set before the pack is read, because the request callback uses it while
        // loadReplacementPack runs.
        layer = uint32_t(i);
        try {
            if (!loadReplacementPack(directory.dirOrZipPath, directory.zipBasePath, layer, packs[i], preload)) {
                return false;
            }
        } catch (const std::exception& error) {
            fprintf(stderr, "Failed to load texture pack %s: %s\n", directory.dirOrZipPath.string().c_str(),
                    error.what());
            return false;
        }
        const ReplacementPack& pack = packs[i];
        // Only a message: the pack still gets its layer, but its version is left out of the map's
        // hash versions further down.
        if (pack.database && pack.database->configuration.hashVersion > TMEMHasher::CurrentHashVersion) {
            fprintf(stderr, "Texture pack %s declares hash version %u, above %u: it replaces nothing.\n",
                    directory.dirOrZipPath.string().c_str(), pack.database->configuration.hashVersion,
                    TMEMHasher::CurrentHashVersion);
        }
    }

    // Placeholders, later layers first: a path keeps the first texture made for it.
    LowMipPlaceholders placeholders;
    uint64_t lowMipBytes = 0;
    // The recorded copies read from these buffers, so they have to live until the list has been
    // submitted and waited for.
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> lowMipBuffers;
    {
        // This list and its fence are shared with addReplacement; loadingMutex_, held in both
        // places, keeps the two from recording at the same time.
        vlarn::RenderCommandList* list = copyCommandList.get();
        list->begin();
        OpenList open{list};
        // Counts down without letting the unsigned index wrap: with 3 packs, i is 2, 1, 0, and
        // with none the body is not entered.
        for (size_t i = packs.size(); i-- > 0;) {
            if (packs[i].lowMipTextures.empty()) continue;
            lowMipBuffers.emplace_back();
            // A failed upload costs the pack its placeholders but does not fail the list.
            if (!uploadLowMipTextures(copyWorker->device, list, packs[i].lowMipFile, packs[i].lowMipTextures,
                                      lowMipBuffers.back(), placeholders, lowMipBytes)) {
                fprintf(stderr, "Failed to load low mip cache.\n");
            }
        }
        open.end();
        // The list is ended in any case, but submitted only if it produced a placeholder.
        if (!placeholders.empty()) submitAndWait(copyWorker, list, copyFence.get());
    }
    lowMipBuffers.clear();

    {
        std::lock_guard lock(tableMutex_);
        ReplacementMap& map = textureTable.replacementMap;
        // The set sorts the versions and drops duplicates: usable packs of versions 5, 3 and 5
        // leave 3, 5.
        std::set<uint32_t> versions;
        for (ReplacementPack& pack : packs) {
            if (pack.database && pack.database->configuration.hashVersion <= TMEMHasher::CurrentHashVersion) {
                versions.insert(pack.hashVersion);
            }
            // The four vectors grow together, one element per pack, so that one layer index fits
            // them all.
            map.fileSystems.push_back(std::move(pack.fileSystem));
            map.layerHashMaps.push_back(std::move(pack.layerMap));
            map.layerHashVersions.push_back(pack.hashVersion);
            map.layerRequestedPaths.push_back(std::move(pack.requestedPaths));
        }
        map.hashVersions.assign(versions.begin(), versions.end());
        map.layerPendingStreams.resize(map.fileSystems.size());
        map.lowMipTextures = std::move(placeholders);
        // Placeholders count as used and as cached for as long as the list is loaded. They are not
        // in the list of unreferenced textures, so evict cannot win these bytes back.
        map.usedBytes += lowMipBytes;
        map.cachedBytes += lowMipBytes;
        // addReplacement works only with this flag set: exactly one pack, and that one a folder.
        map.singleDirectory = packs.size() == 1 && !packs[0].isArchive;
        if (map.singleDirectory) {
            // The folder's own database, or an empty one: never the previous pack's.
            ReplacementPack& pack = packs[0];
            const bool usable =
                pack.database && pack.database->configuration.hashVersion <= TMEMHasher::CurrentHashVersion;
            map.database = usable ? std::move(*pack.database) : ReplacementDatabase();
        }
    }
    // What is left of the packs (the parsed databases of archives, the placeholders' records) goes
    // while the stream threads still decode, not after them: their file systems are the map's now.
    packs.clear();
    std::vector<StreamResult> results;
    std::vector<ReplacementResolvedPath> waiting;
    // Swaps the queued results out, so that uploadMutex_ is held only for the swap and not while
    // the map is filled.
    auto takeQueuedResults = [&] {
        results.clear();
        std::lock_guard lock(uploadMutex_);
        results.swap(streamResults);
    };
    if (preloading) {
        {
            // The preloaded images enter the emptied map: room for all of them first.
            std::lock_guard lock(tableMutex_);
            textureTable.replacementMap.loadedTextures.reserve(requested);
        }
        // While the threads decode, the images they queued are recorded in the map, in the order
        // they came, a chunk at a time, so that little is left to record once the last one is done.
        std::unique_lock stream(streamMutex_);
        // Resets both flags under the stream lock however the block is left. An exception may
        // arrive while the lock is released, hence the check before locking; being declared after
        // `stream`, this object is destroyed while that lock object still exists.
        struct Collecting {
            TextureCache* cache;
            std::unique_lock<StreamMutex>& stream;
            ~Collecting() {
                if (!stream.owns_lock()) stream.lock();
                cache->collectingPreloads_ = false;
                cache->preloadChunkQueued_ = false;
            }
        } collecting{this, stream};
        collectingPreloads_ = true;
        // Until every request is taken and finished, not only until the threads look idle.
        while (!streamRequests.empty() || busyStreamThreads > 0) {
            // Cleared before the results are taken. A chunk announced after this point sets the
            // flag again, and the wait below then returns at once instead of missing it.
            preloadChunkQueued_ = false;
            // The stream lock is released before tableMutex_ or uploadMutex_ is taken, so the
            // threads can fetch further requests while the map is filled.
            stream.unlock();
            takeQueuedResults();
            if (!results.empty()) {
                std::lock_guard lock(tableMutex_);
                recordStreamResults(results, pendingShaderReadTextures, waiting);
            }
            stream.lock();
            streamIdleCondition_.wait(stream, [&] {
                return preloadChunkQueued_ || (streamRequests.empty() && busyStreamThreads <= 0);
            });
        }
    }
    // From here on a failure needs no cleanup of requests in this function: the file systems
    // belong to the map, and the clear made by the caller waits for the threads itself.
    stopPreloading.armed = false;
    // Fetches what was queued after the last pass of the loop, or everything queued if nothing was
    // preloaded.
    takeQueuedResults();
    std::lock_guard lock(tableMutex_);
    if (!preloading) textureTable.replacementMap.loadedTextures.reserve(results.size());
    recordStreamResults(results, pendingShaderReadTextures, waiting);
    // Runs under the same table lock as the last recording, so the check finds the images of the
    // whole list in the map.
    checkReplacements(true, 0);
    return true;
}

// The order matters. The stream threads read the map's file systems, so their queue is emptied and
// their running requests end first; results they queued until then are dropped next, and only then
// is the map cleared.
void TextureCache::clearReplacementDirectories() {
    std::lock_guard loading(loadingMutex_);
    waitForStreamThreads(true);
    {
        std::lock_guard lock(statisticsMutex_);
        streamTimeTotal = 0;
        streamCount = 0;
    }
    // Declared before the table lock, so the dropped textures are destroyed after that lock is
    // released, and outside uploadMutex_ as well.
    std::vector<StreamResult> dropped;
    {
        std::lock_guard lock(uploadMutex_);
        dropped.swap(streamResults);
    }
    std::lock_guard lock(tableMutex_);
    // These are plain pointers to textures that the map is about to give up, so they must go in
    // the same locked section.
    pendingShaderReadTextures.clear();
    textureTable.clearReplacements();
    textureTable.replacementMap.clear(textureTable.deleteList);
}

// Moves decoded images into the map, then collects in `found` the entries that were waiting for
// their paths. The callers here hold tableMutex_. New textures are added to `barriers`; the paths
// in `results` stay intact for the second pass, only the textures are moved out.
void TextureCache::recordStreamResults(std::vector<StreamResult>& results, std::vector<Texture*>& barriers,
                                       std::vector<ReplacementResolvedPath>& found) {
    ReplacementMap& map = textureTable.replacementMap;
    for (StreamResult& result : results) {
        if (result.texture == nullptr) continue;
        const uint64_t size = result.texture->memorySize;
        Texture* newcomer = result.texture.get();
        Texture* stored = map.addLoadedTexture(std::move(result.texture), result.layerIndex, result.relativePath,
                                               !result.fromPreload, textureTable.deleteList);
        // The path was loaded already: the newcomer is on the delete list, so it must get neither
        // a barrier nor a share of the byte counts.
        if (stored != newcomer) continue;
        // A preloaded texture is not pooled and so stays until the map is cleared: 4 MB add 4 MB
        // to both counts. A streamed one of 4 MB was added to cachedBytes by addLoadedTexture and
        // reaches usedBytes with its first reference.
        if (result.fromPreload) {
            map.usedBytes += size;
            map.cachedBytes += size;
        }
        barriers.push_back(stored);
    }
    for (const StreamResult& result : results) {
        // A result may name a layer for which the map has no pending entries.
        if (result.layerIndex >= map.layerPendingStreams.size()) continue;
        auto& pending = map.layerPendingStreams[result.layerIndex];
        // Several hashes can wait for one path; all of them are released together.
        const auto [first, last] = pending.equal_range(result.relativePath);
        for (auto it = first; it != last; ++it) found.push_back(it->second);
        pending.erase(first, last);
    }
}

// Maps one hash to an image of the loaded folder and records that in the database. Returns false,
// with map and database untouched, if the list is not a single folder or the image cannot be read
// or decoded. Both waits come before the locks, so neither mutex is held while waiting.
bool TextureCache::addReplacement(uint64_t hash, const std::string& relativePath, ReplacementShift shift) {
    waitForStreamThreads(false);
    waitForGPUUploads();
    std::lock_guard loading(loadingMutex_);
    std::lock_guard lock(tableMutex_);
    ReplacementMap& map = textureTable.replacementMap;
    if (!map.singleDirectory || map.fileSystems.empty()) return false;
    std::string path = relativePath;
    // Paths are compared and hashed as text, so both separators have to become one: sub\a.png is
    // looked up as sub/a.png.
    std::replace(path.begin(), path.end(), '\\', '/');
    try {
        FileSystem& fileSystem = *map.fileSystems[0];
        std::vector<uint8_t> bytes;
        // Read even if the texture is loaded already, so that a file that can no longer be read is
        // refused before the database changes.
        if (!readPackImage(fileSystem, path, bytes)) return false;

        Texture* loaded = map.getFromRelativePath(0, path);
        std::unique_ptr<Texture> texture;
        if (loaded == nullptr) {
            std::unique_ptr<vlarn::RenderBuffer> uploadBuffer;
            vlarn::RenderCommandList* list = copyCommandList.get();
            list->begin();
            OpenList open{list};
            std::string problem;
            texture = loadTextureFromBytes(copyWorker->device, list, bytes, uploadBuffer, nullptr, nullptr, &problem);
            open.end();
            if (texture == nullptr) {
                reportRefusedImage(fileSystem, path, problem);
                return false;
            }
            // The upload buffer goes at the end of this block, so the copy has to be finished
            // here.
            submitAndWait(copyWorker, list, copyFence.get());
        }

        ReplacementTexture record;
        record.path = path;
        record.hashes.qeld = ReplacementDatabase::hashToString(hash);
        record.operation = ReplacementOperation::Auto;
        record.shift = shift;
        // Added before the operation and shift are resolved, so that the resolution works on a
        // database that holds the new record.
        map.database.addTexture(record);
        const ReplacementResolvedPath entry{0,
                                            hash,
                                            path,
                                            map.database.resolveOperation(path, ReplacementOperation::Auto),
                                            ReplacementOperation::Auto,
                                            map.database.resolveShift(path, shift),
                                            shift};
        // A hash that already had a replacement is pointed at the new path.
        map.layerHashMaps[0].insert_or_assign(hash, entry);
        {
            std::lock_guard upload(uploadMutex_);
            // A loaded texture can be handed on at once. A new one takes the way of a streamed
            // image: its result and the entry waiting for its path are queued together, and
            // recordStreamResults joins them. It is marked as not preloaded, so it is pooled and
            // can be evicted.
            if (loaded != nullptr) {
                foundReplacements.push_back(entry);
            } else {
                streamResults.push_back({std::move(texture), 0, path, false});
                map.layerPendingStreams[0].emplace(path, entry);
            }
        }
        uploadCondition_.notify_all();
        return true;
    } catch (const std::exception& error) {
        fprintf(stderr, "Failed to add the replacement %s: %s\n", path.c_str(), error.what());
        return false;
    }
}

} // namespace QELD
