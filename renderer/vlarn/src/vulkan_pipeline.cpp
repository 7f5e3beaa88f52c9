/*
 * Turns the renderer's backend-neutral descriptions into Vulkan samplers, shader modules, set and
 * pipeline layouts, render passes and pipelines. The toVk overloads map enumerations and report an
 * unknown value by returning false, and the constructors decide whether that value matters for the
 * state being built. A constructor that cannot finish prints a line to stderr and returns, so
 * success is read from the vk handle, which the pipeline code tests on the layouts it is given.
 * Objects build on one another: set layouts feed the pipeline layout, which together with shaders
 * feeds a pipeline, and a graphics pipeline also makes and owns a render pass. Arrays handed to
 * Vulkan mostly sit in thread-local scratch vectors, so pointers into them hold only until the
 * same thread builds its next object of that kind.
 */
#include "vlarn/vulkan_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vlarn/vulkan_common.h"
#include "vlarn/vulkan_device.h"

namespace vlarn {

// Enumeration translations.

bool toVk(RenderFilter filter, VkFilter& out) {
    // On an unknown value the function returns false and does not write to out, a convention the
    // other bool overloads share. A caller that tolerates the unknown value must therefore store a
    // valid one itself.
    switch (filter) {
    case RenderFilter::NEAREST: out = VK_FILTER_NEAREST; return true;
    case RenderFilter::LINEAR: out = VK_FILTER_LINEAR; return true;
    default: return false;
    }
}

bool toVk(RenderMipmapMode mode, VkSamplerMipmapMode& out) {
    switch (mode) {
    case RenderMipmapMode::NEAREST: out = VK_SAMPLER_MIPMAP_MODE_NEAREST; return true;
    case RenderMipmapMode::LINEAR: out = VK_SAMPLER_MIPMAP_MODE_LINEAR; return true;
    default: return false;
    }
}

// Converts by arithmetic, so the renderer's enumerators from 1 to 5 must keep Vulkan's order: 1
// becomes 0, VK_SAMPLER_ADDRESS_MODE_REPEAT, and 5 becomes 4,
// VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE. Zero is refused before the subtraction, which
// would otherwise wrap round to a huge unsigned number.
bool toVk(RenderTextureAddressMode mode, VkSamplerAddressMode& out) {
    const auto value = uint32_t(mode);
    if (value < 1 || value > 5) return false;
    out = VkSamplerAddressMode(value - 1);
    return true;
}

bool toVk(RenderBorderColor color, VkBorderColor& out) {
    switch (color) {
    case RenderBorderColor::TRANSPARENT_BLACK: out = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK; return true;
    case RenderBorderColor::OPAQUE_BLACK: out = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK; return true;
    case RenderBorderColor::OPAQUE_WHITE: out = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE; return true;
    default: return false;
    }
}

// Relies on the eight functions standing in Vulkan's order, one higher: 1 becomes 0,
// VK_COMPARE_OP_NEVER, and 8 becomes 7, VK_COMPARE_OP_ALWAYS. Samplers, the depth test and the
// stencil test share this conversion, so reordering the renderer's enumeration would change all
// three.
bool toVk(RenderComparisonFunction function, VkCompareOp& out) {
    const auto value = uint32_t(function);
    if (value < 1 || value > 8) return false;
    out = VkCompareOp(value - 1);
    return true;
}

// The same offset of one applies here: 1 becomes VK_STENCIL_OP_KEEP (0) and 8 becomes
// VK_STENCIL_OP_DECREMENT_AND_WRAP (7).
bool toVk(RenderStencilOp op, VkStencilOp& out) {
    const auto value = uint32_t(op);
    if (value < 1 || value > 8) return false;
    out = VkStencilOp(value - 1);
    return true;
}

// The range ends at 6, which becomes 5, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_FAN. Vulkan's adjacency and
// patch topologies come after that and cannot be reached from here.
bool toVk(RenderPrimitiveTopology topology, VkPrimitiveTopology& out) {
    const auto value = uint32_t(topology);
    if (value < 1 || value > 6) return false;
    out = VkPrimitiveTopology(value - 1);
    return true;
}

bool toVk(RenderCullMode mode, VkCullModeFlags& out) {
    switch (mode) {
    case RenderCullMode::NONE: out = VK_CULL_MODE_NONE; return true;
    case RenderCullMode::FRONT: out = VK_CULL_MODE_FRONT_BIT; return true;
    case RenderCullMode::BACK: out = VK_CULL_MODE_BACK_BIT; return true;
    default: return false;
    }
}

// A table is needed because the two enumerations are ordered differently. Value 5 reads
// Factors[4], VK_BLEND_FACTOR_SRC_ALPHA, while subtracting one as above would give Vulkan's 4,
// VK_BLEND_FACTOR_DST_COLOR. An entry's position is the renderer's value less one, so new factors
// must be added in the renderer's order.
bool toVk(RenderBlend blend, VkBlendFactor& out) {
    static constexpr VkBlendFactor Factors[] = {
        VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_SRC_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR,
        VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_DST_ALPHA,
        VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA, VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR,
        VK_BLEND_FACTOR_SRC_ALPHA_SATURATE, VK_BLEND_FACTOR_CONSTANT_COLOR, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR,
        VK_BLEND_FACTOR_SRC1_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR, VK_BLEND_FACTOR_SRC1_ALPHA,
        VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA};
    const auto value = uint32_t(blend);
    if (value < 1 || value > std::size(Factors)) return false;
    out = Factors[value - 1];
    return true;
}

// The five operations do share Vulkan's order, so 1 becomes VK_BLEND_OP_ADD (0) and 5 becomes
// VK_BLEND_OP_MAX (4).
bool toVk(RenderBlendOperation operation, VkBlendOp& out) {
    const auto value = uint32_t(operation);
    if (value < 1 || value > 5) return false;
    out = VkBlendOp(value - 1);
    return true;
}

// Looked up by position since the orders differ: value 2 reads Ops[1], VK_LOGIC_OP_SET, which is
// 15 in Vulkan.
bool toVk(RenderLogicOperation operation, VkLogicOp& out) {
    static constexpr VkLogicOp Ops[] = {
        VK_LOGIC_OP_CLEAR,        VK_LOGIC_OP_SET,         VK_LOGIC_OP_COPY,         VK_LOGIC_OP_COPY_INVERTED,
        VK_LOGIC_OP_NO_OP,        VK_LOGIC_OP_INVERT,      VK_LOGIC_OP_AND,          VK_LOGIC_OP_NAND,
        VK_LOGIC_OP_OR,           VK_LOGIC_OP_NOR,         VK_LOGIC_OP_XOR,          VK_LOGIC_OP_EQUIVALENT,
        VK_LOGIC_OP_AND_REVERSE,  VK_LOGIC_OP_AND_INVERTED, VK_LOGIC_OP_OR_REVERSE,  VK_LOGIC_OP_OR_INVERTED};
    const auto value = uint32_t(operation);
    if (value < 1 || value > std::size(Ops)) return false;
    out = Ops[value - 1];
    return true;
}

bool toVk(RenderInputSlotClassification classification, VkVertexInputRate& out) {
    switch (classification) {
    case RenderInputSlotClassification::PER_VERTEX_DATA: out = VK_VERTEX_INPUT_RATE_VERTEX; return true;
    case RenderInputSlotClassification::PER_INSTANCE_DATA: out = VK_VERTEX_INPUT_RATE_INSTANCE; return true;
    default: return false;
    }
}

// Unlike the other overloads this one has no failure path: a value other than COUNTER_CLOCKWISE,
// known or not, is taken as clockwise.
VkFrontFace toVk(RenderFrontFace face) {
    return face == RenderFrontFace::COUNTER_CLOCKWISE ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
}

// Several range types share one Vulkan type: the values 7 to 10 all give
// VK_DESCRIPTOR_TYPE_STORAGE_BUFFER. The mapping therefore cannot be reversed, and code that must
// tell those ranges apart has to keep the renderer's own type.
bool toVkDescriptorType(uint32_t rangeType, VkDescriptorType& out) {
    static constexpr VkDescriptorType Types[] = {
        VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER,
        VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE,
        VK_DESCRIPTOR_TYPE_SAMPLER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
        VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
        VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR};
    // COUNT also counts the value 0, which has no table entry, so 11 entries must match a COUNT of
    // 12. Adding a range type without extending the table stops the build here instead of failing
    // at run time.
    static_assert(std::size(Types) + 1 == RenderDescriptorRangeType::COUNT);
    if (rangeType < 1 || rangeType > std::size(Types)) return false;
    out = Types[rangeType - 1];
    return true;
}

// Tests one bit at a time, so stages combine freely. Bits that are not listed are dropped without
// a message, and a mask of 0 gives 0.
VkShaderStageFlags toVkShaderStages(uint32_t stageFlags) {
    VkShaderStageFlags flags = 0;
    if (stageFlags & RenderShaderStageFlag::VERTEX) flags |= VK_SHADER_STAGE_VERTEX_BIT;
    if (stageFlags & RenderShaderStageFlag::GEOMETRY) flags |= VK_SHADER_STAGE_GEOMETRY_BIT;
    if (stageFlags & RenderShaderStageFlag::PIXEL) flags |= VK_SHADER_STAGE_FRAGMENT_BIT;
    if (stageFlags & RenderShaderStageFlag::COMPUTE) flags |= VK_SHADER_STAGE_COMPUTE_BIT;
    if (stageFlags & RenderShaderStageFlag::RAYGEN) flags |= VK_SHADER_STAGE_RAYGEN_BIT_KHR;
    if (stageFlags & RenderShaderStageFlag::ANY_HIT) flags |= VK_SHADER_STAGE_ANY_HIT_BIT_KHR;
    if (stageFlags & RenderShaderStageFlag::CLOSEST_HIT) flags |= VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR;
    if (stageFlags & RenderShaderStageFlag::MISS) flags |= VK_SHADER_STAGE_MISS_BIT_KHR;
    if (stageFlags & RenderShaderStageFlag::INTERSECTION) flags |= VK_SHADER_STAGE_INTERSECTION_BIT_KHR;
    if (stageFlags & RenderShaderStageFlag::CALLABLE) flags |= VK_SHADER_STAGE_CALLABLE_BIT_KHR;
    return flags;
}

namespace {

// Prints the raw number because an unknown value has no name to show. The object and field texts
// are placed straight into the sentence, so they should be bare noun phrases such as "sampler" and
// "mip mode".
void reportBadValue(const char* object, const char* field, uint32_t value) {
    fprintf(stderr, "vlarn: a %s with the unknown %s %u cannot be made.\n", object, field, value);
}

} // namespace

// Sampler.

bool makeSamplerCreateSettings(const RenderSamplerDescription& description, VkSamplerCreateInfo& info) {
    // The structure is reset first, so the caller may pass it uninitialised. After a false return
    // it is only partly filled and must not be given to Vulkan.
    info = makeVk<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
    constexpr const char* Sampler = "sampler";
    if (!toVk(description.minFilter, info.minFilter)) {
        reportBadValue(Sampler, "minification filter", uint32_t(description.minFilter));
        return false;
    }
    if (!toVk(description.magFilter, info.magFilter)) {
        reportBadValue(Sampler, "magnification filter", uint32_t(description.magFilter));
        return false;
    }
    if (!toVk(description.mipmapMode, info.mipmapMode)) {
        reportBadValue(Sampler, "mip mode", uint32_t(description.mipmapMode));
        return false;
    }
    // Pairing the three axes with their target fields lets one loop convert them and notice border
    // addressing on the way.
    const RenderTextureAddressMode modes[3] = {description.addressU, description.addressV, description.addressW};
    VkSamplerAddressMode* targets[3] = {&info.addressModeU, &info.addressModeV, &info.addressModeW};
    bool usesBorder = false;
    for (int i = 0; i < 3; i++) {
        if (!toVk(modes[i], *targets[i])) {
            reportBadValue(Sampler, "address mode", uint32_t(modes[i]));
            return false;
        }
        // One axis with border addressing is enough to make the border colour count, so the result
        // is gathered over the three axes and used further down.
        usesBorder |= modes[i] == RenderTextureAddressMode::BORDER;
    }
    info.mipLodBias = description.mipLODBias;
    info.anisotropyEnable = description.anisotropyEnabled;
    // Passed on whether or not anisotropy is enabled, since Vulkan ignores the limit while
    // anisotropyEnable is false.
    info.maxAnisotropy = float(description.maxAnisotropy);
    info.compareEnable = description.comparisonEnabled;
    // Vulkan reads the comparison only when it is enabled and the border colour only for
    // border addressing; only those must be known values.
    if (!toVk(description.comparisonFunc, info.compareOp)) {
        if (description.comparisonEnabled) {
            reportBadValue(Sampler, "comparison function", uint32_t(description.comparisonFunc));
            return false;
        }
        // The failed toVk wrote nothing, so a valid enumerator is put in its place. Which one
        // makes no difference, because comparison is off on this path.
        info.compareOp = VK_COMPARE_OP_NEVER;
    }
    info.minLod = description.minLOD;
    info.maxLod = description.maxLOD;
    if (!toVk(description.borderColor, info.borderColor)) {
        if (usesBorder) {
            reportBadValue(Sampler, "border colour", uint32_t(description.borderColor));
            return false;
        }
        // Reached when no axis uses the border, so this colour is never sampled; it only keeps the
        // field a valid enumerator.
        info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    }
    // Texture coordinates run from 0 to 1 across the image, not in texels.
    info.unnormalizedCoordinates = VK_FALSE;
    return true;
}

VulkanSampler::VulkanSampler(VulkanDevice* deviceIn, const RenderSamplerDescription& description) : device(deviceIn) {
    VkSamplerCreateInfo info;
    // The reason has already been printed when this returns false, so the constructor just stops
    // before any Vulkan call.
    if (!makeSamplerCreateSettings(description, info)) {
        return;
    }
    VkResult res = device->fn.vkCreateSampler(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateSampler", res);
        // After a failed create call the output handle cannot be relied on. Setting it to null
        // keeps the destructor from destroying something that was never made, and the other
        // constructors here do the same.
        vk = VK_NULL_HANDLE;
    }
}

VulkanSampler::~VulkanSampler() {
    // The sampler keeps a plain pointer to its device, so the device must outlive it, as is true
    // of the other objects here. Vulkan also requires that submitted work using the sampler has
    // finished by now.
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroySampler(device->vk, vk, nullptr);
    }
}

