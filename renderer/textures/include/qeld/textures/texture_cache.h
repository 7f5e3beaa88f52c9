#pragma once
// The texture cache: every GPU texture that draws sample. TMEM textures queued by hash become GPU
// textures in batches on the "QELD Texture" upload thread and enter the texture table only after
// the GPU has finished them; replacements found in the loaded packs are applied to their slots.
//
// Locks, in the order of lock_order.h: the loading lock (held by the upload thread for a whole
// batch and by pack loading); the table lock (`textureTable` with its replacement map and
// `lockCounter`); the upload lock (`tmemUploads`, `foundReplacements`, `streamResults`); the stream
// lock (the stream request stack, `busyStreamThreads`, the loader's preload flags); the pool lock
// (creations from `uploadPool`); the statistics lock (`streamTimeTotal`, `streamCount`). While it
// waits for its preloaded images, pack loading records them in the map a chunk at a time (under the
// loading lock, so no upload batch runs meanwhile). The upload thread owns the batch
// objects (`uploadBuffers`, `replacementUploadBuffers`, `decodeDescriptorSets`, the workers' lists);
// `copyCommandList` is used under the loading lock. The "main mutex" of the editing and statistics
// operations is the loading lock, then the table lock. Stream threads read the layers' file
// systems without a lock: unloading replaces them only while no thread is busy and the request
// stack is empty, and loading hands out preload requests while it reads the databases, each with
// its pack's file system, which stays alive until no thread is busy and the stack is empty.
#include <qeld/textures/lock_order.h>
#include <qeld/textures/replacement_map.h>
#include <qeld/textures/texture.h>
#include <qeld/textures/texture_table.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <velkor/platform/clock.h>

#include "qeld/render_worker.h"

namespace QELD {

class ShaderLibrary;
struct TextureDecodeDescriptorSet;

class TextureCache {
public:
    /// Bytes of a TMEM staging buffer: the most a TMEM upload may hold.
    static constexpr uint32_t TMEMUploadSize = 4096;
    /// Queued stream results that wake pack loading, while it waits for its preloaded images, to
    /// record them in the map.
    static constexpr size_t kPreloadChunk = 64;
    /// Staging bytes of the replacement images that one upload batch loads itself: once they are
    /// reached, the batch's other images wait for the next batch.
    static constexpr uint64_t kBatchReplacementBytes = uint64_t(256) << 20;

    struct TMEMUpload {
        uint64_t hash = 0;
        uint64_t creationFrame = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t tlut = 0;
        TileDescriptor loadTile;
        std::vector<uint8_t> bytes;
        bool decodeTMEM = false;
    };
    struct StreamDescription {
        uint32_t layerIndex = 0;
        std::string relativePath;
        bool fromPreload = false;
        /// Where to read the file: null for the loaded layer's file system; a preload request of
        /// a pack still being loaded names its pack's.
        FileSystem* fileSystem = nullptr;
    };
    struct StreamResult {
        std::unique_ptr<Texture> texture;
        uint32_t layerIndex = 0;
        std::string relativePath;
        bool fromPreload = false;
    };

    /// One "QELD Stream" thread with its render worker "QELD Stream Worker" on a copy queue.
    class StreamThread {
    public:
        /// Starts the thread; raises std::system_error when it cannot.
        explicit StreamThread(TextureCache* textureCache);
        /// Clears `running`, wakes the threads and joins this one.
        ~StreamThread();
        StreamThread(const StreamThread&) = delete;
        StreamThread& operator=(const StreamThread&) = delete;

    private:
        void loop();
        /// Reads and decodes one request; any failure drops the file silently.
        void serve(const StreamDescription& request, std::vector<uint8_t>& fileBytes);

        std::unique_ptr<vlarn::RenderWorker> worker;
        TextureCache* textureCache;
        std::atomic<bool> running{true};
        std::unique_ptr<vlarn::RenderBuffer> uploadBuffer;
        std::thread thread;
    };

    struct MemoryStats {
        uint64_t used = 0;
        uint64_t cached = 0;
        uint64_t limit = 0;
    };

    /// Builds the cache and starts its upload thread and `streamThreadCount` stream threads (at
    /// least one, so that preloading always ends).
    TextureCache(vlarn::RenderWorker* directWorker, vlarn::RenderWorker* copyWorker, uint32_t streamThreadCount,
                 const ShaderLibrary* shaderLibrary);
    /// Drops pending stream requests, joins the stream threads, stops the upload thread after its
    /// batch and frees everything.
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Decodes a DDS or PNG image into a texture and records its upload into `list`; the caller
    /// keeps the staging buffer put in `slot` until the list has run. Null, with the reason in
    /// `problem` when given, for anything else, for an image above `maxImageDimension` or one
    /// that fails `PNG::check` (both known before anything is decoded), and when an object comes
    /// back null or a map fails (what was made is released).
    static std::unique_ptr<Texture> loadTextureFromBytes(vlarn::RenderDevice* device, vlarn::RenderCommandList* list,
                                                         const std::vector<uint8_t>& bytes,
                                                         std::unique_ptr<vlarn::RenderBuffer>& slot,
                                                         vlarn::RenderPool* pool = nullptr,
                                                         PoolMutex* poolLock = nullptr, std::string* problem = nullptr);

