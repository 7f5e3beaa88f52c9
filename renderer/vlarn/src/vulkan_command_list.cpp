/*
 * Records rendering, compute, copy and ray tracing work into one primary command buffer from the
 * list's own pool. Render passes start late: setFramebuffer() only notes the target, the first
 * draw or clear begins the pass, and work that Vulkan does not allow inside a pass ends it first.
 * Textures and buffers carry the layout and stages last given to barriers(), which later barriers
 * and copies read, so this state follows the order of recording, not of execution. Commands belong
 * between begin() and end(), and end() forgets the framebuffer and pipeline layouts. Temporary
 * arrays are shared by the lists that a thread records.
 */
#include "vlarn/vulkan_command_list.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "vlarn/vulkan_acceleration_structure.h"
#include "vlarn/vulkan_buffer.h"
#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_descriptor_set.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_framebuffer.h"
#include "vlarn/vulkan_pipeline.h"
#include "vlarn/vulkan_raytracing_info.h"
#include "vlarn/vulkan_texture.h"

namespace vlarn {

// setViewports() hands the caller's array straight to Vulkan with a cast, so size and field
// offsets have to agree exactly.
static_assert(sizeof(RenderViewport) == sizeof(VkViewport));
static_assert(offsetof(RenderViewport, x) == offsetof(VkViewport, x));
static_assert(offsetof(RenderViewport, y) == offsetof(VkViewport, y));
static_assert(offsetof(RenderViewport, width) == offsetof(VkViewport, width));
static_assert(offsetof(RenderViewport, height) == offsetof(VkViewport, height));
static_assert(offsetof(RenderViewport, minDepth) == offsetof(VkViewport, minDepth));
static_assert(offsetof(RenderViewport, maxDepth) == offsetof(VkViewport, maxDepth));

namespace {

// Arrays built while recording; one set per recording thread, kept between uses.
struct RecordingScratch {
    std::vector<VkBufferMemoryBarrier> bufferBarriers;
    std::vector<VkImageMemoryBarrier> imageBarriers;
    std::vector<VkBuffer> vertexBuffers;
    std::vector<VkDeviceSize> vertexOffsets;
    std::vector<VkRect2D> scissors;
    std::vector<VkClearRect> clearRects;
    std::vector<VkImageCopy> imageCopies;
    std::vector<VkImageResolve> imageResolves;
    std::vector<VkAccelerationStructureBuildRangeInfoKHR> buildRanges;
};
// Thread-local, so lists recorded on different threads do not touch the same arrays. The contents
// matter only until the vkCmd call that takes them, because Vulkan reads such arrays during the
// call; each user clears or reassigns its array first.
thread_local RecordingScratch recordingScratch;

// The geometry stage is left out because naming it is only valid with the geometry shader feature;
// stageMask() adds it where the device has it.
constexpr VkPipelineStageFlags GraphicsStages =
    VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT | VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_VERTEX_SHADER_BIT |
    VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
    VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
// The bits are 0x2, 0x4, 0x8, 0x80, 0x100, 0x200 and 0x400, which add up to 0x78E.
static_assert(GraphicsStages == 0x78E);

// Chooses by the DEPTH_TARGET flag first and by format second. A combined depth-stencil image
// names both aspects, since its two parts change layout together here.
VkImageAspectFlags barrierAspect(const VulkanTexture* texture) {
    if (!(texture->textureFlags & RenderTextureFlag::DEPTH_TARGET)) {
        return VK_IMAGE_ASPECT_COLOR_BIT;
    }
    return texture->desc.format == RenderFormat::D32_FLOAT_S8_UINT
               ? VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT
               : VK_IMAGE_ASPECT_DEPTH_BIT;
}

// Clips a rectangle to [0, width) x [0, height).
VkRect2D clipRect(const RenderRect& rect, int32_t width, int32_t height) {
    // In a 640x480 area a rectangle with left -10, top 20, right 50 and bottom 700 becomes offset
    // (0, 20) and extent 50x460. The offset is never negative, as Vulkan demands of scissors.
    VkRect2D clipped;
    clipped.offset.x = std::max(rect.left, 0);
    clipped.offset.y = std::max(rect.top, 0);
    // A rectangle outside the area gets extent 0: left 700 and right 800 against a width of 640
    // give 640 - 700 = -60, raised to 0. The subtraction is done in 64 bits so that extreme
    // coordinates cannot overflow.
    clipped.extent.width = uint32_t(std::max(int64_t(std::min(rect.right, width)) - clipped.offset.x, int64_t(0)));
    clipped.extent.height = uint32_t(std::max(int64_t(std::min(rect.bottom, height)) - clipped.offset.y, int64_t(0)));
    return clipped;
}

// Splits a flat subresource index, which counts through the mips of one layer before the next:
// with 5 mips, index 7 is mip 2 of layer 1. A mip count of 0 is taken as 1 to avoid dividing by
// zero.
VkImageSubresourceLayers subresourceLayers(const VulkanTexture* texture, uint32_t index) {
    const uint32_t mipLevels = std::max(texture->desc.mipLevels, 1u);
    return {texture->imageSubresourceRange.aspectMask, index % mipLevels, index / mipLevels, 1};
}

// Halves per level but stops at 1: 100 at mip 3 is 12, and 4 at mip 3 is 1 rather than 0.
uint32_t mipExtent(uint32_t extent, uint32_t mipLevel) { return std::max(1u, extent >> mipLevel); }

} // namespace

// Each list has a pool of its own. Vulkan forbids using one pool from two threads at once, so
// separate pools let separate lists be recorded in parallel.
VulkanCommandList::VulkanCommandList(VulkanCommandQueue* queueIn) : queue(queueIn) {
    VulkanDevice* device = queue->device;
    VkCommandPoolCreateInfo poolInfo = makeVk<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    // Needed because begin() resets the command buffer by itself and not through its pool.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    // The buffer can only be submitted to queues of this family.
    poolInfo.queueFamilyIndex = queue->familyIndex;
    VkResult res = device->fn.vkCreateCommandPool(device->vk, &poolInfo, nullptr, &commandPool);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateCommandPool", res);
        commandPool = VK_NULL_HANDLE;
        return;
    }
    VkCommandBufferAllocateInfo allocateInfo =
        makeVk<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    allocateInfo.commandPool = commandPool;
    allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocateInfo.commandBufferCount = 1;
    res = device->fn.vkAllocateCommandBuffers(device->vk, &allocateInfo, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkAllocateCommandBuffers", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanCommandList::~VulkanCommandList() {
    VulkanDevice* device = queue->device;
    if (vk != VK_NULL_HANDLE) {
        // Comes before the pool is destroyed, since that frees the pool's buffers and would leave
        // this handle dangling. The GPU must have finished with the commands by now.
        device->fn.vkFreeCommandBuffers(device->vk, commandPool, 1, &vk);
    }
    if (commandPool != VK_NULL_HANDLE) {
        device->fn.vkDestroyCommandPool(device->vk, commandPool, nullptr);
    }
}

const VulkanDeviceFunctions& VulkanCommandList::fn() const { return queue->device->fn; }

// Makes sure that a render pass is open, beginning one on the target framebuffer if necessary. It
// returns false only when there is no usable framebuffer; draws and clears rule that out
// beforehand with framebufferSet(), so they ignore the result.
bool VulkanCommandList::checkActiveRenderPass() {
    if (activeRenderPass != VK_NULL_HANDLE) {
        return true;
    }
    const VulkanFramebuffer* framebuffer = targetFramebuffer;
    if (framebuffer == nullptr || framebuffer->vk == VK_NULL_HANDLE) return false;
    VkRenderPassBeginInfo info = makeVk<VkRenderPassBeginInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO);
    info.renderPass = framebuffer->renderPass;
    info.framebuffer = framebuffer->vk;
    // Covers the whole framebuffer. No clear values are passed, so clearing is done by commands
    // inside the pass.
    info.renderArea = {{0, 0}, {framebuffer->width, framebuffer->height}};
    fn().vkCmdBeginRenderPass(vk, &info, VK_SUBPASS_CONTENTS_INLINE);
    // Doubles as the sign that a pass is open, which endActiveRenderPass() resets.
    activeRenderPass = framebuffer->renderPass;
    return true;
}

