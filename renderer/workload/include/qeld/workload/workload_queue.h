#pragma once
// Carries finished workloads from the state to the "QELD Workload" thread, which draws each as a
// real frame and, above the game's rate, as interpolated frames, and tells the present side how
// many pictures each present has. "QELD Idle" keeps the GPU busy in between (on a device of CPU
// type it sends nothing).
//
// Locks: `workloadMutex_` is held for the drawing of one workload; inside it, never nested with
// each other, the ring, configuration, render-target, present and processed mutexes. The GPU
// mutex is taken inside `renderFrame` (under the render-target mutex) and, tried only, by the
// idle thread; it guards every use of the "Workload Graphics" worker, and whoever takes it first
// waits for a read-back left running there.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "qeld/buffer_uploader.h"
#include "qeld/fb/framebuffer_draw_input.h"
#include "qeld/fb/framebuffer_manager.h"
#include "qeld/fb/framebuffer_renderer.h"
#include "qeld/fb/matching.h"
#include "qeld/fb/raster_shader_cache.h"
#include "qeld/fb/render_target_manager.h"
#include "qeld/fb/workload_data_sets.h"
#include "qeld/frame_params.h"
#include "qeld/present_queue.h"
#include "qeld/profiler.h"
#include "qeld/shaderlib/shader_library.h"
#include "qeld/shared_queue_resources.h"
#include "qeld/textures/texture_cache.h"
#include "qeld/workload.h"
#include "qeld/workload/frame_pacing.h"
#include "qeld/workload/vertex_pass.h"

namespace QELD {

struct WorkloadQueueSetup {
    vlarn::RenderDevice* device = nullptr;
    /// The "Workload Graphics" worker.
    vlarn::RenderWorker* worker = nullptr;
    BufferUploader* drawDataUploader = nullptr;
    BufferUploader* transformUploader = nullptr;
    BufferUploader* idleUploader = nullptr;
    PresentQueue* presentQueue = nullptr;
    SharedQueueResources* sharedResources = nullptr;
    RasterShaderCache* rasterShaderCache = nullptr;
    TextureCache* textureCache = nullptr;
    /// The idle thread dispatches its idle pipeline (nothing is drawn while it is empty).
    ShaderLibrary* shaderLibrary = nullptr;
    /// Whether the idle thread dispatches while the idle work is on: when empty, on every device but
    /// one of CPU type, which has no clocks to hold up (each dispatch there wakes the driver's threads).
    std::optional<bool> idleDispatches;
    /// Handed on to the framebuffer renderer.
    uint32_t framebufferRendererValue = 0;
    /// The render targets' multisampling (that of the raster pipelines).
    vlarn::RenderMultisampling multisampling;
    /// Nanoseconds of a steady clock, on which a workload's interpolated frames are left out once
    /// its period runs out (the monotonic clock when empty; tests put in their own).
    std::function<uint64_t()> clock;
};

/// A framebuffer whose colour target (or, for a depth image, the depth target its pairs drew)
/// is read back, and the rows that are.
struct FramebufferReadback {
    Framebuffer* framebuffer = nullptr;
    uint32_t rows = 0;
    bool depth = false;
};

/// The framebuffer the real frame of a workload shows, found among its pairs.
struct DisplayTarget {
    bool found = false;
    uint32_t address = 0;
    uint32_t width = 0;
    uint32_t pixelSize = 0;
    uint32_t pairIndex = 0;
    uint32_t workloadIndex = 0;
};

class WorkloadQueue : public WorkloadProgress {
public:
    static constexpr uint32_t WorkloadCount = 4;

    WorkloadQueue();
    /// Stops both threads, joins them, then frees everything.
    ~WorkloadQueue() override;
    WorkloadQueue(const WorkloadQueue&) = delete;
    WorkloadQueue& operator=(const WorkloadQueue&) = delete;

    /// Copies the record, makes the objects on the device and starts both threads.
    void setup(const WorkloadQueueSetup& setup);
    /// Clears `running` and wakes every wait of the queue (and the present-id waiters), then
    /// joins the threads. Safe to call twice and before or after the present queue stops.
    void stop();