// Shader.

VulkanShader::VulkanShader(VulkanDevice* deviceIn, const void* data, uint64_t size, const char* entryPointNameIn,
                           RenderShaderFormat formatIn)
    : entryPointName(entryPointNameIn != nullptr ? entryPointNameIn : ""), device(deviceIn), format(formatIn) {
    // By this point the entry-point name has been stored in the member, with a null name turned
    // into an empty string. The pipelines later pass a pointer into that member to Vulkan, so the
    // shader must live at least until their create call returns.
    if (format != RenderShaderFormat::SPIRV) {
        fprintf(stderr, "vlarn: a shader in the format %u cannot be made; the Vulkan backend takes SPIR-V.\n",
                uint32_t(format));
        return;
    }
    // SPIR-V is a stream of 32-bit words, so 1024 bytes (256 words) pass while 1022 bytes leave a
    // remainder of 2 and are refused. The contents of the words are not examined here.
    if (data == nullptr || size == 0 || size % 4 != 0) {
        fprintf(stderr, "vlarn: a shader of %llu bytes cannot be made; SPIR-V is a whole number of words.\n",
                static_cast<unsigned long long>(size));
        return;
    }
    VkShaderModuleCreateInfo info = makeVk<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
    // Vulkan wants codeSize in bytes although pCode points to 32-bit words, so the size is not
    // divided by four. The data must be aligned as uint32_t requires.
    info.codeSize = size_t(size);
    info.pCode = static_cast<const uint32_t*>(data);
    VkResult res = device->fn.vkCreateShaderModule(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateShaderModule", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanShader::~VulkanShader() {
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroyShaderModule(device->vk, vk, nullptr);
    }
}