// Does nothing without an open pass, so it can be called before any command that must stand
// outside one. The target framebuffer stays set, and the next draw or clear begins a new pass on
// it.
void VulkanCommandList::endActiveRenderPass() {
    if (activeRenderPass != VK_NULL_HANDLE) {
        fn().vkCmdEndRenderPass(vk);
        activeRenderPass = VK_NULL_HANDLE;
    }
}

// Guards commands that need a pass; the operation name only serves the message.
bool VulkanCommandList::framebufferSet(const char* operation) const {
    if (targetFramebuffer == nullptr || targetFramebuffer->vk == VK_NULL_HANDLE) {
        fprintf(stderr, "vlarn: %s needs a framebuffer; nothing is recorded.\n", operation);
        return false;
    }
    return true;
}

void VulkanCommandList::begin() {
    // Drops the previous recording, so the GPU must no longer be executing it.
    fn().vkResetCommandBuffer(vk, 0);
    VkCommandBufferBeginInfo info = makeVk<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    // Each recording may be submitted once; submitting again takes a new begin() and end().
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VkResult res = fn().vkBeginCommandBuffer(vk, &info);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkBeginCommandBuffer", res);
    }
}

void VulkanCommandList::end() {
    // Vulkan does not allow a command buffer to end inside a render pass.
    endActiveRenderPass();
    VkResult res = fn().vkEndCommandBuffer(vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkEndCommandBuffer", res);
        return;
    }
    // Vulkan bindings do not carry over into the next recording, so the tracked ones are dropped
    // too. After begin() the caller sets the framebuffer and layouts again.
    targetFramebuffer = nullptr;
    activeComputePipelineLayout = nullptr;
    activeGraphicsPipelineLayout = nullptr;
    activeRaytracingPipelineLayout = nullptr;
}

// Translates the renderer's coarse stages into Vulkan stage bits, adding optional ones only where
// the device has the feature, because Vulkan rejects them otherwise. No stages give 0, which
// barriers() covers by adding a bit of its own.
VkPipelineStageFlags VulkanCommandList::stageMask(RenderBarrierStages stages) const {
    const RenderDeviceCapabilities& capabilities = queue->device->getCapabilities();
    VkPipelineStageFlags mask = 0;
    if (stages & RenderBarrierStage::GRAPHICS) {
        mask |= GraphicsStages;
        if (capabilities.geometryShader) mask |= VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT;
    }
    if (stages & RenderBarrierStage::COMPUTE) {
        mask |= VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT;
        if (capabilities.raytracing) {
            // Acceleration structure builds and ray tracing count as COMPUTE, so a barrier around
            // a build has to name that stage.
            mask |= VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR | VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR;
        }
    }
    if (stages & RenderBarrierStage::COPY) {
        // The host stage is included so that CPU access to mapped buffers is ordered along with
        // transfers.
        mask |= VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_HOST_BIT;
    }
    return mask;
}

