/*
 * Turns a device's vendor, driver version, memory and features, together with the user's settings,
 * into renderer setup values. The functions keep no state and don't call one another, so their
 * order is free, but resolvedApi must be settled before the workaround and resolve checks read it.
 * DedicatedMemoryThreshold is shared by the workaround, HDR and memory budget choices, so changing
 * it moves all three.
 */
#include "qeld/app/setup_choices.h"

#include <algorithm>

namespace QELD {

using API = UserConfiguration::GraphicsAPI;

bool needsVulkanWorkaround(const DeviceChoiceInput& input) {
    if (input.resolvedApi != API::D3D12) return false;
    const bool automatic = input.configuredApi == API::Automatic;
    switch (input.vendorId) {
    case VendorAMD: {
        // Applies even when the user chose D3D12 explicitly; the RX 7 case below needs both API
        // and colour format left on Automatic.
        if (input.driverVersion < driverVersion(24, 20, 11016, 5)) return true;
        const bool rx7 = input.deviceName.find("AMD Radeon RX 7") != std::string::npos ||
                         input.deviceName.find("AMD Radeon(TM) RX 7") != std::string::npos;
        return automatic && rx7 && input.internalColorFormat == UserConfiguration::InternalColorFormat::Automatic &&
               input.dedicatedVideoMemory > DedicatedMemoryThreshold;
    }
    case VendorIntel: return input.driverVersion < driverVersion(31, 0, 101, 2116);
    case VendorNVIDIA: return automatic && input.driverVersion <= driverVersion(30, 0, 14, 7514);
    default: return false;
    }
}

bool hardwareResolveEnabled(const DeviceChoiceInput& input) {
    if (input.hardwareResolve == UserConfiguration::HardwareResolve::Disabled) return false;
    if (input.vendorId == VendorNVIDIA && input.resolvedApi == API::D3D12 &&
        input.hardwareResolve == UserConfiguration::HardwareResolve::Automatic) {
        // Reached only on Automatic: an explicit non-Disabled setting skips this driver cutoff.
        return input.driverVersion < driverVersion(32, 0, 15, 6590);
    }
    return true;
}

bool hdrEnabled(const DeviceChoiceInput& input) {
    switch (input.internalColorFormat) {
    case UserConfiguration::InternalColorFormat::High: return true;
    case UserConfiguration::InternalColorFormat::Automatic:
        return input.dedicatedVideoMemory > DedicatedMemoryThreshold;
    default: return false;
    }
}

uint64_t replacementMemoryBudget(uint64_t dedicatedVideoMemory) {
    // The threshold is a floor, so the two-thirds share counts only once dedicated memory exceeds
    // 1.5 times it.
    return std::max<uint64_t>(dedicatedVideoMemory * 2 / 3, DedicatedMemoryThreshold);
}

SwapChainChoice chooseSwapChain(int32_t displayBuffering, bool presentWaitSupported, API api) {
    SwapChainChoice choice;
    choice.textureCount = displayBuffering == 1 ? 3 : 2;
    choice.presentWait = presentWaitSupported;
    choice.maxFrameLatency = api == API::Vulkan ? 2 : 1;
    return choice;
}

ThreadCounts chooseThreadCounts(uint32_t threadsAvailable) {
    const uint32_t n = std::max<uint32_t>(1, threadsAvailable);
    ThreadCounts counts;
    counts.rasterA = std::max<uint32_t>(1, n / 2);
    // The n < 4 test also keeps the unsigned subtraction from wrapping at n = 1. For n = 8 the
    // counts are 4, 6 and 2.
    counts.rasterB = n < 4 ? 1 : n - 2;
    counts.textures = std::max<uint32_t>(1, n / 4);
    return counts;
}

int displayMultisamplingLevel(bool sampleLocations, vlarn::RenderSampleCounts colorCounts,
                              vlarn::RenderSampleCounts depthCounts) {
    if (!sampleLocations) return 0;
    const vlarn::RenderSampleCounts both = colorCounts & depthCounts;
    if ((both & vlarn::RenderSampleCount::COUNT_2) == 0) return 0;
    // Levels are exponents of the sample count (1 is 2x, 3 is 8x), and a gap ends the climb: 2x
    // and 8x without 4x gives 1.
    if ((both & vlarn::RenderSampleCount::COUNT_4) == 0) return 1;
    if ((both & vlarn::RenderSampleCount::COUNT_8) != 0) return 3;
    return 2;
}

} // namespace QELD
