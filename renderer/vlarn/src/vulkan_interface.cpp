/*
 * Opens the Vulkan loader, creates an instance with the extensions the backend needs, and lists
 * the names of the physical devices found. The constructor does all of this in order, and returns
 * early with a null instance when the loader, an extension, the validation layer or the instance
 * creation fails. CreateVulkanInterface and createDevice turn such a null handle into a null
 * pointer, so their callers have one test to make. Instance functions are loaded only after the
 * instance exists, and those of disabled extensions are set back to null.
 */
#include "vlarn/vulkan_interface.h"

#include <cstdio>
#include <cstring>

#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"

#include <velkor/platform/dynamic_library.h>

namespace vlarn {

const std::unordered_set<std::string> requiredInstanceExtensions = {"VK_KHR_surface"};
const std::unordered_set<std::string> optionalInstanceExtensions = {"VK_KHR_xlib_surface", "VK_KHR_wayland_surface"};
// At least one of these must be present. Each name must also be in `optionalInstanceExtensions`,
// because the check looks only among the optional extensions that were found.
const std::unordered_set<std::string> windowSurfaceInstanceExtensions = {"VK_KHR_xlib_surface",
                                                                         "VK_KHR_wayland_surface"};
// Names for the device level; the instance is created without looking at this set or the next one.
const std::unordered_set<std::string> requiredDeviceExtensions = {"VK_KHR_swapchain"};
const std::unordered_set<std::string> optionalDeviceExtensions = {
    "VK_EXT_descriptor_indexing",     "VK_EXT_scalar_block_layout",    "VK_EXT_robustness2",
    "VK_KHR_buffer_device_address",   "VK_KHR_sampler_mirror_clamp_to_edge",
    "VK_KHR_acceleration_structure",  "VK_KHR_ray_tracing_pipeline",   "VK_KHR_pipeline_library",
    "VK_KHR_deferred_host_operations", "VK_EXT_sample_locations",      "VK_EXT_load_store_op_none",
    "VK_KHR_present_id",              "VK_KHR_present_wait",           "VK_GOOGLE_display_timing",
    "VK_KHR_portability_subset",      "VK_EXT_index_type_uint8",       "VK_EXT_depth_clip_enable",
    "VK_KHR_maintenance4"};

namespace {

constexpr const char* ValidationLayerName = "VK_LAYER_KHRONOS_validation";
constexpr const char* DebugUtilsExtensionName = "VK_EXT_debug_utils";

} // namespace

// Needs no cleanup on its early returns: before vkCreateInstance succeeds there is no Vulkan
// object to destroy. Callers detect failure by the null `instance`.
VulkanInterface::VulkanInterface(const VulkanInterfaceOptions& options) {
    appInfo = makeVk<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    appInfo.pApplicationName = "vlarn";
    appInfo.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
    appInfo.pEngineName = "vlarn";
    appInfo.engineVersion = VK_MAKE_VERSION(1, 0, 0);
    appInfo.apiVersion = VK_API_VERSION_1_2;

    if (loader.initialize(options.loaderPath) != VK_SUCCESS) {
        return;
    }
    const VulkanGlobalFunctions& global = loader.global;

    uint32_t extensionCount = 0;
    // The usual two calls: the first gets the count, the second fills the array. The resize drops
    // unused entries if the second call returned fewer.
    VkResult res = global.vkEnumerateInstanceExtensionProperties(nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> available(extensionCount);
    if (res == VK_SUCCESS) {
        res = global.vkEnumerateInstanceExtensionProperties(nullptr, &extensionCount, available.data());
        available.resize(extensionCount);
    }
    // VK_INCOMPLETE means the list grew between the two calls; what was read is still usable, so
    // it is not treated as a failure.
    if (res != VK_SUCCESS && res != VK_INCOMPLETE) {
        printVulkanFailure("vkEnumerateInstanceExtensionProperties", res);
        return;
    }

    // Starts with every required name and strikes out those the driver offers, so whatever remains
    // is missing.
    std::unordered_set<std::string> missing = requiredInstanceExtensions;
    std::unordered_set<std::string> enabledOptional;
    bool debugUtilsAvailable = false;
    for (const VkExtensionProperties& extension : available) {
        missing.erase(extension.extensionName);
        if (optionalInstanceExtensions.count(extension.extensionName) != 0) {
            enabledOptional.insert(extension.extensionName);
        }
        debugUtilsAvailable |= strcmp(extension.extensionName, DebugUtilsExtensionName) == 0;
    }
    bool anySurface = false;
    for (const std::string& name : windowSurfaceInstanceExtensions) {
        anySurface |= enabledOptional.count(name) != 0;
    }
    // One window system is enough. With neither, the Xlib name stands in for both in the message,
    // and its presence in `missing` stops the creation below.
    if (!anySurface) {
        missing.insert("VK_KHR_xlib_surface");
    }
    if (!missing.empty()) {
        for (const std::string& name : missing) {
            fprintf(stderr, "Missing required extension: %s.\n", name.c_str());
        }
        fprintf(stderr, "Unable to create instance. Required extensions are missing.\n");
        return;
    }

    // Holds pointers into the strings of the two sets, so `enabledOptional` must stay unchanged
    // until the names have been used for the last time, after the instance is created.
    std::vector<const char*> extensionNames;
    for (const std::string& name : requiredInstanceExtensions) {
        extensionNames.push_back(name.c_str());
    }
    for (const std::string& name : enabledOptional) {
        extensionNames.push_back(name.c_str());
    }

    std::vector<const char*> layerNames;
    VkDebugUtilsMessengerCreateInfoEXT messengerInfo = makeVk<VkDebugUtilsMessengerCreateInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
    // Validation without a callback still enables the layer, but neither the debug extension nor a
    // messenger.
    const bool debugMessengerWanted = options.validation && options.debugCallback != nullptr;
    if (options.validation) {
        uint32_t layerCount = 0;
        global.vkEnumerateInstanceLayerProperties(&layerCount, nullptr);
        std::vector<VkLayerProperties> layers(layerCount);
        global.vkEnumerateInstanceLayerProperties(&layerCount, layers.data());
        bool found = false;
        // Uses the count from the second call, which may be lower than the size of the array.
        for (uint32_t i = 0; i < layerCount; i++) {
            found |= strcmp(layers[i].layerName, ValidationLayerName) == 0;
        }
        if (!found) {
            fprintf(stderr, "Unable to create instance. The layer %s is missing.\n", ValidationLayerName);
            // Validation that was asked for but cannot be had is an error; the instance is not
            // created without it.
            return;
        }
        layerNames.push_back(ValidationLayerName);
        if (debugMessengerWanted) {
            if (!debugUtilsAvailable) {
                fprintf(stderr, "Missing required extension: %s.\n", DebugUtilsExtensionName);
                fprintf(stderr, "Unable to create instance. Required extensions are missing.\n");
                return;
            }
            extensionNames.push_back(DebugUtilsExtensionName);
            messengerInfo.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                            VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
            messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                        VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                        VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
            messengerInfo.pfnUserCallback = options.debugCallback;
            messengerInfo.pUserData = options.debugUserData;
        }
    }

    VkInstanceCreateInfo createInfo = makeVk<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    createInfo.pApplicationInfo = &appInfo;
    createInfo.enabledLayerCount = uint32_t(layerNames.size());
    createInfo.ppEnabledLayerNames = layerNames.data();
    createInfo.enabledExtensionCount = uint32_t(extensionNames.size());
    createInfo.ppEnabledExtensionNames = extensionNames.data();
    // Chaining the messenger description here lets the callback also receive messages from
    // vkCreateInstance and vkDestroyInstance, which a messenger object cannot cover because it
    // exists only between the two.
    createInfo.pNext = debugMessengerWanted ? &messengerInfo : nullptr;
    res = global.vkCreateInstance(&createInfo, nullptr, &instance);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateInstance", res);
        instance = VK_NULL_HANDLE;
        return;
    }
    // The drivers the loader opened for the instance stay for the sanitizer's leak check.
    velkor::platform::keep_loaded_libraries_for_leak_check();
    // Recorded before the functions are loaded, because the extension tests that follow read this
    // set.
    for (const char* name : extensionNames) {
        enabledInstanceExtensions.insert(name);
    }

    loader.loadInstance(instance, fn);
    // Entry points of extensions that are not enabled are never called.
    if (!isInstanceExtensionEnabled("VK_KHR_xlib_surface")) {
        fn.vkCreateXlibSurfaceKHR = nullptr;
    }
    if (!isInstanceExtensionEnabled("VK_KHR_wayland_surface")) {
        fn.vkCreateWaylandSurfaceKHR = nullptr;
    }
    if (!isInstanceExtensionEnabled(DebugUtilsExtensionName)) {
        fn.vkCreateDebugUtilsMessengerEXT = nullptr;
        fn.vkDestroyDebugUtilsMessengerEXT = nullptr;
    }
    // A messenger that cannot be made is reported but does not fail the interface; only its
    // messages are lost.
    if (debugMessengerWanted && fn.vkCreateDebugUtilsMessengerEXT != nullptr) {
        res = fn.vkCreateDebugUtilsMessengerEXT(instance, &messengerInfo, nullptr, &debugMessenger);
        if (res != VK_SUCCESS) {
            printVulkanFailure("vkCreateDebugUtilsMessengerEXT", res);
            debugMessenger = VK_NULL_HANDLE;
        }
    }
    capabilities.shaderFormat = RenderShaderFormat::SPIRV;

    uint32_t deviceCount = 0;
    res = fn.vkEnumeratePhysicalDevices(instance, &deviceCount, nullptr);
    std::vector<VkPhysicalDevice> physicalDevices(deviceCount);
    if (res == VK_SUCCESS && deviceCount > 0) {
        res = fn.vkEnumeratePhysicalDevices(instance, &deviceCount, physicalDevices.data());
        physicalDevices.resize(deviceCount);
    }
    // An enumeration failure leaves the instance valid and the device list empty.
    if (res != VK_SUCCESS && res != VK_INCOMPLETE) {
        printVulkanFailure("vkEnumeratePhysicalDevices", res);
        physicalDevices.clear();
    }
    for (VkPhysicalDevice physicalDevice : physicalDevices) {
        VkPhysicalDeviceProperties properties = {};
        fn.vkGetPhysicalDeviceProperties(physicalDevice, &properties);
        // VK_PHYSICAL_DEVICE_TYPE_CPU is the highest of the core device types, so this skips
        // devices with a type value unknown to the core API.
        if (properties.deviceType > VK_PHYSICAL_DEVICE_TYPE_CPU) {
            continue;
        }
        deviceNames.emplace_back(properties.deviceName);
    }
}

// The messenger is a child of the instance and has to be destroyed before it. A non-null messenger
// implies that its destroy function was loaded with the extension.
VulkanInterface::~VulkanInterface() {
    if (instance != VK_NULL_HANDLE) {
        if (debugMessenger != VK_NULL_HANDLE) {
            fn.vkDestroyDebugUtilsMessengerEXT(instance, debugMessenger, nullptr);
        }
        fn.vkDestroyInstance(instance, nullptr);
    }
}

// An empty device object is destroyed here on failure, so a non-null result has a Vulkan device.
// The interface is passed as a plain pointer.
std::unique_ptr<RenderDevice> VulkanInterface::createDevice(const std::string& preferredDeviceName) {
    auto device = std::make_unique<VulkanDevice>(this, preferredDeviceName);
    if (device->vk == VK_NULL_HANDLE) {
        return nullptr;
    }
    return device;
}

// The concrete type is kept until after the test, because `instance` is read from VulkanInterface
// before the result becomes a RenderInterface.
std::unique_ptr<RenderInterface> CreateVulkanInterface(const VulkanInterfaceOptions& options) {
    auto renderInterface = std::make_unique<VulkanInterface>(options);
    if (renderInterface->instance == VK_NULL_HANDLE) {
        return nullptr;
    }
    return renderInterface;
}

std::unique_ptr<RenderInterface> CreateVulkanInterface() { return CreateVulkanInterface(VulkanInterfaceOptions{}); }

} // namespace vlarn