// Makes later work in the given stages wait for the stages each resource was last used in, and
// moves textures to their new layouts. A texture last used in COPY and now meant for GRAPHICS
// waits for the transfer and host stages before the graphics stages run. The resources share one
// command, so its source mask is the union of their earlier stages.
void VulkanCommandList::barriers(RenderBarrierStages stages, const RenderBufferBarrier* bufferBarriers,
                                 uint32_t bufferBarriersCount, const RenderTextureBarrier* textureBarriers,
                                 uint32_t textureBarriersCount) {
    if (bufferBarriersCount == 0 && textureBarriersCount == 0) {
        return;
    }
    // A barrier inside a pass would need a matching self-dependency in the render pass, so the
    // pass is ended.
    endActiveRenderPass();
    RecordingScratch& scratch = recordingScratch;
    scratch.bufferBarriers.clear();
    scratch.imageBarriers.clear();
    // Starting from a nonzero bit keeps the mask valid for resources whose tracked stages are
    // empty; the bottom-of-pipe bit does the same for the destination.
    VkPipelineStageFlags srcMask = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    VkPipelineStageFlags dstMask = stageMask(stages) | VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
    // Covers every kind of memory access, so only stages are tracked per resource and not how they
    // were accessed.
    constexpr VkAccessFlags Access = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;

    for (uint32_t i = 0; i < bufferBarriersCount; i++) {
        // The caller's pointer is const, but the tracked stages are updated below.
        auto* buffer = const_cast<VulkanBuffer*>(static_cast<const VulkanBuffer*>(bufferBarriers[i].buffer));
        if (buffer == nullptr) continue;
        VkBufferMemoryBarrier barrier = makeVk<VkBufferMemoryBarrier>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER);
        barrier.srcAccessMask = Access;
        barrier.dstAccessMask = Access;
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.buffer = buffer->vk;
        barrier.offset = 0;
        barrier.size = buffer->desc.size;
        scratch.bufferBarriers.push_back(barrier);
        // The old stages have to be read before the next line replaces them, or the barrier would
        // wait for the wrong work.
        srcMask |= stageMask(buffer->barrierStages);
        buffer->barrierStages = stages;
    }
    for (uint32_t i = 0; i < textureBarriersCount; i++) {
        auto* texture = const_cast<VulkanTexture*>(static_cast<const VulkanTexture*>(textureBarriers[i].texture));
        if (texture == nullptr) continue;
        VkImageMemoryBarrier barrier = makeVk<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
        barrier.srcAccessMask = Access;
        barrier.dstAccessMask = Access;
        // This is the layout left by the last recorded barrier. It matches the real one only if
        // lists are submitted in the order in which they were recorded.
        barrier.oldLayout = toVk(texture->textureLayout);
        barrier.newLayout = toVk(textureBarriers[i].layout);
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = texture->vk;
        // A texture has one tracked layout for the whole image, so each barrier covers all its
        // mips and layers.
        barrier.subresourceRange = {barrierAspect(texture), 0, texture->desc.mipLevels, 0, texture->desc.arraySize};
        scratch.imageBarriers.push_back(barrier);
        srcMask |= stageMask(texture->barrierStages);
        texture->textureLayout = textureBarriers[i].layout;
        texture->barrierStages = stages;
    }
    // Reached when each entry was null; Vulkan is then given no empty barrier, though the render
    // pass has already ended.
    if (scratch.bufferBarriers.empty() && scratch.imageBarriers.empty()) {
        return;
    }
    fn().vkCmdPipelineBarrier(vk, srcMask, dstMask, 0, 0, nullptr, uint32_t(scratch.bufferBarriers.size()),
                              scratch.bufferBarriers.data(), uint32_t(scratch.imageBarriers.size()),
                              scratch.imageBarriers.data());
}

void VulkanCommandList::dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) {
    // Dispatches are invalid inside a render pass.
    endActiveRenderPass();
    fn().vkCmdDispatch(vk, threadGroupCountX, threadGroupCountY, threadGroupCountZ);
}

// Computes the four address regions of the shader binding table from the group offsets and traces
// with the bound ray tracing pipeline. The table's buffer needs the SHADER_BINDING_TABLE flag to
// have a device address.
void VulkanCommandList::traceRays(uint32_t width, uint32_t height, uint32_t depth,
                                  const RenderBufferReference& shaderBindingTable,
                                  const RenderShaderBindingGroupsInfo& shaderBindingGroups) {
    endActiveRenderPass();
    VulkanDevice* device = queue->device;
    if (fn().vkCmdTraceRaysKHR == nullptr || shaderBindingTable.ref == nullptr) {
        fprintf(stderr, "vlarn: traceRays needs ray tracing and a shader binding table; nothing is recorded.\n");
        return;
    }
    const VkDeviceAddress base = shaderBindingTable.ref->getDeviceAddress() + shaderBindingTable.offset;
    auto region = [&](const RenderShaderBindingGroupInfo& group, bool rayGen) {
        VkStridedDeviceAddressRegionKHR out = {};
        // With base 0x1000, offset 64, start index 2 and stride 32 the region starts at 0x1080. An
        // empty group gets address 0, so Vulkan sees no region. The product is taken in 64 bits.
        out.deviceAddress = group.size > 0 ? base + group.offset + uint64_t(group.startIndex) * group.stride : 0;
        out.stride = group.stride;
        // Vulkan requires the ray generation region to hold exactly one record, with size equal to
        // stride; startIndex chooses which one.
        out.size = rayGen ? group.stride : group.size;
        return out;
    };
    const VkStridedDeviceAddressRegionKHR rayGen = region(shaderBindingGroups.rayGen, true);
    const VkStridedDeviceAddressRegionKHR miss = region(shaderBindingGroups.miss, false);
    const VkStridedDeviceAddressRegionKHR hit = region(shaderBindingGroups.hitGroup, false);
    const VkStridedDeviceAddressRegionKHR callable = region(shaderBindingGroups.callable, false);
    device->fn.vkCmdTraceRaysKHR(vk, &rayGen, &miss, &hit, &callable, width, height, depth);
}

// Records nothing without a framebuffer; otherwise the first draw after a pass has ended opens a
// new one here.
void VulkanCommandList::drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount,
                                      uint32_t startVertexLocation, uint32_t startInstanceLocation) {
    if (!framebufferSet("drawInstanced")) return;
    checkActiveRenderPass();
    fn().vkCmdDraw(vk, vertexCountPerInstance, instanceCount, startVertexLocation, startInstanceLocation);
}

