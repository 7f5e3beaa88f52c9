#pragma once
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"

namespace vlarn {

/// Extension sets of the backend; names are passed to the API in the sets' iteration order.
extern const std::unordered_set<std::string> requiredInstanceExtensions;
extern const std::unordered_set<std::string> optionalInstanceExtensions;
/// Window-system surfaces; an instance needs at least one of them.
extern const std::unordered_set<std::string> windowSurfaceInstanceExtensions;
extern const std::unordered_set<std::string> requiredDeviceExtensions;
extern const std::unordered_set<std::string> optionalDeviceExtensions;

/// Developer settings of an interface: the loader to open and, for tests and tools, the
/// validation layer with a debug messenger.
struct VulkanInterfaceOptions {
    std::string loaderPath = DefaultVulkanLoaderPath;
    bool validation = false;
    PFN_vkDebugUtilsMessengerCallbackEXT debugCallback = nullptr;
    void* debugUserData = nullptr;
};

class VulkanInterface : public RenderInterface {
public:
    explicit VulkanInterface(const VulkanInterfaceOptions& options = {});
    ~VulkanInterface() override;
    VulkanInterface(const VulkanInterface&) = delete;
    VulkanInterface& operator=(const VulkanInterface&) = delete;

    std::unique_ptr<RenderDevice> createDevice(const std::string& preferredDeviceName) override;
    const std::vector<std::string>& getDeviceNames() const override { return deviceNames; }
    const RenderInterfaceCapabilities& getCapabilities() const override { return capabilities; }

    bool isInstanceExtensionEnabled(const std::string& name) const {
        return enabledInstanceExtensions.count(name) != 0;
    }

    VkInstance instance = VK_NULL_HANDLE;
    VkApplicationInfo appInfo = {};
    RenderInterfaceCapabilities capabilities;
    std::vector<std::string> deviceNames;

    VulkanLoader loader;
    VulkanInstanceFunctions fn;
    std::unordered_set<std::string> enabledInstanceExtensions;
    VkDebugUtilsMessengerEXT debugMessenger = VK_NULL_HANDLE;
};

/// The Vulkan interface with developer settings, or null when its instance could not be made.
std::unique_ptr<RenderInterface> CreateVulkanInterface(const VulkanInterfaceOptions& options);

} // namespace vlarn
