/*
 * Turns renderer texture descriptions into Vulkan images and views. Two functions only translate
 * and check descriptions, filling in create structures without touching a device, and the
 * constructors pass the results to the allocator and the driver. Each texture carries one default
 * view of its whole image, while createTextureView() makes narrower ones on request. Constructors
 * report failure by leaving the handle null, and the destructors rely on that to know what there
 * is to free.
 */
#include "vlarn/vulkan_texture.h"

#include <algorithm>
#include <cstdio>

#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"

namespace vlarn {

namespace {

VkImageAspectFlags textureAspect(RenderTextureFlags flags) {
    return (flags & RenderTextureFlag::DEPTH_TARGET) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
}

// Vulkan's sample count flags have the same values as the counts, so a valid count is a single bit
// up to 64. For 4, 4 & 3 is 0 and it passes; for 6, 6 & 5 is 4 and it is refused.
bool isSampleCountBit(uint32_t samples) {
    return samples != 0 && samples <= VK_SAMPLE_COUNT_64_BIT && (samples & (samples - 1)) == 0;
}

} // namespace

// On false, a message has been printed and the two outputs may be only partly filled, so they must
// not be used.
bool makeTextureCreateSettings(const RenderTextureDescription& description, VkImageCreateInfo& imageInfo,
                               VulkanAllocationCreateInfo& allocationInfo) {
    imageInfo = makeVk<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    allocationInfo = {};
    switch (description.dimension) {
    case RenderTextureDimension::TEXTURE_1D: imageInfo.imageType = VK_IMAGE_TYPE_1D; break;
    case RenderTextureDimension::TEXTURE_2D: imageInfo.imageType = VK_IMAGE_TYPE_2D; break;
    case RenderTextureDimension::TEXTURE_3D: imageInfo.imageType = VK_IMAGE_TYPE_3D; break;
    default:
        fprintf(stderr, "vlarn: a texture with the unknown dimension %u cannot be made.\n",
                uint32_t(description.dimension));
        return false;
    }
    switch (description.textureArrangement) {
    case RenderTextureArrangement::UNKNOWN: imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL; break;
    case RenderTextureArrangement::ROW_MAJOR: imageInfo.tiling = VK_IMAGE_TILING_LINEAR; break;
    default:
        fprintf(stderr, "vlarn: a texture with the unknown arrangement %u cannot be made.\n",
                uint32_t(description.textureArrangement));
        return false;
    }
    imageInfo.format = toVk(description.format);
    if (imageInfo.format == VK_FORMAT_UNDEFINED) {
        fprintf(stderr, "vlarn: a texture with the format %u cannot be made.\n", uint32_t(description.format));
        return false;
    }
    if (!isSampleCountBit(description.multisampling.sampleCount)) {
        fprintf(stderr, "vlarn: a texture with %u samples cannot be made.\n", description.multisampling.sampleCount);
        return false;
    }
    // Vulkan allows none of these to be zero; a plain 2D texture still needs a depth, mip count
    // and layer count of 1.
    if (description.width == 0 || description.height == 0 || description.depth == 0 || description.mipLevels == 0 ||
        description.arraySize == 0) {
        fprintf(stderr, "vlarn: a texture of %ux%ux%u with %u mips and %u layers cannot be made.\n", description.width,
                description.height, description.depth, description.mipLevels, description.arraySize);
        return false;
    }
    imageInfo.extent = {description.width, description.height, description.depth};
    imageInfo.mipLevels = description.mipLevels;
    imageInfo.arrayLayers = description.arraySize;
    // The cast is valid only because the count was checked above to be a single flag bit.
    imageInfo.samples = VkSampleCountFlagBits(description.multisampling.sampleCount);
    imageInfo.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    if (description.flags & RenderTextureFlag::RENDER_TARGET) imageInfo.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (description.flags & RenderTextureFlag::DEPTH_TARGET) {
        imageInfo.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    }
    if (description.flags & RenderTextureFlag::STORAGE) imageInfo.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    if (description.flags & RenderTextureFlag::CUBE) imageInfo.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    // Custom sample positions affect how depth data is stored, so Vulkan wants the image marked at
    // creation. Colour targets do not need the flag.
    if ((description.flags & RenderTextureFlag::DEPTH_TARGET) && description.multisampling.sampleLocationsEnabled) {
        imageInfo.flags |= VK_IMAGE_CREATE_SAMPLE_LOCATIONS_COMPATIBLE_DEPTH_BIT_EXT;
    }
    imageInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;

    allocationInfo.usage = VulkanMemoryUsage::UNKNOWN;
    // Device memory is preferred, not required, so the allocator may fall back to another memory
    // type instead of failing.
    allocationInfo.preferredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    if (description.committed) {
        allocationInfo.flags |= VulkanAllocationFlag::DEDICATED_MEMORY;
    }
    return true;
}

// Chooses the type of the default view, which covers all layers. A cube texture is seen here as a
// 2D array of its faces; sampling it as a cube takes a separate view from createTextureView().
VkImageViewType fullViewType(const RenderTextureDescription& description) {
    switch (description.dimension) {
    case RenderTextureDimension::TEXTURE_1D:
        return description.arraySize > 1 ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D;
    case RenderTextureDimension::TEXTURE_3D: return VK_IMAGE_VIEW_TYPE_3D;
    default: return description.arraySize > 1 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
    }
}

bool makeTextureViewCreateSettings(const RenderTextureDescription& texture,
                                   const RenderTextureViewDescription& description, VkImageViewCreateInfo& viewInfo) {
    viewInfo = makeVk<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    // This check must come before the subtractions below, which are unsigned and would wrap to
    // huge counts for a start past the end.
    if (description.mipSlice >= texture.mipLevels || description.arrayIndex >= texture.arraySize) {
        fprintf(stderr, "vlarn: a texture view from mip %u and layer %u of a texture with %u mips and %u layers "
                        "cannot be made.\n",
                description.mipSlice, description.arrayIndex, texture.mipLevels, texture.arraySize);
        return false;
    }
    // Clips the requested range to what the texture has left. With 10 mips and a start at mip 8,
    // asking for 5 levels, or for UINT32_MAX to mean the rest, gives 2.
    const uint32_t levelCount = std::min(texture.mipLevels - description.mipSlice, description.mipLevels);
    const uint32_t layerCount = std::min(texture.arraySize - description.arrayIndex, description.arraySize);
    switch (description.dimension) {
    case RenderTextureViewDimension::TEXTURE_1D:
        viewInfo.viewType = layerCount > 1 ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D;
        break;
    case RenderTextureViewDimension::TEXTURE_2D:
        viewInfo.viewType = layerCount > 1 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
        break;
    case RenderTextureViewDimension::TEXTURE_3D: viewInfo.viewType = VK_IMAGE_VIEW_TYPE_3D; break;
    case RenderTextureViewDimension::TEXTURE_CUBE:
        // A cube takes six layers, so 6 gives a single cube and 12 gives an array of two.
        viewInfo.viewType = layerCount > 6 ? VK_IMAGE_VIEW_TYPE_CUBE_ARRAY : VK_IMAGE_VIEW_TYPE_CUBE;
        break;
    default:
        fprintf(stderr, "vlarn: a texture view with the unknown dimension %u cannot be made.\n",
                uint32_t(description.dimension));
        return false;
    }
    viewInfo.format = toVk(description.format);
    if (viewInfo.format == VK_FORMAT_UNDEFINED) {
        fprintf(stderr, "vlarn: a texture view with the format %u cannot be made.\n", uint32_t(description.format));
        return false;
    }
    // Raw values 1 to 6 are passed straight on as Vulkan's zero, one, r, g, b and a, so the
    // renderer's enum has to keep that numbering. Any other value leaves the channel as it is.
    auto swizzle = [](RenderSwizzle value) {
        const auto raw = uint8_t(value);
        return (raw >= 1 && raw <= 6) ? VkComponentSwizzle(raw) : VK_COMPONENT_SWIZZLE_IDENTITY;
    };
    viewInfo.components = {swizzle(description.componentMapping.r), swizzle(description.componentMapping.g),
                           swizzle(description.componentMapping.b), swizzle(description.componentMapping.a)};
    // The aspect comes from the texture's flags, not the view's format, so a view of a depth
    // target reads depth.
    viewInfo.subresourceRange.aspectMask = textureAspect(texture.flags);
    viewInfo.subresourceRange.baseMipLevel = description.mipSlice;
    viewInfo.subresourceRange.levelCount = levelCount;
    viewInfo.subresourceRange.baseArrayLayer = description.arrayIndex;
    viewInfo.subresourceRange.layerCount = layerCount;
    return true;
}

// Without a pool the allocator chooses where the memory comes from. Any failure leaves vk null,
// which callers have to check before using the texture.
VulkanTexture::VulkanTexture(VulkanDevice* deviceIn, VulkanPool* poolIn, const RenderTextureDescription& description)
    : device(deviceIn), pool(poolIn), ownership(true), desc(description), textureFlags(description.flags) {
    VkImageCreateInfo imageInfo;
    VulkanAllocationCreateInfo createInfo;
    if (!makeTextureCreateSettings(desc, imageInfo, createInfo)) {
        return;
    }
    if (pool != nullptr) {
        if (pool->vk == nullptr) {
            fprintf(stderr, "vlarn: a texture cannot be made in a pool that failed to be created.\n");
            return;
        }
        createInfo.pool = pool->vk;
    }
    // The format and range are stored before the image is made because createImageView() below
    // reads the range.
    imageFormat = imageInfo.format;
    imageSubresourceRange = {textureAspect(desc.flags), 0, desc.mipLevels, 0, desc.arraySize};
    VkResult res = device->allocator->createImage(imageInfo, createInfo, &vk, &allocation, &allocationInfo);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vmaCreateImage", res);
        // Resetting both handles keeps the destructor from freeing an image that was never made.
        vk = VK_NULL_HANDLE;
        allocation = nullptr;
        return;
    }
    createImageView(imageFormat);
}

