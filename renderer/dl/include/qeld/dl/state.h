#pragma once
// The renderer state object every graphics task reaches the renderer through: RDRAM, the RSP
// and RDP state, the return stack, the extended settings and the full sync.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qeld/core.h"
#include "qeld/frame_dump.h"
#include "qeld/present_queue.h"
#include "qeld/profiler.h"
#include "qeld/user_configuration.h"
#include "qeld/dl/draw_call_record.h"
#include "qeld/dl/gbi.h"
#include "qeld/dl/rdp.h"
#include "qeld/dl/rsp.h"
#include "qeld/dl/triangle_histogram.h"
#include "qeld/fb/framebuffer_manager.h"
#include "qeld/fb/light_summary.h"
#include "qeld/fb/tmem_texture_set.h"
#include "qeld/textures/texture_dump.h"
#include "qeld/vi.h"
#include "qeld/workload/workload_queue.h"

#include "qeld/game_editor.h"
#include "qeld/preset_draw_call.h"
#include "qeld/preset_lights.h"
#include "qeld/preset_scene.h"

namespace QELD {

class Interpreter;

/// A framebuffer whose frame is copied to RAM after the list that drew it.
struct WriteCheckEntry {
    uint32_t framebuffer = 0;
    uint32_t pixelSize = 0;
    uint32_t firstRow = 0;
    uint32_t endRow = 0;
};

/// The RDRAM words of a framebuffer as they were when its copy was scheduled.
struct WriteCheckSnapshot {
    uint32_t start = 0;
    std::vector<uint32_t> words;
    /// Word ranges [begin, end) of `words` that are compared and written back.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    uint8_t checked = 0;
    uint8_t cpuWrote = 0;
    /// A frame's copy put off past its full sync: words the CPU wrote meanwhile keep its value,
    /// the rest of the frame is written.
    uint8_t merge = 0;
};

/// A framebuffer the VI showed recently, and the last workload that drew into it.
struct ShownFramebuffer {
    uint32_t address = 0;
    uint16_t width = 0;
    uint8_t siz = 0;
    uint64_t workloadId = 0;
    /// The workload whose drawing of it a present showed last.
    uint64_t presentedWorkload = 0;
};

/// The VI registers of the last screen updates and the eight framebuffers shown last.
struct VIRecord {
    static constexpr uint32_t ShownCount = 8;
    VI last;
    /// Screen updates since the shown picture last changed.
    uint32_t unchangedCount = 0;
    ShownFramebuffer shown[ShownCount];
    uint32_t nextShown = 0;
    /// The three last snapshots and intervals between changes.
    VIHistory history;
    /// Writes the framebuffer at the next index unless the ring holds it already.
    void recordShown(uint32_t address, uint16_t width, uint8_t siz);
    /// The last workload that drew the shown framebuffer, or 0 when none did since it was shown.
    uint64_t drawnBy(uint32_t address, uint16_t width, uint8_t siz) const;
    /// Whether a present showed the framebuffer as the last workload that drew it left it, or a
    /// newer workload's drawing of another one: a present of it would show no newer picture.
    bool presentedOrOlder(uint32_t address, uint16_t width, uint8_t siz) const;
    void recordPresented(uint32_t address, uint16_t width, uint8_t siz, uint64_t workloadId);
    /// The newest workload whose drawing of a framebuffer a present showed.
    uint64_t newestPresented = 0;
};

/// How far the texture step has come through a workload: loads replayed into TMEM, and entries
/// of the workload's pending textures taken.
struct TextureStepCounts {
    size_t loads = 0;
    size_t textures = 0;
};

/// The application's objects the state uses, given after set-up.
struct StateSetup {
    Interpreter* interpreter = nullptr;
    vlarn::RenderDevice* device = nullptr;
    /// The graphics worker the RAM uploads of framebuffers the CPU drew into record on.
    vlarn::RenderWorker* worker = nullptr;
    WorkloadQueue* workloadQueue = nullptr;
    PresentQueue* presentQueue = nullptr;
    SharedQueueResources* sharedResources = nullptr;
    TextureCache* textureCache = nullptr;
    RasterShaderCache* rasterShaderCache = nullptr;
    const ShaderLibrary* shaderLibrary = nullptr;
    vlarn::RenderMultisampling multisampling;
    /// When dumping frames, the triangle histogram writes its "sides.tsv".
    FrameDump* frameDump = nullptr;
    /// A full sync right before the top-level G_ENDDL ends the list there.
    bool endListAtFinalSync = true;
    EmulatorConfiguration emulatorConfiguration;
    /// "Fix LR with Scissor", the S2DEX switches and `texturesScaleLOD` (the draw calls' LOD flag).
    EnhancementConfiguration enhancementConfiguration;
    /// `developerMode` collects load, tile and blender warnings in the workload.
    UserConfiguration userConfiguration;
    /// Nanoseconds of a steady clock, on which a held present gives up waiting for its frame (the
    /// monotonic clock when empty; tests put in their own).
    std::function<uint64_t()> clock;
};

class State {
public:
    static constexpr uint32_t kDefaultRDRAMSize = 512u << 20;
    static constexpr uint32_t kReturnStackLimit = 64;
    /// What one workload holds at most: a list that loops or runs wild stops adding geometry and
    /// load records there, and its frame draws what came before.
    static constexpr uint64_t kWorkloadVertexLimit = 1u << 20;
    static constexpr uint64_t kWorkloadTriangleLimit = 1u << 20;
    static constexpr uint64_t kWorkloadLoadLimit = 1u << 16;
    /// TMEM bytes that replaying one workload's loads may write: 4096 whole-TMEM loads, about
    /// what the console's RDP can load in two frames. A list whose next load would pass it ends
    /// there, as a list past the command limit does.
    static constexpr uint64_t kWorkloadLoadBytesLimit = 16ull << 20;
    /// RDRAM bytes that one workload's background replacement checks may hash; a list whose next
    /// check would pass it ends there, as at the load limit.
    static constexpr uint64_t kWorkloadHashBytesLimit = 16ull << 20;
    /// How long a screen update's present waits for the frame of its framebuffer when no graphics
    /// task comes (the game stopped drawing) before the newest picture is shown again.
    static constexpr uint64_t HeldPresentTimeoutNs = 250'000'000;

