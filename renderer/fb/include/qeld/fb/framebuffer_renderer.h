#pragma once
// Turns the framebuffer pairs of one workload into GPU work: a CPU-side list of draw commands, the
// per-frame GPU records, the descriptor sets the raster shaders read, and the draws of every pair
// recorded into a command list. Each renderer is used by one thread only; `copyTextureTable` and
// `resolveGPUTiles` take the texture cache's table lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qeld/buffer_uploader.h"
#include "qeld/fb/framebuffer_draw_input.h"
#include "qeld/render_target.h"
#include "qeld/render_worker.h"
#include "qeld/shaderlib/shader_library.h"
#include "shaders/raster_records.h"
#include "shaders/render_params.h"
#include "vlarn/render_interface.h"

namespace QELD {

class FramebufferManager;
class RasterShaderCache;
class RSPProcessor;
class RSPWorldProcessor;
struct RSPVertexOutputs;
class ShaderLibrary;
class TextureCache;
class TextureTable;
struct Texture;
struct FramebufferDescriptorSet;
struct RasterCommonDescriptorSet;
struct RSPVertexTestZDescriptorSet;
struct TextureArrayDescriptorSet;
struct TileTexturesDescriptorSet;
struct TMEMPoolDescriptorSet;

/// Push constants of the vertex-test-Z pass.
struct RSPVertexTestZCB {
    float resolutionScale[2] = {1.0f, 1.0f};
    uint32_t vertexIndex = 0;
    uint32_t srcIndexStart = 0;
    uint32_t dstIndexStart = 0;
    uint32_t indexCount = 0;
    /// Target pixels from the target's left edge to the left edge of the picture the block's
    /// projection draws (centred, or anchored to an edge by its origin and weight).
    float pictureOffset = 0.0f;
};
static_assert(sizeof(RSPVertexTestZCB) == RSPVertexTestZPushBytes);
static_assert(offsetof(RSPVertexTestZCB, vertexIndex) == 8 && offsetof(RSPVertexTestZCB, srcIndexStart) == 12 &&
              offsetof(RSPVertexTestZCB, dstIndexStart) == 16 && offsetof(RSPVertexTestZCB, indexCount) == 20 &&
              offsetof(RSPVertexTestZCB, pictureOffset) == 24);

enum class DrawCommandType : uint32_t { None = 0, IndexedTriangles = 2, RawTriangles = 3, Rectangles = 4, Clear = 5,
                                        VertexTestZ = 6 };

/// One recorded command of a frame.
struct DrawCommand {
    static constexpr uint8_t UseTestZIndices = 1, NoisePasses = 2, SingleNoisePass = 4;

    DrawCommandType type = DrawCommandType::None;
    /// Types 2-4.
    RenderParams params;
    /// Type 5: the rectangle and the colour (for a depth clear the first float is the depth).
    vlarn::RenderRect clearRect;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    /// Type 6.
    RSPVertexTestZCB testZ;
    const vlarn::RenderPipeline* pipeline = nullptr;
    const vlarn::RenderPipeline* prepassPipeline = nullptr;
    float screenScale[2] = {1.0f, 1.0f};
    float screenOffset[2] = {0.0f, 0.0f};
    vlarn::RenderRect scissor;
    /// First index (type 2) or first vertex (types 3, 4).
    uint32_t firstIndex = 0;
    uint32_t triangleCount = 0;
    uint8_t flags = 0;
};

/// A pair's colour and depth targets with its two framebuffers (depth writable and depth read).
struct FramebufferPairTargets {
    RenderTarget* colorTarget = nullptr;
    RenderTarget* depthTarget = nullptr;
    const vlarn::RenderFramebuffer* framebuffer = nullptr;
    const vlarn::RenderFramebuffer* depthReadFramebuffer = nullptr;
};

/// What one pair's recording depends on.
struct FramebufferPairParams {
    FramebufferPairTargets targets;
    const FramebufferWorkloadInput* workload = nullptr;
    uint32_t pairIndex = 0;
    /// The pair's width in N64 pixels.
    uint32_t nativeWidth = 320;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    /// Null: every draw takes the uber shader.
    RasterShaderCache* rasterShaderCache = nullptr;
    /// Target pixels per N64 pixel, horizontally and vertically.
    float resolutionScale[2] = {1.0f, 1.0f};
    float nativeAspect = 4.0f / 3.0f;
    float outputAspect = 4.0f / 3.0f;
    float originWeight = 1.0f;
    /// How far before a multiple of the rounded vertical scale the 4:3 picture centred in the
    /// target starts (`centredPictureMisalignment`); anchored edges snap to that picture's grid.
    float horizontalMisalignment = 0.0f;
    /// The colour image's pixel size code (3 for 32-bit).
    uint8_t colorSize = 2;
    bool forceUberShaders = false;
    bool suppressGeometry = false;
    bool noisePassesEnabled = false;
    bool singleNoisePass = false;
    /// Draw calls still allowed in this frame; lowered by each recorded draw call.
    uint32_t* drawCallBudget = nullptr;
};

/// A pair as `drawFramebufferPair` binds it; kept in the renderer's pool across frames.
struct FramebufferPairRecord {
    FramebufferPairTargets targets;
    std::unique_ptr<vlarn::RenderBuffer> paramsBuffer;
    /// Set 3 with the pair's own depth (A) and with the dummy depth (B).
    std::unique_ptr<FramebufferDescriptorSet> setA;
    std::unique_ptr<FramebufferDescriptorSet> setB;
    std::vector<std::vector<uint32_t>> groups;
    std::vector<uint8_t> groupEntries;
    vlarn::RenderViewport viewport;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
};

/// The texture cache's table as a frame saw it.
struct TextureTableSnapshot {
    std::vector<uint32_t> versions;
    /// The slot's texture and its replacement (null when none).
    std::vector<const Texture*> entries;
    std::vector<const Texture*> alternativeEntries;
    std::vector<uint32_t> freeSlots;
    uint32_t slotCount = 0;
    uint32_t changeCount = 0;
    bool replacementsEnabled = true;
};

class FramebufferRenderer {
public:
    /// Makes the uploader and raster set 0; the descriptor-indexing path follows the device.
    FramebufferRenderer(vlarn::RenderWorker* worker, const ShaderLibrary* shaderLibrary);
    ~FramebufferRenderer();
    FramebufferRenderer(const FramebufferRenderer&) = delete;
    FramebufferRenderer& operator=(const FramebufferRenderer&) = delete;

