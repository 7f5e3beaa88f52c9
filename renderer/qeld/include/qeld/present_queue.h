#pragma once
// The present queue carries finished screen updates from the game side to the "QELD Present"
// thread, which waits for the workload that drew the picture, puts it into the swap chain and
// presents it. Four slots bound the latency; a present already behind another is skipped.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "qeld/inspector.h"
#include "qeld/profiler.h"
#include "qeld/ram_upload_resources.h"
#include "qeld/render_worker.h"
#include "qeld/screen_pass.h"
#include "qeld/shared_queue_resources.h"
#include "qeld/vi.h"

namespace QELD {

class ShaderLibrary;

class FrameDump;

/// What the present side asks of the window.
class PresentWindow {
public:
    virtual ~PresentWindow() = default;
    /// Measures the display's refresh rate (Hz) and returns it.
    virtual uint32_t detectRefreshRate() = 0;
    /// True once after the window moved.
    virtual bool windowMoved() = 0;
};

/// The render-target storage's RAM upload of a picture's RDRAM rows: converts console-order
/// 16- or 32-bit rows into a RAM upload's images on the GPU, recorded into the worker's list.
class RDRAMPictureUpload {
public:
    virtual ~RDRAMPictureUpload() = default;
    /// Records the conversion of `rows` rows of `width` pixels of pixel size `siz` from `bytes`
    /// (that many whole rows); false when nothing was recorded.
    virtual bool record(vlarn::RenderWorker* worker, RAMUpload& upload, const uint8_t* bytes, uint32_t width,
                        uint32_t rows, uint32_t siz) = 0;
};

struct PresentQueueContext {
    PresentWindow* appWindow = nullptr;
    vlarn::RenderDevice* device = nullptr;
    vlarn::RenderSwapChain* swapChain = nullptr;
    vlarn::RenderWorker* presentWorker = nullptr;
    WorkloadProgress* workloadQueue = nullptr;
    SharedQueueResources* sharedResources = nullptr;
    ShaderLibrary* shaderLibrary = nullptr;
    FrameDump* frameDump = nullptr;
    /// Fills the present's own target with the RDRAM picture of a framebuffer no workload drew.
    RDRAMPictureUpload* pictureUpload = nullptr;
    /// Nanoseconds of a steady clock, and a sleep until such a time (tests inject both).
    std::function<uint64_t()> clock;
    std::function<void(uint64_t)> sleepUntil;
};

class PresentQueue {
public:
    static constexpr uint32_t SlotCount = 4;
    /// How long the last acquire at shutdown may wait for an image.
    static constexpr uint64_t ShutdownAcquireTimeoutNs = 100000000;

    struct Present {
        VI vi;
        std::vector<uint8_t> workloadData;
        /// Framebuffer operations applied before the picture, by operation id: the first names
        /// the RAM upload of a framebuffer the CPU redrew, given back once the slot is shown.
        std::vector<uint64_t> fbOperations;
        uint32_t fallbackAddress = 0;
        bool useFallback = false;
        bool repeated = false;
        uint64_t presentId = 0;
        uint64_t workloadId = 0;
        uint64_t waitWorkloadId = 0;
    };

    /// Counters of what the present thread did, for tests and diagnostics.
    struct Statistics {
        uint64_t resizes = 0;
        uint64_t idleWaits = 0;
        uint64_t skippedPresents = 0;
        uint64_t drawnPictures = 0;
        /// Drawn pictures whose source went through the screen pass.
        uint64_t screenPassPictures = 0;
        uint64_t presentCalls = 0;
        /// Presents whose source was the slot's raw RDRAM picture (through the present's own target).
        uint64_t rawImagePresents = 0;
        /// RAM uploads drawn into their framebuffer's target.
        uint64_t appliedRAMUploads = 0;
        uint64_t droppedReports = 0;
    };

    PresentQueue();
    /// Stops the thread and frees the queue's resources.
    ~PresentQueue();
    PresentQueue(const PresentQueue&) = delete;
    PresentQueue& operator=(const PresentQueue&) = delete;