    /// Takes RDRAM, the MI interrupt word and the interrupt check from `core`; `rdramSize` bytes
    /// of RDRAM are readable.
    explicit State(const Core& core, uint32_t rdramSize = kDefaultRDRAMSize);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void reset();
    void setup(const StateSetup& setup);
    /// Ends the workload: closes the pending draw call and pair, checks the texture tiles, sets
    /// the draw calls' shader keys, replays the loads and hashes the textures, runs
    /// `fullSyncHook`, and with a queue numbers the workload, hands it on and starts the next.
    /// The per-workload overrides return to their defaults.
    void fullSync();
    /// Replays the workload's load operations in order into TMEM, filing each in the RDP's load
    /// history; `drawCallReady` (when set) sees each draw call's index once TMEM holds what it samples.
    void replayLoadOperations(Workload& workload, const std::function<void(uint32_t)>& drawCallReady = {});
    /// The texture step of pair `pairIndex`: for each of its draw calls in order, replays the
    /// loads recorded before it and gives each of its pending texture records its hash (raw TMEM
    /// registered whole, a tile copy keeping its id, any other tile hashed as drawn).
    void hashPairTextures(Workload& workload, uint32_t pairIndex, TextureStepCounts& counts);
    /// The full sync's checks of the workload's texture records: clamp warnings, the sampled size
    /// and whether a tile copy or the TMEM fast path can serve each.
    void checkTextureTiles(Workload& workload);
    /// Gives every draw call of the workload its triangle position and shader key, asks the
    /// shader cache for the key and appends the draw call's constants and key to the workload.
    void setDrawCallFlags(Workload& workload);
    /// Numbers the workload and copies the state's per-workload values into it; without
    /// `resubmit` it also stamps the shown framebuffers the workload draws into.
    void finishWorkload(Workload& workload, bool resubmit);
    /// Appends a texture-tile message for record `index`.
    static void pushTileWarning(Workload& workload, std::string message, uint32_t index);
    bool developerMode() const { return setup_.userConfiguration.developerMode; }
    bool copyWithGPU() const { return setup_.emulatorConfiguration.copyWithGPU; }
    const EnhancementConfiguration& enhancements() const { return setup_.enhancementConfiguration; }
    /// The screen update of one VI (also called by the full sync for instant present): while the
    /// debugger is paused the last workload and present run again; otherwise the VI is recorded
    /// (not from the full sync) and a present slot is pushed when the VI changed, the CPU drew
    /// into the shown framebuffer (uploaded again) or the raw RDRAM image changed. A VI showing a
    /// framebuffer below 16 bits that no workload drew pushes nothing.
    void updateScreen(const VI& vi, bool fromFullSync);
    /// After an antialiasing change, with the GPU idle: makes the multisampling record for the
    /// user configuration's sample count and has the workload queue remake its targets and the
    /// shared depth target with it.
    void rebuildMultisampling();
    /// Replaces the user configuration the full sync and `rebuildMultisampling` read.
    void setUserConfiguration(const UserConfiguration& configuration) { setup_.userConfiguration = configuration; }
    /// Takes the enhancement switches the inspector published.
    void setEnhancementConfiguration(const EnhancementConfiguration& configuration) {
        setup_.enhancementConfiguration = configuration;
    }
    /// Takes the emulation switches; copy-to-RAM follows their "Render to RAM".
    void setEmulatorConfiguration(const EmulatorConfiguration& configuration) {
        setup_.emulatorConfiguration = configuration;
        copyToRAMDefault = configuration.renderToRAM;
    }
    /// Copies the colour (and depth) framebuffers of pairs [processed, upTo) of `workload` (handed
    /// on) into RDRAM once the workload thread drew them; the processed count restarts at each workload.
    /// With `lateCopy` the rows are listed for the late-copy check (`checkFramebufferWrites`) in
    /// place of being written into RDRAM now.
    void processFramebufferPairs(const Workload& workload, uint32_t upTo, bool lateCopy = false);
    /// Lists in `input` the RDRAM rows of each pair's colour and depth framebuffers that their
    /// targets do not hold yet (`Framebuffer::uploadedRows`), which then count as held, and a
    /// depth image the CPU wrote since the last full sync whole.
    void queuePairRAMUploads(const Workload& workload, FramebufferWorkloadInput& input);
    /// Calls the application's draw hook when `renderHookEnabled`; true when it was called.
    bool callRenderHook();
    /// Sets `workload.separatePassStarts`: every pair after the first when batching ("Copy with
    /// GPU") is off, else each pair after the first marked for a separate pass.
    void planSeparatePasses(Workload& workload) const;
    /// The colour framebuffer record of pair `index` and the rows its scissor reaches, and the
    /// depth one (marked as depth) when the pair compares or writes depth; false when the pair
    /// draws nothing.
    bool setupPairFramebuffer(const Workload& workload, uint32_t index, FramebufferReadback& color,
                              FramebufferReadback& depth);
    /// Instant present: the newest pair that draws into a framebuffer the VI showed last (or in
    /// the two VIs before) is presented now.
    void presentInstantly(const Workload& workload);
    /// Stores the VI snapshot; when it changed while displaying, records the interval since the
    /// last change and the framebuffer shown.
    void recordVI(const VI& vi);
    void startCPUTimer() { cpuTimer.start(); }
    /// The CPU timer's running total in milliseconds.
    double endCPUTimer() { return cpuTimer.end(); }
    void raiseDPInterrupt() { raiseInterrupt(core_, MiInterruptDP); }
    void raiseSPInterrupt() { raiseInterrupt(core_, MiInterruptSP); }
    /// Stores the multisampling record and, for 1, 2, 4 or 8 samples, `sampleCountLog2`.
    void updateMultisampling(const vlarn::RenderMultisampling& multisampling);