// The base vertex is added to each index read from the index buffer: index 5 with base 100 fetches
// vertex 105. It is signed, so it may also shift downwards.
void VulkanCommandList::drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount,
                                             uint32_t startIndexLocation, int32_t baseVertexLocation,
                                             uint32_t startInstanceLocation) {
    if (!framebufferSet("drawIndexedInstanced")) return;
    checkActiveRenderPass();
    fn().vkCmdDrawIndexed(vk, indexCountPerInstance, instanceCount, startIndexLocation, baseVertexLocation,
                          startInstanceLocation);
}

// Binds by pipeline type. Vulkan keeps the three bind points apart, so binding a compute pipeline
// leaves the graphics one in place. The pipeline layout is not taken from here and has to be set
// by its own call.
void VulkanCommandList::setPipeline(const RenderPipeline* pipeline) {
    const auto* vulkanPipeline = static_cast<const VulkanPipeline*>(pipeline);
    if (vulkanPipeline == nullptr) return;
    VkPipelineBindPoint bindPoint;
    switch (vulkanPipeline->type) {
    case VulkanPipeline::Type::COMPUTE: bindPoint = VK_PIPELINE_BIND_POINT_COMPUTE; break;
    case VulkanPipeline::Type::GRAPHICS: bindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS; break;
    case VulkanPipeline::Type::RAYTRACING: bindPoint = VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR; break;
    default: return;
    }
    fn().vkCmdBindPipeline(vk, bindPoint, vulkanPipeline->vk);
}

// Common path of the three push-constant setters, each of which passes its remembered layout and
// its own stages. The data is copied into the command buffer during the call, so the caller may
// reuse it afterwards.
void VulkanCommandList::pushConstants(const VulkanPipelineLayout* layout, VkShaderStageFlags stages,
                                      uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
    if (layout == nullptr || rangeIndex >= layout->pushConstantRanges.size()) {
        fprintf(stderr, "vlarn: push-constant range %u is not in the pipeline layout; nothing is recorded.\n",
                rangeIndex);
        return;
    }
    const VkPushConstantRange& range = layout->pushConstantRanges[rangeIndex];
    // The offset counts from the start of the range: in a range at 16, offset 8 writes at byte 24.
    // A size of 0 writes the full range size and therefore goes with offset 0. Vulkan wants
    // offsets and sizes in multiples of 4.
    fn().vkCmdPushConstants(vk, layout->vk, range.stageFlags & stages, range.offset + offset,
                            size > 0 ? size : range.size, data);
}

// Binds one set at setIndex, without dynamic offsets. The matching pipeline layout has to be set
// earlier in the same recording, because end() clears it.
void VulkanCommandList::bindDescriptorSet(const VulkanPipelineLayout* layout, VkPipelineBindPoint bindPoint,
                                          RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    const auto* set = static_cast<const VulkanDescriptorSet*>(descriptorSet);
    if (layout == nullptr || set == nullptr) {
        fprintf(stderr, "vlarn: a descriptor set is bound without a pipeline layout or set; nothing is recorded.\n");
        return;
    }
    fn().vkCmdBindDescriptorSets(vk, bindPoint, layout->vk, setIndex, 1, &set->vk, 0, nullptr);
}

// Records nothing; the layout is only remembered for the push constants and descriptor sets that
// follow, and must stay alive until then.
void VulkanCommandList::setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    activeComputePipelineLayout = static_cast<const VulkanPipelineLayout*>(pipelineLayout);
}

void VulkanCommandList::setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
    pushConstants(activeComputePipelineLayout, VK_SHADER_STAGE_COMPUTE_BIT, rangeIndex, data, offset, size);
}

void VulkanCommandList::setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(activeComputePipelineLayout, VK_PIPELINE_BIND_POINT_COMPUTE, descriptorSet, setIndex);
}

void VulkanCommandList::setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    activeGraphicsPipelineLayout = static_cast<const VulkanPipelineLayout*>(pipelineLayout);
}

void VulkanCommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                 uint32_t size) {
    pushConstants(activeGraphicsPipelineLayout, VK_SHADER_STAGE_ALL_GRAPHICS, rangeIndex, data, offset, size);
}

void VulkanCommandList::setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(activeGraphicsPipelineLayout, VK_PIPELINE_BIND_POINT_GRAPHICS, descriptorSet, setIndex);
}

void VulkanCommandList::setGraphicsRootDescriptor(const RenderBufferReference&, uint32_t) {}

void VulkanCommandList::setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    activeRaytracingPipelineLayout = static_cast<const VulkanPipelineLayout*>(pipelineLayout);
}

void VulkanCommandList::setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                   uint32_t size) {
    constexpr VkShaderStageFlags RaytracingStages = 0x3F00;
    // The mask is cut down to the stages that the layout's range declares, so passing the wider
    // set does no harm.
    pushConstants(activeRaytracingPipelineLayout, RaytracingStages, rangeIndex, data, offset, size);
}

void VulkanCommandList::setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(activeRaytracingPipelineLayout, VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR, descriptorSet, setIndex);
}

// An unsupported format returns early and leaves any earlier index buffer bound. For the others
// Vulkan wants the offset to be a multiple of the index size, such as 2 for R16_UINT.
void VulkanCommandList::setIndexBuffer(const RenderIndexBufferView* view) {
    if (view == nullptr) return;
    VkIndexType indexType;
    switch (view->format) {
    case RenderFormat::R32_UINT: indexType = VK_INDEX_TYPE_UINT32; break;
    case RenderFormat::R16_UINT: indexType = VK_INDEX_TYPE_UINT16; break;
    case RenderFormat::R8_UINT:
        // 8-bit indices are not part of the core index types, so the device has to have enabled
        // the extension.
        if (!queue->device->indexTypeUint8Supported) {
            fprintf(stderr, "vlarn: 8-bit indices need VK_EXT_index_type_uint8; no index buffer is bound.\n");
            return;
        }
        indexType = VK_INDEX_TYPE_UINT8_EXT;
        break;
    default:
        fprintf(stderr, "vlarn: an index buffer of format %u cannot be bound; no index buffer is bound.\n",
                uint32_t(view->format));
        return;
    }
    const auto* buffer = static_cast<const VulkanBuffer*>(view->buffer.ref);
    fn().vkCmdBindIndexBuffer(vk, buffer != nullptr ? buffer->vk : VK_NULL_HANDLE, view->buffer.offset, indexType);
}