// Descriptor-set layout.

namespace {

// Working arrays for the two layout constructors. Keeping them between calls reuses their
// capacity, and having one copy per thread means no lock is needed. Each vector is cleared or
// reassigned before it is filled, so leftovers from an earlier call do no harm.
struct LayoutScratch {
    std::vector<VkSampler> immutableSamplers;
    std::vector<VkDescriptorBindingFlags> bindingFlags;
    std::vector<VkDescriptorSetLayout> setLayouts;
};
thread_local LayoutScratch layoutScratch;

// Whether descriptors of this type may be updated after the set is bound.
bool updateAfterBindSupported(const VkPhysicalDeviceDescriptorIndexingFeatures& features, VkDescriptorType type) {
    switch (type) {
    case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER: return features.descriptorBindingUniformBufferUpdateAfterBind;
    case VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER: return features.descriptorBindingUniformTexelBufferUpdateAfterBind;
    case VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER: return features.descriptorBindingStorageTexelBufferUpdateAfterBind;
    // Vulkan has no separate feature for samplers; the sampled-image feature covers them as well.
    case VK_DESCRIPTOR_TYPE_SAMPLER:
    case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE: return features.descriptorBindingSampledImageUpdateAfterBind;
    case VK_DESCRIPTOR_TYPE_STORAGE_IMAGE: return features.descriptorBindingStorageImageUpdateAfterBind;
    case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER: return features.descriptorBindingStorageBufferUpdateAfterBind;
    // Acceleration structures end up here, so a boundless range of them is refused.
    default: return false;
    }
}

} // namespace

// Holds the full set of checks the set-layout constructor depends on, and creates nothing, so it
// can also be asked in advance whether a description would be accepted. Ordinary sets need just a
// range list and known range types; the device's features matter only when the last range is
// boundless.
bool descriptorSetDescriptionSupported(const VulkanDevice* device, const RenderDescriptorSetDescription& description) {
    if (description.descriptorRangesCount > 0 && description.descriptorRanges == nullptr) {
        fprintf(stderr, "vlarn: a descriptor set of %u ranges without a range list cannot be made.\n",
                description.descriptorRangesCount);
        return false;
    }
    // Declared outside the loop on purpose: after the loop it holds the type of the last range,
    // the one that may be boundless, and the feature check below uses it.
    VkDescriptorType type = VK_DESCRIPTOR_TYPE_SAMPLER;
    for (uint32_t i = 0; i < description.descriptorRangesCount; i++) {
        if (!toVkDescriptorType(description.descriptorRanges[i].type, type)) {
            reportBadValue("descriptor set", "range type", description.descriptorRanges[i].type);
            return false;
        }
    }
    // A set without ranges has no last range, so its boundless flag is ignored. This also keeps
    // the index descriptorRangesCount - 1 further down from wrapping at zero.
    if (!description.lastRangeIsBoundless || description.descriptorRangesCount == 0) {
        return true;
    }
    if (!device->capabilities.descriptorIndexing) {
        fprintf(stderr, "vlarn: a descriptor set with a boundless range cannot be made; the device has no "
                        "descriptor indexing.\n");
        return false;
    }
    // These three features correspond to the three binding flags the constructor sets on a
    // boundless range. Vulkan does not allow a flag whose feature is absent.
    if (!updateAfterBindSupported(device->descriptorIndexingFeatures, type) ||
        !device->descriptorIndexingFeatures.descriptorBindingPartiallyBound ||
        !device->descriptorIndexingFeatures.descriptorBindingVariableDescriptorCount) {
        fprintf(stderr, "vlarn: a descriptor set with a boundless range of type %u cannot be made; the device cannot "
                        "update such descriptors after binding.\n",
                description.descriptorRanges[description.descriptorRangesCount - 1].type);
        return false;
    }
    const RenderDescriptorRange& last = description.descriptorRanges[description.descriptorRangesCount - 1];
    // The last range's count is the upper limit declared in the layout, and boundlessRangeSize is
    // how much of it is wanted, with 0 taken as 1. With a count of 1024, a size of 0 becomes 1 and
    // passes, while 2048 is refused. A count of 0 is always refused, since at least one descriptor
    // is wanted.
    const uint32_t variableCount = description.boundlessRangeSize > 0 ? description.boundlessRangeSize : 1;
    if (variableCount > last.count) {
        fprintf(stderr, "vlarn: a boundless range of %u descriptors cannot hold the %u asked for.\n", last.count,
                variableCount);
        return false;
    }
    return true;
}