    /// Copies the context and starts the thread.
    void setup(const PresentQueueContext& context);
    /// Stops the thread, whatever it waits on, and joins it; waiters for present ids and a
    /// producer waiting on a full ring return.
    void stop();

    /// The slot the producer fills next.
    Present& writeSlot();
    /// Publishes the slot at the write cursor; blocks while the ring is full.
    void commitPresent();
    uint32_t latestPresentIndex();
    Present& slot(uint32_t index) { return presents_[index & 3]; }
    /// Presents the newest slot again (its slot is not released a second time). Does nothing
    /// before the first present, while the queue is not running, or while a newer present waits
    /// to be shown (that one shows the newest frame anyway).
    void repeatLatestPresent();
    /// Returns once no present is in progress.
    void waitForPresentThread();
    /// Returns once `presentId` was shown (or skipped), or at once after the queue stopped.
    void waitForPresentId(uint64_t presentId);
    /// As above, and also returns once the caller's `running` is cleared (with
    /// `wakePresentIdWaiters` called after), so that the two queues stop in either order.
    void waitForPresentId(uint64_t presentId, const std::atomic<bool>& running);
    /// The newest present up to `presentId` still to be shown (committed, not yet given back) that
    /// reads the target of one of `addresses` (its VI framebuffer or its fallback) or draws the
    /// CPU's pixels into a target; 0 when none does. A present not committed yet may read any:
    /// `presentId` when it is past the newest committed one.
    uint64_t lastPresentReading(const std::vector<uint32_t>& addresses, uint64_t presentId);
    /// Wakes the waiters for present ids to check their conditions again.
    void wakePresentIdWaiters();
    uint64_t presentedId();
    /// The pictures of the latest present handed to the swap chain (after their pacing): how many
    /// of its `count`, and when the first and the latest went (the queue's clock, ns).
    struct PresentedPictures {
        uint64_t presentId = 0;
        uint32_t presented = 0, count = 0;
        uint64_t firstNs = 0, latestNs = 0;
    };
    /// For measuring latency (any thread).
    PresentedPictures lastPresentedPictures();
    bool isRunning() const { return running_.load(); }

    /// For a screen update: under the present mutex and the operation-map lock, an entry for
    /// `rows` rows of the framebuffer at `address` (`width` pixels wide), in use under a new
    /// operation id, which `record` fills; returns that id, or 0 (the entry given back) when
    /// `record` fails.
    uint64_t recordRAMUpload(vlarn::RenderDevice* device, uint32_t address, uint32_t width, uint32_t rows,
                             bool usesHDR, const std::function<bool(RAMUpload&)>& record);
    /// Gives back the entry of the slot's first operation and empties its list.
    void releaseOperations(Present& present);
    /// RAM-upload entries still in use.
    size_t ramUploadsInUse();

    Statistics statistics();
    /// The present thread's timing of each picture, read by the inspector.
    const Profiler& presentProfiler() const { return presentProfiler_; }
    std::atomic<bool> profilingEnabled{false};
    /// Flipped by the F3 key.
    std::atomic<bool> diagnosticFlag{false};

    /// Created and destroyed under `inspectorMutex`, which the present thread holds to draw it.
    std::mutex inspectorMutex;
    std::unique_ptr<Inspector> inspector;

private:
    void threadLoop();
    void finalTransition();
    void resizeSwapChain(bool& swapChainValid);
    void storeRefreshRate(uint32_t rateLimit);
    /// Draws the slot's RAM uploads not drawn yet into their framebuffers' colour targets.
    void applyOperations(const Present& present);
    void presentScreen(const Present& present, bool& swapChainValid);
    void setPresentedId(uint64_t id);
    void reportDroppedPresent(uint32_t index, uint32_t nextIndex);
    void callDrawHookWithoutImage();
    /// Fills the present's own target (of the picture's size, at scale 1, cleared) with the
    /// slot's raw RDRAM picture through the picture upload and points `params` at it; false
    /// when the slot carries none.
    bool prepareRawImage(const Present& present, ScreenPassParams& params);
    /// Records the box filter of a target drawn at more than one sample a picture pixel into the
    /// picture's list and makes its downsampled texture the picture's source.
    void showDownsampled(RenderTarget& target, ScreenPassParams& params);
    uint64_t now() const { return context_.clock(); }

