/*
 * Builds a descriptor set together with its own layout and pool, then writes single descriptors
 * into it by flat index. The constructor counts descriptors per type, sizes a pool for exactly one
 * set and allocates that set from it. The setters share one path: prepareWrite checks the index
 * and fills in the target, the setter attaches its buffer, image, sampler or acceleration
 * structure, and vkUpdateDescriptorSets applies it. If the pool or the set cannot be created, the
 * descriptor count becomes zero, so later writes are refused with a message.
 */
#include "vlarn/vulkan_descriptor_set.h"

#include <cstdio>
#include <map>
#include <vector>

#include "vlarn/vulkan_acceleration_structure.h"
#include "vlarn/vulkan_buffer.h"
#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_texture.h"

namespace vlarn {

namespace {

// Descriptor counts per type, shared by the ranges of one type.
thread_local std::map<VkDescriptorType, uint32_t> poolSizeCounts;

// A boundless range of size 0 still gets one descriptor, so the last range is never empty.
uint32_t variableDescriptorCount(const RenderDescriptorSetDescription& description) {
    return description.boundlessRangeSize > 0 ? description.boundlessRangeSize : 1;
}

} // namespace

// Returns a pool that the caller must destroy, or a null handle after printing the failure. It
// holds one set, so every descriptor set object needs a pool of its own.
VkDescriptorPool VulkanDevice::createDescriptorPool(const std::map<VkDescriptorType, uint32_t>& counts,
                                                   bool updateAfterBind) {
    std::vector<VkDescriptorPoolSize> poolSizes;
    poolSizes.reserve(counts.size());
    for (const auto& [type, count] : counts) {
        // Vulkan does not accept a pool size with zero descriptors, so empty types are left out.
        if (count > 0) poolSizes.push_back({type, count});
    }
    VkDescriptorPoolCreateInfo poolInfo = makeVk<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = uint32_t(poolSizes.size());
    poolInfo.pPoolSizes = poolSizes.data();
    // Vulkan allows a set whose layout uses update-after-bind to come only from a pool created
    // with this flag.
    if (updateAfterBind) poolInfo.flags = VK_DESCRIPTOR_POOL_CREATE_UPDATE_AFTER_BIND_BIT;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    const VkResult res = fn.vkCreateDescriptorPool(vk, &poolInfo, nullptr, &pool);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateDescriptorPool", res);
        return VK_NULL_HANDLE;
    }
    return pool;
}

// Counts the flat indices that can be written. For a boundless last range its declared count is
// ignored in favour of the variable one: ranges of 4 and 8 followed by a boundless range of size
// 1000 give 4 + 8 + 1000 = 1012.
uint32_t writableDescriptorCount(const RenderDescriptorSetDescription& description) {
    const uint32_t rangeCount = description.descriptorRangesCount;
    const bool boundless = description.lastRangeIsBoundless && rangeCount > 0;
    uint32_t count = 0;
    for (uint32_t i = 0; i < rangeCount; i++) {
        count += (boundless && i + 1 == rangeCount) ? variableDescriptorCount(description)
                                                    : description.descriptorRanges[i].count;
    }
    return count;
}