    /// Empties the frame's lists, stores the frame parameters and makes the dummy textures.
    void resetFrame(vlarn::RenderWorker* worker, bool viewUberShaders, float ditherNoiseStrength,
                    const vlarn::RenderMultisampling& multisampling);
    /// Snapshots the texture table under the cache's table lock.
    void copyTextureTable(TextureCache& textureCache);
    /// The same from a table whose lock the caller holds.
    void copyTextureTable(const TextureTable& table);
    /// Appends the commands of one pair and fills the next pair record.
    void recordFramebufferPair(vlarn::RenderWorker* worker, const FramebufferPairParams& params);
    /// Fills the GPU tile of every valid source; a framebuffer tile whose copy is missing keeps
    /// its values.
    void resolveGPUTiles(const GPUTileSource* sources, uint32_t count, GPUTile* tiles,
                         FramebufferManager* framebufferManager, TextureCache* textureCache, uint64_t frame);
    /// Uploads the render indices and the frame parameters and updates the descriptor sets.
    void submitFrame(vlarn::RenderWorker* worker, const FramebufferWorkloadBuffers& buffers,
                     const FrameTileRecords& tiles = {});
    /// Records the barriers and copies of the frame's uploaders and the renderer's own, the vertex
    /// passes of the processors given (after the uploaded data is readable), the dummy textures'
    /// first transitions and those of the frame's framebuffer tiles.
    void recordUploads(vlarn::RenderWorker* worker, const std::vector<BufferUploader*>& uploaders,
                       RSPProcessor* rspProcessor = nullptr, RSPWorldProcessor* rspWorldProcessor = nullptr,
                       const RSPVertexOutputs* vertexOutputs = nullptr);
    void drawFramebufferPair(vlarn::RenderWorker* worker, uint32_t pairIndex);
    /// Returns once every uploader of the frame has copied.
    void waitForUploads();
    void advanceFrameCount() { frameParams_.frameCount++; }
    /// Drops the dummy textures; the next `resetFrame` makes them again.
    void releaseSampleDependent();

