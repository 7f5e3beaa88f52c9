/*
 * Runs a SPIR-V compute shader on a Vulkan device and returns what it wrote to one storage buffer.
 * The constructor picks a device and a compute queue; if that fails it leaves the device handle
 * null and a message in the shared state, so callers ask available() before run(). Each run builds
 * its own buffer, pipeline and command buffer, submits once, waits on a fence and copies the
 * mapped memory out. Objects of a run belong to a local holder that releases them on every return
 * path, while the instance and device live as long as the VulkanCompute object.
 */
#include "vulkan_compute.h"

#include <cstring>

#include <vulkan/vulkan.h>

namespace qeld_test {

struct VulkanCompute::State {
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    uint32_t queueFamily = 0;
    std::string error;
    std::string deviceName;

    // Turns a Vulkan result into a bool and records the failure. Anything but VK_SUCCESS counts,
    // including positive status codes: a wait that times out gives "vkWaitForFences failed with
    // VkResult 2". Success does not clear an older message, so error is only meaningful after a
    // failure.
    bool check(VkResult result, const char* what) {
        if (result == VK_SUCCESS) return true;
        error = std::string(what) + " failed with VkResult " + std::to_string(static_cast<int>(result));
        return false;
    }
};

namespace {

/// Everything one run creates, destroyed in reverse order.
struct RunObjects {
    VkDevice device;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkShaderModule module = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkCommandPool commandPool = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;

