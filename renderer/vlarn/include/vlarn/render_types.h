/*
 * Plain records and enumerations that describe buffers, textures, pipelines, copies and
 * ray-tracing data to a render backend. A caller fills a description, or starts from one of the
 * static factories, and passes it to the render interface, and the backend translates the values
 * into its own API. Pointers in these records are borrowed: a description owns neither the objects
 * nor the arrays it points to, so they must outlive its use. Zero stands for UNKNOWN or NONE in
 * most enumerations, so a default record often needs more fields set before it is usable.
 * DescriptorSetSetup and PipelineLayoutSetup are the exceptions that own storage, because they
 * gather ranges and samplers over several calls.
 */
#pragma once
// Records and enumerations that pass through the render interface.
#include <cstdint>
#include <forward_list>
#include <string>
#include <utility>
#include <vector>

namespace vlarn {

// Enumerators count up from 0 and do not follow the DXGI numbering, hence toDXGI: D32_FLOAT is 32
// here but 40 in DXGI. The depth formats sit among the colour ones (32, 33 and 44), so they cannot
// be tested as one range.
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
// Breaks the build when a format is added or removed, a reminder to update whatever is indexed by
// format. Valid values are 0 to 74. A mere reordering keeps the count and passes unnoticed.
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
// Each bit has the same value as the count it stands for, so a sample count can be tested against
// a mask directly: with counts 0x7, 4 & 0x7 is nonzero and 8 & 0x7 is zero.
enum : uint32_t { COUNT_1 = 0x1, COUNT_2 = 0x2, COUNT_4 = 0x4, COUNT_8 = 0x8, COUNT_16 = 0x10, COUNT_32 = 0x20,
                  COUNT_64 = 0x40 };
}

namespace RenderBufferFlag {
// An unscoped enum inside a namespace, so flags combine with | without casts and convert to
// RenderBufferFlags; VERTEX | INDEX gives 0x3.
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
// The bits differ from the buffer flags although both aliases are uint32_t, so the compiler does
// not catch a mix-up: UNORDERED_ACCESS is 0x8 here and 0x200 for buffers, where 0x8 means
// CONSTANT.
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
// Cube exists as a view dimension but not as a texture dimension; on the texture side the CUBE
// flag expresses it. The other values agree with RenderTextureDimension.
enum class RenderTextureViewDimension : uint32_t {
    UNKNOWN = 0, TEXTURE_1D = 1, TEXTURE_2D = 2, TEXTURE_3D = 3, TEXTURE_CUBE = 4
};
enum class RenderTextureArrangement : uint32_t { UNKNOWN = 0, ROW_MAJOR = 1 };

/// Component swizzle: IDENTITY keeps the channel; the rest use the Vulkan numbering.
enum class RenderSwizzle : uint8_t { IDENTITY = 0, ZERO = 1, ONE = 2, R = 3, G = 4, B = 5, A = 6 };
// IDENTITY depends on the field it is in: in g it means green, whereas R in g copies red there. To
// show a one-channel texture as grey, use R, R, R, ONE.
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
// Stages are a mask, so one barrier can cover several kinds of work: GRAPHICS | COMPUTE is 0x3.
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

// Each feature starts as absent (false, 0 or UNKNOWN), so a field that a backend does not set
// reads as unsupported. Keep that meaning for the defaults of new fields.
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
    /// Blend factors may read a second colour output of the pixel shader.
    bool dualSourceBlending = false;
    /// Raster draws may use shaders specialised per key.
    bool specializedShaders = false;
    /// Depth clipping can be turned off without clamping depth.
    bool depthClipControl = false;
};

struct RenderPoolDescription {
    RenderHeapType heapType = RenderHeapType::DEFAULT;
    uint32_t minBlockCount = 0;
    uint32_t maxBlockCount = 0;
    bool useLinearAlgorithm = false;
};

// The factories below fill this aggregate by position (size, heap type, flags, committed), so a
// change in the field order has to be carried into their lists. DefaultBuffer(256,
// RenderBufferFlag::VERTEX) gives size 256, heap DEFAULT, flags 0x1 and no committed allocation.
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