// Binds view i to slot startSlot + i. This Vulkan call takes no strides; they come from the
// pipeline's vertex input state, so the input slots are not read.
void VulkanCommandList::setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                                         const RenderInputSlot*) {
    if (views == nullptr || viewCount == 0) return;
    VulkanDevice* device = queue->device;
    RecordingScratch& scratch = recordingScratch;
    scratch.vertexBuffers.clear();
    scratch.vertexOffsets.clear();
    for (uint32_t i = 0; i < viewCount; i++) {
        const auto* buffer = static_cast<const VulkanBuffer*>(views[i].buffer.ref);
        VkBuffer handle = VK_NULL_HANDLE;
        if (buffer != nullptr) {
            handle = buffer->vk;
        } else if (!device->nullDescriptorSupported && device->nullBuffer) {
            // Binding a null handle is only valid with null descriptor support. Elsewhere an empty
            // slot gets the device's own null buffer.
            handle = device->nullBuffer->vk;
        }
        scratch.vertexBuffers.push_back(handle);
        scratch.vertexOffsets.push_back(views[i].buffer.offset);
    }
    fn().vkCmdBindVertexBuffers(vk, startSlot, viewCount, scratch.vertexBuffers.data(), scratch.vertexOffsets.data());
}

void VulkanCommandList::setViewports(const RenderViewport* viewports, uint32_t count) {
    if (viewports == nullptr) return;
    // A count of 0 is taken as 1, so the array must hold at least one viewport.
    fn().vkCmdSetViewport(vk, 0, std::max(count, 1u), reinterpret_cast<const VkViewport*>(viewports));
}

// Clips the rectangles to the framebuffer set at this moment, so setFramebuffer() comes first; a
// later change of framebuffer does not clip them again.
void VulkanCommandList::setScissors(const RenderRect* scissorRects, uint32_t count) {
    if (scissorRects == nullptr) return;
    // Without a framebuffer the limit is INT32_MAX, which still keeps offset plus extent within
    // the signed range that Vulkan requires.
    const int32_t width = targetFramebuffer != nullptr ? int32_t(targetFramebuffer->width) : INT32_MAX;
    const int32_t height = targetFramebuffer != nullptr ? int32_t(targetFramebuffer->height) : INT32_MAX;
    RecordingScratch& scratch = recordingScratch;
    scratch.scissors.clear();
    // As with viewports, a count of 0 still reads one rectangle.
    const uint32_t used = std::max(count, 1u);
    for (uint32_t i = 0; i < used; i++) {
        scratch.scissors.push_back(clipRect(scissorRects[i], width, height));
    }
    fn().vkCmdSetScissor(vk, 0, used, scratch.scissors.data());
}

// Ends the open pass even if the same framebuffer is set again. The new pass waits for a draw or
// clear, so setting a framebuffer alone records no pass; null is accepted and leaves no target.
void VulkanCommandList::setFramebuffer(const RenderFramebuffer* framebuffer) {
    endActiveRenderPass();
    targetFramebuffer = static_cast<const VulkanFramebuffer*>(framebuffer);
}

void VulkanCommandList::setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) {
    fn().vkCmdSetDepthBias(vk, depthBias, depthBiasClamp, slopeScaledDepthBias);
}

// Shared by the color and depth clears, which must have opened the pass: the Vulkan command is
// only valid inside one, and the target framebuffer is read without a test.
void VulkanCommandList::clearAttachment(const VkClearAttachment& attachment, const RenderRect* clearRects,
                                        uint32_t clearRectsCount) {
    const auto width = int32_t(targetFramebuffer->width);
    const auto height = int32_t(targetFramebuffer->height);
    RecordingScratch& scratch = recordingScratch;
    scratch.clearRects.clear();
    // No rectangles means the whole framebuffer, first layer only.
    if (clearRectsCount == 0 || clearRects == nullptr) {
        scratch.clearRects.push_back({{{0, 0}, {targetFramebuffer->width, targetFramebuffer->height}}, 0, 1});
    } else {
        for (uint32_t i = 0; i < clearRectsCount; i++) {
            const VkRect2D rect = clipRect(clearRects[i], width, height);
            // Vulkan forbids empty clear rectangles, so those clipped away are dropped.
            if (rect.extent.width > 0 && rect.extent.height > 0) {
                scratch.clearRects.push_back({rect, 0, 1});
            }
        }
    }
    // If each given rectangle fell outside, nothing is cleared; this must not turn into the full
    // clear above.
    if (scratch.clearRects.empty()) {
        return;
    }
    fn().vkCmdClearAttachments(vk, 1, &attachment, uint32_t(scratch.clearRects.size()), scratch.clearRects.data());
}

// The index counts the color attachments of the current subpass, not the textures of the
// framebuffer.
void VulkanCommandList::clearColor(uint32_t attachmentIndex, const float colorValue[4], const RenderRect* clearRects,
                                   uint32_t clearRectsCount) {
    if (!framebufferSet("clearColor")) return;
    checkActiveRenderPass();
    VkClearAttachment attachment = {};
    attachment.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    attachment.colorAttachment = attachmentIndex;
    for (int i = 0; i < 4; i++) {
        attachment.clearValue.color.float32[i] = colorValue[i];
    }
    clearAttachment(attachment, clearRects, clearRectsCount);
}