    /// The workload at a ring index; the state fills the one at `currentWorkloadIndex`.
    Workload& workload(uint32_t index) { return workloads_[index & 3]; }
    /// The framebuffer renderer's input of the workload at a ring index, filled with it.
    FramebufferWorkloadInput& drawInput(uint32_t index) { return drawInputs_[index & 3]; }
    uint32_t currentWorkloadIndex();
    /// Hands the current workload to the thread; blocks while the next slot is the last
    /// finished workload (so at most three are unfinished), until it moves or the queue stops.
    void advanceToNextWorkload();
    /// Has the thread draw the last handed workload again.
    void repeatLastWorkload();
    /// The workload handed last.
    uint32_t lastWorkloadIndex() const;
    /// Returns once workload `id` had its real frame drawn, or the queue stopped.
    void waitForProcessedWorkload(uint64_t id);
    /// Returns once every frame of workload `id` (the real and the interpolated ones) is drawn,
    /// or the queue stopped.
    void waitForAllFrames(uint64_t id);
    /// Returns once no workload is being drawn.
    void waitForIdle();
    /// A copy-to-RAM workload with separate passes (`Workload::separatePassStarts`) stops after
    /// each pass until the state released the next: returns once pairs [0, pairEnd) of workload
    /// `id` are drawn and executed, the workload was processed, or the queue stopped.
    void waitForDrawnPairs(uint64_t id, uint32_t pairEnd);
    /// Lets workload `id` draw its pass starting at pair `pairStart`.
    void releasePairs(uint64_t id, uint32_t pairStart);
    /// Frees what depends on the sample count (after an antialiasing change).
    void releaseSampleDependent();
    /// Frees the render targets, their framebuffers and the shared depth target, and makes the
    /// next ones with `multisampling`; call while no workload is drawn.
    void rebuildMultisampling(const vlarn::RenderMultisampling& multisampling);
    /// Converts rows [0, rows) of each framebuffer's colour target into the console's pixels and
    /// leaves them as the framebuffer's next read-back, executed; returns how many were recorded
    /// (a framebuffer without a target has none). A scaled target gives each pixel's centre. It
    /// waits for every frame of the processed workload and reads the one at full weight.
    /// A depth request reads that frame's depth target (16-bit images only).
    /// Without `waitForGPU` the read-back is submitted and left running: `finishReadback` (or the
    /// next use of the worker) waits for it, and the framebuffers' storages keep their deferred
    /// slots until their owner releases them after that.
    uint32_t readBackFramebuffers(const std::vector<FramebufferReadback>& requests, bool waitForGPU = true);
    /// Waits for a read-back left running; true when there was one.
    bool finishReadback();
    /// True while a read-back left running was not waited for.
    bool readbackPending();
    /// Moves into `out` the keys of the colour targets made anew that no RDRAM snapshot of the
    /// workload could fill: the next full sync uploads all rows of their framebuffers.
    void takeRemadeTargets(std::vector<RenderTargetKey>& out);
    /// The depth target every pair draws with (null until a pair drew); read while idle.
    const RenderTarget* sharedDepthTarget() const { return sharedDepthTarget_.get(); }
    /// The multisampling the render targets are made with.
    vlarn::RenderMultisampling targetMultisampling() const {
        return targetManager_ != nullptr ? targetManager_->multisampling : vlarn::RenderMultisampling{};
    }

    void waitForRendered(uint64_t workloadId, const std::atomic<bool>& running) override;
    void wakeWaiters() override;

    uint32_t finishedWorkloadIndex();
    /// Frames left undrawn because the workload's period was running out.
    uint64_t skippedFrames() const { return skippedFrames_.load(); }
    /// Workloads that waited for a present to finish showing the pictures of the slot they take.
    uint64_t shownSlotWaits() const { return shownSlotWaits_.load(); }
    uint64_t processedWorkloadId();
    bool isRunning() const { return running_.load(); }
    /// Held while a pass is recorded and executed on the worker; a read-back may still be
    /// running on it (`finishReadback` first).
    std::mutex& gpuMutex() { return gpuMutex_; }
    /// The world transforms of the last interpolated frame; read once the workload thread is idle.
    const WorkloadWorldTransformSet& worldTransformSet() const { return worldTransformSet_; }
    /// The view-projection matrices of the last frame that ran the projection set; read likewise.
    const WorkloadProjectionSet& projectionSet() const { return projectionSet_; }