    /// The host pointer of an RDRAM address (not checked; see `inRDRAM`).
    uint8_t* fromRDRAM(uint32_t address) const { return reinterpret_cast<uint8_t*>(uintptr_t(rdram) + address); }
    /// True when the `bytes` bytes at `address` lie inside RDRAM.
    bool inRDRAM(uint64_t address, uint64_t bytes) const { return address + bytes <= rdramSize; }
    /// Offset of a host pointer from the RDRAM base (any value for pointers outside it).
    uint64_t rdramOffset(const void* pointer) const { return uint64_t(uintptr_t(pointer) - uintptr_t(rdram)); }

    /// False (with the list's one message) when the stack is full.
    bool pushReturnAddress(const GBICommand* cursor);
    /// The last pushed address, or null when the stack is empty.
    const GBICommand* popReturnAddress();
    /// Reports a fault that ends the current list (the first fault of a list only).
    void listFault(const char* format, uint32_t value);
    /// Writes the message unless the current list has reported one.
    void reportOnce(const char* format, uint32_t value);
    /// False (with the list's one message) when `vertices` and `triangles` more would pass the
    /// workload's limits.
    bool roomForGeometry(uint64_t vertices, uint64_t triangles);
    /// False (with the list's one message) when the workload holds its limit of load records, or
    /// when a load that writes `copyBytes` of TMEM would pass the workload's replay limit, which
    /// also ends the list.
    bool roomForLoad(uint64_t copyBytes);
    /// False (with the list's one message, ending the list) when hashing `bytes` more of RDRAM
    /// would pass the workload's hash limit.
    bool roomForHash(uint64_t bytes);
    /// True once (then cleared) when a handler asked to end the current list.
    bool takeListEnd() { return std::exchange(listEndRequested_, false); }

