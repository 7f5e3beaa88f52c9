// vlarn_d3d12_choice: makes the interface the renderer's start-up makes for a Direct3D 12 (or
// automatic) choice, and prints which API answered and the device it would use.
// Usage: vlarn_d3d12_choice [--device NAME]
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "vlarn_d3d12/d3d12_interface.h"

int main(int argc, char** argv) {
    std::string preferredDevice;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
            preferredDevice = argv[++i];
        } else {
            fprintf(stderr, "Usage: %s [--device NAME]\n", argv[0]);
            return 2;
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker can neither name nor suppress frames of a driver that was unloaded with
    // its instance; sanitized builds keep the loader and the driver mapped until the process ends.
    for (const char* name : {"libvulkan.so.1", "libvulkan_lvp.so", "libVkLayer_MESA_device_select.so"}) {
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
#endif
    std::unique_ptr<vlarn::RenderInterface> renderInterface = vlarn::CreateD3D12OrVulkanInterface();
    if (!renderInterface) {
        fprintf(stderr, "vlarn_d3d12_choice: neither Direct3D 12 nor Vulkan could be started.\n");
        return 1;
    }
    const bool d3d12 = renderInterface->getCapabilities().shaderFormat == vlarn::RenderShaderFormat::DXIL;
    printf("API: %s\n", d3d12 ? "Direct3D 12" : "Vulkan");
    std::unique_ptr<vlarn::RenderDevice> device = renderInterface->createDevice(preferredDevice);
    if (!device) {
        fprintf(stderr, "vlarn_d3d12_choice: no device could be created.\n");
        return 1;
    }
    printf("Device: %s\n", device->getDescription().name.c_str());
    return 0;
}