void VulkanCommandList::clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                                   const RenderRect* clearRects, uint32_t clearRectsCount) {
    if (!framebufferSet("clearDepth")) return;
    checkActiveRenderPass();
    VkClearAttachment attachment = {};
    if (clearDepth) attachment.aspectMask |= VK_IMAGE_ASPECT_DEPTH_BIT;
    if (clearStencil) attachment.aspectMask |= VK_IMAGE_ASPECT_STENCIL_BIT;
    // Vulkan needs at least one aspect, so with both flags false nothing is cleared, although the
    // pass has been opened.
    if (attachment.aspectMask == 0) return;
    attachment.clearValue.depthStencil = {depthValue, stencilValue};
    clearAttachment(attachment, clearRects, clearRectsCount);
}

void VulkanCommandList::copyBufferRegion(const RenderBufferReference& dstBuffer, const RenderBufferReference& srcBuffer,
                                         uint64_t size) {
    endActiveRenderPass();
    const auto* dst = static_cast<const VulkanBuffer*>(dstBuffer.ref);
    const auto* src = static_cast<const VulkanBuffer*>(srcBuffer.ref);
    if (dst == nullptr || src == nullptr) return;
    // The source offset comes first in this struct, the reverse of the parameter order. Both
    // ranges must lie within their buffers and may not overlap if the buffer is the same.
    const VkBufferCopy region = {srcBuffer.offset, dstBuffer.offset, size};
    fn().vkCmdCopyBuffer(vk, src->vk, dst->vk, 1, &region);
}

// Copies between the first mip and layer of two textures and scales when the rectangles differ: a
// source 100 wide into a target 200 wide doubles it. Both textures must be given, and barriers()
// must already have put them into layouts that fit a blit.
void VulkanCommandList::blitTexture(const RenderTexture* dstTexture, const RenderRect& dstRect,
                                    const RenderTexture* srcTexture, const RenderRect& srcRect, bool linearFilter) {
    endActiveRenderPass();
    const auto* dst = static_cast<const VulkanTexture*>(dstTexture);
    const auto* src = static_cast<const VulkanTexture*>(srcTexture);
    VkImageBlit region = {};
    region.srcSubresource = subresourceLayers(src, 0);
    region.dstSubresource = subresourceLayers(dst, 0);
    region.srcOffsets[0] = {srcRect.left, srcRect.top, 0};
    // Rectangle edges are passed as two corners, not as a size; the depth from 0 to 1 selects a
    // single slice.
    region.srcOffsets[1] = {srcRect.right, srcRect.bottom, 1};
    region.dstOffsets[0] = {dstRect.left, dstRect.top, 0};
    region.dstOffsets[1] = {dstRect.right, dstRect.bottom, 1};
    fn().vkCmdBlitImage(vk, src->vk, toVk(src->textureLayout), dst->vk, toVk(dst->textureLayout), 1, &region,
                        linearFilter ? VK_FILTER_LINEAR : VK_FILTER_NEAREST);
}

// Copies buffer to texture, texture to buffer or texture to texture, depending on the two
// locations. Any other pairing, including buffer to buffer, only prints a message.
void VulkanCommandList::copyTextureRegion(const RenderTextureCopyLocation& dstLocation,
                                          const RenderTextureCopyLocation& srcLocation, uint32_t dstX, uint32_t dstY,
                                          uint32_t dstZ, const RenderBox* srcBox) {
    endActiveRenderPass();
    const auto* dstTexture = static_cast<const VulkanTexture*>(dstLocation.texture);
    const auto* srcTexture = static_cast<const VulkanTexture*>(srcLocation.texture);
    const auto* dstBuffer = static_cast<const VulkanBuffer*>(dstLocation.buffer);
    const auto* srcBuffer = static_cast<const VulkanBuffer*>(srcLocation.buffer);
    // A location counts only if its type and its pointer agree, so a SUBRESOURCE location with a
    // null texture matches none of the branches.
    const bool dstIsTexture = dstLocation.type == RenderTextureCopyType::SUBRESOURCE && dstTexture != nullptr;
    const bool srcIsTexture = srcLocation.type == RenderTextureCopyType::SUBRESOURCE && srcTexture != nullptr;
    const bool dstIsBuffer = dstLocation.type == RenderTextureCopyType::PLACED_FOOTPRINT && dstBuffer != nullptr;
    const bool srcIsBuffer = srcLocation.type == RenderTextureCopyType::PLACED_FOOTPRINT && srcBuffer != nullptr;

    auto footprintRegion = [](const RenderTextureCopyLocation& footprint, const VulkanTexture* texture,
                              uint32_t subresource, VkOffset3D offset) {
        VkBufferImageCopy region = {};
        region.bufferOffset = footprint.placedFootprint.offset;
        // Vulkan measures the row length in texels, not in bytes.
        region.bufferRowLength = footprint.placedFootprint.rowWidth;
        // Rows of blocks: a block-compressed mip smaller than a block still spans one block row.
        const RenderFormat format = footprint.placedFootprint.format;
        // Relies on the BC formats standing together in the enum; a format inserted between them
        // would be treated as compressed.
        const bool blocks = format >= RenderFormat::BC1_TYPELESS && format <= RenderFormat::BC7_UNORM_SRGB;
        // Rounds up to whole blocks of 4 rows: height 2 becomes 4, and 10 becomes 12. Only the
        // layout in the buffer is rounded; the extent below keeps the true height.
        region.bufferImageHeight = blocks ? (footprint.placedFootprint.height + 3) / 4 * 4
                                          : footprint.placedFootprint.height;
        region.imageSubresource = subresourceLayers(texture, subresource);
        region.imageOffset = offset;
        region.imageExtent = {footprint.placedFootprint.width, footprint.placedFootprint.height,
                              footprint.placedFootprint.depth};
        return region;
    };

    if (dstIsTexture && srcIsBuffer) {
        const VkBufferImageCopy region = footprintRegion(srcLocation, dstTexture, dstLocation.subresource.index,
                                                         {int32_t(dstX), int32_t(dstY), int32_t(dstZ)});
        fn().vkCmdCopyBufferToImage(vk, srcBuffer->vk, dstTexture->vk, toVk(dstTexture->textureLayout), 1, &region);
    } else if (dstIsBuffer && srcIsTexture) {
        VkOffset3D offset = {0, 0, 0};
        // The box only gives the starting corner here; the size of the copy comes from the
        // destination footprint.
        if (srcBox != nullptr) offset = {srcBox->left, srcBox->top, srcBox->front};
        const VkBufferImageCopy region =
            footprintRegion(dstLocation, srcTexture, srcLocation.subresource.index, offset);
        fn().vkCmdCopyImageToBuffer(vk, srcTexture->vk, toVk(srcTexture->textureLayout), dstBuffer->vk, 1, &region);
    } else if (dstIsTexture && srcIsTexture) {
        VkImageCopy region = {};
        region.srcSubresource = subresourceLayers(srcTexture, srcLocation.subresource.index);
        region.dstSubresource = subresourceLayers(dstTexture, dstLocation.subresource.index);
        region.dstOffset = {int32_t(dstX), int32_t(dstY), int32_t(dstZ)};
        if (srcBox != nullptr) {
            region.srcOffset = {srcBox->left, srcBox->top, srcBox->front};
            // Right, bottom and back are exclusive: left 16 and right 48 copy 32 texels. Each must
            // be larger than its opposite edge, or the unsigned cast gives a huge extent.
            region.extent = {uint32_t(srcBox->right - srcBox->left), uint32_t(srcBox->bottom - srcBox->top),
                             uint32_t(srcBox->back - srcBox->front)};
        } else {
            // Without a box the whole source mip is copied: a 256x64 texture at mip 2 gives 64x16.
            const uint32_t mip = region.srcSubresource.mipLevel;
            region.extent = {mipExtent(srcTexture->desc.width, mip), mipExtent(srcTexture->desc.height, mip),
                             mipExtent(srcTexture->desc.depth, mip)};
        }
        fn().vkCmdCopyImage(vk, srcTexture->vk, toVk(srcTexture->textureLayout), dstTexture->vk,
                            toVk(dstTexture->textureLayout), 1, &region);
    } else {
        fprintf(stderr, "vlarn: a texture region copy needs a texture on at least one side and a buffer or texture on "
                        "the other; nothing is recorded.\n");
    }
}

