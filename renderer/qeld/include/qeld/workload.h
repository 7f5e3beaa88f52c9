#pragma once
// One frame of display-list work: filled by the state, drawn by the workload thread, and reused
// once the ring of four has wrapped. Reset keeps every list's storage.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qeld/combiner_helpers.h"
#include "qeld/debugger_records.h"
#include "qeld/draw_call.h"
#include "qeld/draw_data.h"
#include "qeld/framebuffer_pair.h"
#include "shaders/render_params.h"

namespace QELD {

class State;

/// An inspector entry of a workload; reset keeps the key and zeroes the counter.
struct ImGuiRecord {
    uint64_t counter = 0;
};

/// A value with a text, for the state's notes on a workload.
struct WorkloadMessage {
    uint32_t value = 0;
    std::string text;
    /// 0 load warning (`value` is the load index), 1 texture tile (the record index), 2 blender
    /// (the pair index, with the projection and draw call below).
    uint32_t kind = 0;
    uint32_t projectionIndex = 0;
    uint32_t drawCallIndex = 0;
};

/// The screen as the VI shows it for this workload.
struct WorkloadScreen {
    uint32_t width = 0;
    uint32_t height = 0;
};

/// A camera that replaces the view and projection of the projections of one transform group.
struct CameraOverride {
    bool active = false;
    /// Into the workload's transform-group list.
    uint32_t groupIndex = 0;
    mat4 view = mat4::identity();
    mat4 projection = mat4::identity();
};

/// The frame debugger's settings a workload is drawn with.
struct WorkloadDebuggerView {
    bool viewDepth = false;
    /// The pair whose colour (or depth) image is shown instead of the frame; -1 for none.
    int32_t viewFramebuffer = -1;
    uint32_t viewFramebufferAddress = 0;
    /// Draw calls after this one are left out; -1 for all.
    int32_t viewDrawCall = -1;
    mat4 cameraViewInverse = {};
    float cameraNear = 1.0f;
    float cameraFar = 1000.0f;
    float cameraFieldOfView = 0.75f;
};

struct Workload {
    /// The state that fills it; null after reset.
    State* state = nullptr;
    DrawData drawData;
    DrawRanges drawRanges;
    DrawBuffers drawBuffers;
    /// Device buffers the GPU writes: 0-2 for the draw data, 3-5 for the interpolated data.
    OutputBuffers outputBuffers;
    /// Never empty after reset; keeps room for two.
    std::vector<FramebufferPair> framebufferPairs;
    std::vector<WorkloadMessage> messages;
    std::vector<uint64_t> replacementHashes;
    std::vector<uint32_t> pendingTextureIndices;
    uint32_t framebufferPairCount = 0;
    uint64_t drawCallCounter = 0;
    std::map<std::string, ImGuiRecord> inspectorRecords;
    /// Physical address of a matrix to its position in the projection or model-view group-index
    /// list, in the order recorded; several entries may share an address.
    std::vector<std::pair<uint32_t, uint32_t>> matrixAddressMap;
    struct VertexTest {
        uint64_t testedIndexCount = 0;
        /// Set between the start and the end of a vertex test.
        bool active = false;
        std::vector<uint32_t> vertices;
        std::vector<uint32_t> indices;
    } vertexTest;
    /// The game's frame rate for this workload, 0 when unknown.
    uint32_t rate = 0;
    uint64_t viTimestamp = 0;
    uint64_t viCounter = 0;
    float aspectCorrection = 1.0f;
    WorkloadScreen screen;
    float repeatWeight = 0.0f;
    std::set<uint32_t> colorAddresses;
    uint32_t colorAddressCount = 0;
    std::set<uint32_t> depthAddresses;
    uint32_t depthAddressCount = 0;
    uint64_t workloadId = 0;
    uint64_t presentId = 0;
    /// Drawn again while the game is paused.
    bool repeat = false;
    uint32_t extendedFlags = 0;
    float extendedScale = 1.0f;
    float extendedOffset[2] = {8092.0f, 8092.0f};
    /// No draw call of this workload asked for a specialised shader.
    uint8_t skipShaderRequests = 0;
    /// The frames are copied to RAM after this workload.
    bool copyToRAM = false;
    /// Each framebuffer's RDRAM bytes before the workload's commands (stamp 0), taken by the state
    /// when tile copies are made on the GPU: a target grown for a tile copy starts from them.
    RDRAMCopyStore framebufferSnapshots;
    /// With copy-to-RAM: the first pair of each pass after the first, ascending. Each pass is
    /// drawn and copied into RDRAM before the next one's textures are hashed.
    std::vector<uint32_t> separatePassStarts;
    /// A pair draws into a framebuffer the VI showed recently; the last such pair's colour image.
    bool shown = false;
    uint32_t shownAddress = 0;
    /// The workload draws, but into no framebuffer the VI showed recently.
    bool offscreenOnly = false;
    /// The state's full-sync count when the workload was closed.
    uint64_t syncCounter = 0;
    /// The shader key of each draw call, in the order of `drawData.drawCallParams`.
    std::vector<RenderParams> drawCallKeys;
    uint64_t cpuTime = 0;
    uint64_t gpuTime = 0;
    uint64_t lastFinishedWorkload = 0;

    // Frame matching's inputs beside the draw data (the state fills them).
    /// First vertex of each model transform; its vertices run to the next transform's first.
    std::vector<uint32_t> transformFirstVertices;
    /// The scene lights frame matching adds to the perspective projections.
    std::vector<SceneLight> sceneLights;
    /// The renderer state's flag, copied when the workload is closed.
    uint8_t stateFlag = 0;
    /// Texture-coordinate periods of S and T.
    float texcoordPeriods[2] = {0.0f, 0.0f};
    // Rebuilt by frame matching: the first model transform of each group id, and those of id 0.
    std::map<uint32_t, uint32_t> idMap;
    std::vector<uint32_t> idZeroList;
    /// Off after reset.
    CameraOverride cameraOverride;
    /// The debugger's settings; the defaults after reset.
    WorkloadDebuggerView debuggerView;
    /// The draw calls of each S2D background the interpreter drew, with its replacement hash.
    std::vector<S2DCommand> s2dCommands;
    /// The inspector's highlight (RGBA8, 0 none) of each draw call, by draw index (the order of
    /// `drawCallKeys`); empty after reset.
    std::vector<uint32_t> drawCallHighlights;
    /// The lights the presets add: the enabled global ones, then each applied material's.
    std::vector<LightDescription> presetLights;
    /// The GPU copies of the position and texture-coordinate deltas that matching uploads.
    BufferPair positionDeltaBuffer;
    BufferPair texcoordDeltaBuffer;

    Workload() = default;
    Workload(const Workload&) = delete;
    Workload& operator=(const Workload&) = delete;

    /// Prepares a used workload for refilling without giving memory back.
    void reset();
    /// Resets and stores the state that fills it.
    void begin(State* owner);
    /// Starts a pair for the images; an empty last pair is reused (false), else one is appended.
    bool addFramebufferPair(uint32_t colorAddress, uint8_t format, uint8_t size, uint16_t width, uint32_t depthAddress);
    /// The last pair in use, or 0 when there is none.
    uint32_t lastFramebufferPairIndex() const { return framebufferPairCount == 0 ? 0 : framebufferPairCount - 1; }
    /// Zeroes the used counts of the draw-data output buffers.
    void clearDrawDataUploads();
    /// Zeroes the used counts of the interpolated-data output buffers.
    void clearInterpolatedUploads();
};

} // namespace QELD