    /// The workload thread's timings, read by the inspector (120 samples each).
    const Profiler& renderTimeProfiler() const { return renderTimeProfiler_; }
    const Profiler& gpuTimeProfiler() const { return gpuTimeProfiler_; }
    const Profiler& matchingTimeProfiler() const { return matchingTimeProfiler_; }
    const Profiler& workloadTimeProfiler() const { return workloadTimeProfiler_; }
    /// Set by the inspector: draw with the ubershaders only, and tint what they draw.
    std::atomic<bool> ubershadersOnly{false};
    std::atomic<bool> ubershadersVisible{false};

    /// Called on the workload thread as each `renderFrame` starts (workload id, frame index);
    /// set before `setup`.
    std::function<void(uint64_t, uint32_t)> onRenderFrame;
    /// The input of the last workload drawn, with the buffers it uploaded; read on the workload
    /// thread (in `onRenderFrame`) or while the queue is idle.
    const FramebufferWorkloadInput& drawnInput() const { return frameInput_; }
    /// The pairs the last frame recorded, with their targets; read likewise.
    const std::vector<FramebufferPairParams>& drawnPairs() const { return pairParams_; }
    /// The target of a framebuffer in the interpolated frames' pool, or null; read while idle.
    const RenderTarget* interpolatedFrameTarget(const RenderTargetKey& key) const {
        return interpolatedTargets_ != nullptr ? interpolatedTargets_->find(key) : nullptr;
    }

private:
    /// What `renderFrame` draws.
    struct FrameInput {
        const FrameParams* params = nullptr;
        FrameWeights weights;
        float deltaTime = 0.0f;
        DisplayTarget display;
        /// The interpolation target drawn into (its number is index + 1), or null for the real frame.
        RenderTarget* interpolationTarget = nullptr;
        uint32_t interpolationNumber = 0;
        MatchingResult matching;
        uint32_t frameIndex = 0;
        bool upload = true;
    };
    /// Draws one frame of the current matching state's workloads on the worker.
    void renderFrame(const FrameInput& input);
    /// The pool of the frame's pair targets: the real frame's own, or the interpolated frames'
    /// (so that copies to RAM and the present of the real frame keep what it drew).
    RenderTargetManager& framePool(const FrameInput& input);
    /// The framebuffer-cache set of a pair drawing into `color` in this frame.
    static uint32_t framebufferSet(const FrameInput& input, const RenderTarget* color);
    static constexpr uint32_t InterpolatedPoolSet = 0x10000;
    /// While alive, the frame's pool gives the interpolation target for the display framebuffer.
    class DisplayTargetOverride {
    public:
        DisplayTargetOverride(RenderTargetManager& pool, const FrameInput& input);
        ~DisplayTargetOverride();
        DisplayTargetOverride(const DisplayTargetOverride&) = delete;
        DisplayTargetOverride& operator=(const DisplayTargetOverride&) = delete;
        bool active() const { return active_; }

    private:
        RenderTargetManager& pool_;
        RenderTargetKey key_;
        bool active_ = false;
    };
    /// Resolves the display pair's multisampled target into the frame's interpolation target;
    /// true when it did.
    bool resolveIntoInterpolationTarget(const FrameInput& input, RenderTarget* displayTarget);
    /// After a frame: a real one, or one drawn at full weight, is what `readBackFramebuffers` reads.
    void rememberReadbackFrame(const FrameInput& input, bool displayOverridden);
    /// The colour target of `key` in the frame `readBackFramebuffers` reads, or null.
    RenderTarget* readbackColorTarget(const RenderTargetKey& key);
    /// Records the pairs of workload `index` that have a target into them; the worker's list is open.
    /// Only pairs [firstPair, endPair) are drawn, and only their tile copies made.
    void drawPairs(uint32_t index, const FrameInput& input, const std::vector<PairTargetSetup>& setups,
                   uint32_t firstPair, uint32_t endPair);
    /// Draws the RDRAM uploads of pairs [firstPair, endPair) of `source` into their colour
    /// targets and the depth target `depth`; the worker's list is open.
    void uploadPairRAM(const FramebufferWorkloadInput& source, uint32_t firstPair, uint32_t endPair, RenderTarget* depth);
    /// Between passes: says pairs [0, pairStart) are drawn, lets the render targets go and waits
    /// for the state's release of the pass at `pairStart`; false once the queue stopped.
    bool waitForPairRelease(uint64_t id, uint32_t pairStart, std::unique_lock<std::mutex>& targets);