/// Sample count (a Vulkan sample-count bit) and optional custom sample positions: cells (x, y) of an
/// 8 x 8 grid over the pixel from its top-left corner, each sampled at the cell centre.
struct RenderMultisamplingLocation {
    // Cells run from 0 to 7, although int8_t holds more. The sample lies at (x + 0.5) / 8 of the
    // pixel width, so x = 4 gives 0.5625; the exact pixel centre cannot be expressed, as it would
    // need x = 3.5.
    int8_t x = 0;
    int8_t y = 0;
};
struct RenderMultisampling {
    // Room for one position per sample up to 16 samples. The counts 32 and 64 have no complete set
    // of positions here.
    static constexpr uint32_t MaxLocations = 16;
    uint32_t sampleCount = 1;
    RenderMultisamplingLocation sampleLocations[MaxLocations] = {};
    bool sampleLocationsEnabled = false;
};

struct RenderClearValue {
    RenderFormat format = RenderFormat::UNKNOWN;
    // The members share storage: depth overlaps color[0] and stencil the first byte of color[1],
    // so writing one replaces the other. No tag records which was written, so a reader has to
    // decide by something else, such as whether the format is a depth format.
    union {
        float color[4];
        struct {
            float depth;
            uint8_t stencil;
        } depthStencil;
    };
    // Zeroing the 16 bytes of color also clears the bytes under depthStencil. Because of this
    // constructor the struct is no aggregate, so format is set by assignment and not in a braced
    // list.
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
    // Borrowed pointer, null for no preferred clear value. It is copied along with the
    // description, so the clear value must outlive each copy still in use.
    const RenderClearValue* optimizedClearValue = nullptr;
    RenderTextureFlags flags = RenderTextureFlag::NONE;
    bool committed = false;

    // Sets depth and arraySize to 1, since their zero defaults would describe a texture without
    // texels. Multisampling stays at one sample. Arrays and cubes start from the result: a cube
    // needs arraySize 6 and the CUBE flag. mipLevels is stored as given, so 0 is not replaced; a
    // full chain for 256 x 256 is 9 levels.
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
    // The same value as VK_REMAINING_MIP_LEVELS, meaning the levels from mipSlice to the last:
    // with 5 levels and mipSlice 2 the view covers 3.
    uint32_t mipLevels = 0xFFFFFFFFu;
    uint32_t mipSlice = 0;
    // Equals VK_REMAINING_ARRAY_LAYERS and works like mipLevels, counting from arrayIndex.
    uint32_t arraySize = 0xFFFFFFFFu;
    uint32_t arrayIndex = 0;
    RenderComponentMapping componentMapping;
};

// Holds edges, not sizes. Vulkan rectangles take an offset and an extent, so a conversion
// subtracts: left 10 and right 30 give a width of 20. Keep right >= left and bottom >= top, or the
// difference turns negative and wraps when stored in an unsigned extent.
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
    // Must equal RenderDescriptorRangeType::SAMPLER, which is declared further down and so cannot
    // be named here. Change both together.
    static constexpr uint32_t SamplerType = 6;
    uint32_t type = 0;
    uint32_t count = 0;
    uint32_t binding = 0;
    // Points to an array of sampler pointers that the range does not own; when set, it needs count
    // entries.
    const RenderSampler* const* immutableSamplers = nullptr;
};

/// One descriptor set while it is assembled.
struct DescriptorSetSetup {
    std::vector<RenderDescriptorRange> ranges;
    uint32_t rangeCount = 0;
    // Counts descriptors, while rangeCount counts ranges. Descriptor indices run on from range to
    // range: after ranges of 3 and 2 descriptors this is 5, the first index of the next range,
    // whatever its binding number.
    uint32_t descriptorTotal = 0;
    // Storage for sampler arrays that ranges can point to. List nodes stay where they are when
    // another is added, so a pointer into one of these vectors remains valid as long as that
    // vector itself is left unchanged.
    std::forward_list<std::vector<const RenderSampler*>> samplerCopies;

    /// Appends a range of `count` immutable samplers at `binding`; returns the first
    /// descriptor index of the new range.
    uint32_t addImmutableSamplers(uint32_t binding, const RenderSampler* const* samplers, uint32_t count);
};