    /// Starts a workload ahead of `renderWorkload` (which then skips this): the texture table
    /// snapshot and `resetFrame`, so that `resolveGPUTiles` can place the frame's framebuffer tiles.
    void beginWorkload(vlarn::RenderWorker* worker, TextureCache* textureCache, bool viewUberShaders,
                       const vlarn::RenderMultisampling& multisampling);
    /// Sizes, in `manager`, the tile copies and reinterpretations the pairs of `workload` start
    /// with, growing their framebuffers' targets in `pool` at `scale`; the next `renderWorkload`
    /// of `workload` records each pair's once the pairs before it drew, before drawing it.
    void prepareTileCopies(vlarn::RenderWorker* worker, const FramebufferWorkloadInput& workload,
                           FramebufferManager* manager, ResolutionScale scale, RenderTargetManager& pool,
                           TextureCache* textureCache);
    /// Records every pair of `pairs` (each naming `workload` and its pair index) into its targets:
    /// frame set-up, commands, uploads and draws, into the worker's open command list; the caller
    /// executes it after `waitForUploads`.
    void renderWorkload(vlarn::RenderWorker* worker, const FramebufferWorkloadInput& workload,
                        const std::vector<FramebufferPairParams>& pairs,
                        const std::vector<BufferUploader*>& uploaders, TextureCache* textureCache,
                        bool viewUberShaders, const vlarn::RenderMultisampling& multisampling,
                        RSPProcessor* rspProcessor = nullptr, RSPWorldProcessor* rspWorldProcessor = nullptr,
                        const RSPVertexOutputs* vertexOutputs = nullptr);

    const std::vector<DrawCommand>& commands() const { return commands_; }
    const std::vector<RenderIndices>& renderIndices() const { return renderIndices_; }
    const FramebufferPairRecord& pairRecord(uint32_t index) const { return *pairs_[index]; }
    uint32_t pairRecordCount() const { return pairCount_; }
    const GPUFrameParams& frameParams() const { return frameParams_; }
    /// The texture set's capacity (0 before one is made).
    uint32_t textureSetCapacity() const { return textureSetCapacity_; }
    const TextureTableSnapshot& textureTable() const { return table_; }
    TextureArrayDescriptorSet* textureSet() const { return textureSet_.get(); }
    bool descriptorIndexing() const { return descriptorIndexing_; }
    /// Texture descriptors written by the last `submitFrame`.
    uint32_t textureDescriptorWrites() const { return textureWrites_; }
    /// The path without descriptor indexing: the CPU mirror of the TMEM pool, 4096 bytes a slot,
    /// the dirty runs of the last `submitFrame` ([first, end) slots) and the tile set of each command.
    static constexpr uint32_t TMEMSlotBytes = 4096;
    const std::vector<uint8_t>& tmemPool() const { return tmemPool_; }
    const std::vector<std::pair<uint32_t, uint32_t>>& tmemDirtyRuns() const { return tmemRuns_; }
    const std::vector<uint32_t>& commandTileSets() const { return commandTileSets_; }
    uint32_t tileSetCount() const { return uint32_t(tileSets_.size()); }
    TileTexturesDescriptorSet* tileSet(uint32_t index) const { return tileSets_[index].set.get(); }
    /// Tile-set bindings written by the last `submitFrame`.
    uint32_t tileDescriptorWrites() const { return tileWrites_; }
    /// Test hook: the descriptor-indexing path whatever the device reports.
    void setDescriptorIndexingForTesting(bool enabled) { descriptorIndexing_ = enabled; }

private:
    struct FramebufferTileBinding {
        const vlarn::RenderTexture* texture = nullptr;
        uint32_t slot = 0;
        const vlarn::RenderTextureView* view = nullptr;
    };

    void updateTextureDescriptors(const FramebufferWorkloadBuffers& buffers);
    void updateVertexTestZDescriptors(const FramebufferWorkloadBuffers& buffers);
    void updateTMEMPool(std::vector<BufferUpload>& uploads);
    void updateTileDescriptorSets(vlarn::RenderWorker* worker, const FrameTileRecords& tiles);
    void executeCommands(vlarn::RenderWorker* worker, FramebufferPairRecord& pair, const std::vector<uint32_t>& group);
    void restoreGraphicsState(vlarn::RenderCommandList* list, FramebufferPairRecord& pair);
    /// Switches to the depth-read framebuffer with set A, or back to the normal one with set B.
    void setDepthRead(vlarn::RenderCommandList* list, FramebufferPairRecord& pair, bool depthRead);
    void bindVertexInput(vlarn::RenderCommandList* list, DrawCommandType type, bool testZIndices);
    /// Records the prepared operations of the pairs below `endPair` not recorded yet.
    void recordTileCopies(vlarn::RenderWorker* worker, uint32_t endPair);

    vlarn::RenderDevice* device_;
    const ShaderLibrary* shaderLibrary_;
    std::unique_ptr<BufferUploader> uploader_;
    std::vector<BufferUploader*> frameUploaders_;
    bool descriptorIndexing_ = false;

    TextureTableSnapshot table_;
    std::vector<uint32_t> writtenVersions_;
    uint32_t seenChangeCount_ = UINT32_MAX;
    bool writtenReplacementsEnabled_ = true;
    uint32_t textureSetCapacity_ = 0;
    uint32_t textureWrites_ = 0;