    PresentQueueContext context_;
    Present presents_[SlotCount];

    /// What a committed slot's present reads, taken at its commit, under the cursor mutex.
    struct Reads {
        uint64_t presentId = 0;
        uint32_t address = 0, fallbackAddress = 0;
        bool displaying = false, fallback = false, operations = false;
    };

    std::mutex cursorMutex_;
    std::condition_variable cursorCondition_;
    Reads reads_[SlotCount];
    uint64_t committedId_ = 0;
    uint32_t cursor_ = 0;
    uint32_t writeCursor_ = 0;
    uint32_t releaseCursor_ = 0;
    /// Set by `repeatLatestPresent` for the thread's next slot, which it then does not release.
    bool repeating_ = false;
    bool anyCommitted_ = false;

    std::mutex presentedIdMutex_;
    std::condition_variable presentedIdCondition_;
    uint64_t presentedId_ = 0;

    std::atomic<bool> running_{false};
    /// The picture the present thread draws: its present, its place among the present's pictures.
    struct Picture {
        uint64_t presentId = 0;
        uint32_t index = 0, count = 0;
    };
    Picture drawnPicture_; // the present thread's
    std::mutex presentMutex_;
    std::thread thread_;

    /// The operation-map lock over the RAM uploads of the slots and the next operation id.
    std::mutex operationMutex_;
    RAMUploadResources ramUploadResources_;
    uint64_t nextOperationId_ = 0;

    std::vector<std::unique_ptr<vlarn::RenderFramebuffer>> swapChainFramebuffers_;
    std::unique_ptr<vlarn::RenderCommandSemaphore> acquireSemaphore_;
    std::vector<std::unique_ptr<vlarn::RenderCommandSemaphore>> presentSemaphores_;
    std::unique_ptr<ScreenPassHolder> screenPass_;
    Profiler presentProfiler_;
    VIHistory viHistory_;
    VI lastVI_;
    uint64_t lastPresentTime_ = 0;

    // The raw RDRAM picture of a framebuffer no workload drew, as the screen pass's source: its
    // rows (whole, a short last one padded black), the upload and the target they fill.
    std::vector<uint8_t> rawRows_;
    std::unique_ptr<RAMUpload> rawUpload_;
    std::unique_ptr<RenderTarget> rawTarget_;
    bool presentWaitSupported_ = false;

    // Profiling of where present time goes (microseconds).
    bool previousBehind_ = false;
    uint32_t framesSinceWait_ = 0;
    uint64_t workloadWaitUs_ = 0;
    uint64_t interpolatedWaitUs_ = 0;
    uint64_t drawUs_ = 0;
    uint64_t sleepUs_ = 0;
    uint64_t waitCallUs_ = 0;
    uint64_t presentCallUs_ = 0;
    uint64_t sleepPastSlotsUs_ = 0;
    uint64_t lastWaitTime_ = 0;
    uint64_t commitTimes_[SlotCount] = {};

    std::mutex statisticsMutex_;
    PresentedPictures lastPresented_; // under statisticsMutex_
    Statistics statistics_;
};

/// The target a present shows, under the render-target mutex: the frame debugger's viewed image
/// when it has one (`viewed` is then set; a depth image only when single-sampled), else the
/// fallback target when asked for, else the target at the VI's framebuffer address; null when
/// none of them exists.
RenderTarget* findPresentedTarget(SharedQueueResources& shared, const PresentQueue::Present& present, bool& viewed);

} // namespace QELD