struct RenderDescriptorSetDescription {
    const RenderDescriptorRange* descriptorRanges = nullptr;
    uint32_t descriptorRangesCount = 0;
    // Concerns the last range because Vulkan allows a variable descriptor count just for the
    // highest binding of a set. boundlessRangeSize has a meaning when this is true.
    bool lastRangeIsBoundless = false;
    uint32_t boundlessRangeSize = 0;
};

/// Push-constant stage bits.
namespace RenderShaderStageFlag {
// These bits are not VkShaderStageFlagBits and have to be translated. PIXEL is 0x4, which in
// Vulkan is tessellation evaluation, while Vulkan's fragment bit 0x10 is RAYGEN here.
enum : uint32_t {
    NONE = 0x0, VERTEX = 0x1, GEOMETRY = 0x2, PIXEL = 0x4, COMPUTE = 0x8, RAYGEN = 0x10, ANY_HIT = 0x20,
    CLOSEST_HIT = 0x40, MISS = 0x80, INTERSECTION = 0x100, CALLABLE = 0x200
};
}

// Vulkan wants offset and size in multiples of 4 and a size above zero, so the default range is
// not usable as it stands.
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

// Three pointer and count pairs that refer to arrays kept elsewhere; a null pointer belongs with a
// count of 0. PipelineLayoutSetup can supply such arrays.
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
    // Start of each set's ranges in the flat ranges list. It holds indices because pointers into
    // ranges would dangle once that vector grows. Sets with 2 and 3 ranges give 0 and 2, and the
    // last set runs to the end of the list, here 5.
    std::vector<uint32_t> setFirstRange;
    std::forward_list<std::vector<const RenderSampler*>> samplerCopies;
    std::vector<RenderPushConstantRange> pushConstantRanges;
    std::vector<RenderRootDescriptorDesc> rootDescriptors;
    /// Per set: whether its last range is boundless, and the boundless size.
    std::vector<std::pair<bool, uint32_t>> setBoundless;
    // Backing array for the descriptorSetDescs pointer that getDescription returns. It has to live
    // in this object to outlast the call, which is why getDescription is not const and why its
    // result expires with the next change.
    std::vector<RenderDescriptorSetDescription> setDescriptions;
    bool isLocal = false;
    bool allowInputLayout = false;
    bool open = false;

    /// Empties every list, stores the two flags and marks the description open.
    void begin(bool isLocal, bool allowInputLayout);
    /// Appends a set; returns its index.
    uint32_t addDescriptorSet(const DescriptorSetSetup& set);
    /// Appends a copy of a set description (ranges and immutable samplers); returns its index.
    uint32_t addDescriptorSet(const RenderDescriptorSetDescription& set);
    /// The description of the layout as assembled; valid until the next change.
    RenderPipelineLayoutDescription getDescription();
};

// Sampler, pipeline, framebuffer, barrier and command records.
class RenderBuffer;
// Forward declarations are enough, as the records below hold nothing but pointers to these
// classes. No record controls the lifetime of such an object.
class RenderTexture;
class RenderTextureView;
class RenderShader;
class RenderPipelineLayout;

/// Descriptor range types (the `type` of a `RenderDescriptorRange`).
namespace RenderDescriptorRangeType {
// UNKNOWN is the type of a default range, so a range needs its type set. COUNT is 12 and can size
// a table indexed by type.
enum : uint32_t {
    UNKNOWN = 0, CONSTANT_BUFFER = 1, FORMATTED_BUFFER = 2, READ_WRITE_FORMATTED_BUFFER = 3, TEXTURE = 4,
    READ_WRITE_TEXTURE = 5, SAMPLER = 6, STRUCTURED_BUFFER = 7, READ_WRITE_STRUCTURED_BUFFER = 8,
    BYTE_ADDRESS_BUFFER = 9, READ_WRITE_BYTE_ADDRESS_BUFFER = 10, ACCELERATION_STRUCTURE = 11, COUNT
};
}

