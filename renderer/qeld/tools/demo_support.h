#pragma once
// What the renderer's demos share: the validation-layer message counter and a VI that shows a
// framebuffer line by line.
#include <atomic>
#include <cstdint>
#include <cstdio>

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