    Interpreter* interpreter() const { return setup_.interpreter; }
    /// Switches the extended GBI off and returns the interpreter.
    Interpreter* clearExtendedOpcode();
    void setExtendedOpcode(uint8_t value);
    void setExtendedU16Override(uint16_t value) { refreshRateOverride = value; }
    void setExtendedToggleOverride(bool value) { copyToRAMOverride = value ? 1 : 0; }
    void setExtendedScale(float value) { extendedScale = value; }
    void setExtendedRDRAM(bool value) { extendedRDRAM = value; }
    void setExtendedOffsets(float x, float y) {
        extendedOffsetX = x;
        extendedOffsetY = y;
    }
    void markChanged(uint32_t kind) { changeMask |= 1u << kind; }

    /// The workload being filled: the queue's current one, or the state's own without a queue.
    Workload& workload() { return *workload_; }
    const Workload& workload() const { return *workload_; }
    /// The point-lighting byte of the current microcode (0 without one).
    uint8_t currentGBIPointLighting() const;

    /// Opens an extended group in the workload: the draw calls until it closes are counted from
    /// the first one's place.
    void beginExtendedGroup();
    /// A background's group (the replacement hash is the tiles' business); closed by the end.
    void beginBackgroundGroup(uint64_t replacement);
    void endBackgroundGroup();
    /// Closes the pending draw call into the current pair when it has triangles.
    void flush();
    /// Flushes when anything changed; returns whether anything had.
    bool flushIfChanged();
    /// Copies the changed state into the pending draw call and clears the change mask.
    void applyChanges();
    /// For a tile read from a colour-index reinterpretation: names its palette as TMEM holds it
    /// now (the full sync calls this once the draw call's loads are replayed), queuing the
    /// palette's entries (two bytes each, in console order) into the texture cache under that
    /// hash. The hash, or 0 when the tile reads no such reinterpretation.
    uint64_t nameReinterpretationPalette(const TextureRecord& texture);
    /// Whether the combiner samples `tile` (0 or 1) under the other mode.
    static bool combinerUsesTile(uint64_t combine, uint64_t otherMode, uint32_t tile, bool forRectangle);
    /// Ends the current framebuffer pair: its framebuffers are found or made (the full sync copies
    /// them to RAM when asked), and the next draw opens a new pair.
    void endFramebufferPair(uint32_t reason);
    /// Before each display-list run: the write check of the frames copied to RAM; then, once
    /// after each full sync that copied its frames to RAM, the framebuffers the CPU drew into
    /// since are uploaded and their RAM changes queued for the next pair to start with.
    void prepareDisplayList();
    /// Writes the GPU's frames back where the CPU left RAM alone; with `wait`, stops while a copy
    /// is still on the GPU.
    void checkFramebufferWrites(bool wait);
    void scheduleWriteCheck(uint32_t framebuffer, uint32_t pixelSize, uint32_t firstRow, uint32_t endRow);
    void snapshotFramebuffer(uint32_t framebuffer, uint32_t pixelSize, uint32_t endRow);
    /// Whether frames are copied to RAM for this workload (the override, else the configuration).
    bool copyFramesToRAM() const { return copyToRAMOverride != 0xFF ? copyToRAMOverride != 0 : copyToRAMDefault; }

    const Core& core() const { return core_; }
    const StateSetup& stateSetup() const { return setup_; }
    uint64_t lastWorkloadId() const { return workloadCounter; }
    uint64_t lastPresentId() const { return presentCounter; }