// Values start at 1 to leave 0 for UNKNOWN, so a cast to Vulkan is wrong: NEAREST is 1 here, which
// is VK_FILTER_LINEAR.
enum class RenderFilter : uint32_t { UNKNOWN = 0, NEAREST = 1, LINEAR = 2 };
enum class RenderMipmapMode : uint32_t { UNKNOWN = 0, NEAREST = 1, LINEAR = 2 };
// The known modes carry the Direct3D 12 numbers. BORDER is the mode that makes a sampler's
// borderColor matter; MIRROR_ONCE needs the mirror-clamp-to-edge feature in Vulkan.
enum class RenderTextureAddressMode : uint32_t { UNKNOWN = 0, WRAP = 1, MIRROR = 2, CLAMP = 3, BORDER = 4, MIRROR_ONCE = 5 };
enum class RenderBorderColor : uint32_t { UNKNOWN = 0, TRANSPARENT_BLACK = 1, OPAQUE_BLACK = 2, OPAQUE_WHITE = 3 };
// The numbers from 1 to 8 are those of Direct3D 12. Vulkan has the same order starting from 0, so
// each function is one lower there: LESS is 2 here and 1 in Vulkan.
enum class RenderComparisonFunction : uint32_t {
    UNKNOWN = 0, NEVER = 1, LESS = 2, EQUAL = 3, LESS_EQUAL = 4, GREATER = 5, NOT_EQUAL = 6, GREATER_EQUAL = 7,
    ALWAYS = 8
};
// The plain INCREMENT and DECREMENT wrap while the CLAMP forms stop at the limit: from 255,
// INCREMENT gives 0 and INCREMENT_AND_CLAMP stays at 255.
enum class RenderStencilOp : uint32_t {
    UNKNOWN = 0, KEEP = 1, ZERO = 2, REPLACE = 3, INCREMENT_AND_CLAMP = 4, DECREMENT_AND_CLAMP = 5, INVERT = 6,
    INCREMENT = 7, DECREMENT = 8
};
enum class RenderPrimitiveTopology : uint32_t {
    UNKNOWN = 0, POINT_LIST = 1, LINE_LIST = 2, LINE_STRIP = 3, TRIANGLE_LIST = 4, TRIANGLE_STRIP = 5,
    TRIANGLE_FAN = 6
};
enum class RenderCullMode : uint32_t { UNKNOWN = 0, NONE = 1, FRONT = 2, BACK = 3 };
/// COUNTER_CLOCKWISE (2) selects counter-clockwise front faces; every other value clockwise.
enum class RenderFrontFace : uint32_t { UNKNOWN = 0, CLOCKWISE = 1, COUNTER_CLOCKWISE = 2 };
// Numbered without gaps, so a cast to Direct3D 12 fails after SRC_ALPHA_SAT: BLEND_FACTOR is 12
// here and 14 there. The four SRC1 factors read the second pixel shader output and depend on the
// dualSourceBlending capability.
enum class RenderBlend : uint32_t {
    UNKNOWN = 0, ZERO, ONE, SRC_COLOR, INV_SRC_COLOR, SRC_ALPHA, INV_SRC_ALPHA, DEST_ALPHA, INV_DEST_ALPHA,
    DEST_COLOR, INV_DEST_COLOR, SRC_ALPHA_SAT, BLEND_FACTOR, INV_BLEND_FACTOR, SRC1_COLOR, INV_SRC1_COLOR,
    SRC1_ALPHA, INV_SRC1_ALPHA
};
// SUBTRACT is source minus destination and REV_SUBTRACT the reverse: for weighted values 0.25 and
// 0.75 the latter gives 0.5. MIN and MAX ignore the blend factors.
enum class RenderBlendOperation : uint32_t { UNKNOWN = 0, ADD = 1, SUBTRACT = 2, REV_SUBTRACT = 3, MIN = 4, MAX = 5 };
enum class RenderLogicOperation : uint32_t {
    UNKNOWN = 0, CLEAR, SET, COPY, COPY_INVERTED, NOOP, INVERT, AND, NAND, OR, NOR, XOR, EQUIV, AND_REVERSE,
    AND_INVERTED, OR_REVERSE, OR_INVERTED
};
enum class RenderInputSlotClassification : uint32_t { UNKNOWN = 0, PER_VERTEX_DATA = 1, PER_INSTANCE_DATA = 2 };

namespace RenderColorWriteEnable {
enum : uint8_t { RED = 0x1, GREEN = 0x2, BLUE = 0x4, ALPHA = 0x8, ALL = 0xF };
}

