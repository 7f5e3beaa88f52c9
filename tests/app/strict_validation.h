#pragma once
// The platform's graphics interfaces with Vulkan's validation layer on, any message of which,
// warnings included, fails the running test.
#include <gtest/gtest.h>

#include "qeld/app/application.h"
#include "vulkan_fixture.h"

namespace QELD::test {

inline VKAPI_ATTR VkBool32 VKAPI_CALL silentValidation(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                       VkDebugUtilsMessageTypeFlagsEXT,
                                                       const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (severity & (VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)) {
        ADD_FAILURE() << "Vulkan validation: " << data->pMessage;
    }
    return VK_FALSE;
}

inline GraphicsInterfaceFactory validatingFactory() {
    GraphicsInterfaceFactory factory = GraphicsInterfaceFactory::platform();
    factory.createVulkan = [] {
        vlarn::VulkanInterfaceOptions options = vlarn::test::validationOptions();
        options.debugCallback = silentValidation;
        return vlarn::CreateVulkanInterface(options);
    };
    return factory;
}

} // namespace QELD::test
