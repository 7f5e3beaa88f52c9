/*
 * Fills the tables of Vulkan entry points from a library opened at run time, in three stages that
 * must run in order. initialize opens the library and gets the global functions, loadInstance
 * needs those and a live instance, and loadDevice needs the loaded instance table and a device.
 * Each stage clears its table first, so a function that is not found is left null.
 */
#include "vlarn/vulkan_loader.h"

#include <cstdio>

namespace vlarn {

VkResult VulkanLoader::initialize(const std::string& path) {
    global = {};
    // The lookup runs only if the library opened. Every other function is found through this one.
    if (!library_.open(path) ||
        (global.vkGetInstanceProcAddr = library_.symbol_as<PFN_vkGetInstanceProcAddr>("vkGetInstanceProcAddr")) ==
            nullptr) {
        library_.close();
        global = {};
        fprintf(stderr, "volkInitialize failed with error code 0x%08X.\n", uint32_t(VK_ERROR_INITIALIZATION_FAILED));
        return VK_ERROR_INITIALIZATION_FAILED;
    }
// A null instance is what Vulkan prescribes for functions callable before an instance exists.
#define VLARN_VK_LOAD(name) global.name = reinterpret_cast<PFN_##name>(global.vkGetInstanceProcAddr(nullptr, #name));
    VLARN_VK_GLOBAL_FUNCTIONS(VLARN_VK_LOAD)
#undef VLARN_VK_LOAD
    if (global.vkCreateInstance == nullptr || global.vkEnumerateInstanceExtensionProperties == nullptr) {
        library_.close();
        global = {};
        fprintf(stderr, "volkInitialize failed with error code 0x%08X.\n", uint32_t(VK_ERROR_INITIALIZATION_FAILED));
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    return VK_SUCCESS;
}

void VulkanLoader::loadInstance(VkInstance instance, VulkanInstanceFunctions& out) const {
    out = {};
#define VLARN_VK_LOAD(name) out.name = reinterpret_cast<PFN_##name>(global.vkGetInstanceProcAddr(instance, #name));
    VLARN_VK_INSTANCE_FUNCTIONS(VLARN_VK_LOAD)
    VLARN_VK_INSTANCE_EXTENSION_FUNCTIONS(VLARN_VK_LOAD)
#undef VLARN_VK_LOAD
#define VLARN_VK_LOAD(name) out.name = global.vkGetInstanceProcAddr(instance, #name);
    VLARN_VK_INSTANCE_SURFACE_FUNCTIONS(VLARN_VK_LOAD)
#undef VLARN_VK_LOAD
}

// Pointers from vkGetDeviceProcAddr belong to this device and must not be called with another one.
void VulkanLoader::loadDevice(const VulkanInstanceFunctions& instanceFunctions, VkDevice device,
                              VulkanDeviceFunctions& out) {
    out = {};
#define VLARN_VK_LOAD(name) out.name = reinterpret_cast<PFN_##name>(instanceFunctions.vkGetDeviceProcAddr(device, #name));
    VLARN_VK_DEVICE_FUNCTIONS(VLARN_VK_LOAD)
    VLARN_VK_DEVICE_EXTENSION_FUNCTIONS(VLARN_VK_LOAD)
#undef VLARN_VK_LOAD
}

} // namespace vlarn