VulkanDescriptorSetLayout::VulkanDescriptorSetLayout(VulkanDevice* deviceIn,
                                                     const RenderDescriptorSetDescription& description)
    : device(deviceIn) {
    // Everything below assumes this check has passed, above all that the range list exists and
    // that its types can be translated.
    if (!descriptorSetDescriptionSupported(device, description)) {
        return;
    }
    LayoutScratch& scratch = layoutScratch;
    // Sampler handles are gathered in a pass of their own, before any binding points at them. If
    // they were appended while the bindings were built, the vector could grow, move its storage
    // and leave earlier pImmutableSamplers pointers dangling.
    scratch.immutableSamplers.clear();
    const uint32_t rangeCount = description.descriptorRangesCount;
    for (uint32_t i = 0; i < rangeCount; i++) {
        const RenderDescriptorRange& range = description.descriptorRanges[i];
        if (range.immutableSamplers == nullptr) continue;
        for (uint32_t j = 0; j < range.count; j++) {
            const auto* sampler = static_cast<const VulkanSampler*>(range.immutableSamplers[j]);
            // A null entry still takes up a slot, so the offsets counted by nextSampler stay in
            // step with the ranges.
            scratch.immutableSamplers.push_back(sampler != nullptr ? sampler->vk : VK_NULL_HANDLE);
        }
    }
    // Besides the bindings, this loop builds two tables indexed by a descriptor's flat position in
    // the set. Ranges of 2 and 3 descriptors give the bases {0, 0, 2, 2, 2} and the binding
    // indices {0, 0, 1, 1, 1}. Flat index 3 thus belongs to the second range, at array element 3 -
    // 2 = 1.
    size_t nextSampler = 0;
    uint32_t flatIndex = 0;
    setBindings.reserve(rangeCount);
    for (uint32_t i = 0; i < rangeCount; i++) {
        const RenderDescriptorRange& range = description.descriptorRanges[i];
        VkDescriptorSetLayoutBinding binding = {};
        binding.binding = range.binding;
        binding.descriptorCount = range.count;
        // Range descriptions carry no stage mask here, so the bindings are made visible to every
        // shader stage.
        binding.stageFlags = VK_SHADER_STAGE_ALL;
        // The result can be ignored because the range types were translated once already in the
        // support check.
        toVkDescriptorType(range.type, binding.descriptorType);
        if (range.immutableSamplers != nullptr) {
            binding.pImmutableSamplers = scratch.immutableSamplers.data() + nextSampler;
            // Advances only past ranges that have samplers, matching the first pass, which skipped
            // the others.
            nextSampler += range.count;
        }
        setBindings.push_back(binding);
        for (uint32_t j = 0; j < range.count; j++) {
            descriptorIndexBases.push_back(flatIndex);
            // This is the position in setBindings, not the Vulkan binding number in range.binding;
            // the two differ when binding numbers have gaps. A boundless range gets entries for
            // its whole declared count.
            descriptorBindingIndices.push_back(i);
        }
        flatIndex += range.count;
    }

    VkDescriptorSetLayoutCreateInfo info =
        makeVk<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    info.bindingCount = uint32_t(setBindings.size());
    info.pBindings = setBindings.data();
    // Declared outside the condition because info.pNext may point to it, so it must still exist
    // when the create call runs.
    VkDescriptorSetLayoutBindingFlagsCreateInfo flagsInfo = makeVk<VkDescriptorSetLayoutBindingFlagsCreateInfo>(
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_BINDING_FLAGS_CREATE_INFO);
    if (description.lastRangeIsBoundless && rangeCount > 0) {
        // Vulkan expects one flag word per binding, so three ranges give {0, 0, flags}. Partially
        // bound lets slots the shader does not use stay unwritten. The variable count is allowed
        // only on the binding with the highest number, so the last range in the list must have
        // that number too.
        scratch.bindingFlags.assign(rangeCount, 0);
        scratch.bindingFlags.back() = VK_DESCRIPTOR_BINDING_UPDATE_AFTER_BIND_BIT |
                                      VK_DESCRIPTOR_BINDING_PARTIALLY_BOUND_BIT |
                                      VK_DESCRIPTOR_BINDING_VARIABLE_DESCRIPTOR_COUNT_BIT;
        flagsInfo.bindingCount = rangeCount;
        flagsInfo.pBindingFlags = scratch.bindingFlags.data();
        info.pNext = &flagsInfo;
        // Required once a binding may be updated after binding. Sets with this layout must then
        // come from a pool created with the matching update-after-bind flag.
        info.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_UPDATE_AFTER_BIND_POOL_BIT;
    }
    VkResult res = device->fn.vkCreateDescriptorSetLayout(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateDescriptorSetLayout", res);
        vk = VK_NULL_HANDLE;
    }
    // The bindings are kept for the writes; their sampler pointers are not.
    for (VkDescriptorSetLayoutBinding& binding : setBindings) {
        // They point into the thread's scratch vector, which the next set layout made on this
        // thread overwrites. The reset comes after the create call, which still needs them, and
        // runs even when that call failed.
        binding.pImmutableSamplers = nullptr;
    }
}

VulkanDescriptorSetLayout::~VulkanDescriptorSetLayout() {
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroyDescriptorSetLayout(device->vk, vk, nullptr);
    }
}

// Pipeline layout.

