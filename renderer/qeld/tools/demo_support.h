#pragma once
// What the renderer's demos share: the start-up of SDL, the window, the Vulkan device, the two
// workers and the swap chain; the validation-layer message counter; a VI that shows a
// framebuffer line by line.
#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "qeld/application_window.h"
#include "qeld/render_worker.h"
#include "qeld/vi.h"
#include "vlarn/vulkan_interface.h"

namespace QELD::demo {

/// Errors the validation layer reported.
inline std::atomic<uint32_t> validationErrors{0};

inline VKAPI_ATTR VkBool32 VKAPI_CALL validationCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                         VkDebugUtilsMessageTypeFlagsEXT,
                                                         const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        validationErrors++;
        fprintf(stderr, "Vulkan validation error: %s\n", data->pMessage);
    }
    return VK_FALSE;
}

/// Starts SDL's video; false (having said why) when there is no display.
inline bool startVideo() {
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker can neither name nor suppress frames of a driver that was unloaded with
    // its instance; sanitized builds keep the driver mapped until the process ends.
    for (const char* name : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"}) {
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "QELD demo: no display (%s).\n", SDL_GetError());
        return false;
    }
    return true;
}

/// A demo's window, device, "Present Graphics" and "Workload Graphics" workers and swap chain,
/// freed in the reverse order.
struct DemoGraphics {
    ApplicationWindow window;
    std::unique_ptr<vlarn::RenderInterface> renderInterface;
    std::unique_ptr<vlarn::RenderDevice> device;
    std::unique_ptr<vlarn::RenderWorker> presentWorker;
    std::unique_ptr<vlarn::RenderWorker> workloadWorker;
    std::unique_ptr<vlarn::RenderSwapChain> swapChain;

    /// 0 once everything is made; else the demo's exit status: 3 without a window, 4 without a
    /// device or swap chain.
    int open(const char* title, bool validate) {
        if (!window.setup(title, nullptr)) return 3;
        const vlarn::RenderWindow renderWindow = window.renderWindow();
        if (renderWindow.system == vlarn::RenderWindowSystem::UNKNOWN) {
            fprintf(stderr, "QELD demo: the window has no X11 or Wayland handle.\n");
            return 3;
        }
        vlarn::VulkanInterfaceOptions interfaceOptions;
        interfaceOptions.validation = validate;
        interfaceOptions.debugCallback = validate ? validationCallback : nullptr;
        renderInterface = vlarn::CreateVulkanInterface(interfaceOptions);
        if (renderInterface == nullptr) return 4;
        device = renderInterface->createDevice("");
        if (device == nullptr) return 4;
        presentWorker =
            std::make_unique<vlarn::RenderWorker>(device.get(), "Present Graphics", vlarn::RenderCommandListType::DIRECT);
        workloadWorker =
            std::make_unique<vlarn::RenderWorker>(device.get(), "Workload Graphics", vlarn::RenderCommandListType::DIRECT);
        vlarn::RenderSwapChainDescription description;
        description.window = renderWindow;
        description.format = vlarn::RenderFormat::B8G8R8A8_UNORM;
        description.textureCount = 3;
        description.presentWait = device->getCapabilities().presentWait;
        description.maxFrameLatency = 1;
        swapChain = presentWorker->commandQueue->createSwapChain(description);
        return swapChain != nullptr ? 0 : 4;
    }

    ~DemoGraphics() {
        swapChain.reset();
        workloadWorker.reset();
        presentWorker.reset();
        device.reset();
        renderInterface.reset();
    }
};

/// A 32-bit VI showing a width x height framebuffer at `origin` line by line.
inline VI patternVI(uint32_t origin, uint32_t width, uint32_t height) {
    VI vi;
    vi.status = 3;
    vi.origin = origin;
    vi.width = width;
    vi.horizontalVideo = (108u << 16) | (108u + 640u);
    vi.verticalVideo = (2u << 16) | (2u + height);
    vi.xScaleRegister = 1024;
    vi.yScaleRegister = 2048; // one line per framebuffer row
    return vi;
}

} // namespace QELD::demo
