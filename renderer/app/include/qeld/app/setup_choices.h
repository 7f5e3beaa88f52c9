#pragma once
// The choices of the renderer's set-up that depend only on the configuration and the device:
// driver workarounds, hardware resolve, HDR, the swap chain's settings, thread counts and the
// replacement-texture budget.
#include <cstdint>
#include <string>

#include "qeld/user_configuration.h"
#include "vlarn/render_types.h"

namespace QELD {

/// A driver version a.b.c.d, 16 bits each, the most significant first.
constexpr uint64_t driverVersion(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    return (a << 48) | (b << 32) | (c << 16) | d;
}

constexpr uint32_t VendorAMD = 0x1002;
constexpr uint32_t VendorIntel = 0x8086;
constexpr uint32_t VendorNVIDIA = 0x10DE;
constexpr uint64_t DedicatedMemoryThreshold = 0x20000000;

/// What the set-up choices read of the configuration and the device.
struct DeviceChoiceInput {
    UserConfiguration::GraphicsAPI configuredApi = UserConfiguration::GraphicsAPI::Automatic;
    /// The API the device was made on.
    UserConfiguration::GraphicsAPI resolvedApi = UserConfiguration::GraphicsAPI::Vulkan;
    uint32_t vendorId = 0;
    uint64_t driverVersion = 0;
    std::string deviceName;
    UserConfiguration::InternalColorFormat internalColorFormat = UserConfiguration::InternalColorFormat::Automatic;
    UserConfiguration::HardwareResolve hardwareResolve = UserConfiguration::HardwareResolve::Automatic;
    uint64_t dedicatedVideoMemory = 0;
};

/// True when the device's D3D12 driver is known to misbehave and Vulkan is used instead.
bool needsVulkanWorkaround(const DeviceChoiceInput& input);
/// True when render targets resolve through the graphics API.
bool hardwareResolveEnabled(const DeviceChoiceInput& input);
/// True when the render targets use the 16-bit colour format.
bool hdrEnabled(const DeviceChoiceInput& input);

/// The replacement textures' memory budget: two thirds of the dedicated memory, at least 512 MiB.
uint64_t replacementMemoryBudget(uint64_t dedicatedVideoMemory);

/// The swap chain's image count and frame pacing for the configuration and the device.
struct SwapChainChoice {
    uint32_t textureCount = 2;
    bool presentWait = false;
    uint32_t maxFrameLatency = 1;
};
SwapChainChoice chooseSwapChain(int32_t displayBuffering, bool presentWaitSupported,
                                UserConfiguration::GraphicsAPI api);

/// The raster shader cache's two compile-thread counts and the texture cache's thread count
/// for `threadsAvailable` hardware threads.
struct ThreadCounts {
    uint32_t rasterA = 1;
    uint32_t rasterB = 1;
    uint32_t textures = 1;
};
ThreadCounts chooseThreadCounts(uint32_t threadsAvailable);

/// The display's multisampling level from the sample counts both the colour and the depth
/// target support: 0 without 2x, 1 with 2x but not 4x, 3 with 8x, else 2; 0 without
/// programmable sample locations.
int displayMultisamplingLevel(bool sampleLocations, vlarn::RenderSampleCounts colorCounts,
                              vlarn::RenderSampleCounts depthCounts);

} // namespace QELD
