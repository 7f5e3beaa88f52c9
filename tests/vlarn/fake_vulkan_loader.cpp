// A stand-in for the Vulkan loader library that reports what a test asks for: the instance
// extensions, the result of instance creation, at most one physical device and its device
// extensions. It lets the failure paths of interface and device creation run without a
// driver that would have to misbehave.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

namespace {

struct FakeState {
    std::vector<std::string> instanceExtensions;
    VkResult createInstanceResult = VK_SUCCESS;
    int physicalDeviceType = -1; // -1: no device
    std::vector<std::string> deviceExtensions;
};
FakeState state;
int instanceObject;
int physicalDeviceObject;

std::vector<std::string> split(const char* list) {
    std::vector<std::string> names;
    std::stringstream stream(list ? list : "");
    std::string name;
    while (std::getline(stream, name, ',')) {
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

VkResult listExtensions(const std::vector<std::string>& names, uint32_t* count, VkExtensionProperties* properties) {
    if (properties == nullptr) {
        *count = uint32_t(names.size());
        return VK_SUCCESS;
    }
    const uint32_t written = std::min<uint32_t>(*count, uint32_t(names.size()));
    for (uint32_t i = 0; i < written; i++) {
        properties[i] = {};
        strncpy(properties[i].extensionName, names[i].c_str(), VK_MAX_EXTENSION_NAME_SIZE - 1);
        properties[i].specVersion = 1;
    }
    *count = written;
    return written < names.size() ? VK_INCOMPLETE : VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL enumerateInstanceExtensionProperties(const char*, uint32_t* count,
                                                                    VkExtensionProperties* properties) {
    return listExtensions(state.instanceExtensions, count, properties);
}

VKAPI_ATTR VkResult VKAPI_CALL enumerateInstanceLayerProperties(uint32_t* count, VkLayerProperties*) {
    *count = 0;
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL enumerateInstanceVersion(uint32_t* version) {
    *version = VK_API_VERSION_1_2;
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL createInstance(const VkInstanceCreateInfo*, const VkAllocationCallbacks*,
                                              VkInstance* instance) {
    if (state.createInstanceResult != VK_SUCCESS) {
        return state.createInstanceResult;
    }
    *instance = reinterpret_cast<VkInstance>(&instanceObject);
    return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL destroyInstance(VkInstance, const VkAllocationCallbacks*) {}

VKAPI_ATTR VkResult VKAPI_CALL enumeratePhysicalDevices(VkInstance, uint32_t* count, VkPhysicalDevice* devices) {
    const uint32_t available = state.physicalDeviceType >= 0 ? 1 : 0;
    if (devices == nullptr) {
        *count = available;
        return VK_SUCCESS;
    }
    *count = std::min(*count, available);
    if (*count == 1) {
        devices[0] = reinterpret_cast<VkPhysicalDevice>(&physicalDeviceObject);
    }
    return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL getPhysicalDeviceProperties(VkPhysicalDevice, VkPhysicalDeviceProperties* properties) {
    *properties = {};
    properties->deviceType = VkPhysicalDeviceType(state.physicalDeviceType);
    strcpy(properties->deviceName, "Fake device");
    properties->vendorID = 0x1234;
}

VKAPI_ATTR VkResult VKAPI_CALL enumerateDeviceExtensionProperties(VkPhysicalDevice, const char*, uint32_t* count,
                                                                  VkExtensionProperties* properties) {
    return listExtensions(state.deviceExtensions, count, properties);
}

} // namespace

extern "C" {

/// Sets what the next calls report: comma-separated extension lists, the result of
/// vkCreateInstance and the type of the one physical device (-1 for none).
__attribute__((visibility("default"))) void vlarnFakeLoaderConfigure(const char* instanceExtensions,
                                                                      int createInstanceResult,
                                                                      int physicalDeviceType,
                                                                      const char* deviceExtensions) {
    state.instanceExtensions = split(instanceExtensions);
    state.createInstanceResult = VkResult(createInstanceResult);
    state.physicalDeviceType = physicalDeviceType;
    state.deviceExtensions = split(deviceExtensions);
}

__attribute__((visibility("default"))) PFN_vkVoidFunction vkGetInstanceProcAddr(VkInstance, const char* name) {
    struct Entry {
        const char* name;
        PFN_vkVoidFunction function;
    };
    static const Entry entries[] = {
        {"vkEnumerateInstanceExtensionProperties", PFN_vkVoidFunction(enumerateInstanceExtensionProperties)},
        {"vkEnumerateInstanceLayerProperties", PFN_vkVoidFunction(enumerateInstanceLayerProperties)},
        {"vkEnumerateInstanceVersion", PFN_vkVoidFunction(enumerateInstanceVersion)},
        {"vkCreateInstance", PFN_vkVoidFunction(createInstance)},
        {"vkDestroyInstance", PFN_vkVoidFunction(destroyInstance)},
        {"vkEnumeratePhysicalDevices", PFN_vkVoidFunction(enumeratePhysicalDevices)},
        {"vkGetPhysicalDeviceProperties", PFN_vkVoidFunction(getPhysicalDeviceProperties)},
        {"vkEnumerateDeviceExtensionProperties", PFN_vkVoidFunction(enumerateDeviceExtensionProperties)},
    };
    for (const Entry& entry : entries) {
        if (strcmp(entry.name, name) == 0) {
            return entry.function;
        }
    }
    return nullptr;
}

} // extern "C"