struct RenderSamplerDescription {
    RenderFilter minFilter = RenderFilter::LINEAR;
    RenderFilter magFilter = RenderFilter::LINEAR;
    RenderMipmapMode mipmapMode = RenderMipmapMode::LINEAR;
    RenderTextureAddressMode addressU = RenderTextureAddressMode::WRAP;
    RenderTextureAddressMode addressV = RenderTextureAddressMode::WRAP;
    RenderTextureAddressMode addressW = RenderTextureAddressMode::WRAP;
    float mipLODBias = 0.0f;
    bool anisotropyEnabled = false;
    // Has an effect when anisotropyEnabled is set; likewise comparisonFunc depends on
    // comparisonEnabled.
    uint32_t maxAnisotropy = 16;
    bool comparisonEnabled = false;
    RenderComparisonFunction comparisonFunc = RenderComparisonFunction::LESS_EQUAL;
    float minLOD = 0.0f;
    // Larger than the level count of a real mip chain, so the default does not clamp; it equals
    // VK_LOD_CLAMP_NONE.
    float maxLOD = 1000.0f;
    RenderBorderColor borderColor = RenderBorderColor::OPAQUE_BLACK;
};

/// A specialization constant: the constant id and its 32-bit value.
struct RenderSpecConstant {
    uint32_t index = 0;
    // Raw bits, reinterpreted by the type of the constant in the shader: a float 1.0 is passed as
    // 0x3F800000, a boolean as 0 or 1.
    uint32_t value = 0;
};

struct RenderComputePipelineDescription {
    const RenderPipelineLayout* pipelineLayout = nullptr;
    const RenderShader* computeShader = nullptr;
    const RenderSpecConstant* specConstants = nullptr;
    uint32_t specConstantsCount = 0;
};

// The defaults pass each test and keep the stored value, so enabling stencil without further
// settings changes nothing. failOp applies when the stencil test fails, depthFailOp when stencil
// passes but depth fails, passOp when both pass.
struct RenderStencilOpDescription {
    RenderStencilOp passOp = RenderStencilOp::KEEP;
    RenderStencilOp failOp = RenderStencilOp::KEEP;
    RenderStencilOp depthFailOp = RenderStencilOp::KEEP;
    RenderComparisonFunction stencilFunc = RenderComparisonFunction::ALWAYS;
};

// The default factors compute source x 1 + destination x 0, so the source is written unchanged
// whether or not blending is enabled.
struct RenderBlendDescription {
    bool blendEnabled = false;
    RenderBlend srcBlend = RenderBlend::ONE;
    RenderBlend dstBlend = RenderBlend::ZERO;
    RenderBlendOperation blendOp = RenderBlendOperation::ADD;
    RenderBlend srcBlendAlpha = RenderBlend::ONE;
    RenderBlend dstBlendAlpha = RenderBlend::ZERO;
    RenderBlendOperation blendOpAlpha = RenderBlendOperation::ADD;
    uint8_t renderTargetWriteMask = RenderColorWriteEnable::ALL;

    static RenderBlendDescription Copy() { return {}; }
    // Blending for colour that is not premultiplied by alpha. Source 0.8 with alpha 0.25 over 0.4
    // gives 0.8 x 0.25 + 0.4 x 0.75 = 0.5. Alpha uses ONE instead of SRC_ALPHA so that it is not
    // multiplied by itself: 0.25 over 0.5 gives 0.25 + 0.5 x 0.75 = 0.625. The ADD operations and
    // full write mask come from the defaults.
    static RenderBlendDescription AlphaBlend() {
        RenderBlendDescription d;
        d.blendEnabled = true;
        d.srcBlend = RenderBlend::SRC_ALPHA;
        d.dstBlend = RenderBlend::INV_SRC_ALPHA;
        d.srcBlendAlpha = RenderBlend::ONE;
        d.dstBlendAlpha = RenderBlend::INV_SRC_ALPHA;
        return d;
    }
};

/// A vertex buffer binding slot.
struct RenderInputSlot {
    // The number that RenderInputElement::slotIndex refers to. For a float3 position and a float2
    // texture coordinate in one slot, stride is 20 and the elements' alignedByteOffset values are
    // 0 and 12.
    uint32_t index = 0;
    uint32_t stride = 0;
    RenderInputSlotClassification classification = RenderInputSlotClassification::PER_VERTEX_DATA;
};

