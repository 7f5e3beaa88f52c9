#pragma once
// The renderer's display-list state. Stand-in: the RDP commands of a dummy workload, the full
// sync into the workload queue and the screen update into the present queue.
#include <chrono>
#include <cstdint>
#include <functional>

#include "qeld/core.h"
#include "qeld/fixed_rect.h"
#include "qeld/present_queue.h"
#include "qeld/workload/workload_queue.h"

namespace QELD {

class State;

/// What the state draws with, given after set-up.
struct StateSetup {
    vlarn::RenderDevice* device = nullptr;
    WorkloadQueue* workloadQueue = nullptr;
    PresentQueue* presentQueue = nullptr;
    SharedQueueResources* sharedResources = nullptr;
    TextureCache* textureCache = nullptr;
    RasterShaderCache* rasterShaderCache = nullptr;
    const ShaderLibrary* shaderLibrary = nullptr;
    vlarn::RenderMultisampling multisampling;
};

/// Stand-in: nothing of the RSP is kept yet.
class RSP {
public:
    void reset() {}
};

/// Stand-in: the colour image, the other mode and the area the fills covered.
class RDP {
public:
    explicit RDP(State* state) : state_(state) {}
    void setColorImage(uint8_t format, uint8_t size, uint16_t width, uint32_t address);
    void setOtherMode(uint32_t high, uint32_t low);
    /// A fill of the rectangle (in quarter pixels) into the colour image.
    void fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);

    uint32_t colorImageAddress = 0;
    uint8_t colorImageFormat = 0;
    uint8_t colorImageSize = 0;
    uint16_t colorImageWidth = 0;
    uint64_t otherMode = 0;
    /// Null until a fill since the last full sync.
    FixedRect filledArea;

private:
    State* state_;
};

class State {
public:
    /// `stateSetup` is called at the end of `setup`.
    State(const Core& core, std::function<void(State&)> stateSetup);
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void setup(const StateSetup& setup);
    /// Fills the present slot at the write cursor from the VI registers and commits it.
    void updateScreen(const VI& vi, bool repeated);
    /// Closes the frame's commands into the current workload and hands it to the queue.
    void fullSync();
    void startCPUTimer();
    /// Milliseconds since `startCPUTimer`.
    double endCPUTimer();
    /// Sets the DP bit of the MI interrupt word and calls the interrupt check.
    void raiseDPInterrupt() { raiseInterrupt(core_, MiInterruptDP); }
    /// The multisampling after an antialiasing change.
    void updateMultisampling(const vlarn::RenderMultisampling& multisampling) { setup_.multisampling = multisampling; }

    const Core& core() const { return core_; }
    const StateSetup& stateSetup() const { return setup_; }
    uint64_t lastWorkloadId() const { return workloadCounter_; }
    uint64_t lastPresentId() const { return presentCounter_; }

    RSP rsp;
    RDP rdp{this};
    /// Set by the inspector: graphics tasks only raise the DP interrupt.
    bool pausedByInspector = false;
    /// Set when the configuration should be written.
    bool saveConfigurationRequested = false;
    /// Screen updates so far; carried across a device-loss restart.
    uint64_t frameCounter = 0;

private:
    Core core_;
    std::function<void(State&)> stateSetupCallback_;
    StateSetup setup_;
    uint64_t workloadCounter_ = 0;
    uint64_t presentCounter_ = 0;
    std::chrono::steady_clock::time_point cpuTimerStart_;
};

} // namespace QELD