VulkanDescriptorSet::VulkanDescriptorSet(VulkanDevice* deviceIn, const RenderDescriptorSetDescription& description)
    : device(deviceIn) {
    setLayout = std::make_unique<VulkanDescriptorSetLayout>(device, description);
    if (setLayout->vk == VK_NULL_HANDLE) {
        return;
    }
    const uint32_t rangeCount = description.descriptorRangesCount;
    const bool boundless = description.lastRangeIsBoundless && rangeCount > 0;
    const uint32_t variableCount = variableDescriptorCount(description);

    std::map<VkDescriptorType, uint32_t>& counts = poolSizeCounts;
    // The map survives from the last set built on this thread; without clearing, its counts would
    // enlarge this pool.
    counts.clear();
    for (uint32_t i = 0; i < rangeCount; i++) {
        const VkDescriptorType type = setLayout->setBindings[i].descriptorType;
        const uint32_t count = (boundless && i + 1 == rangeCount) ? variableCount : description.descriptorRanges[i].count;
        // Ranges of the same type add up to one entry, so two ranges of 4 and 3 with equal types
        // ask for 7 descriptors. The last boundless range must count here just as in
        // writableDescriptorCount, or the pool and the index limit would disagree.
        counts[type] += count;
    }
    descriptorCount = writableDescriptorCount(description);
    descriptorPool = device->createDescriptorPool(counts, boundless);
    if (descriptorPool == VK_NULL_HANDLE) {
        // A zero count makes prepareWrite turn down every index.
        descriptorCount = 0;
        return;
    }

    VkDescriptorSetAllocateInfo allocateInfo =
        makeVk<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    allocateInfo.descriptorPool = descriptorPool;
    allocateInfo.descriptorSetCount = 1;
    allocateInfo.pSetLayouts = &setLayout->vk;
    // Declared outside the branch because allocateInfo may point to it, and it must still exist
    // when vkAllocateDescriptorSets runs.
    VkDescriptorSetVariableDescriptorCountAllocateInfo countInfo =
        makeVk<VkDescriptorSetVariableDescriptorCountAllocateInfo>(
            VK_STRUCTURE_TYPE_DESCRIPTOR_SET_VARIABLE_DESCRIPTOR_COUNT_ALLOCATE_INFO);
    if (boundless) {
        countInfo.descriptorSetCount = 1;
        // One entry for the one set, giving the actual length of its last binding.
        countInfo.pDescriptorCounts = &variableCount;
        allocateInfo.pNext = &countInfo;
    }
    const VkResult res = device->fn.vkAllocateDescriptorSets(device->vk, &allocateInfo, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkAllocateDescriptorSets", res);
        vk = VK_NULL_HANDLE;
        descriptorCount = 0;
    }
}

// Destroying the pool also frees the set allocated from it, so the set needs no separate call. The
// GPU must no longer be using it.
VulkanDescriptorSet::~VulkanDescriptorSet() {
    if (descriptorPool != VK_NULL_HANDLE) {
        device->fn.vkDestroyDescriptorPool(device->vk, descriptorPool, nullptr);
    }
    setLayout.reset();
}

// Translates a flat descriptor index into binding and array element and fills everything except
// the payload, which the caller must attach before updating. On false, write is left untouched and
// must not be used.
bool VulkanDescriptorSet::prepareWrite(uint32_t descriptorIndex, VkWriteDescriptorSet& write) const {
    // The per-descriptor tables cover the layout; a boundless range's allocation may be smaller.
    if (vk == VK_NULL_HANDLE || descriptorIndex >= descriptorCount ||
        descriptorIndex >= setLayout->descriptorBindingIndices.size()) {
        fprintf(stderr, "vlarn: descriptor %u lies outside the set of %u descriptors; nothing is written.\n",
                descriptorIndex, descriptorCount);
        return false;
    }
    const uint32_t rangeIndex = setLayout->descriptorBindingIndices[descriptorIndex];
    const VkDescriptorSetLayoutBinding& binding = setLayout->setBindings[rangeIndex];
    write = makeVk<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
    write.dstSet = vk;
    write.dstBinding = binding.binding;
    // The base is the flat index at which the descriptor's range starts: with a base of 4, index 5
    // becomes array element 1.
    write.dstArrayElement = descriptorIndex - setLayout->descriptorIndexBases[descriptorIndex];
    write.descriptorCount = 1;
    write.descriptorType = binding.descriptorType;
    return true;
}

