#pragma once
// Shared pieces of the Vulkan backend: format conversion and failure messages.
#include "vlarn/render_types.h"
#include "vlarn/vulkan_loader.h"

namespace vlarn {

/// The Vulkan format of a render format; VK_FORMAT_UNDEFINED out of range.
VkFormat toVk(RenderFormat format);

/// Prints "<call> failed with error code 0x%X.\n" to standard error.
void printVulkanFailure(const char* call, VkResult result);

} // namespace vlarn