    bool workloadBegun_ = false;
    /// The workload whose tile copies were prepared, its pool and cache, and the pairs recorded.
    const FramebufferWorkloadInput* copyWorkload_ = nullptr;
    FramebufferManager* copyManager_ = nullptr;
    RenderTargetManager* copyPool_ = nullptr;
    TextureCache* copyTextureCache_ = nullptr;
    uint32_t copiedPairs_ = 0;

    std::vector<DrawCommand> commands_;
    std::vector<RenderIndices> renderIndices_;
    std::vector<FramebufferTileBinding> tileBindings_;
    std::vector<vlarn::RenderTextureBarrier> tileTransitions_;
    std::vector<std::unique_ptr<FramebufferPairRecord>> pairs_;
    uint32_t pairCount_ = 0;
    /// Indices the frame's vertex-test-Z blocks have claimed in the test-Z index buffer.
    uint32_t testZIndexCount_ = 0;
    GPUFrameParams frameParams_ = {0, 0, 1.0f};
    BufferPair renderIndexBuffers_;
    BufferPair frameParamBuffers_;

    std::unique_ptr<vlarn::RenderTexture> colorDummy_;
    std::unique_ptr<vlarn::RenderTextureView> colorDummyView_;
    std::unique_ptr<vlarn::RenderTexture> depthDummy_;
    std::unique_ptr<vlarn::RenderTextureView> depthDummyView_;
    bool dummiesTransitioned_ = false;

    vlarn::RenderInputSlot inputSlots_[3];
    vlarn::RenderVertexBufferView processedVertexViews_[3];
    vlarn::RenderVertexBufferView rawVertexViews_[3];
    vlarn::RenderIndexBufferView faceIndexView_;
    vlarn::RenderIndexBufferView testZIndexView_;
    const vlarn::RenderBuffer* testZIndexBuffer_ = nullptr;
    const vlarn::RenderPipelineLayout* pipelineLayout_ = nullptr;
    const vlarn::RenderPipeline* noisePipelines_[3] = {nullptr, nullptr, nullptr};

    std::unique_ptr<RasterCommonDescriptorSet> rasterSet_;
    std::unique_ptr<TextureArrayDescriptorSet> textureSet_;
    std::unique_ptr<RSPVertexTestZDescriptorSet> testZSet_;

    // The path without descriptor indexing.
    struct TileBinding {
        const vlarn::RenderTexture* texture = nullptr;
        const vlarn::RenderTextureView* view = nullptr;
        uint32_t sampler = 0;
        bool operator==(const TileBinding&) const = default;
    };
    using TileKey = std::array<TileBinding, 8>;
    struct TileSet {
        std::unique_ptr<TileTexturesDescriptorSet> set;
        TileKey written;
        bool everWritten = false;
    };
    std::vector<uint8_t> tmemPool_;
    std::vector<uint32_t> tmemVersions_;
    std::vector<uint64_t> tmemStamps_;
    uint64_t tmemStampCounter_ = 0;
    uint32_t tmemSeenChangeCount_ = UINT32_MAX;
    bool tmemReplacementsEnabled_ = true;
    uint32_t tmemHighestSlot_ = 0;
    bool tmemAnySlot_ = false;
    std::vector<std::pair<uint32_t, uint32_t>> tmemRuns_;
    BufferPair tmemPoolBuffers_;
    std::unique_ptr<TMEMPoolDescriptorSet> tmemPoolSet_;
    const vlarn::RenderBuffer* tmemPoolBound_ = nullptr;
    std::unique_ptr<vlarn::RenderTexture> tileDummy_;
    std::unique_ptr<vlarn::RenderTextureView> tileDummyView_;
    bool tileDummyTransitioned_ = false;
    std::vector<TileSet> tileSets_;
    std::vector<TileKey> frameKeys_;
    /// Per frame key: its entries from this one on are the dummy binding.
    std::vector<uint32_t> frameKeyTiles_;
    std::unordered_map<uint64_t, uint32_t> tileSetByHash_;
    std::vector<uint32_t> commandTileSets_;
    uint32_t tileWrites_ = 0;
    int64_t lastTileSet_ = -1;

    // The cached state of one group's execution.
    bool depthRead_ = false;
    DrawCommandType lastType_ = DrawCommandType::None;
    int lastIndexChoice_ = -1;
    const vlarn::RenderPipeline* lastPipeline_ = nullptr;
    vlarn::RenderRect lastScissor_ = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
};

} // namespace QELD