    /// Chooses pair `p`'s colour target in the frame's pool and grows it to the pair's size (made
    /// again at a new scale), listing it when it was made; null for a pair that does not draw.
    RenderTarget* setupFramebufferPairTargets(const Workload& workload, uint32_t p, const FrameParams& params,
                                              const FrameInput& input);
    /// With `resize`, clears the listed targets of workload `index` (made anew, they hold nothing
    /// yet) and gives each its framebuffer's RDRAM: from the workload's snapshot (drawn with the
    /// pair's RDRAM uploads), unless the state uploads all its rows anyway, or else reported for
    /// the next full sync (real frames). Empties the list.
    void checkPairTargets(uint32_t index, const FrameInput& input, bool resize);

    /// Takes the GPU mutex, first waiting for a read-back left running.
    std::unique_lock<std::mutex> lockGPU();
    /// Waits for a read-back left running; the GPU mutex is held.
    void settleReadback();
    /// Frees the pool targets of framebuffers no workload drew in the last `TargetMaxAge`.
    void releaseUnusedTargets();
    static constexpr uint64_t TargetMaxAge = 128;

    void threadLoop();
    void idleThreadLoop();
    void drawWorkload(uint32_t index, FramePacer& pacer, std::vector<uint32_t>& indexList);
    FrameParams computeFrameParams(const Workload& workload, bool& configurationChanged);
    DisplayTarget findDisplayTarget();
    void waitForPresentedSlot();
    /// Returns once no present up to the workload's own that is still to be shown reads a
    /// framebuffer the workload draws into (any present while the frame debugger shows a target),
    /// or once the queue stops.
    void waitForPresentsReading(const Workload& workload);
    bool drawsToScreen(const FramebufferPair& pair) const;
    /// The shared depth target, made or grown to at least this size.
    RenderTarget* growSharedDepthTarget(std::unique_ptr<RenderTarget>& target, uint32_t width, uint32_t height);
    /// The single-sampled console-size target `index` of a read-back, of `usage` (made on first use).
    RenderTarget* readbackTarget(size_t index, uint32_t usage);

    WorkloadQueueSetup setup_;
    Workload workloads_[WorkloadCount];
    FramebufferWorkloadInput drawInputs_[WorkloadCount];

    // The ring, guarded by `ringMutex_`; `ringCondition_` wakes the thread when a workload is
    // handed and the producer when the finished cursor moves.
    std::mutex ringMutex_;
    std::condition_variable ringCondition_;
    uint32_t readCursor_ = 0;
    uint32_t writeCursor_ = 0;
    uint32_t finishedCursor_ = 3;

    std::mutex processedMutex_;
    std::condition_variable processedCondition_;
    uint64_t processedWorkloadId_ = 0;
    /// The last workload whose every frame was drawn.
    uint64_t allFramesWorkloadId_ = 0;
    // The pass hand-shake of copy-to-RAM workloads drawn pass by pass (under `processedMutex_`).
    struct PairProgress {
        uint64_t workloadId = 0;
        uint32_t pair = 0;
    };
    PairProgress drawnPairs_, releasedPairs_;
    std::vector<uint32_t> passBoundaries_;
    uint64_t lastPresentId_ = 0;
    bool presentIdSeen_ = false;

    std::thread workloadThread_;
    std::thread idleThread_;
    std::mutex idleMutex_;
    std::condition_variable idleCondition_;
    bool idleWorkActive_ = false;

    std::mutex gpuMutex_;
    /// A read-back was submitted without waiting for it (GPU mutex).
    bool readbackInFlight_ = false;
    std::mutex workloadMutex_;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> skippedFrames_{0};
    std::atomic<uint64_t> shownSlotWaits_{0};