void VulkanCommandList::copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) {
    endActiveRenderPass();
    const auto* dst = static_cast<const VulkanBuffer*>(dstBuffer);
    const auto* src = static_cast<const VulkanBuffer*>(srcBuffer);
    if (dst == nullptr || src == nullptr) return;
    // The destination sets the length, so the source must be at least as large.
    const VkBufferCopy region = {0, 0, dst->desc.size};
    fn().vkCmdCopyBuffer(vk, src->vk, dst->vk, 1, &region);
}

// Copies each mip of the source, but of layer 0 only. The destination needs at least as many mips,
// with matching sizes.
void VulkanCommandList::copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
    endActiveRenderPass();
    const auto* dst = static_cast<const VulkanTexture*>(dstTexture);
    const auto* src = static_cast<const VulkanTexture*>(srcTexture);
    if (dst == nullptr || src == nullptr) return;
    RecordingScratch& scratch = recordingScratch;
    scratch.imageCopies.clear();
    for (uint32_t mip = 0; mip < src->desc.mipLevels; mip++) {
        VkImageCopy region = {};
        region.srcSubresource = {src->imageSubresourceRange.aspectMask, mip, 0, 1};
        region.dstSubresource = {dst->imageSubresourceRange.aspectMask, mip, 0, 1};
        // Each level has its own extent, since copying the full size at a smaller mip would run
        // past its edge.
        region.extent = {mipExtent(src->desc.width, mip), mipExtent(src->desc.height, mip),
                         mipExtent(src->desc.depth, mip)};
        scratch.imageCopies.push_back(region);
    }
    fn().vkCmdCopyImage(vk, src->vk, toVk(src->textureLayout), dst->vk, toVk(dst->textureLayout),
                        uint32_t(scratch.imageCopies.size()), scratch.imageCopies.data());
}

void VulkanCommandList::resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
    // The null rectangle selects the whole texture, and the zero offsets are then not read.
    resolveTextureRegion(dstTexture, 0, 0, srcTexture, nullptr, 0);
}

void VulkanCommandList::resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                                             const RenderTexture* srcTexture, const RenderRect* srcRect, uint32_t) {
    // Resolves are invalid inside a render pass.
    endActiveRenderPass();
    const auto* dst = static_cast<const VulkanTexture*>(dstTexture);
    const auto* src = static_cast<const VulkanTexture*>(srcTexture);
    if (dst == nullptr || src == nullptr) return;
    RecordingScratch& scratch = recordingScratch;
    scratch.imageResolves.clear();
    // Vulkan allows multisampled images a single mip, so a valid resolve source goes through this
    // once.
    for (uint32_t mip = 0; mip < src->desc.mipLevels; mip++) {
        VkImageResolve region = {};
        region.srcSubresource = {src->imageSubresourceRange.aspectMask, mip, 0, 1};
        region.dstSubresource = {dst->imageSubresourceRange.aspectMask, mip, 0, 1};
        // The destination offset applies only together with a rectangle; without one, both sides
        // start at the origin.
        if (srcRect != nullptr) {
            region.srcOffset = {srcRect->left, srcRect->top, 0};
            region.dstOffset = {int32_t(dstX), int32_t(dstY), 0};
            region.extent = {uint32_t(srcRect->right - srcRect->left), uint32_t(srcRect->bottom - srcRect->top), 1};
        } else {
            region.extent = {mipExtent(src->desc.width, mip), mipExtent(src->desc.height, mip),
                             mipExtent(src->desc.depth, mip)};
        }
        scratch.imageResolves.push_back(region);
    }
    fn().vkCmdResolveImage(vk, src->vk, toVk(src->textureLayout), dst->vk, toVk(dst->textureLayout),
                           uint32_t(scratch.imageResolves.size()), scratch.imageResolves.data());
}

