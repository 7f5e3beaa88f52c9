#pragma once
// Records and enumerations that pass through the render interface.
#include <cstdint>
#include <forward_list>
#include <string>
#include <vector>

namespace vlarn {

enum class RenderFormat : uint32_t {
    UNKNOWN,
    R32G32B32A32_TYPELESS, R32G32B32A32_FLOAT, R32G32B32A32_UINT, R32G32B32A32_SINT,
    R32G32B32_TYPELESS, R32G32B32_FLOAT, R32G32B32_UINT, R32G32B32_SINT,
    R16G16B16A16_TYPELESS, R16G16B16A16_FLOAT, R16G16B16A16_UNORM, R16G16B16A16_UINT, R16G16B16A16_SNORM,
    R16G16B16A16_SINT,
    R32G32_TYPELESS, R32G32_FLOAT, R32G32_UINT, R32G32_SINT,
    R8G8B8A8_TYPELESS, R8G8B8A8_UNORM, R8G8B8A8_UINT, R8G8B8A8_SNORM, R8G8B8A8_SINT,
    B8G8R8A8_UNORM,
    R16G16_TYPELESS, R16G16_FLOAT, R16G16_UNORM, R16G16_UINT, R16G16_SNORM, R16G16_SINT,
    R32_TYPELESS,
    D32_FLOAT,
    D32_FLOAT_S8_UINT,
    R32_FLOAT, R32_UINT, R32_SINT,
    R8G8_TYPELESS, R8G8_UNORM, R8G8_UINT, R8G8_SNORM, R8G8_SINT,
    R16_TYPELESS, R16_FLOAT,
    D16_UNORM,
    R16_UNORM, R16_UINT, R16_SNORM, R16_SINT,
    R8_TYPELESS, R8_UNORM, R8_UINT, R8_SNORM, R8_SINT,
    BC1_TYPELESS, BC1_UNORM, BC1_UNORM_SRGB,
    BC2_TYPELESS, BC2_UNORM, BC2_UNORM_SRGB,
    BC3_TYPELESS, BC3_UNORM, BC3_UNORM_SRGB,
    BC4_TYPELESS, BC4_UNORM, BC4_SNORM,
    BC5_TYPELESS, BC5_UNORM, BC5_SNORM,
    BC6H_TYPELESS, BC6H_UF16, BC6H_SF16,
    BC7_TYPELESS, BC7_UNORM, BC7_UNORM_SRGB,
    COUNT
};
static_assert(uint32_t(RenderFormat::COUNT) == 75);

/// Bytes per element (per 4x4 block for block-compressed formats); 1 out of range.
uint32_t RenderFormatSize(RenderFormat format);
/// The DXGI_FORMAT value of a format; 0xFFFFFFFF (-1) out of range.
uint32_t toDXGI(RenderFormat format);
/// True for D32_FLOAT, D32_FLOAT_S8_UINT and D16_UNORM.
bool isDepthFormat(RenderFormat format);

enum class RenderShaderFormat : uint32_t { UNKNOWN = 0, DXIL = 1, SPIRV = 2 };
enum class RenderDeviceType : uint32_t { UNKNOWN = 0, INTEGRATED = 1, DISCRETE = 2, VIRTUAL = 3, CPU = 4 };
enum class RenderCommandListType : uint32_t { UNKNOWN = 0, DIRECT = 1, COMPUTE = 2, COPY = 3 };
enum class RenderHeapType : uint32_t { UNKNOWN = 0, DEFAULT = 1, UPLOAD = 2, READBACK = 3, GPU_UPLOAD = 4 };

/// Bit k set means 2^k samples (the Vulkan sample-count bits).
using RenderSampleCounts = uint32_t;
namespace RenderSampleCount {
enum : uint32_t { COUNT_1 = 0x1, COUNT_2 = 0x2, COUNT_4 = 0x4, COUNT_8 = 0x8, COUNT_16 = 0x10, COUNT_32 = 0x20,
                  COUNT_64 = 0x40 };
}

namespace RenderBufferFlag {
enum : uint32_t {
    NONE = 0x0,
    VERTEX = 0x1,
    INDEX = 0x2,
    STORAGE = 0x4,
    CONSTANT = 0x8,
    FORMATTED = 0x10,
    ACCELERATION_STRUCTURE = 0x20,
    ACCELERATION_STRUCTURE_INPUT = 0x40,
    ACCELERATION_STRUCTURE_SCRATCH = 0x80,
    SHADER_BINDING_TABLE = 0x100,
    UNORDERED_ACCESS = 0x200,
};
}
using RenderBufferFlags = uint32_t;

namespace RenderTextureFlag {
enum : uint32_t {
    NONE = 0x0,
    RENDER_TARGET = 0x1,
    DEPTH_TARGET = 0x2,
    STORAGE = 0x4,
    UNORDERED_ACCESS = 0x8,
    CUBE = 0x10,
};
}
using RenderTextureFlags = uint32_t;

enum class RenderTextureDimension : uint32_t { UNKNOWN = 0, TEXTURE_1D = 1, TEXTURE_2D = 2, TEXTURE_3D = 3 };
enum class RenderTextureViewDimension : uint32_t {
    UNKNOWN = 0, TEXTURE_1D = 1, TEXTURE_2D = 2, TEXTURE_3D = 3, TEXTURE_CUBE = 4
};
enum class RenderTextureArrangement : uint32_t { UNKNOWN = 0, ROW_MAJOR = 1 };

/// Component swizzle: IDENTITY keeps the channel; the rest use the Vulkan numbering.
enum class RenderSwizzle : uint8_t { IDENTITY = 0, ZERO = 1, ONE = 2, R = 3, G = 4, B = 5, A = 6 };
struct RenderComponentMapping {
    RenderSwizzle r = RenderSwizzle::IDENTITY;
    RenderSwizzle g = RenderSwizzle::IDENTITY;
    RenderSwizzle b = RenderSwizzle::IDENTITY;
    RenderSwizzle a = RenderSwizzle::IDENTITY;
};

enum class RenderTextureLayout : uint32_t {
    UNKNOWN = 0, GENERAL, SHADER_READ, COLOR_WRITE, DEPTH_WRITE, DEPTH_READ, COPY_SOURCE, COPY_DEST,
    RESOLVE_SOURCE, RESOLVE_DEST, PRESENT
};

namespace RenderBarrierStage {
enum : uint32_t { NONE = 0x0, GRAPHICS = 0x1, COMPUTE = 0x2, COPY = 0x4 };
}
using RenderBarrierStages = uint32_t;

struct RenderInterfaceCapabilities {
    RenderShaderFormat shaderFormat = RenderShaderFormat::UNKNOWN;
};

struct RenderDeviceDescription {
    std::string name = "Unknown";
    RenderDeviceType type = RenderDeviceType::UNKNOWN;
    uint32_t vendorId = 0;
    uint64_t driverVersion = 0;
    uint64_t dedicatedVideoMemory = 0;
};

struct RenderDeviceCapabilities {
    bool geometryShader = false;
    bool raytracing = false;
    bool raytracingStateUpdate = false;
    bool sampleLocations = false;
    bool resolveModes = false;
    bool programmableSamplePositions = false;
    bool descriptorIndexing = false;
    bool scalarBlockLayout = false;
    bool bufferDeviceAddress = false;
    bool samplerMirrorClampToEdge = false;
    bool depthBounds = false;
    bool presentWait = false;
    bool displayTiming = false;
    RenderFormat preferredSwapChainFormat = RenderFormat::UNKNOWN;
    bool triangleFan = false;
    uint64_t maxTextureSize = 0;
    bool preferHDR = false;
    bool dynamicDepthBias = false;
    bool gpuUploadHeapFallback = false;
    bool uma = false;
    bool cacheCoherentUMA = false;
    bool queryPools = false;
};

struct RenderPoolDescription {
    RenderHeapType heapType = RenderHeapType::DEFAULT;
    uint32_t minBlockCount = 0;
    uint32_t maxBlockCount = 0;
    bool useLinearAlgorithm = false;
};

struct RenderBufferDescription {
    uint64_t size = 0;
    RenderHeapType heapType = RenderHeapType::DEFAULT;
    RenderBufferFlags flags = RenderBufferFlag::NONE;
    bool committed = false;