/// A vertex attribute; the semantic name and index are read only by the Direct3D 12 backend.
struct RenderInputElement {
    const char* semanticName = nullptr;
    uint32_t semanticIndex = 0;
    uint32_t location = 0;
    RenderFormat format = RenderFormat::UNKNOWN;
    uint32_t slotIndex = 0;
    uint32_t alignedByteOffset = 0;
};

struct RenderGraphicsPipelineDescription {
    // Length of the two per-target arrays below; renderTargetCount must not exceed it.
    static constexpr uint32_t MaxRenderTargets = 8;
    const RenderPipelineLayout* pipelineLayout = nullptr;
    const RenderShader* vertexShader = nullptr;
    const RenderShader* geometryShader = nullptr;
    const RenderShader* pixelShader = nullptr;
    // Depth testing is off by default, so this and depthWriteEnabled matter once depthEnabled is
    // set and depthTargetFormat names a depth format.
    RenderComparisonFunction depthFunction = RenderComparisonFunction::LESS;
    bool depthClipEnabled = true;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    // With dynamic bias the values come from setDepthBias on the command list and not from the
    // three fields above.
    bool dynamicDepthBiasEnabled = false;
    bool depthEnabled = false;
    bool depthWriteEnabled = false;
    bool stencilEnabled = false;
    uint32_t stencilReadMask = 0xFF;
    uint32_t stencilWriteMask = 0xFF;
    uint32_t stencilReference = 0;
    RenderStencilOpDescription stencilFrontFace;
    RenderStencilOpDescription stencilBackFace;
    RenderMultisampling multisampling;
    bool alphaToCoverageEnabled = false;
    RenderPrimitiveTopology primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    RenderCullMode cullMode = RenderCullMode::NONE;
    RenderFrontFace frontFace = RenderFrontFace::CLOCKWISE;
    RenderFormat renderTargetFormat[MaxRenderTargets] = {};
    // The empty braces still run the member defaults of each element, so each target starts with
    // write mask ALL and not 0, which would write nothing.
    RenderBlendDescription renderTargetBlend[MaxRenderTargets] = {};
    uint32_t renderTargetCount = 0;
    bool logicOpEnabled = false;
    RenderLogicOperation logicOp = RenderLogicOperation::NOOP;
    RenderFormat depthTargetFormat = RenderFormat::UNKNOWN;
    const RenderInputSlot* inputSlots = nullptr;
    uint32_t inputSlotsCount = 0;
    const RenderInputElement* inputElements = nullptr;
    uint32_t inputElementsCount = 0;
    const RenderSpecConstant* specConstants = nullptr;
    uint32_t specConstantsCount = 0;
};

/// Colour attachments (views parallel to the textures; the list or an entry may be null) and
/// an optional depth attachment.
struct RenderFramebufferDescription {
    const RenderTexture* const* colorAttachments = nullptr;
    const RenderTextureView* const* colorAttachmentViews = nullptr;
    uint32_t colorAttachmentsCount = 0;
    const RenderTexture* depthAttachment = nullptr;
    const RenderTextureView* depthAttachmentView = nullptr;
    bool depthAttachmentReadOnly = false;
};

/// A buffer and a byte offset into it.
struct RenderBufferReference {
    const RenderBuffer* ref = nullptr;
    uint64_t offset = 0;

    RenderBufferReference() = default;
    // Not explicit on purpose of use: a buffer pointer converts by itself to a reference at offset
    // 0, so a plain buffer can be passed where a RenderBufferReference is expected. A null pointer
    // converts too and gives a null ref.
    RenderBufferReference(const RenderBuffer* buffer, uint64_t byteOffset = 0) : ref(buffer), offset(byteOffset) {}
};

/// A structured view of a buffer: elements of `structureByteStride` bytes from `firstElement`.
struct RenderBufferStructuredView {
    uint32_t structureByteStride = 0;
    // Counted in elements, not bytes: element 10 at a stride of 16 begins at byte 160.
    uint32_t firstElement = 0;
};

struct RenderIndexBufferView {
    RenderBufferReference buffer;
    uint32_t size = 0;
    // Must be set, as UNKNOWN gives no index width: R16_UINT for 2-byte indices, R32_UINT for
    // 4-byte ones.
    RenderFormat format = RenderFormat::UNKNOWN;
};