namespace {

// The build of a structure that has a handle on a device that can build; otherwise nothing
// is recorded (creating the structure has said why).
bool buildable(const RenderAccelerationStructure* structure, const VulkanDeviceFunctions& fn) {
    return structure != nullptr && static_cast<const VulkanAccelerationStructure*>(structure)->vk != VK_NULL_HANDLE &&
           fn.vkCmdBuildAccelerationStructuresKHR != nullptr;
}

// Fills in what both kinds of build share. The structure must have passed buildable(), since it is
// dereferenced here.
VkAccelerationStructureBuildGeometryInfoKHR buildGeometryInfo(const RenderAccelerationStructure* structure,
                                                              VkAccelerationStructureTypeKHR type,
                                                              const RenderBufferReference& scratchBuffer,
                                                              bool preferFastBuild, bool preferFastTrace) {
    VkAccelerationStructureBuildGeometryInfoKHR info =
        accelerationStructureBuildInfo(type, preferFastBuild, preferFastTrace);
    // Builds from scratch, so whatever the destination held before is not used.
    info.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
    info.dstAccelerationStructure = static_cast<const VulkanAccelerationStructure*>(structure)->vk;
    // The device sets a minimum alignment for scratch addresses, which the caller's offset has to
    // respect.
    info.scratchData.deviceAddress = deviceAddressOf(scratchBuffer);
    return info;
}

} // namespace

// Builds one structure from the meshes, with one geometry per mesh. Work that reads the result
// needs a barrier first, with COMPUTE as the stage.
void VulkanCommandList::buildBottomLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                                           const RenderBufferReference& scratchBuffer,
                                           const RenderBottomLevelASBuildInfo& buildInfo) {
    endActiveRenderPass();
    if (!buildable(dstAccelerationStructure, fn())) return;
    VkAccelerationStructureBuildGeometryInfoKHR info =
        buildGeometryInfo(dstAccelerationStructure, VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR, scratchBuffer,
                          buildInfo.preferFastBuild, buildInfo.preferFastTrace);
    info.geometryCount = buildInfo.meshCount;
    info.pGeometries = bottomLevelASGeometries(buildInfo);
    // Vulkan reads one range per geometry, each with its own mesh's primitive count.
    std::vector<VkAccelerationStructureBuildRangeInfoKHR>& ranges = recordingScratch.buildRanges;
    // Zeroes the offsets as well, so each geometry is read from the start of its own data.
    ranges.assign(buildInfo.meshCount, {});
    for (uint32_t i = 0; i < buildInfo.meshCount; i++) {
        ranges[i].primitiveCount = bottomLevelASPrimitiveCount(buildInfo, i);
    }
    // Vulkan takes an array of pointers, one per structure built. With a single build, the address
    // of this one pointer serves as that array.
    const VkAccelerationStructureBuildRangeInfoKHR* rangeList = ranges.data();
    fn().vkCmdBuildAccelerationStructuresKHR(vk, 1, &info, &rangeList);
}

// Builds over the instances in instancesBuffer. The bottom level structures they refer to must be
// built already, with a barrier between the builds.
void VulkanCommandList::buildTopLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                                        const RenderBufferReference& scratchBuffer,
                                        const RenderBufferReference& instancesBuffer,
                                        const RenderTopLevelASBuildInfo& buildInfo) {
    endActiveRenderPass();
    if (!buildable(dstAccelerationStructure, fn())) return;
    const VkAccelerationStructureGeometryKHR geometry = topLevelASGeometry(deviceAddressOf(instancesBuffer));
    // The flags of the size query: a build with other flags may need more memory than was asked for.
    VkAccelerationStructureBuildGeometryInfoKHR info =
        buildGeometryInfo(dstAccelerationStructure, VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR, scratchBuffer,
                          buildInfo.preferFastBuild, buildInfo.preferFastTrace);
    // A top level structure has exactly one geometry, and its primitives are the instances: 3
    // instances give a primitive count of 3.
    info.geometryCount = 1;
    info.pGeometries = &geometry;
    VkAccelerationStructureBuildRangeInfoKHR range = {};
    range.primitiveCount = buildInfo.instanceCount;
    const VkAccelerationStructureBuildRangeInfoKHR* rangeList = &range;
    fn().vkCmdBuildAccelerationStructuresKHR(vk, 1, &info, &rangeList);
}

void VulkanCommandList::discardTexture(const RenderTexture*) {}

// Vulkan requires a query to be reset before each new write, so this comes before writeTimestamp()
// for the same indices.
void VulkanCommandList::resetQueryPool(const RenderQueryPool* queryPool, uint32_t queryFirstIndex, uint32_t queryCount) {
    // Query resets are invalid inside a render pass.
    endActiveRenderPass();
    const auto* pool = static_cast<const VulkanQueryPool*>(queryPool);
    if (pool == nullptr) return;
    fn().vkCmdResetQueryPool(vk, pool->vk, queryFirstIndex, queryCount);
}

// Timestamps are valid inside a render pass, so an open one is left alone and draws within it can
// be timed.
void VulkanCommandList::writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) {
    const auto* pool = static_cast<const VulkanQueryPool*>(queryPool);
    if (pool == nullptr) return;
    // At the bottom of the pipe the time is taken once earlier commands have finished, so two
    // timestamps enclose the work recorded between them.
    fn().vkCmdWriteTimestamp(vk, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, pool->vk, queryIndex);
}

} // namespace vlarn
