// vlarn_probe: prints the graphics adapters, the description and capabilities of the device
// that would be chosen, and the sample counts of the renderer's main formats.
// Usage: vlarn_probe [--loader PATH] [--device NAME]
#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "vlarn/vulkan_interface.h"

namespace {

// The returned strings are literals with static lifetime, so the caller can hand them to printf
// without copying. Any value outside the four listed cases, including an enumerator added later,
// prints as "unknown".
const char* deviceTypeName(vlarn::RenderDeviceType type) {
    switch (type) {
    case vlarn::RenderDeviceType::INTEGRATED: return "integrated";
    case vlarn::RenderDeviceType::DISCRETE: return "discrete";
    case vlarn::RenderDeviceType::VIRTUAL: return "virtual";
    case vlarn::RenderDeviceType::CPU: return "CPU";
    default: return "unknown";
    }
}

// Bit n of the mask stands for 2^n samples. A mask of 0x5 has bits 0 and 2 set and gives "1 4".
std::string sampleCountList(vlarn::RenderSampleCounts counts) {
    std::string text;
    // Seven bits cover 1 to 64 samples; higher bits in the mask are ignored.
    for (uint32_t bit = 0; bit < 7; bit++) {
        if (counts & (1u << bit)) {
            // The separator goes in front of every entry but the first, so the list has no leading
            // or trailing space.
            text += (text.empty() ? "" : " ") + std::to_string(1u << bit);
        }
    }
    return text.empty() ? "none" : text;
}

// Returns the exit status for bad arguments, 2, so main can return the call directly. Failures to
// create the interface or the device exit with 1.
int usage(const char* program) {
    fprintf(stderr, "Usage: %s [--loader PATH] [--device NAME]\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    vlarn::VulkanInterfaceOptions options;
    std::string preferredDevice;
    for (int i = 1; i < argc; i++) {
        // An option given last, with no value after it, fails the bounds check and ends in the
        // usage message. The value is taken as it stands, so "--loader --device" makes "--device"
        // the loader path.
        if (strcmp(argv[i], "--loader") == 0 && i + 1 < argc) {
            options.loaderPath = argv[++i];
        } else if (strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
            preferredDevice = argv[++i];
        } else {
            return usage(argv[0]);
        }
    }

#if defined(__SANITIZE_ADDRESS__)
    // The leak checker can neither name nor suppress frames of a driver that was unloaded with
    // its instance; sanitized builds keep the loader and the driver mapped until the process ends.
    for (const char* name : {"libvulkan.so.1", "libvulkan_lvp.so", "libVkLayer_MESA_device_select.so"}) {
        // The handle is never closed, and a null result for a library that is not installed is
        // ignored.
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
#endif
    // Declared before the device, so on return the device is destroyed first and the interface it
    // came from after it.
    std::unique_ptr<vlarn::RenderInterface> renderInterface = vlarn::CreateVulkanInterface(options);
    if (!renderInterface) {
        fprintf(stderr, "vlarn_probe: no Vulkan interface could be created.\n");
        return 1;
    }
    // The names are printed before a device is created, so they appear even when creation fails.
    printf("Adapters:\n");
    for (const std::string& name : renderInterface->getDeviceNames()) {
        printf("  %s\n", name.c_str());
    }
    std::unique_ptr<vlarn::RenderDevice> device = renderInterface->createDevice(preferredDevice);
    if (!device) {
        fprintf(stderr, "vlarn_probe: no device could be created.\n");
        return 1;
    }
    // This reference and the capabilities below belong to the device, which lives until main
    // returns.
    const vlarn::RenderDeviceDescription& description = device->getDescription();
    printf("Device:\n");
    printf("  name: %s\n", description.name.c_str());
    printf("  type: %s\n", deviceTypeName(description.type));
    printf("  vendorId: 0x%X\n", description.vendorId);
    printf("  driverVersion: %" PRIu64 "\n", description.driverVersion);
    printf("  dedicatedVideoMemory: %" PRIu64 "\n", description.dedicatedVideoMemory);

    const vlarn::RenderDeviceCapabilities& caps = device->getCapabilities();
    // The fields are listed by hand, so a capability added to the struct stays out of the output
    // until a line is added here.
    auto flag = [](const char* name, bool value) { printf("  %s: %s\n", name, value ? "true" : "false"); };
    printf("Capabilities:\n");
    flag("geometryShader", caps.geometryShader);
    flag("raytracing", caps.raytracing);
    flag("raytracingStateUpdate", caps.raytracingStateUpdate);
    flag("sampleLocations", caps.sampleLocations);
    flag("descriptorIndexing", caps.descriptorIndexing);
    flag("scalarBlockLayout", caps.scalarBlockLayout);
    flag("bufferDeviceAddress", caps.bufferDeviceAddress);
    flag("samplerMirrorClampToEdge", caps.samplerMirrorClampToEdge);
    flag("presentWait", caps.presentWait);
    flag("displayTiming", caps.displayTiming);
    // A scoped enum does not convert to an integer by itself, so the cast is needed for %u; the
    // output is the format's numeric value.
    printf("  preferredSwapChainFormat: %u\n", uint32_t(caps.preferredSwapChainFormat));
    printf("  maxTextureSize: %" PRIu64 "\n", caps.maxTextureSize);
    flag("preferHDR", caps.preferHDR);
    flag("uma", caps.uma);
    flag("cacheCoherentUMA", caps.cacheCoherentUMA);

    printf("Sample counts:\n");
    // The temporary string lives until the end of the full printf expression, so its c_str() stays
    // valid for the call.
    printf("  R8G8B8A8_UNORM: %s\n",
           sampleCountList(device->getSampleCountsSupported(vlarn::RenderFormat::R8G8B8A8_UNORM)).c_str());
    printf("  R16G16B16A16_UNORM: %s\n",
           sampleCountList(device->getSampleCountsSupported(vlarn::RenderFormat::R16G16B16A16_UNORM)).c_str());
    printf("  B8G8R8A8_UNORM: %s\n",
           sampleCountList(device->getSampleCountsSupported(vlarn::RenderFormat::B8G8R8A8_UNORM)).c_str());
    printf("  D32_FLOAT: %s\n", sampleCountList(device->getSampleCountsSupported(vlarn::RenderFormat::D32_FLOAT)).c_str());
    return 0;
}