    static RenderBufferDescription DefaultBuffer(uint64_t size, RenderBufferFlags flags = RenderBufferFlag::NONE) {
        return {size, RenderHeapType::DEFAULT, flags, false};
    }
    static RenderBufferDescription UploadBuffer(uint64_t size, RenderBufferFlags flags = RenderBufferFlag::NONE) {
        return {size, RenderHeapType::UPLOAD, flags, false};
    }
    static RenderBufferDescription ReadbackBuffer(uint64_t size, RenderBufferFlags flags = RenderBufferFlag::NONE) {
        return {size, RenderHeapType::READBACK, flags, false};
    }
};

/// Sample count (a Vulkan sample-count bit) and optional custom sample positions.
struct RenderMultisamplingLocation {
    int8_t x = 0;
    int8_t y = 0;
};
struct RenderMultisampling {
    static constexpr uint32_t MaxLocations = 16;
    uint32_t sampleCount = 1;
    RenderMultisamplingLocation sampleLocations[MaxLocations] = {};
    bool sampleLocationsEnabled = false;
};

struct RenderClearValue {
    RenderFormat format = RenderFormat::UNKNOWN;
    union {
        float color[4];
        struct {
            float depth;
            uint8_t stencil;
        } depthStencil;
    };
    RenderClearValue() : color{0.0f, 0.0f, 0.0f, 0.0f} {}
};

struct RenderTextureDescription {
    RenderTextureDimension dimension = RenderTextureDimension::UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mipLevels = 0;
    uint32_t arraySize = 0;
    RenderMultisampling multisampling;
    RenderFormat format = RenderFormat::UNKNOWN;
    RenderTextureArrangement textureArrangement = RenderTextureArrangement::UNKNOWN;
    const RenderClearValue* optimizedClearValue = nullptr;
    RenderTextureFlags flags = RenderTextureFlag::NONE;
    bool committed = false;