    /// Queues a TMEM texture for the upload thread (no bytes when `bytes` is null or the count
    /// 0). False, queuing nothing, for a count below 0 or above `TMEMUploadSize`.
    bool queueGPUUploadTMEM(uint64_t hash, uint64_t creationFrame, const uint8_t* bytes, int32_t byteCount,
                            uint32_t width, uint32_t height, uint32_t tlut, const TileDescriptor& loadTile, bool decodeTMEM);
    /// Returns once every queued TMEM upload is in the texture table.
    void waitForGPUUploads();
    /// The slot of a hash for a draw in `frame` (marking the use); false without one.
    bool useTexture(uint64_t hash, uint64_t frame, TextureUse& out);
    bool lookupTexture(uint64_t hash, uint64_t frame, uint32_t& slot);
    /// True when a loaded layer's hash map holds the hash (any hash version).
    bool hasReplacement(uint64_t hash);
    /// True when any loaded layer's hash map holds a hash.
    bool hasReplacements();
    /// Appends the entry of the last layer that answers the texture, under each layer's hash
    /// version; the copy carries `hash`, the slot's key. With `onlyHash` non-zero only layers whose
    /// hash is that one count. The caller holds the loading lock or the table lock.
    void findReplacement(uint64_t hash, uint32_t width, uint32_t height, uint32_t tlut, const TileDescriptor& tile,
                         const std::vector<uint8_t>& bytes, bool isTMEM, std::vector<ReplacementResolvedPath>& out,
                         uint64_t onlyHash);
    /// Searches every slot's texture (or those of `onlyHash`) again and hands what is found to the
    /// upload thread. The caller holds the table lock.
    void checkReplacements(bool clearQueue, uint64_t onlyHash);
    /// Hands an image decoded away from the upload thread to it.
    void queueStreamResult(StreamResult result);
    /// Pushes a request for the stream threads, the newest served first; while packs load or
    /// unload it is not called (the upload thread calls it within its batch).
    void queueStreamRequest(StreamDescription request);
    /// The stream requests waiting, oldest first.
    std::vector<StreamDescription> pendingStreamRequests();
    /// Returns once no stream thread is busy; with `discardPending` the waiting requests are
    /// dropped first.
    void waitForStreamThreads(bool discardPending);
    /// The inspector's manual replacement: the image at `relativePath` of the loaded folder
    /// replaces `hash` and is recorded in its database. False unless one folder is loaded, or when
    /// the file is missing, empty or no image.
    bool addReplacement(uint64_t hash, const std::string& relativePath, ReplacementShift shift);

    /// Textures evicted while the count is above 0 stay alive; the last decrement frees them.
    void incrementLock();
    void decrementLock();
    uint32_t lockCount();

    /// The replacement pool's limit in bytes.
    void setTexturePoolLimit(uint64_t bytes);
    uint64_t replacementMemoryBudget();
    /// The pool's used, cached and limit bytes.
    MemoryStats getMemoryStats();
    /// The three pool lines of the inspector.
    static std::string formatMemoryStats(const MemoryStats& stats);
    /// Microseconds per file read by the stream threads since the packs were loaded; 0 without one.
    uint64_t getAverageStreamTime();
    /// Nanoseconds of the steady clock the stream threads time their reads on (tests put in their
    /// own before they ask for a file).
    std::function<uint64_t()> clock = &velkor::platform::monotonic_ns;
    /// The upload thread's budget of replacement staging bytes a batch (`kBatchReplacementBytes`).
    std::atomic<uint64_t> batchReplacementBytes{kBatchReplacementBytes};
    /// The inspector's line of the average stream time, in milliseconds.
    static std::string formatAverageStreamTime(uint64_t microseconds);
    /// The slot's game texture, or null for a free or unknown slot.
    const Texture* getTexture(uint32_t index);
    /// Frees the slots unused for their age and lists their hashes; true when any was freed.
    bool evictTextures(uint64_t frame, std::vector<uint64_t>& evictedHashes);
    /// The flag the F4 key flips: replacements are drawn while it is true.
    std::atomic<bool>* replacementsEnabledFlag() { return &textureTable.replacementsEnabled; }

