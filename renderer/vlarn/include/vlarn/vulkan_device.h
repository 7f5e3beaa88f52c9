#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn/vulkan_loader.h"
#include "vlarn/vulkan_memory.h"

namespace vlarn {

class VulkanInterface;
class VulkanBuffer;
class VulkanCommandQueue;

/// One hardware queue and the command queues that submit to it.
struct VulkanQueue {
    VkQueue vk = VK_NULL_HANDLE;
    /// Serialises submissions and presents; made when the first command queue is assigned.
    std::unique_ptr<std::mutex> mutex;
    std::unordered_set<const VulkanCommandQueue*> virtualQueues;
};

/// The hardware queues requested from one queue family.
struct VulkanQueueFamily {
    std::vector<VulkanQueue> queues;

    /// Assigns a command queue to the least-used hardware queue (the first on a tie) and
    /// returns that queue's index.
    uint32_t add(const VulkanCommandQueue* commandQueue);
    void remove(uint32_t queueIndex, const VulkanCommandQueue* commandQueue);
};

struct VulkanPhysicalDeviceCandidate {
    std::string name;
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
};

/// Index of the device to use: the one named `preferredDeviceName`, else the first of the
/// highest type (discrete, integrated, virtual, CPU); "other" only by name. -1 when none fits.
int chooseVulkanPhysicalDevice(const std::vector<VulkanPhysicalDeviceCandidate>& candidates,
                               const std::string& preferredDeviceName);

struct VulkanQueueFamilyChoice {
    static constexpr uint32_t None = UINT32_MAX;
    uint32_t graphics = None;
    uint32_t compute = None;
    uint32_t copy = None;
    std::vector<bool> used;
};

/// Graphics (graphics, compute and transfer), compute (compute and transfer) and copy
/// (transfer) families, each the one with the fewest capability bits.
VulkanQueueFamilyChoice chooseVulkanQueueFamilies(const std::vector<VkQueueFamilyProperties>& families);

/// The debug variables that lose devices on purpose.
struct VulkanDeviceLossSettings {
    /// How many devices the variables may lose.
    uint32_t deviceCount = 1;
    /// Delay before the loss; negative when the loss is not requested.
    int64_t afterNs = -1;
};

/// Parses "VLARN_LOSE_DEVICE_AFTER" (decimal seconds) and "VLARN_LOSE_DEVICES" (a count; below 2
/// means 1); null means unset. A value that does not parse fully, or a negative delay, is
/// ignored with one warning.
VulkanDeviceLossSettings parseVulkanDeviceLossSettings(const char* loseDeviceAfter, const char* loseDevices);

/// Arms `deadline` for a device when the process-wide settings (read once from the
/// environment) still allow another device to be lost. Returns true when it armed it.
bool loseDeviceDeadline(std::atomic<uint64_t>& deadline);

/// The placeholder buffer bound in empty vertex and buffer descriptor slots.
RenderBufferDescription placeholderBufferDescription();

class VulkanDevice : public RenderDevice {
public:
    VulkanDevice(VulkanInterface* renderInterface, const std::string& preferredDeviceName);
    ~VulkanDevice() override;
    VulkanDevice(const VulkanDevice&) = delete;
    VulkanDevice& operator=(const VulkanDevice&) = delete;

    std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDescription& description) override;
    std::unique_ptr<RenderShader> createShader(const void* data, uint64_t size, const char* entryPointName,
                                               RenderShaderFormat format) override;
    std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDescription& description) override;
    std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDescription& description) override;
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDescription& description) override;
    std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDescription& description,
                                                             const RenderPipeline* previousPipeline) override;
    std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) override;
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDescription& description) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDescription& description) override;
    std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(
        const RenderAccelerationStructureDescription& description) override;
    std::unique_ptr<RenderPool> createPool(const RenderPoolDescription& description) override;
    std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDescription& description) override;
    std::unique_ptr<RenderCommandFence> createCommandFence() override;
    std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() override;
    std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDescription& description) override;
    std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) override;
    void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                                   uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) override;
    void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo& buildInfo, const RenderTopLevelASInstance* instances,
                                uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) override;
    void setShaderBindingTableInfo(RenderShaderBindingTableInfo& tableInfo, const RenderShaderBindingGroups& groups,
                                   const RenderPipeline* pipeline) override;
    const RenderDeviceCapabilities& getCapabilities() const override { return capabilities; }
    const RenderDeviceDescription& getDescription() const override { return description; }
    RenderSampleCounts getSampleCountsSupported(RenderFormat format) const override;
    bool beginCapture() override { return false; }
    bool endCapture() override { return false; }
    bool isLost() override;

    /// A pool for at most one set with these descriptor counts (update-after-bind when asked),
    /// or null after printing "vkCreateDescriptorPool failed with error code 0x%X.".
    VkDescriptorPool createDescriptorPool(const std::map<VkDescriptorType, uint32_t>& counts, bool updateAfterBind);

    bool isOptionalExtensionEnabled(const std::string& name) const { return enabledOptionalExtensions.count(name) != 0; }
    /// Sets the lost flag after `call` returned VK_ERROR_DEVICE_LOST; reports it the first time.
    void reportDeviceLost(const char* call);
    /// True once the armed debug deadline has passed; the lost flag is then set and the
    /// message printed once.
    bool simulatedLossReached();

    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice vk = VK_NULL_HANDLE;
    VulkanInterface* renderInterface = nullptr;
    VulkanAllocator* allocator = nullptr;
    VulkanDeviceFunctions fn;

    VkPhysicalDeviceProperties physicalDeviceProperties = {};
    VkPhysicalDeviceRayTracingPipelinePropertiesKHR rtPipelineProperties = {};
    VkPhysicalDeviceSampleLocationsPropertiesEXT sampleLocationProperties = {};
    VkPhysicalDeviceFeatures coreFeatures = {};

    uint32_t queueFamilyIndices[3] = {VulkanQueueFamilyChoice::None, VulkanQueueFamilyChoice::None,
                                      VulkanQueueFamilyChoice::None};
    std::vector<VulkanQueueFamily> queueFamilies;
    /// Guards queue assignment in `queueFamilies`.
    std::mutex queueAssignmentMutex;

    RenderDeviceCapabilities capabilities;
    RenderDeviceDescription description;
    std::unordered_set<std::string> enabledOptionalExtensions;

    std::unique_ptr<VulkanBuffer> nullBuffer;
    bool loadStoreOpNoneSupported = false;
    bool nullDescriptorSupported = false;
    /// 8-bit indices may be bound (VK_EXT_index_type_uint8 and its feature).
    bool indexTypeUint8Supported = false;
    /// The descriptor-indexing features enabled on the device; all false when they are not.
    VkPhysicalDeviceDescriptorIndexingFeatures descriptorIndexingFeatures = {};

    std::atomic<bool> lost{false};
    std::atomic<uint64_t> loseDeadlineNs{0};
    std::atomic<bool> lossMessagePrinted{false};

    static constexpr uint32_t GraphicsFamily = 0;
    static constexpr uint32_t ComputeFamily = 1;
    static constexpr uint32_t CopyFamily = 2;

private:
    void release();
};

} // namespace vlarn