VulkanPipelineLayout::VulkanPipelineLayout(VulkanDevice* deviceIn, const RenderPipelineLayoutDescription& description)
    : device(deviceIn) {
    // The converted ranges are kept in a member, and the create call below reads them from there.
    for (uint32_t i = 0; i < description.pushConstantRangesCount; i++) {
        const RenderPushConstantRange& range = description.pushConstantRanges[i];
        pushConstantRanges.push_back({toVkShaderStages(range.stageFlags), range.offset, range.size});
    }
    for (uint32_t i = 0; i < description.descriptorSetDescsCount; i++) {
        // The position in this list is the set number that shaders use, so a failed set cannot be
        // skipped without renumbering those after it. That is why one failure gives up the whole
        // layout.
        descriptorSetLayouts.push_back(
            std::make_unique<VulkanDescriptorSetLayout>(device, description.descriptorSetDescs[i]));
        if (descriptorSetLayouts.back()->vk == VK_NULL_HANDLE) {
            fprintf(stderr, "vlarn: a pipeline layout whose set %u has no layout cannot be made.\n", i);
            // Sets already built stay owned by the list and are released with this object.
            return;
        }
    }
    // Vulkan wants the handles in one contiguous array, while the list holds owning pointers to
    // larger objects, so the handles are copied out.
    LayoutScratch& scratch = layoutScratch;
    scratch.setLayouts.clear();
    for (const auto& layout : descriptorSetLayouts) {
        scratch.setLayouts.push_back(layout->vk);
    }
    VkPipelineLayoutCreateInfo info = makeVk<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    info.setLayoutCount = uint32_t(scratch.setLayouts.size());
    info.pSetLayouts = scratch.setLayouts.data();
    info.pushConstantRangeCount = uint32_t(pushConstantRanges.size());
    info.pPushConstantRanges = pushConstantRanges.data();
    VkResult res = device->fn.vkCreatePipelineLayout(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreatePipelineLayout", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanPipelineLayout::~VulkanPipelineLayout() {
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroyPipelineLayout(device->vk, vk, nullptr);
    }
    // Undoes creation in reverse: the pipeline layout is destroyed first, then the set layouts it
    // was made from, while the device pointer is still in use.
    descriptorSetLayouts.clear();
}

// Specialization constants (per call).

namespace {

// Holds the constants for one pipeline creation. The pointer returned by build leads into this
// object and its vectors, so the object must stay in place and alive until the create call
// returns. build appends without clearing, so each object is meant for a single call.
struct Specialization {
    std::vector<VkSpecializationMapEntry> entries;
    std::vector<uint32_t> data;
    VkSpecializationInfo info = {};

    const VkSpecializationInfo* build(const RenderSpecConstant* constants, uint32_t count) {
        if (constants == nullptr || count == 0) {
            // A null pointer tells Vulkan that the stage has no specialization, so its constants
            // keep the defaults from the shader.
            return nullptr;
        }
        for (uint32_t i = 0; i < count; i++) {
            // Each constant takes one 32-bit word, and its offset follows its place in the list,
            // not its id. Constants with index 7 and value 1, then index 3 and value 9, give the
            // entries {7, 0, 4} and {3, 4, 4}, the data {1, 9} and a size of 8 bytes.
            entries.push_back({constants[i].index, 4 * i, 4});
            data.push_back(constants[i].value);
        }
        info.mapEntryCount = count;
        // The pointers are taken after the loop because appending may move the storage of either
        // vector.
        info.pMapEntries = entries.data();
        info.dataSize = 4 * size_t(count);
        info.pData = data.data();
        return &info;
    }
};

// Returns the layout as its Vulkan type, or null after printing a message. A layout whose own
// creation failed is treated like a missing one, so a failure there stops the pipeline too. The
// cast is unchecked, so the layout must have been made by this backend.
const VulkanPipelineLayout* usableLayout(const RenderPipelineLayout* layout, const char* pipeline) {
    const auto* vulkanLayout = static_cast<const VulkanPipelineLayout*>(layout);
    if (vulkanLayout == nullptr || vulkanLayout->vk == VK_NULL_HANDLE) {
        fprintf(stderr, "vlarn: a %s pipeline without a pipeline layout cannot be made.\n", pipeline);
        return nullptr;
    }
    return vulkanLayout;
}

} // namespace

// Compute pipeline.

VulkanComputePipeline::VulkanComputePipeline(VulkanDevice* deviceIn, const RenderComputePipelineDescription& description)
    : VulkanPipeline(deviceIn, Type::COMPUTE) {
    const VulkanPipelineLayout* layout = usableLayout(description.pipelineLayout, "compute");
    const auto* shader = static_cast<const VulkanShader*>(description.computeShader);
    if (layout == nullptr) {
        return;
    }
    // A shader object whose module could not be created exists but has a null handle, so it counts
    // as missing.
    if (shader == nullptr || shader->vk == VK_NULL_HANDLE) {
        fprintf(stderr, "vlarn: a compute pipeline without a shader cannot be made.\n");
        return;
    }
    // Lives in the constructor's scope because info.stage keeps a pointer into it until
    // vkCreateComputePipelines returns.
    Specialization specialization;
    VkComputePipelineCreateInfo info = makeVk<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
    info.stage = makeVk<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = shader->vk;
    info.stage.pName = shader->entryPointName.c_str();
    info.stage.pSpecializationInfo = specialization.build(description.specConstants, description.specConstantsCount);
    info.layout = layout->vk;
    // The null handle means no pipeline cache is used, and the 1 is the number of pipelines
    // described by info.
    VkResult res = device->fn.vkCreateComputePipelines(device->vk, VK_NULL_HANDLE, 1, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateComputePipelines", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanComputePipeline::~VulkanComputePipeline() {
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroyPipeline(device->vk, vk, nullptr);
    }
}

// Render pass.

namespace {

// Kept apart from the graphics scratch, so createRenderPass can run in the middle of building a
// graphics pipeline without disturbing the vectors that the pipeline's state already points to.
struct RenderPassScratch {
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> colorReferences;
};
thread_local RenderPassScratch renderPassScratch;

} // namespace