    uint8_t* rdram;
    uint32_t rdramSize;
    RSP rsp{this};
    RDP rdp{this};
    std::vector<const GBICommand*> returnStack;
    /// Per 256-byte page of the first 8 MiB, after the current stamp in element 0; null for none.
    uint32_t* pageStamps = nullptr;
    uint32_t displayListAddress = 0;
    uint64_t displayListCounter = 0;
    Profiler displayListProfiler{120};
    Profiler cpuTimer{120};
    uint32_t rdpHalf1 = 0;
    uint32_t rdpHalf2 = 0;
    uint32_t changeMask = 0;
    /// The pending draw call and its triangles.
    DrawCallRecord drawCall;
    uint32_t triangleCount = 0;
    /// The open extended group's entry in the workload's `extendedGroups`, or -1.
    int32_t extendedGroup = -1;
    /// The workload's S2D command that the open background group fills, or -1.
    int32_t backgroundCommand = -1;
    FramebufferManager framebufferManager;
    /// Tile copies asked for by the loads of the current framebuffer pair, and the
    /// reinterpretations of them that its draw calls read.
    std::vector<FramebufferOperation> pendingTileCopies;
    /// Reinterpretations queued by this workload in the framebuffer manager's epoch
    /// `reinterpretEpoch`: the destination copy of a source copy read with another pixel size,
    /// format or palette type.
    std::unordered_map<uint64_t, uint64_t> reinterpretIds;
    uint64_t reinterpretEpoch = 0;
    /// Palettes of this workload's colour-index reinterpretations queued into the texture cache.
    std::unordered_set<uint64_t> reinterpretPalettes;
    /// The tile copies of the workload's pairs, by the index their regions have in the draw
    /// data's `tileCopies` and their pair's `tileCopies`.
    std::vector<FramebufferOperation> workloadTileCopies;
    /// The RAM upload step of `prepareDisplayList` runs while set: at start and after a full
    /// sync that copied its frames to RAM.
    bool ramUploadsPending = true;
    /// RAM uploads of framebuffers waiting for the current pair, with their indices.
    std::vector<RecordBytes<16>> pendingUploadRecords;
    std::vector<uint32_t> pendingUploadIndices;
    /// The RSP lights of each pair's lit draw calls, by pair index.
    std::vector<LightSummary> pairLightSummaries;
    /// TMEM textures queued across workloads (`seen`) and dumped.
    TextureHashSets textureHashSets;
    /// Raw TMEM textures queued across workloads.
    TMEMTextureSet rawTMEMTextures;
    /// The dump folder of the current dumping session (empty when not dumping).
    std::filesystem::path textureDumpSession;
    /// The hashes the texture cache evicted at the last full sync.
    std::vector<uint64_t> releasedTextureHashes;
    VIRecord viState;
    /// Hash of the last raw RDRAM image pushed.
    uint64_t lastRAMImageHash = 0;
    /// log2 of the sample count (0-3).
    uint32_t sampleCountLog2 = 0;
    /// The queue slot the last full sync filled.
    uint32_t lastWorkloadIndex = 0;
    /// Set for a workload whose draw calls ask the shader cache for no specialised shaders.
    uint8_t skipShaderRequests = 0;
    Profiler presentTimer{120};
    std::vector<WriteCheckEntry> writeCheckAddresses;
    std::unordered_map<uint32_t, WriteCheckSnapshot> writeCheckMap;
    uint32_t writeCheckCounter = 0;
    /// The full sync calls the application's draw hook (when it has one).
    bool renderHookEnabled = false;
    /// Runs between the conversion of a frame and its write-back (tests only).
    std::function<void(State&)> writeBackHook;
    /// Copy frames to RAM when no override says otherwise.
    bool copyToRAMDefault = false;
    /// Draws recorded into framebuffers so far.
    uint64_t framebufferDrawCounter = 0;
    /// The frame dump's histogram of triangle sides; null when not dumping.
    std::unique_ptr<TriangleHistogram> triangleHistogram;
    /// Set while the full sync that ends the list runs.
    bool finalSync = false;
    /// Called by every full sync (the work of the later full sync goes here).
    std::function<void(State&)> fullSyncHook;
    /// Set when the current list has reported a fault.
    bool listFaultReported = false;
    /// TMEM bytes written by load replays since the state was made.
    uint64_t replayedLoadBytes = 0;
    uint64_t syncCounter = 0;
    uint64_t workloadCounter = 0;
    uint64_t presentCounter = 0;
    uint16_t refreshRateOverride = 0xFFFF;
    uint8_t copyToRAMOverride = 0xFF;
    float extendedScale = 1.0f;
    bool extendedRDRAM = false;
    float extendedOffsetX = 8092.0f;
    float extendedOffsetY = 8092.0f;
    /// Set when the configuration should be written.
    bool saveConfigurationRequested = false;
    /// Screen updates so far; carried across a device-loss restart.
    uint64_t frameCounter = 0;
    /// The inspector's members: debugger state (while it is paused, graphics tasks only raise the
    /// DP interrupt), free camera, CPU timings, texture dumping.
    InspectorStateMembers inspector;
    /// The draw-call preset library's editor: "Create draw call mod" of the Debugger tab fills it.
    DrawCallPresetLibrary drawCallPresetLibrary;
    /// The preset libraries the full sync applies to every draw call (the scene library is not
    /// consulted); empty at start.
    DrawCallPresets drawCallPresets;
    LightsPresets lightsPresets;
    MaterialPresets materialPresets;
    std::map<std::string, PresetScene> scenePresets;

private:
    void useCurrentWorkload();
    /// What a workload needs before it is handed on: the texture cache's uploads done and the
    /// ubershader's pipelines made (draws fall back to them).
    void waitBeforeHandOff();
    /// The debugger's redraw: both queues run their last slot again, under new numbers.
    void replayLastFrame();
    /// Copies the VI's picture from RDRAM (clamped) into `bytes`; true when it differs from the
    /// last image taken.
    bool takeRawImage(const VI& vi, uint32_t address, std::vector<uint8_t>& bytes);
    /// Uploads the colour framebuffers whose RDRAM changed since their hash was taken and queues
    /// their RAM changes into the current pair's start operations.
    void queueRAMChanges();
    /// Uploads `framebuffer`'s RDRAM for the present queue to draw into its target before the
    /// next picture; the operation id, or 0 when nothing was uploaded.
    uint64_t uploadForPresent(PresentQueue& presentQueue, Framebuffer& framebuffer);
    /// TMEM bytes that the current workload's recorded loads write when replayed.
    uint64_t workloadLoadBytes_ = 0;
    /// RDRAM bytes that the current workload's background checks hashed.
    uint64_t workloadHashBytes_ = 0;
    bool listEndRequested_ = false;
    /// Pairs of the current workload already copied to RAM, and their read-backs.
    uint32_t processedPairs_ = 0;
    std::vector<FramebufferReadback> readbacks_;
    /// A copy to RAM put off past the full sync: the workload that draws it and its read-backs,
    /// by framebuffer address (the manager may drop a framebuffer meanwhile); the next write check
    /// reads them back.
    struct DeferredReadback {
        uint32_t address = 0, rows = 0;
        bool depth = false;
    };
    std::vector<DeferredReadback> deferredReadbacks_;
    uint64_t deferredWorkloadId_ = 0;
    /// A screen update whose present waits for the full sync that draws its framebuffer: the game
    /// swapped to it before it handed the frame over (its task still waited in the game's own
    /// scheduler). It waits while no graphics task reached the renderer since the swap, for
    /// `HeldPresentTimeoutNs` at the most; then the newest presented picture is shown again (never
    /// the framebuffer's older drawing), and the framebuffer once its full sync comes.
    bool heldPresent_ = false;
    /// The newest picture was shown again for the held present.
    bool heldShownAgain_ = false;
    VI heldVI_;
    uint32_t heldAddress_ = 0;
    /// `displayListCounter` and the clock when the hold began.
    uint64_t heldListCounter_ = 0;
    uint64_t heldSinceNs_ = 0;
    /// The last present made by the screen update: what showing the newest picture again shows.
    VI lastPresentedVI_;
    uint64_t lastPresentedWorkload_ = 0;
    uint64_t nowNs() const;
    /// Pushes `present` showing `vi`'s framebuffer as workload `workloadId` drew it.
    void commitScreenPresent(PresentQueue& presentQueue, PresentQueue::Present& present, const VI& vi,
                             uint64_t workloadId);
    /// Replays the workload's loads [next, count) into TMEM and advances `next`.
    void replayLoadsTo(const Workload& workload, size_t& next, size_t count);
    /// Moves the pending tile copies and RAM uploads into `pair`.
    void movePendingIntoPair(FramebufferPair& pair);
    /// The copy that holds `found` as `tile` reads it: the found copy itself, or the destination
    /// of its reinterpretation into the tile's pixel size and format (queued once per workload,
    /// and for a palette read once per load before it).
    uint64_t tileCopyForTile(const TMEMTileCopy& found, const TileDescriptor& tile, uint32_t tlut);
    bool findTileCopy(const TileDescriptor& tile, uint32_t tlut, TextureRecord& texture);
    /// One entry of the write check; false when the CPU wrote meanwhile.
    void writeBack(const WriteCheckEntry& entry, Framebuffer& framebuffer, WriteCheckSnapshot& snapshot);

    Core core_;
    StateSetup setup_;
    std::unique_ptr<Workload> ownWorkload_;
    Workload* workload_ = nullptr;
};

} // namespace QELD
