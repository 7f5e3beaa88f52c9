#pragma once
// A Vulkan interface and device on the machine's driver (lavapipe in CI) with the validation
// layer on; any validation error fails the running test.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_interface.h"

namespace vlarn::test {

// The loader unloads the driver and the layers when the instance goes; the leak checker then
// can no longer tell their leaks from ours, nor match them to its suppressions. Keeping them
// mapped for the life of the test process leaves only our own leaks reported.
inline bool pinDriverLibraries() {
    for (const char* name : {"libvulkan.so.1", "libvulkan_lvp.so", "libVkLayer_khronos_validation.so",
                             "libVkLayer_MESA_device_select.so"}) {
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
    return true;
}
inline const bool driverLibrariesPinned = pinDriverLibraries();

inline VKAPI_ATTR VkBool32 VKAPI_CALL validationCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                         VkDebugUtilsMessageTypeFlagsEXT,
                                                         const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        ADD_FAILURE() << "Vulkan validation error: " << data->pMessage;
    } else {
        fprintf(stderr, "Vulkan validation: %s\n", data->pMessage);
    }
    return VK_FALSE;
}

inline VulkanInterfaceOptions validationOptions() {
    VulkanInterfaceOptions options;
    options.validation = true;
    options.debugCallback = validationCallback;
    return options;
}

class VulkanTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderInterface = CreateVulkanInterface(validationOptions());
        ASSERT_NE(renderInterface, nullptr);
        auto made = renderInterface->createDevice("");
        ASSERT_NE(made, nullptr);
        device.reset(static_cast<VulkanDevice*>(made.release()));
    }
    void TearDown() override {
        device.reset();
        renderInterface.reset();
    }

    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<VulkanDevice> device;
};

} // namespace vlarn::test