// Makes a pass with a single subpass that loads and stores its attachments and keeps their
// layouts, so it neither clears nor transitions anything. Images must already be in the attachment
// layouts, with defined contents if those matter, when the pass begins. The caller owns the
// returned handle, which is null after a failure that has been printed.
VkRenderPass createRenderPass(VulkanDevice* device, const VkFormat* colorFormats, uint32_t colorCount,
                              VkFormat depthFormat, VkSampleCountFlagBits sampleCount) {
    RenderPassScratch& scratch = renderPassScratch;
    scratch.attachments.clear();
    scratch.colorReferences.clear();
    for (uint32_t i = 0; i < colorCount; i++) {
        // Colour reference i names attachment i, so fragment output location i writes to render
        // target i.
        scratch.colorReferences.push_back({i, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
        VkAttachmentDescription attachment = {};
        attachment.format = colorFormats[i];
        attachment.samples = sampleCount;
        attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        // Colour formats have no stencil part, so these two settings have no effect; the depth
        // attachment below does preserve its stencil.
        attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        attachment.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        attachment.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        scratch.attachments.push_back(attachment);
    }
    // Depth follows the colours: with three colour attachments, numbered 0 to 2, it is attachment
    // 3. The reference is filled in even without depth, but the subpass points to it only if the
    // format is defined.
    VkAttachmentReference depthReference = {colorCount, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    if (depthFormat != VK_FORMAT_UNDEFINED) {
        VkAttachmentDescription attachment = {};
        attachment.format = depthFormat;
        attachment.samples = sampleCount;
        attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachment.initialLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        attachment.finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        scratch.attachments.push_back(attachment);
    }
    VkSubpassDescription subpass = {};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = colorCount;
    subpass.pColorAttachments = scratch.colorReferences.data();
    subpass.pDepthStencilAttachment = depthFormat != VK_FORMAT_UNDEFINED ? &depthReference : nullptr;
    VkRenderPassCreateInfo info = makeVk<VkRenderPassCreateInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO);
    info.attachmentCount = uint32_t(scratch.attachments.size());
    info.pAttachments = scratch.attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkResult res = device->fn.vkCreateRenderPass(device->vk, &info, nullptr, &renderPass);
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateRenderPass", res);
        return VK_NULL_HANDLE;
    }
    return renderPass;
}

// Graphics pipeline.

VkSampleLocationEXT toVkSampleLocation(RenderMultisamplingLocation location, float minimum, float maximum) {
    // Turns grid steps of an eighth of a pixel into Vulkan's fractional position, aiming at the
    // middle of a step: 0 gives 0.0625 and 7 gives 0.9375. The result is then held within the
    // device's coordinate range; a coordinate of 8 gives 1.0625, which a maximum of 0.9375 cuts
    // back to 0.9375.
    return {std::clamp((location.x + 0.5f) / 8.0f, minimum, maximum),
            std::clamp((location.y + 0.5f) / 8.0f, minimum, maximum)};
}

// One viewport per render target, but never none: four targets give 4, and a depth-only pipeline
// gives 1. Viewports and scissors are set while recording, and as many as this count must be
// supplied there.
uint32_t graphicsPipelineViewportCount(const RenderGraphicsPipelineDescription& description) {
    return description.renderTargetCount > 0 ? description.renderTargetCount : 1;
}

namespace {

// Backs the arrays that the create-info structures point into. An early return can leave these
// vectors half filled, which is harmless because each one is cleared before it is used again.
struct GraphicsScratch {
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    std::vector<VkSampleLocationEXT> sampleLocations;
    std::vector<VkPipelineColorBlendAttachmentState> blendAttachments;
    std::vector<VkDynamicState> dynamicStates;
    std::vector<VkFormat> formats;
};
thread_local GraphicsScratch graphicsScratch;

// Vulkan's sample-count bits have the value of the count they stand for, 4 samples being the bit
// 4, so a number that passes here can be cast directly. A value such as 3 would combine two bits.
bool isSampleCount(uint32_t samples) {
    return samples == 1 || samples == 2 || samples == 4 || samples == 8 || samples == 16;
}

// Stops at the first unknown value and leaves the remaining fields unwritten. A false result is
// therefore acceptable only while the stencil test is off.
bool translateStencil(const RenderStencilOpDescription& description, VkStencilOpState& state) {
    return toVk(description.passOp, state.passOp) && toVk(description.failOp, state.failOp) &&
           toVk(description.depthFailOp, state.depthFailOp) && toVk(description.stencilFunc, state.compareOp);
}

} // namespace

// Translates and checks the state section by section and creates nothing until the render pass
// near the end, so the early returns have nothing to release. The create-info structures are
// locals linked by pointers, so they must remain in scope until the final call.
VulkanGraphicsPipeline::VulkanGraphicsPipeline(VulkanDevice* deviceIn,
                                               const RenderGraphicsPipelineDescription& description)
    : VulkanPipeline(deviceIn, Type::GRAPHICS) {
    constexpr const char* Pipeline = "graphics pipeline";
    const VulkanPipelineLayout* layout = usableLayout(description.pipelineLayout, "graphics");
    if (layout == nullptr) {
        return;
    }
    // The count later indexes the blend and format lists of the description, so it is limited
    // before either is read.
    if (description.renderTargetCount > RenderGraphicsPipelineDescription::MaxRenderTargets) {
        reportBadValue(Pipeline, "render-target count", description.renderTargetCount);
        return;
    }
    if (!isSampleCount(description.multisampling.sampleCount)) {
        reportBadValue(Pipeline, "sample count", description.multisampling.sampleCount);
        return;
    }
    GraphicsScratch& scratch = graphicsScratch;
    // One set of constants serves every stage. Vulkan ignores a constant id that a stage does not
    // declare, so the list may mix constants meant for different shaders.
    Specialization specialization;
    const VkSpecializationInfo* specializationInfo =
        specialization.build(description.specConstants, description.specConstantsCount);

    // Stages.
    scratch.stages.clear();
    const std::pair<const RenderShader*, VkShaderStageFlagBits> shaders[] = {
        {description.vertexShader, VK_SHADER_STAGE_VERTEX_BIT},
        {description.geometryShader, VK_SHADER_STAGE_GEOMETRY_BIT},
        {description.pixelShader, VK_SHADER_STAGE_FRAGMENT_BIT}};
    for (const auto& [renderShader, stage] : shaders) {
        const auto* shader = static_cast<const VulkanShader*>(renderShader);
        // A stage without a shader is simply left out, which is how a pipeline goes without a
        // geometry or pixel shader.
        if (shader == nullptr) continue;
        VkPipelineShaderStageCreateInfo stageInfo =
            makeVk<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
        stageInfo.stage = stage;
        stageInfo.module = shader->vk;
        stageInfo.pName = shader->entryPointName.c_str();
        stageInfo.pSpecializationInfo = specializationInfo;
        scratch.stages.push_back(stageInfo);
    }

    // Vertex input.
    scratch.bindings.clear();
    scratch.attributes.clear();
    for (uint32_t i = 0; i < description.inputSlotsCount; i++) {
        const RenderInputSlot& slot = description.inputSlots[i];
        VkVertexInputRate rate;
        if (!toVk(slot.classification, rate)) {
            reportBadValue(Pipeline, "input-slot classification", uint32_t(slot.classification));
            return;
        }
        // slot.index becomes the Vulkan binding number. The elements refer to it through
        // slotIndex, so it is this number that must match, not the slot's position in the list.
        scratch.bindings.push_back({slot.index, slot.stride, rate});
    }
    for (uint32_t i = 0; i < description.inputElementsCount; i++) {
        const RenderInputElement& element = description.inputElements[i];
        const VkFormat format = toVk(element.format);
        // This toVk overload returns the format itself, so VK_FORMAT_UNDEFINED takes the place of
        // a false result.
        if (format == VK_FORMAT_UNDEFINED) {
            reportBadValue(Pipeline, "input-element format", uint32_t(element.format));
            return;
        }
        scratch.attributes.push_back({element.location, element.slotIndex, format, element.alignedByteOffset});
    }
    VkPipelineVertexInputStateCreateInfo vertexInput =
        makeVk<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    // Counts and pointers are read only after both loops, since a growing vector may move its
    // storage.
    vertexInput.vertexBindingDescriptionCount = uint32_t(scratch.bindings.size());
    vertexInput.pVertexBindingDescriptions = scratch.bindings.data();
    vertexInput.vertexAttributeDescriptionCount = uint32_t(scratch.attributes.size());
    vertexInput.pVertexAttributeDescriptions = scratch.attributes.data();

    // Input assembly.
    VkPipelineInputAssemblyStateCreateInfo inputAssembly =
        makeVk<VkPipelineInputAssemblyStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    if (!toVk(description.primitiveTopology, inputAssembly.topology)) {
        reportBadValue(Pipeline, "primitive topology", uint32_t(description.primitiveTopology));
        return;
    }
    // With restart on, the highest index value (0xFFFF for 16-bit indices) ends the current strip
    // and starts another. It is enabled for the two strip topologies and stays off for the rest,
    // fans included.
    inputAssembly.primitiveRestartEnable = description.primitiveTopology == RenderPrimitiveTopology::LINE_STRIP ||
                                           description.primitiveTopology == RenderPrimitiveTopology::TRIANGLE_STRIP;

    VkPipelineViewportStateCreateInfo viewportState =
        makeVk<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
    // Only the counts are set. The rectangles are dynamic state, so Vulkan does not read the
    // viewport and scissor pointers.
    viewportState.viewportCount = graphicsPipelineViewportCount(description);
    viewportState.scissorCount = viewportState.viewportCount;

    // Rasterizer.
    VkPipelineRasterizationStateCreateInfo rasterization =
        makeVk<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    rasterization.polygonMode = VK_POLYGON_MODE_FILL;
    rasterization.lineWidth = 1.0f;
    // Without depth-clip control, turning clipping off clamps depth instead.
    VkPipelineRasterizationDepthClipStateCreateInfoEXT depthClip =
        makeVk<VkPipelineRasterizationDepthClipStateCreateInfoEXT>(
            VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_DEPTH_CLIP_STATE_CREATE_INFO_EXT);
    // Three cases arise. With clipping on, depthClampEnable is false and nothing is chained. With
    // clipping off and depth-clip control present, the extension structure turns off clipping
    // alone. With clipping off and no such control, depthClampEnable becomes true, which disables
    // clipping but also clamps depth to the viewport's range.
    if (!description.depthClipEnabled && device->capabilities.depthClipControl) {
        depthClip.depthClipEnable = VK_FALSE;
        rasterization.pNext = &depthClip;
    } else {
        rasterization.depthClampEnable = !description.depthClipEnabled;
    }
    if (!toVk(description.cullMode, rasterization.cullMode)) {
        reportBadValue(Pipeline, "cull mode", uint32_t(description.cullMode));
        return;
    }
    rasterization.frontFace = toVk(description.frontFace);
    if (description.dynamicDepthBiasEnabled) {
        // The bias must be enabled here even though its values come later, as the dynamic state
        // covers the factors only. The description's own bias values are not used on this path.
        rasterization.depthBiasEnable = VK_TRUE;
    } else if (description.depthBias != 0 || description.depthBiasClamp != 0.0f ||
               description.slopeScaledDepthBias != 0.0f) {
        // A NaN compares unequal to zero and so enables the bias too.
        rasterization.depthBiasEnable = VK_TRUE;
        rasterization.depthBiasConstantFactor = float(description.depthBias);
        rasterization.depthBiasClamp = description.depthBiasClamp;
        rasterization.depthBiasSlopeFactor = description.slopeScaledDepthBias;
    }

    // Multisampling.
    VkPipelineMultisampleStateCreateInfo multisample =
        makeVk<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    multisample.rasterizationSamples = VkSampleCountFlagBits(description.multisampling.sampleCount);
    multisample.alphaToCoverageEnable = description.alphaToCoverageEnabled;
    VkPipelineSampleLocationsStateCreateInfoEXT sampleLocationsState =
        makeVk<VkPipelineSampleLocationsStateCreateInfoEXT>(
            VK_STRUCTURE_TYPE_PIPELINE_SAMPLE_LOCATIONS_STATE_CREATE_INFO_EXT);
    if (description.multisampling.sampleLocationsEnabled) {
        // The device must offer the feature before the structure may be chained, and the
        // coordinate range read below describes that feature.
        if (!device->capabilities.sampleLocations) {
            fprintf(stderr, "vlarn: a graphics pipeline with custom sample locations cannot be made; the device has "
                            "no sample locations.\n");
            return;
        }
        const uint32_t count = description.multisampling.sampleCount;
        const float minimum = device->sampleLocationProperties.sampleLocationCoordinateRange[0];
        const float maximum = device->sampleLocationProperties.sampleLocationCoordinateRange[1];
        scratch.sampleLocations.clear();
        for (uint32_t i = 0; i < count; i++) {
            scratch.sampleLocations.push_back(
                toVkSampleLocation(description.multisampling.sampleLocations[i], minimum, maximum));
        }
        sampleLocationsState.sampleLocationsEnable = VK_TRUE;
        sampleLocationsState.sampleLocationsInfo =
            makeVk<VkSampleLocationsInfoEXT>(VK_STRUCTURE_TYPE_SAMPLE_LOCATIONS_INFO_EXT);
        sampleLocationsState.sampleLocationsInfo.sampleLocationsPerPixel = VkSampleCountFlagBits(count);
        // A grid of one pixel repeats the same pattern in every pixel. Vulkan requires the number
        // of locations to be samples times grid width times grid height, so 4 samples need 4 × 1 ×
        // 1 = 4.
        sampleLocationsState.sampleLocationsInfo.sampleLocationGridSize = {1, 1};
        sampleLocationsState.sampleLocationsInfo.sampleLocationsCount = count;
        sampleLocationsState.sampleLocationsInfo.pSampleLocations = scratch.sampleLocations.data();
        multisample.pNext = &sampleLocationsState;
    }

    // Depth and stencil.
    VkPipelineDepthStencilStateCreateInfo depthStencil =
        makeVk<VkPipelineDepthStencilStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
    depthStencil.depthTestEnable = description.depthEnabled;
    // Vulkan writes no depth while the depth test is off, so this has an effect only together with
    // depthEnabled.
    depthStencil.depthWriteEnable = description.depthWriteEnabled;
    // As for samplers, only the states that are enabled must hold known values.
    if (!toVk(description.depthFunction, depthStencil.depthCompareOp)) {
        if (description.depthEnabled) {
            reportBadValue(Pipeline, "depth comparison function", uint32_t(description.depthFunction));
            return;
        }
        depthStencil.depthCompareOp = VK_COMPARE_OP_NEVER;
    }
    depthStencil.minDepthBounds = 0.0f;
    depthStencil.maxDepthBounds = 1.0f;
    depthStencil.stencilTestEnable = description.stencilEnabled;
    // The enable flag is tested last so that the faces are translated even for a disabled test. If
    // the front face fails, the back face is not translated at all, which matters little because
    // Vulkan ignores both faces while the test is off.
    if ((!translateStencil(description.stencilFrontFace, depthStencil.front) ||
         !translateStencil(description.stencilBackFace, depthStencil.back)) &&
        description.stencilEnabled) {
        fprintf(stderr, "vlarn: a graphics pipeline with an unknown stencil operation or function cannot be made.\n");
        return;
    }
    // The description has a single pair of masks and one reference, so both faces get the same
    // values. They are fixed in the pipeline, as stencil is not among the dynamic states below.
    for (VkStencilOpState* face : {&depthStencil.front, &depthStencil.back}) {
        face->compareMask = description.stencilReadMask;
        face->writeMask = description.stencilWriteMask;
        face->reference = description.stencilReference;
    }

    // Colour blend.
    scratch.blendAttachments.clear();
    for (uint32_t i = 0; i < description.renderTargetCount; i++) {
        const RenderBlendDescription& blend = description.renderTargetBlend[i];
        VkPipelineColorBlendAttachmentState state = {};
        state.blendEnable = blend.blendEnabled;
        // The chain stops at the first unknown value, so state may be left half translated when
        // known is false.
        const bool known =
            toVk(blend.srcBlend, state.srcColorBlendFactor) && toVk(blend.dstBlend, state.dstColorBlendFactor) &&
            toVk(blend.blendOp, state.colorBlendOp) && toVk(blend.srcBlendAlpha, state.srcAlphaBlendFactor) &&
            toVk(blend.dstBlendAlpha, state.dstAlphaBlendFactor) && toVk(blend.blendOpAlpha, state.alphaBlendOp);
        if (!known && blend.blendEnabled) {
            fprintf(stderr, "vlarn: a graphics pipeline with an unknown blend factor or operation on render target "
                            "%u cannot be made.\n",
                    i);
            return;
        }
        if (!known) {
            // Clears what the chain had already written. Blending is off here, and zero stands for
            // valid enumerators, VK_BLEND_FACTOR_ZERO and VK_BLEND_OP_ADD.
            state = {};
        }
        // Set after the reset, which would erase it, because the write mask applies even without
        // blending. The bits are passed on unchanged and must follow Vulkan's layout: red 1, green
        // 2, blue 4, alpha 8.
        state.colorWriteMask = blend.renderTargetWriteMask;
        scratch.blendAttachments.push_back(state);
    }
    VkPipelineColorBlendStateCreateInfo colorBlend =
        makeVk<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    colorBlend.logicOpEnable = description.logicOpEnabled;
    if (!toVk(description.logicOp, colorBlend.logicOp)) {
        if (description.logicOpEnabled) {
            reportBadValue(Pipeline, "logic operation", uint32_t(description.logicOp));
            return;
        }
        colorBlend.logicOp = VK_LOGIC_OP_CLEAR;
    }
    // Equals the render-target count, as Vulkan requires it to match the colour attachments of the
    // subpass created below.
    colorBlend.attachmentCount = uint32_t(scratch.blendAttachments.size());
    colorBlend.pAttachments = scratch.blendAttachments.data();

    // States listed here are not taken from the pipeline, so they must be set in the command
    // buffer before drawing; depth bias joins them only when the description asks for it.
    scratch.dynamicStates.clear();
    scratch.dynamicStates.push_back(VK_DYNAMIC_STATE_VIEWPORT);
    scratch.dynamicStates.push_back(VK_DYNAMIC_STATE_SCISSOR);
    if (description.dynamicDepthBiasEnabled) {
        scratch.dynamicStates.push_back(VK_DYNAMIC_STATE_DEPTH_BIAS);
    }
    VkPipelineDynamicStateCreateInfo dynamicState =
        makeVk<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    dynamicState.dynamicStateCount = uint32_t(scratch.dynamicStates.size());
    dynamicState.pDynamicStates = scratch.dynamicStates.data();

    // Render pass.
    scratch.formats.clear();
    for (uint32_t i = 0; i < description.renderTargetCount; i++) {
        const VkFormat format = toVk(description.renderTargetFormat[i]);
        // An undefined colour format is an error, so the target list cannot have gaps. An
        // undefined depth format is allowed and makes createRenderPass leave out the depth
        // attachment.
        if (format == VK_FORMAT_UNDEFINED) {
            reportBadValue(Pipeline, "render-target format", uint32_t(description.renderTargetFormat[i]));
            return;
        }
        scratch.formats.push_back(format);
    }
    // Vulkan needs a render pass to create the pipeline against. The passes it is later drawn in
    // must be compatible with this one, which includes the same attachment formats and sample
    // counts.
    renderPass = createRenderPass(device, scratch.formats.data(), uint32_t(scratch.formats.size()),
                                  toVk(description.depthTargetFormat),
                                  VkSampleCountFlagBits(description.multisampling.sampleCount));
    // createRenderPass has already printed the reason.
    if (renderPass == VK_NULL_HANDLE) {
        return;
    }

    VkGraphicsPipelineCreateInfo info =
        makeVk<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    info.stageCount = uint32_t(scratch.stages.size());
    info.pStages = scratch.stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &inputAssembly;
    info.pViewportState = &viewportState;
    info.pRasterizationState = &rasterization;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depthStencil;
    info.pColorBlendState = &colorBlend;
    info.pDynamicState = &dynamicState;
    info.layout = layout->vk;
    info.renderPass = renderPass;
    info.subpass = 0;
    VkResult res = device->fn.vkCreateGraphicsPipelines(device->vk, VK_NULL_HANDLE, 1, &info, nullptr, &vk);
    // The render pass is kept when this fails; the destructor releases it.
    if (res != VK_SUCCESS) {
        printVulkanFailure("vkCreateGraphicsPipelines", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanGraphicsPipeline::~VulkanGraphicsPipeline() {
    // The two handles are tested separately because a failed pipeline creation leaves a render
    // pass without a pipeline. The pipeline is destroyed first, as it was created from the pass.
    if (vk != VK_NULL_HANDLE) {
        device->fn.vkDestroyPipeline(device->vk, vk, nullptr);
    }
    if (renderPass != VK_NULL_HANDLE) {
        device->fn.vkDestroyRenderPass(device->vk, renderPass, nullptr);
    }
}

} // namespace vlarn