    // Owned by the workload thread (made at setup).
    WorkloadTileSet tileSet_;
    WorkloadLookAtSet lookAtSet_;
    WorkloadWorldTransformSet worldTransformSet_;
    WorkloadProjectionSet projectionSet_;
    std::array<WorkloadDataSet*, 4> dataSets() { return {&tileSet_, &lookAtSet_, &worldTransformSet_, &projectionSet_}; }
    /// The sets that run in the current frame.
    std::vector<WorkloadDataSet*> activeDataSets_;
    /// The published emulation switches as the workload being drawn took them.
    EmulatorConfiguration emulatorConfiguration_;
    std::unique_ptr<RenderTargetManager> targetManager_;
    /// The pair targets of interpolated frames.
    std::unique_ptr<RenderTargetManager> interpolatedTargets_;
    std::unique_ptr<vlarn::RenderQueryPool> queryPool_;
    std::vector<BufferUpload> uploads_;
    std::vector<RenderTarget*> pairTargets_;
    std::vector<PairTargetSetup> pairSetups_;
    /// Targets made or grown for this workload's pairs (with the first pair of each), cleared
    /// by `checkPairTargets`.
    struct MadeTarget {
        RenderTarget* target = nullptr;
        uint32_t pair = 0;
    };
    std::vector<MadeTarget> grownTargets_;
    /// The snapshot rows `checkPairTargets` gives the made targets, drawn before the pairs' own.
    std::vector<PairRAMUpload> snapshotUploads_;
    /// Keys for `takeRemadeTargets`, guarded by `remadeMutex_`.
    std::mutex remadeMutex_;
    std::vector<RenderTargetKey> remadeTargets_;
    // The framebuffer renderer and what it draws from, made on the first pair to draw.
    std::unique_ptr<FramebufferRenderer> framebufferRenderer_;
    std::unique_ptr<TargetFramebufferCache> targetFramebuffers_;
    std::unique_ptr<RenderTarget> sharedDepthTarget_;
    /// The depth target of interpolated frames.
    std::unique_ptr<RenderTarget> interpolationDepthTarget_;
    /// The frame `readBackFramebuffers` reads (render-target mutex): the real frame's targets, or
    /// those of an interpolated frame drawn at full weight, the display framebuffer's then in
    /// an interpolation target.
    struct ReadbackFrame {
        bool interpolated = false;
        RenderTargetKey displayKey{};
        RenderTarget* displayTarget = nullptr;
    };
    ReadbackFrame readback_;
    /// Console-size copies of scaled targets for `readBackFramebuffers`, one per request (GPU mutex).
    std::vector<std::unique_ptr<RenderTarget>> readbackTargets_;
    /// The images and buffers of the pairs' RDRAM uploads (GPU mutex).
    std::unique_ptr<RAMUploadPool> ramUploadPool_;
    std::unique_ptr<FramebufferStorage> ramUploadStorage_;
    FramebufferWorkloadInput frameInput_;
    std::vector<FramebufferPairParams> pairParams_;
    std::vector<GPUTile> gpuTiles_;
    /// The tile set's scrolled tiles of the workload being drawn, as the GPU reads them.
    std::vector<RDPTile> scrolledTiles_;
    std::vector<float4> placedPositions_;
    /// The RSP vertex passes of the indexed draws, made with the framebuffer renderer's first use.
    std::unique_ptr<WorkloadVertexPass> vertexPass_;
    static constexpr uint32_t DrawBufferCount = 8;
    std::unique_ptr<vlarn::RenderBuffer> drawInputBuffers_[DrawBufferCount];
    uint64_t drawInputBufferSizes_[DrawBufferCount] = {};
    /// The interpolation targets' textures, parallel to the shared list; guarded by the present mutex.
    std::vector<std::unique_ptr<RenderTarget>> interpolationTargets_;
    std::vector<uint32_t> displayedAddresses_;
    /// The colour framebuffers of the workload being drawn (workload thread).
    std::vector<uint32_t> drawnAddresses_;

    // The workload thread's timings (milliseconds, 120 samples each).
    Profiler renderTimeProfiler_;
    Profiler gpuTimeProfiler_;
    Profiler matchingTimeProfiler_;
    Profiler workloadTimeProfiler_;

    WorkloadMatchState matching_[2];
    uint32_t previousMatch_ = 0;
    uint32_t currentMatch_ = 1;
};

} // namespace QELD