    static RenderTextureDescription Texture2D(uint32_t width, uint32_t height, uint32_t mipLevels, RenderFormat format,
                                              RenderTextureFlags flags = RenderTextureFlag::NONE) {
        RenderTextureDescription d;
        d.dimension = RenderTextureDimension::TEXTURE_2D;
        d.width = width;
        d.height = height;
        d.depth = 1;
        d.mipLevels = mipLevels;
        d.arraySize = 1;
        d.format = format;
        d.flags = flags;
        return d;
    }
};

struct RenderTextureViewDescription {
    RenderFormat format = RenderFormat::UNKNOWN;
    RenderTextureViewDimension dimension = RenderTextureViewDimension::UNKNOWN;
    uint32_t mipLevels = 0xFFFFFFFFu;
    uint32_t mipSlice = 0;
    uint32_t arraySize = 0xFFFFFFFFu;
    uint32_t arrayIndex = 0;
    RenderComponentMapping componentMapping;
};

struct RenderRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct RenderRange {
    uint64_t begin = 0;
    uint64_t end = 0;
};

// Records of the descriptor-set and pipeline-layout builders.
class RenderSampler;

struct RenderDescriptorRange {
    static constexpr uint32_t SamplerType = 6;
    uint32_t type = 0;
    uint32_t count = 0;
    uint32_t binding = 0;
    const RenderSampler* const* immutableSamplers = nullptr;
};

/// One descriptor set while it is assembled.
struct DescriptorSetSetup {
    std::vector<RenderDescriptorRange> ranges;
    uint32_t rangeCount = 0;
    uint32_t descriptorTotal = 0;
    std::forward_list<std::vector<const RenderSampler*>> samplerCopies;