    // Runs on every exit from run(), so each handle is tested first: an early return leaves the
    // later ones null. Descriptor sets and command buffers have no entry here because destroying
    // their pools frees them. Freeing the memory also ends a mapping that an early return left
    // open.
    ~RunObjects() {
        if (fence) vkDestroyFence(device, fence, nullptr);
        if (commandPool) vkDestroyCommandPool(device, commandPool, nullptr);
        if (pool) vkDestroyDescriptorPool(device, pool, nullptr);
        if (pipeline) vkDestroyPipeline(device, pipeline, nullptr);
        if (pipelineLayout) vkDestroyPipelineLayout(device, pipelineLayout, nullptr);
        if (setLayout) vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
        if (module) vkDestroyShaderModule(device, module, nullptr);
        if (memory) vkFreeMemory(device, memory, nullptr);
        if (buffer) vkDestroyBuffer(device, buffer, nullptr);
    }
};

} // namespace

// Vulkan failures are not thrown. Each one leaves a message and returns with the device handle
// still null, which is the state available() reports.
VulkanCompute::VulkanCompute() : state_(std::make_unique<State>()) {
    State& s = *state_;
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "qeld shader tests";
    app.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    instanceInfo.pApplicationInfo = &app;
    if (!s.check(vkCreateInstance(&instanceInfo, nullptr, &s.instance), "vkCreateInstance")) {
        // The handle's value can't be relied on after a failed create call, and the destructor
        // decides by null checks what to destroy. The device handle below is reset for the same
        // reason.
        s.instance = VK_NULL_HANDLE;
        return;
    }

    uint32_t count = 0;
    // The first call only asks for the number of devices, the second fills the array. If the first
    // reports none, the vector stays empty and the check below ends the constructor.
    vkEnumeratePhysicalDevices(s.instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    if (count != 0) vkEnumeratePhysicalDevices(s.instance, &count, devices.data());
    if (devices.empty()) {
        s.error = "no Vulkan device";
        return;
    }
    // The first device is the fallback, but a device of CPU type, meaning a software
    // implementation, is preferred wherever it appears in the list.
    s.physical = devices[0];
    for (VkPhysicalDevice device : devices) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(device, &properties);
        if (properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU) {
            s.physical = device;
            break;
        }
    }
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(s.physical, &properties);
    s.deviceName = properties.deviceName;

    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(s.physical, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(s.physical, &familyCount, families.data());
    bool found = false;
    // The loop condition includes the flag, so the first family with compute support wins even if
    // it offers graphics too.
    for (uint32_t i = 0; i < familyCount && !found; ++i) {
        if (families[i].queueFlags & VK_QUEUE_COMPUTE_BIT) {
            s.queueFamily = i;
            found = true;
        }
    }
    if (!found) {
        s.error = "no compute queue on " + s.deviceName;
        return;
    }
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queueInfo.queueFamilyIndex = s.queueFamily;
    queueInfo.queueCount = 1;
    // Only a pointer is stored, so the priority variable must stay in scope until vkCreateDevice
    // has returned.
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    if (!s.check(vkCreateDevice(s.physical, &deviceInfo, nullptr, &s.device), "vkCreateDevice")) {
        s.device = VK_NULL_HANDLE;
        return;
    }
    vkGetDeviceQueue(s.device, s.queueFamily, 0, &s.queue);
}

VulkanCompute::~VulkanCompute() {
    // The device was created from the instance and has to be destroyed before it. Either may be
    // null if the constructor stopped early.
    if (state_->device) vkDestroyDevice(state_->device, nullptr);
    if (state_->instance) vkDestroyInstance(state_->instance, nullptr);
}

bool VulkanCompute::available() const { return state_->device != VK_NULL_HANDLE; }
const std::string& VulkanCompute::error() const { return state_->error; }
const std::string& VulkanCompute::deviceName() const { return state_->deviceName; }

// The shader must have an entry point named main and use a storage buffer at set 0, binding 0. The
// buffer holds wordCount words, which must not be zero because Vulkan has no empty buffers. groups
// is the X dispatch count, with Y and Z fixed at 1. On failure the function returns false with out
// empty.
bool VulkanCompute::run(const std::vector<uint32_t>& spirv, const std::vector<QELD::SpecConstant>& constants,
                        uint32_t groups, uint32_t wordCount, std::vector<uint32_t>& out) {
    State& s = *state_;
    out.clear();
    if (!available()) return false;
    // Only the device is given, and the other handles take their null defaults. From here on a
    // plain return is enough to clean up.
    RunObjects o{s.device};
    // The cast comes before the multiplication, so the product is computed in 64 bits. In 32 bits,
    // 0x40000000 words would wrap to a size of 0.
    const VkDeviceSize size = VkDeviceSize(wordCount) * 4;

    VkBufferCreateInfo bufferInfo{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bufferInfo.size = size;
    bufferInfo.usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (!s.check(vkCreateBuffer(s.device, &bufferInfo, nullptr, &o.buffer), "vkCreateBuffer")) return false;
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(s.device, o.buffer, &requirements);
    VkPhysicalDeviceMemoryProperties memoryProperties;
    vkGetPhysicalDeviceMemoryProperties(s.physical, &memoryProperties);
    // Host-visible memory can be mapped, and coherent memory needs no explicit flush before the
    // submit or invalidate before the read.
    const VkMemoryPropertyFlags wanted = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    uint32_t memoryType = UINT32_MAX;
    for (uint32_t i = 0; i < memoryProperties.memoryTypeCount; ++i) {
        // Bit i of memoryTypeBits says whether type i may back this buffer: a mask of 6 allows
        // types 1 and 2 but not 0. Comparing with the full mask demands both properties, where a
        // plain non-zero test would accept either one.
        if ((requirements.memoryTypeBits & (1u << i)) &&
            (memoryProperties.memoryTypes[i].propertyFlags & wanted) == wanted) {
            memoryType = i;
            break;
        }
    }
    if (memoryType == UINT32_MAX) {
        s.error = "no host-visible coherent memory";
        return false;
    }
    VkMemoryAllocateInfo allocateInfo{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    // Uses the driver's required size, which alignment can make larger than the buffer itself.
    allocateInfo.allocationSize = requirements.size;
    allocateInfo.memoryTypeIndex = memoryType;
    if (!s.check(vkAllocateMemory(s.device, &allocateInfo, nullptr, &o.memory), "vkAllocateMemory")) return false;
    if (!s.check(vkBindBufferMemory(s.device, o.buffer, o.memory, 0), "vkBindBufferMemory")) return false;
    void* mapped = nullptr;
    if (!s.check(vkMapMemory(s.device, o.memory, 0, size, 0, &mapped), "vkMapMemory")) return false;
    // Clears the buffer before the shader runs, so words it never writes read back as 0 instead of
    // leftover memory.
    std::memset(mapped, 0, size);

    VkShaderModuleCreateInfo moduleInfo{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    moduleInfo.codeSize = spirv.size() * 4;
    moduleInfo.pCode = spirv.data();
    if (!s.check(vkCreateShaderModule(s.device, &moduleInfo, nullptr, &o.module), "vkCreateShaderModule")) return false;

    VkDescriptorSetLayoutBinding binding{};
    binding.binding = 0;
    binding.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_COMPUTE_BIT;
    VkDescriptorSetLayoutCreateInfo setLayoutInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    setLayoutInfo.bindingCount = 1;
    setLayoutInfo.pBindings = &binding;
    if (!s.check(vkCreateDescriptorSetLayout(s.device, &setLayoutInfo, nullptr, &o.setLayout),
                 "vkCreateDescriptorSetLayout")) {
        return false;
    }
    VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    layoutInfo.setLayoutCount = 1;
    layoutInfo.pSetLayouts = &o.setLayout;
    if (!s.check(vkCreatePipelineLayout(s.device, &layoutInfo, nullptr, &o.pipelineLayout), "vkCreatePipelineLayout")) {
        return false;
    }

    std::vector<VkSpecializationMapEntry> entries;
    std::vector<uint32_t> data;
    for (const QELD::SpecConstant& constant : constants) {
        // The map entries below have a fixed size of 4 bytes, so a constant with no value or
        // several values is refused here. The objects created so far are released by the holder.
        if (constant.values.size() != 1) {
            s.error = "only 32-bit scalar constants are supported";
            return false;
        }
        // The offset is taken before the value is appended, so it is the value's own position in
        // bytes. Five constants get offsets 0, 4, 8, 12 and 16, with a total data size of 20.
        entries.push_back({constant.specId, static_cast<uint32_t>(data.size() * 4), 4});
        data.push_back(constant.values[0]);
    }
    // The pointers are taken only after both vectors are complete, because a push_back may move
    // their storage.
    VkSpecializationInfo specialization{};
    specialization.mapEntryCount = static_cast<uint32_t>(entries.size());
    specialization.pMapEntries = entries.data();
    specialization.dataSize = data.size() * 4;
    specialization.pData = data.data();

    VkComputePipelineCreateInfo pipelineInfo{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    pipelineInfo.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    pipelineInfo.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    pipelineInfo.stage.module = o.module;
    pipelineInfo.stage.pName = "main";
    // With no constants the pipeline gets no specialisation info, and the shader runs with the
    // values stored in the module. That is how an already specialised module can be run unchanged.
    pipelineInfo.stage.pSpecializationInfo = entries.empty() ? nullptr : &specialization;
    pipelineInfo.layout = o.pipelineLayout;
    if (!s.check(vkCreateComputePipelines(s.device, VK_NULL_HANDLE, 1, &pipelineInfo, nullptr, &o.pipeline),
                 "vkCreateComputePipelines")) {
        return false;
    }

    VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1};
    VkDescriptorPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    // One set with one storage buffer is all a run needs, since the pool is created anew each
    // time.
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;
    if (!s.check(vkCreateDescriptorPool(s.device, &poolInfo, nullptr, &o.pool), "vkCreateDescriptorPool")) return false;
    VkDescriptorSetAllocateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    setInfo.descriptorPool = o.pool;
    setInfo.descriptorSetCount = 1;
    setInfo.pSetLayouts = &o.setLayout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (!s.check(vkAllocateDescriptorSets(s.device, &setInfo, &set), "vkAllocateDescriptorSets")) return false;
    VkDescriptorBufferInfo descriptorBuffer{o.buffer, 0, size};
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = set;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    write.pBufferInfo = &descriptorBuffer;
    // The set has to point at the buffer before it is bound below. Changing it after binding would
    // invalidate the recorded commands.
    vkUpdateDescriptorSets(s.device, 1, &write, 0, nullptr);

    VkCommandPoolCreateInfo commandPoolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    commandPoolInfo.queueFamilyIndex = s.queueFamily;
    if (!s.check(vkCreateCommandPool(s.device, &commandPoolInfo, nullptr, &o.commandPool), "vkCreateCommandPool")) {
        return false;
    }
    VkCommandBufferAllocateInfo commandInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    commandInfo.commandPool = o.commandPool;
    commandInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    commandInfo.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    if (!s.check(vkAllocateCommandBuffers(s.device, &commandInfo, &commands), "vkAllocateCommandBuffers")) return false;
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &begin);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_COMPUTE, o.pipeline);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_COMPUTE, o.pipelineLayout, 0, 1, &set, 0, nullptr);
    vkCmdDispatch(commands, groups, 1, 1);
    // Makes the shader's writes available to host reads. Waiting on the fence shows that the work
    // has finished but does not by itself make the written data visible to the CPU.
    VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier, 0,
                         nullptr, 0, nullptr);
    if (!s.check(vkEndCommandBuffer(commands), "vkEndCommandBuffer")) return false;

    VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    if (!s.check(vkCreateFence(s.device, &fenceInfo, nullptr, &o.fence), "vkCreateFence")) return false;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    if (!s.check(vkQueueSubmit(s.queue, 1, &submit, o.fence), "vkQueueSubmit")) return false;
    // The timeout is in nanoseconds, so this waits at most ten seconds. A shader that runs longer
    // gives a failed check instead of hanging the tests.
    if (!s.check(vkWaitForFences(s.device, 1, &o.fence, VK_TRUE, 10'000'000'000ull), "vkWaitForFences")) return false;

    // The output is sized only once the wait has succeeded, which keeps it empty on each failure
    // path above. The copy must come before the unmap, because the mapped pointer is invalid
    // afterwards.
    out.resize(wordCount);
    std::memcpy(out.data(), mapped, size);
    vkUnmapMemory(s.device, o.memory);
    return true;
}

} // namespace qeld_test
