#pragma once
// The present demo's UI: a document of boxes and text drawn through the draw hook, over the
// test pattern, by the UI render interface.
#include <atomic>
#include <cstdint>
#include <memory>

namespace vlarn {
class RenderDevice;
class RenderInterface;
} // namespace vlarn

namespace QELD::demo {

/// Sets the UI up on the device and installs the draw hook; the hook goes with the object.
class UiOverlay {
public:
    UiOverlay(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device);
    ~UiOverlay();
    UiOverlay(const UiOverlay&) = delete;
    UiOverlay& operator=(const UiOverlay&) = delete;

    /// Frames whose document was drawn with geometry.
    uint32_t drawnFrames() const { return drawnFrames_.load(); }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::atomic<uint32_t> drawnFrames_{0};
};

} // namespace QELD::demo