    /// Appends a range of `count` immutable samplers at `binding`; returns the first
    /// descriptor index of the new range.
    uint32_t addImmutableSamplers(uint32_t binding, const RenderSampler* const* samplers, uint32_t count);
};

struct RenderDescriptorSetDescription {
    const RenderDescriptorRange* descriptorRanges = nullptr;
    uint32_t descriptorRangesCount = 0;
    bool lastRangeIsBoundless = false;
    uint32_t boundlessRangeSize = 0;
};

/// Push-constant stage bits.
namespace RenderShaderStageFlag {
enum : uint32_t {
    NONE = 0x0, VERTEX = 0x1, GEOMETRY = 0x2, PIXEL = 0x4, COMPUTE = 0x8, RAYGEN = 0x10, ANY_HIT = 0x20,
    CLOSEST_HIT = 0x40, MISS = 0x80, INTERSECTION = 0x100, CALLABLE = 0x200
};
}

struct RenderPushConstantRange {
    uint32_t binding = 0;
    uint32_t set = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t stageFlags = 0;
};

struct RenderRootDescriptorDesc {
    uint32_t shaderRegister = 0;
    uint32_t registerSpace = 0;
    uint32_t type = 0;
};

struct RenderPipelineLayoutDescription {
    const RenderPushConstantRange* pushConstantRanges = nullptr;
    uint32_t pushConstantRangesCount = 0;
    const RenderDescriptorSetDescription* descriptorSetDescs = nullptr;
    uint32_t descriptorSetDescsCount = 0;
    const RenderRootDescriptorDesc* rootDescriptorDescs = nullptr;
    uint32_t rootDescriptorDescsCount = 0;
    bool isLocal = false;
    bool allowInputLayout = false;
};

/// A pipeline layout while it is assembled from descriptor sets.
struct PipelineLayoutSetup {
    std::vector<DescriptorSetSetup> sets;
    std::vector<RenderDescriptorRange> ranges;
    std::vector<uint32_t> setFirstRange;
    std::forward_list<std::vector<const RenderSampler*>> samplerCopies;
    std::vector<RenderPushConstantRange> pushConstantRanges;
    std::vector<RenderRootDescriptorDesc> rootDescriptors;
    bool isLocal = false;
    bool allowInputLayout = false;
    bool open = false;

    /// Empties every list, stores the two flags and marks the description open.
    void begin(bool isLocal, bool allowInputLayout);
    /// Appends a set; returns its index.
    uint32_t addDescriptorSet(const DescriptorSetSetup& set);
};

// Records consumed by the pipeline, descriptor, swap-chain, framebuffer and ray-tracing
// operations; they are defined with those operations.
struct RenderSamplerDescription;
struct RenderComputePipelineDescription;
struct RenderGraphicsPipelineDescription;
struct RenderRaytracingPipelineDescription;
struct RenderAccelerationStructureDescription;
struct RenderFramebufferDescription;
struct RenderSwapChainDescription;
struct RenderBottomLevelASMesh;
struct RenderBottomLevelASBuildInfo;
struct RenderTopLevelASInstance;
struct RenderTopLevelASBuildInfo;
struct RenderShaderBindingGroups;
struct RenderShaderBindingTableInfo;
struct RenderBufferBarrier;
struct RenderTextureBarrier;
struct RenderViewport;
struct RenderBufferReference;
struct RenderIndexBufferView;
struct RenderVertexBufferView;
struct RenderInputSlot;
struct RenderTextureCopyLocation;
struct RenderBox;

} // namespace vlarn
