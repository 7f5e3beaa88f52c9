#pragma once
// The renderer's inspector as the present side and the application see it. This form opens no
// window and draws nothing; it keeps the calls, the layout file and the locking in place.
#include <filesystem>

#include "vlarn/render_interface.h"

namespace QELD {

class Inspector {
public:
    Inspector(vlarn::RenderDevice* device, vlarn::RenderSwapChain* swapChain, uint32_t graphicsApi, void* sdlWindow)
        : device_(device), swapChain_(swapChain), graphicsApi_(graphicsApi), sdlWindow_(sdlWindow) {}

    void loadLayout(const std::filesystem::path& path) { layoutPath_ = path; }
    const std::filesystem::path& layoutPath() const { return layoutPath_; }
    /// Sees an SDL event first while open; true when it consumed it.
    bool handleEvent(const void* /*sdlEvent*/) { return false; }
    /// Records the inspector into the present's command list.
    void draw(vlarn::RenderCommandList* /*commandList*/) {}

private:
    vlarn::RenderDevice* device_;
    vlarn::RenderSwapChain* swapChain_;
    uint32_t graphicsApi_;
    void* sdlWindow_;
    std::filesystem::path layoutPath_;
};

} // namespace QELD
