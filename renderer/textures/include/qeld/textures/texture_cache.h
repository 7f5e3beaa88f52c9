#pragma once
// The texture cache: every GPU texture that draws sample. TMEM textures queued by hash become GPU
// textures in batches on the "QELD Texture" upload thread and enter the texture table only after
// the GPU has finished them; replacements found in the loaded packs are applied to their slots.
//
// Locks, in the order of lock_order.h: the loading lock (held by the upload thread for a whole
// batch and by pack loading); the table lock (`textureTable` with its replacement map and
// `lockCounter`); the upload lock (`tmemUploads`, `foundReplacements`, `streamResults`); the stream
// lock (the stream request stack, `busyStreamThreads`); the pool lock (creations from `uploadPool`);
// the statistics lock (`streamTimeTotal`, `streamCount`). The upload thread owns the batch
// objects (`uploadBuffers`, `replacementUploadBuffers`, `decodeDescriptorSets`, the workers' lists).
#include <qeld/textures/lock_order.h>
#include <qeld/textures/replacement_map.h>
#include <qeld/textures/texture.h>
#include <qeld/textures/texture_table.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qeld/render_worker.h"

namespace QELD {

class ShaderLibrary;
struct TextureDecodeDescriptorSet;

class TextureCache {
public:
    /// Bytes of a TMEM staging buffer: the most a TMEM upload may hold.
    static constexpr uint32_t TMEMUploadSize = 4096;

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
    };
    struct StreamResult {
        std::unique_ptr<Texture> texture;
        uint32_t layerIndex = 0;
        std::string relativePath;
        bool fromPreload = false;
    };

    /// Builds the cache and starts its upload thread. The stream threads that will serve
    /// `streamThreadCount` are not built yet: requests wait on the stack.
    TextureCache(vlarn::RenderWorker* directWorker, vlarn::RenderWorker* copyWorker, uint32_t streamThreadCount,
                 const ShaderLibrary* shaderLibrary);
    /// Stops the upload thread after its batch and frees everything.
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Decodes a DDS or PNG image into a texture and records its upload into `list`; the caller
    /// keeps the staging buffer put in `slot` until the list has run. Null for anything else,
    /// for an image above `maxImageDimension` (a PNG's size is read before it is decoded), and
    /// when an object comes back null or a map fails (what was made is released).
    static std::unique_ptr<Texture> loadTextureFromBytes(vlarn::RenderDevice* device, vlarn::RenderCommandList* list,
                                                         const std::vector<uint8_t>& bytes,
                                                         std::unique_ptr<vlarn::RenderBuffer>& slot,
                                                         vlarn::RenderPool* pool = nullptr,
                                                         PoolMutex* poolLock = nullptr);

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
    /// The stream requests waiting, oldest first.
    std::vector<StreamDescription> pendingStreamRequests();

    /// Textures evicted while the count is above 0 stay alive; the last decrement frees them.
    void incrementLock();
    void decrementLock();
    uint32_t lockCount();

    /// The replacement pool's limit in bytes.
    void setReplacementMemoryBudget(uint64_t bytes);
    uint64_t replacementMemoryBudget();
    /// The flag the F4 key flips: replacements are drawn while it is true.
    std::atomic<bool>* replacementsEnabledFlag() { return &textureTable.replacementsEnabled; }

    /// Stand-in loader until packs load as whole layers: unloads, then installs every pack that
    /// opens as a layer (in list order; no preloading or placeholders) and searches the cached
    /// textures again. False when any failed.
    bool loadReplacementDirectories(const std::vector<ReplacementDirectory>& directories);
    /// Unloads every pack; replacements shown disappear at once.
    void clearReplacementDirectories();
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
    void pushStreamRequest(StreamDescription request);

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
    int32_t busyStreamThreads = 0;
    uint32_t streamThreadCount;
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
};

} // namespace QELD