// Carries no stride; setVertexBuffers takes it from the RenderInputSlot array passed along with
// the views.
struct RenderVertexBufferView {
    RenderBufferReference buffer;
    uint32_t size = 0;
};

/// The layout of a Vulkan viewport.
struct RenderViewport {
    // The six floats keep the order of VkViewport; reordering them would lose that match.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

// Edges as in RenderRect, with a third axis. A 2D region still needs a depth of 1: for 64 x 32
// texels set right 64, bottom 32 and back 1, because the default back of 0 makes the box empty.
struct RenderBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t front = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t back = 0;
};

struct RenderBufferBarrier {
    const RenderBuffer* buffer = nullptr;
    uint32_t accessBits = 0;
};

// Names the layout to change to, not the present one, so whoever records the barrier has to know
// the texture's current layout.
struct RenderTextureBarrier {
    const RenderTexture* texture = nullptr;
    RenderTextureLayout layout = RenderTextureLayout::UNKNOWN;
};

enum class RenderTextureCopyType : uint32_t { UNKNOWN = 0, SUBRESOURCE = 1, PLACED_FOOTPRINT = 2 };

/// One side of a texture region copy: a texture subresource (index = mip + layer x mip count),
/// or a buffer holding rows of `rowWidth` texels.
struct RenderTextureCopyLocation {
    // type tells which members count: texture and subresource for SUBRESOURCE, buffer and
    // placedFootprint for PLACED_FOOTPRINT. The factories fill one group and leave the other at
    // its defaults.
    const RenderTexture* texture = nullptr;
    const RenderBuffer* buffer = nullptr;
    RenderTextureCopyType type = RenderTextureCopyType::UNKNOWN;
    struct {
        // With 5 mip levels, mip 2 of layer 3 has index 2 + 3 x 5 = 17.
        uint32_t index = 0;
    } subresource;
    struct {
        uint64_t offset = 0;
        RenderFormat format = RenderFormat::UNKNOWN;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t depth = 0;
        // In texels, not bytes, and may exceed width to pad rows: 128 texels of R8G8B8A8_UNORM
        // make rows 512 bytes apart even if width is 100.
        uint32_t rowWidth = 0;
    } placedFootprint;

    static RenderTextureCopyLocation Subresource(const RenderTexture* texture, uint32_t index = 0) {
        RenderTextureCopyLocation location;
        location.texture = texture;
        location.type = RenderTextureCopyType::SUBRESOURCE;
        location.subresource.index = index;
        return location;
    }
    static RenderTextureCopyLocation PlacedFootprint(const RenderBuffer* buffer, RenderFormat format, uint32_t width,
                                                     uint32_t height, uint32_t depth, uint32_t rowWidth,
                                                     uint64_t offset = 0) {
        RenderTextureCopyLocation location;
        location.buffer = buffer;
        location.type = RenderTextureCopyType::PLACED_FOOTPRINT;
        // Filled by position, with offset first although it is the last parameter. The four sizes
        // share a type, so a swapped pair would still compile.
        location.placedFootprint = {offset, format, width, height, depth, rowWidth};
        return location;
    }
};

// Acceleration-structure and shader-binding-table records.
enum class RenderAccelerationStructureType : uint32_t { UNKNOWN = 0, TOP_LEVEL = 1, BOTTOM_LEVEL = 2 };

/// Where an acceleration structure lives: `size` bytes of a buffer from the reference's offset.
struct RenderAccelerationStructureDescription {
    RenderAccelerationStructureType type = RenderAccelerationStructureType::UNKNOWN;
    RenderBufferReference buffer;
    uint64_t size = 0;
};

struct RenderBottomLevelASMesh {
    RenderBufferReference indexBuffer;
    RenderBufferReference vertexBuffer;
    RenderFormat indexFormat = RenderFormat::UNKNOWN;
    RenderFormat vertexFormat = RenderFormat::UNKNOWN;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t vertexStride = 0;
    // Opaque geometry does not run any-hit shaders, so leave this false where they have to decide
    // a hit, as with alpha-tested surfaces.
    bool isOpaque = false;
};