// A null buffer leaves the descriptor as it was. A formatted view takes precedence over a
// structured one, and its offset stays 0 here, so the size check then measures from the start of
// the buffer.
void VulkanDescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                                    const void* bufferStructuredView,
                                    const RenderBufferFormattedView* bufferFormattedView) {
    if (buffer == nullptr) {
        return;
    }
    VkWriteDescriptorSet write;
    if (!prepareWrite(descriptorIndex, write)) {
        return;
    }
    const auto* vulkanBuffer = static_cast<const VulkanBuffer*>(buffer);
    VkDescriptorBufferInfo bufferInfo = {};
    bufferInfo.buffer = vulkanBuffer->vk;
    VkBufferView texelView = VK_NULL_HANDLE;
    if (bufferFormattedView != nullptr) {
        texelView = static_cast<const VulkanBufferFormattedView*>(bufferFormattedView)->vk;
        // Points to a local, which is fine because vkUpdateDescriptorSets reads its input before
        // returning.
        write.pTexelBufferView = &texelView;
    } else if (bufferStructuredView != nullptr) {
        const auto* structured = static_cast<const RenderBufferStructuredView*>(bufferStructuredView);
        // Widened before multiplying so that large element indices do not wrap at 32 bits. First
        // element 16 with a stride of 32 starts at byte 512.
        bufferInfo.offset = uint64_t(structured->firstElement) * structured->structureByteStride;
    }
    const uint64_t bufferBytes = vulkanBuffer->desc.size;
    // Must precede the size check, since it keeps the subtraction there from wrapping below zero.
    // It also turns away a buffer of size 0.
    if (bufferInfo.offset >= bufferBytes) {
        fprintf(stderr, "vlarn: descriptor %u would start at byte %llu of a buffer of %llu bytes; nothing is written.\n",
                descriptorIndex, static_cast<unsigned long long>(bufferInfo.offset),
                static_cast<unsigned long long>(bufferBytes));
        return;
    }
    // With a 2048 byte buffer and offset 512, 1536 bytes remain: a size of 1600 is refused, and a
    // size of 0 later becomes 1536. Subtracting instead of adding offset and size avoids overflow
    // for huge sizes.
    if (bufferSize > bufferBytes - bufferInfo.offset) {
        fprintf(stderr, "vlarn: descriptor %u would cover %llu bytes from byte %llu of a buffer of %llu bytes; nothing "
                        "is written.\n",
                descriptorIndex, static_cast<unsigned long long>(bufferSize),
                static_cast<unsigned long long>(bufferInfo.offset), static_cast<unsigned long long>(bufferBytes));
        return;
    }
    // Without a size the descriptor covers the rest of the buffer from its offset.
    bufferInfo.range = bufferSize > 0 ? bufferSize : bufferBytes - bufferInfo.offset;
    // Set even when a texel view is present; Vulkan reads just the member that matches the
    // descriptor type.
    write.pBufferInfo = &bufferInfo;
    device->fn.vkUpdateDescriptorSets(device->vk, 1, &write, 0, nullptr);
}

void VulkanDescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture* texture,
                                     RenderTextureLayout textureLayout, const RenderTextureView* textureView) {
    if (texture == nullptr) {
        return;
    }
    VkWriteDescriptorSet write;
    if (!prepareWrite(descriptorIndex, write)) {
        return;
    }
    VkDescriptorImageInfo imageInfo = {};
    // Without an explicit view, the texture's own image view is used.
    imageInfo.imageView = textureView != nullptr ? static_cast<const VulkanTextureView*>(textureView)->vk
                                                 : static_cast<const VulkanTexture*>(texture)->imageView;
    // The descriptor only records this layout and does not transition the image, which must be in
    // it when shaders access it.
    imageInfo.imageLayout = toVk(textureLayout);
    write.pImageInfo = &imageInfo;
    device->fn.vkUpdateDescriptorSets(device->vk, 1, &write, 0, nullptr);
}

void VulkanDescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) {
    if (sampler == nullptr) {
        return;
    }
    VkWriteDescriptorSet write;
    if (!prepareWrite(descriptorIndex, write)) {
        return;
    }
    VkDescriptorImageInfo imageInfo = {};
    // Image view and layout stay empty, as a pure sampler descriptor does not read them.
    imageInfo.sampler = static_cast<const VulkanSampler*>(sampler)->vk;
    write.pImageInfo = &imageInfo;
    device->fn.vkUpdateDescriptorSets(device->vk, 1, &write, 0, nullptr);
}

void VulkanDescriptorSet::setAccelerationStructure(uint32_t descriptorIndex,
                                                   const RenderAccelerationStructure* accelerationStructure) {
    if (accelerationStructure == nullptr) {
        return;
    }
    VkWriteDescriptorSet write;
    if (!prepareWrite(descriptorIndex, write)) {
        return;
    }
    const VkAccelerationStructureKHR structure = static_cast<const VulkanAccelerationStructure*>(accelerationStructure)->vk;
    VkWriteDescriptorSetAccelerationStructureKHR structureWrite = makeVk<VkWriteDescriptorSetAccelerationStructureKHR>(
        VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET_ACCELERATION_STRUCTURE_KHR);
    structureWrite.accelerationStructureCount = 1;
    structureWrite.pAccelerationStructures = &structure;
    // Acceleration structures have no pointer member in VkWriteDescriptorSet, so the handle
    // travels in a chained structure whose count must equal the write's descriptorCount, here 1.
    write.pNext = &structureWrite;
    device->fn.vkUpdateDescriptorSets(device->vk, 1, &write, 0, nullptr);
}

} // namespace vlarn
