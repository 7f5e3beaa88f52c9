#pragma once
// The renderer's inspector host: one Dear ImGui context fed from the window's event thread,
// built on the renderer thread between newFrame and endFrame, and recorded by the present thread
// into the swap chain's image through ImGui's Vulkan backend.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"

struct ImGuiContext;

namespace QELD {

class Inspector {
public:
    /// What the Vulkan backend was given: released render pass first, then the descriptor pool.
    struct VulkanResources {
        VkDevice device = VK_NULL_HANDLE;
        VkRenderPass renderPass = VK_NULL_HANDLE;
        VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
        const vlarn::VulkanDeviceFunctions* fn = nullptr;
        ~VulkanResources();
    };

    /// `graphicsAPI` is numbered as in the user configuration (0 D3D12, 1 Vulkan); any other value,
    /// or a device that is not a Vulkan one, gives no renderer backend (the context is still made).
    Inspector(vlarn::RenderDevice* device, vlarn::RenderSwapChain* swapChain, uint32_t graphicsAPI,
              SDL_Window* sdlWindow);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    /// Points ImGui's settings file at `path` (kept in `iniFilename`, which outlives every context).
    void setIniFilename(const std::filesystem::path& path);
    /// Locks `mutex` until `endFrame` and begins an ImGui frame sized to the swap chain.
    void newFrame();
    /// Finishes the ImGui frame and unlocks `mutex`.
    void endFrame();
    /// Records the last finished frame into `commandList` (the swap chain's framebuffer set, its
    /// image in colour-attachment layout); nothing before the first `endFrame` or while inert.
    void draw(vlarn::RenderCommandList* commandList);
    /// Feeds an SDL event to ImGui; true when ImGui wants that mouse or key event for itself.
    bool filterEvent(const SDL_Event& event);
    /// Tears the backend and the context down; the owner deletes the object right after.
    void shutdown();

    /// True when frames are recorded (the renderer backend was set up).
    bool isRecording() const { return backendReady_; }
    /// Times `draw` recorded a frame.
    uint64_t recordedFrames() const { return recordedFrames_; }
    ImGuiContext* context() const { return context_; }

    /// ImGui's Vulkan loader: `userData` points at a `VulkanLoadContext`, whose first field is the instance.
    static PFN_vkVoidFunction loadVulkanFunction(const char* functionName, void* userData);
    /// The backend's result callback: prints non-zero results.
    static void checkVulkanResult(VkResult result);

    /// The settings file's UTF-8 path; ImGui's IniFilename points into it.
    static std::string iniFilename;

    struct VulkanLoadContext {
        VkInstance instance = VK_NULL_HANDLE;
        PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;
    };

    /// Guards the ImGui context between the threads that build, draw and feed it; taken after
    /// the present queue's mutex.
    std::mutex mutex;

private:
    bool setupVulkan();
    bool uploadFonts();

    vlarn::RenderDevice* device_;
    vlarn::RenderSwapChain* swapChain_;
    uint32_t graphicsAPI_;
    SDL_Window* sdlWindow_;
    std::unique_ptr<VulkanResources> vulkanResources_;
    VulkanLoadContext loadContext_;
    ImGuiContext* context_ = nullptr;
    bool backendReady_ = false;
    bool shutDown_ = false;
    uint64_t lastFrameTicks_ = 0;
    uint64_t recordedFrames_ = 0;
    bool mouseHeld_[3] = {};
    bool mouseClicked_[3] = {};
};

} // namespace QELD