// The view is destroyed first, since it refers to the image. The image itself is freed only when
// this object owns it; swap chain images belong to their chain.
VulkanTexture::~VulkanTexture() {
    releaseImageView();
    if (ownership && vk != VK_NULL_HANDLE) {
        device->allocator->destroyImage(vk, allocation);
    }
}

// Overwrites imageView without freeing what it held, so a caller replacing a view must call
// releaseImageView() first, as the swap chain does when it resizes.
bool VulkanTexture::createImageView(VkFormat format) {
    VkImageViewCreateInfo info = makeVk<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    info.image = vk;
    info.viewType = fullViewType(desc);
    info.format = format;
    info.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                       VK_COMPONENT_SWIZZLE_IDENTITY};
    info.subresourceRange = imageSubresourceRange;
    VkResult res = device->fn.vkCreateImageView(device->vk, &info, nullptr, &imageView);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateImageView", res);
        imageView = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// Clearing the handle makes repeated calls harmless, so the swap chain can release views early and
// the texture's destructor can still run afterwards.
void VulkanTexture::releaseImageView() {
    if (imageView != VK_NULL_HANDLE) {
        device->fn.vkDestroyImageView(device->vk, imageView, nullptr);
        imageView = VK_NULL_HANDLE;
    }
}

// The result is never a null pointer, even on failure; a failed view has a null vk instead. The
// view keeps a plain pointer to this texture, so the texture must outlive it.
std::unique_ptr<RenderTextureView> VulkanTexture::createTextureView(const RenderTextureViewDescription& description) {
    return std::make_unique<VulkanTextureView>(this, description);
}

VulkanTextureView::VulkanTextureView(VulkanTexture* textureIn, const RenderTextureViewDescription& description)
    : texture(textureIn), desc(description) {
    if (texture->vk == VK_NULL_HANDLE) {
        return;
    }
    VkImageViewCreateInfo info;
    if (!makeTextureViewCreateSettings(texture->desc, desc, info)) {
        return;
    }
    // Set here because the settings function works from descriptions alone and knows no image
    // handle.
    info.image = texture->vk;
    VkResult res = texture->device->fn.vkCreateImageView(texture->device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateImageView", res);
        vk = VK_NULL_HANDLE;
    }
}

// Reaches the device through the texture, which is why the texture must still exist at this point.
VulkanTextureView::~VulkanTextureView() {
    if (vk != VK_NULL_HANDLE) {
        texture->device->fn.vkDestroyImageView(texture->device->vk, vk, nullptr);
    }
}

} // namespace vlarn