    /// Unloads everything, then loads the list as layers (the last wins): low-mip placeholders
    /// uploaded, preload images decoded by the stream threads before it returns, the cached
    /// textures searched again. False, with nothing of the list installed, when an entry cannot
    /// be opened or loading raised an error (one line on stderr names the path).
    bool loadReplacementDirectories(const std::vector<ReplacementDirectory>& directories);
    bool loadReplacementDirectory(const ReplacementDirectory& directory);
    /// Unloads every pack; replacements shown disappear at once.
    void clearReplacementDirectories();

    /// Editing of the loaded folder's database; nothing (or false) unless exactly one folder is loaded.
    /// Writes "qeld.json" through "qeld.json.new", keeping the previous file as "qeld.json.old".
    bool saveReplacementDatabase();
    void setReplacementDefaultShift(ReplacementShift shift);
    void setReplacementDefaultOperation(ReplacementOperation operation);
    void setReplacementShift(uint64_t hash, ReplacementShift shift);
    void setReplacementOperation(uint64_t hash, ReplacementOperation operation);
    /// Stores the record and applies its operation and shift to the loaded entry of the hash.
    void updateReplacement(uint64_t hash, const ReplacementTexture& texture);
    /// Drops the database records that neither name a path nor answer a hash of the folder.
    void removeUnusedReplacements();
    /// The packs loaded last, in layer order.
    std::vector<ReplacementDirectory> loadedDirectories();

    /// Runs `f(textureTable)` under the table lock (the inspector's and the tests' view).
    template <typename F> decltype(auto) withTextureTable(F&& f) {
        std::lock_guard lock(tableMutex_);
        return f(textureTable);
    }

private:
    struct Batch;

    void uploadLoop();
    void processBatch(Batch& batch);
    /// Records stream results in the replacement map (table lock held): textures to move to
    /// shader reads go to `barriers`, entries waiting for them to `found`.
    void recordStreamResults(std::vector<StreamResult>& results, std::vector<Texture*>& barriers,
                             std::vector<ReplacementResolvedPath>& found);
    bool installReplacementDirectories(const std::vector<ReplacementDirectory>& directories);
    /// Changes the loaded folder's defaults, re-resolves its entries and searches the cached
    /// textures again.
    void changeDefaults(const std::function<void(ReplacementConfiguration&)>& change);
    void updateReplacementLocked(uint64_t hash, const ReplacementTexture& texture);
    /// Applies `change` to a copy of the database record of `hash` (none: nothing) and updates it.
    void changeReplacement(uint64_t hash, const std::function<void(ReplacementTexture&)>& change);

    const ShaderLibrary* shaderLibrary;
    std::vector<TMEMUpload> tmemUploads;
    std::vector<ReplacementResolvedPath> foundReplacements;
    std::vector<StreamResult> streamResults;
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> uploadBuffers;
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> replacementUploadBuffers;
    std::vector<std::unique_ptr<TextureDecodeDescriptorSet>> decodeDescriptorSets;
    UploadMutex uploadMutex_;
    TextureCondition uploadCondition_;
    TextureCondition uploadEmptyCondition_;
    LoadingMutex loadingMutex_;
    std::thread uploadThread;
    std::atomic<bool> uploadThreadRunning{false};
    std::deque<StreamDescription> streamRequests;
    StreamMutex streamMutex_;
    TextureCondition streamCondition_;
    TextureCondition streamIdleCondition_;
    int32_t busyStreamThreads = 0;
    // A loader waits for preloaded images (changed under the stream lock; read first without it).
    std::atomic<bool> collectingPreloads_{false};
    bool preloadChunkQueued_ = false; // a chunk of them waits to be recorded (stream lock)
    uint32_t streamThreadCount;
    std::list<std::unique_ptr<StreamThread>> streamThreads;
    StatisticsMutex statisticsMutex_;
    uint64_t streamTimeTotal = 0;
    uint64_t streamCount = 0;
    TextureTable textureTable;
    TableMutex tableMutex_;
    vlarn::RenderWorker* directWorker;
    vlarn::RenderWorker* copyWorker;
    std::unique_ptr<vlarn::RenderCommandList> copyCommandList;
    std::unique_ptr<vlarn::RenderCommandFence> copyFence;
    std::unique_ptr<vlarn::RenderCommandSemaphore> uploadSemaphore;
    std::unique_ptr<vlarn::RenderPool> uploadPool;
    PoolMutex poolMutex_;
    uint32_t lockCounter = 0;
    // Preloaded images recorded by the loader, moved to shader reads by the next batch (table lock).
    std::vector<Texture*> pendingShaderReadTextures;
};

} // namespace QELD