// Filled before the build: accelerationStructureSize and scratchSize tell how large the two
// buffers must be, then the structure is created in the first and the same record goes to
// buildBottomLevelAS. Vulkan does not accept both preferences at once.
struct RenderBottomLevelASBuildInfo {
    uint32_t meshCount = 0;
    uint32_t primitiveCount = 0;
    bool preferFastBuild = false;
    bool preferFastTrace = false;
    uint64_t scratchSize = 0;
    uint64_t accelerationStructureSize = 0;
    /// The backend's geometry descriptions (and what else its build needs), kept for the build.
    std::vector<uint8_t> buildData;
};

// The defaults do not give a visible instance: a mask of 0 matches no ray, and the zero transform
// collapses the geometry, so even an identity needs 1 on the three diagonal entries. In the
// 64-byte instance format the ID and hit group contribution have 24 bits each, the mask and flags
// 8.
struct RenderTopLevelASInstance {
    RenderBufferReference bottomLevelAS;
    uint32_t instanceID = 0;
    uint32_t instanceMask = 0;
    uint32_t instanceContributionToHitGroupIndex = 0;
    uint32_t instanceFlags = 0;
    /// Row-major 3 x 4 transform.
    float transform[3][4] = {};
};

struct RenderTopLevelASBuildInfo {
    /// 64 bytes per instance.
    std::vector<uint8_t> instancesBufferData;
    // Three instances take 192 bytes of instancesBufferData. buildTopLevelAS reads instances
    // through a buffer reference, so those bytes must be in that buffer before the build runs.
    uint32_t instanceCount = 0;
    bool preferFastBuild = false;
    bool preferFastTrace = false;
    uint64_t scratchSize = 0;
    uint64_t accelerationStructureSize = 0;
};

/// The shader group indices of one region of a shader binding table.
struct RenderShaderBindingGroup {
    const uint32_t* pipelineProgramIndices = nullptr;
    uint32_t pipelineProgramsCount = 0;
};

struct RenderShaderBindingGroups {
    RenderShaderBindingGroup rayGen;
    RenderShaderBindingGroup miss;
    RenderShaderBindingGroup hitGroup;
    RenderShaderBindingGroup callable;
};

/// One region of a laid-out shader binding table.
struct RenderShaderBindingGroupInfo {
    // Entry i of the region begins at offset + i x stride: with offset 128 and stride 64, entry 2
    // is at 256.
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t stride = 0;
    uint32_t startIndex = 0;
};

struct RenderShaderBindingGroupsInfo {
    RenderShaderBindingGroupInfo rayGen;
    RenderShaderBindingGroupInfo miss;
    RenderShaderBindingGroupInfo hitGroup;
    RenderShaderBindingGroupInfo callable;
};

// The two halves belong together: tableBufferData goes into the shader binding table buffer, and
// groups goes to traceRays to locate the regions in it. Regions from another table would point at
// the wrong records.
struct RenderShaderBindingTableInfo {
    std::vector<uint8_t> tableBufferData;
    RenderShaderBindingGroupsInfo groups;
};

// Records of operations built elsewhere.
struct RenderRaytracingPipelineDescription;

/// The window system a native window belongs to.
enum class RenderWindowSystem : uint32_t { UNKNOWN = 0, XLIB = 1, WAYLAND = 2 };

/// A native window: the X display and window, or the Wayland display and surface.
struct RenderWindow {
    RenderWindowSystem system = RenderWindowSystem::UNKNOWN;
    void* display = nullptr;
    /// The X window id, or the wl_surface pointer.
    uint64_t window = 0;
    /// The client area in pixels; false when it cannot be told. Without it a swap chain uses
    /// the surface's current extent (which Wayland does not report).
    bool (*clientSize)(void* userData, uint32_t* width, uint32_t* height) = nullptr;
    // Handed back as the first argument of clientSize. It must stay valid as long as that callback
    // can be called.
    void* userData = nullptr;
};

// The window is held by value, but its display and userData pointers are borrowed.
struct RenderSwapChainDescription {
    RenderWindow window;
    RenderFormat format = RenderFormat::UNKNOWN;
    uint32_t textureCount = 2;
    bool presentWait = false;
    uint32_t maxFrameLatency = 1;
};

} // namespace vlarn
