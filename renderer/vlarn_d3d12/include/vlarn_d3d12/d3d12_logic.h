#pragma once
// The device-independent rules of the Direct3D 12 backend: descriptor runs and set layouts,
// barrier states, root-signature layout, sampler and pipeline translation, formats, adapter
// choice, presentation and timestamps. Everything here is a pure function or a plain object.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/dxgi_layer.h"

namespace vlarn {

// ---- Descriptor runs ----------------------------------------------------------------------

/// Best-fit allocator of runs of consecutive descriptors inside a heap of `size` descriptors.
/// Free runs never overlap or touch. Thread-safe: `mutex_` guards both maps and the free count.
class D3D12DescriptorRuns {
public:
    explicit D3D12DescriptorRuns(uint32_t size);
    /// Start of a run of `count` descriptors, or -1 when no free run is long enough (or count is 0).
    int64_t allocate(uint32_t count);
    /// Returns a run; false (and nothing changes) when it leaves the heap or overlaps a free run.
    bool free(uint32_t start, uint32_t count);
    uint32_t freeCount() const;
    /// The free runs as (start, length), in address order.
    std::vector<std::pair<uint32_t, uint32_t>> freeRuns() const;

private:
    using SizeMap = std::multimap<uint32_t, uint32_t>;               // length -> start
    using OffsetMap = std::map<uint32_t, std::pair<uint32_t, SizeMap::iterator>>; // start -> (length, size entry)
    void insertRun(uint32_t start, uint32_t length);
    void eraseRun(OffsetMap::iterator run);

    mutable std::mutex mutex_;
    uint32_t size_;
    uint32_t freeCount_;
    OffsetMap offsets_;
    SizeMap sizes_;
};

// ---- Descriptor sets ----------------------------------------------------------------------

/// Range types of `RenderDescriptorRange::type`.
namespace D3D12RangeType {
enum : uint32_t {
    CONSTANT_BUFFER = 1, FORMATTED_BUFFER = 2, READ_WRITE_FORMATTED_BUFFER = 3, TEXTURE = 4, READ_WRITE_TEXTURE = 5,
    SAMPLER = 6, STRUCTURED_BUFFER = 7, READ_WRITE_STRUCTURED_BUFFER = 8, BYTE_ADDRESS_BUFFER = 9,
    READ_WRITE_BYTE_ADDRESS_BUFFER = 10, ACCELERATION_STRUCTURE = 11
};
}

/// Where each binding index of a set lives inside the set's view and sampler runs.
struct D3D12SetLayout {
    std::vector<uint32_t> types;        // range type per entry
    std::vector<uint32_t> heapIndices;  // index inside the view or sampler run per entry
    std::vector<bool> inSamplerHeap;    // per entry
    uint32_t viewCount = 0;
    uint32_t samplerCount = 0;
    uint32_t lastBindingIndex = 0;
    bool boundless = false;
};

D3D12SetLayout buildD3D12SetLayout(const RenderDescriptorSetDescription& description);

struct D3D12DescriptorSlot {
    uint32_t type;
    bool samplerHeap;
    uint32_t runIndex; // offset from the run's start
};

/// The slot of binding `index`, or nullopt when it lies outside the set's runs (or the set has
/// no run of that kind), so that a write there must not happen.
std::optional<D3D12DescriptorSlot> locateD3D12Descriptor(const D3D12SetLayout& layout, uint32_t index,
                                                         uint32_t viewRunLength, uint32_t samplerRunLength);

/// The view a buffer descriptor of a range type gets.
struct D3D12BufferView {
    enum class Kind { CONSTANT_BUFFER, SHADER_RESOURCE, UNORDERED_ACCESS } kind;
    D3D12_CONSTANT_BUFFER_VIEW_DESC cbv;
    D3D12_SHADER_RESOURCE_VIEW_DESC srv;
    D3D12_UNORDERED_ACCESS_VIEW_DESC uav;
};
/// The view of `size` bytes of a buffer at `address` for a binding of `rangeType`; nullopt,
/// with the reason in `error`, when the type takes no buffer or the view it needs is missing.
std::optional<D3D12BufferView> d3d12BufferViewDesc(uint32_t rangeType, uint64_t address, uint64_t size,
                                                   const RenderBufferStructuredView* structuredView,
                                                   const RenderFormat* formattedViewFormat, std::string& error);

/// The view of an acceleration structure at `location` for a binding of `rangeType`; nullopt
/// when the binding takes no acceleration structure.
std::optional<D3D12_SHADER_RESOURCE_VIEW_DESC> d3d12AccelerationStructureViewDesc(uint32_t rangeType,
                                                                                  uint64_t location);

// ---- Barrier states -----------------------------------------------------------------------

enum class D3D12Access : uint32_t { READ = 1, WRITE = 2 };

D3D12_RESOURCE_STATES d3d12BufferState(RenderBarrierStages stages, RenderBufferFlags bufferFlags, bool writeAccess);
D3D12_RESOURCE_STATES d3d12TextureState(RenderBarrierStages stages, RenderTextureLayout layout,
                                        RenderTextureFlags textureFlags);

enum class D3D12BarrierKind { NONE, UAV, TRANSITION };
/// What a barrier from `current` to `next` records: nothing on a copy queue or without a
/// resource; a UAV barrier when the state is unchanged on an unordered-access resource.
D3D12BarrierKind d3d12BarrierKind(D3D12_RESOURCE_STATES current, D3D12_RESOURCE_STATES next, bool hasResource,
                                  bool copyQueue, bool unorderedAccess);

// ---- Root signatures ----------------------------------------------------------------------

/// A static sampler's source: what a sampler object keeps for root signatures.
struct D3D12SamplerRecord {
    D3D12_SAMPLER_DESC desc{};
    uint32_t borderColor = 0;
    uint32_t shaderVisibility = 0;
};

/// A root signature's parameters and the maps the command list binds through. The descriptor
/// ranges are owned here; `parameters` point into `viewRanges` and `samplerRanges`.
struct D3D12RootLayout {
    std::vector<D3D12_ROOT_PARAMETER> parameters;
    std::vector<D3D12_DESCRIPTOR_RANGE> viewRanges;
    std::vector<D3D12_DESCRIPTOR_RANGE> samplerRanges;
    std::vector<D3D12_STATIC_SAMPLER_DESC> staticSamplers;
    std::vector<uint32_t> setViewTable;
    std::vector<uint32_t> setSamplerTable;
    std::vector<std::pair<uint32_t, uint32_t>> rootDescriptors; // (root parameter, type)
    D3D12_ROOT_SIGNATURE_FLAGS flags = D3D12_ROOT_SIGNATURE_FLAG_NONE;
};

/// Lays out a root signature. `samplerRecord` gives the record of an immutable sampler.
D3D12RootLayout buildD3D12RootLayout(const RenderPipelineLayoutDescription& description,
                                     const D3D12SamplerRecord* (*samplerRecord)(const RenderSampler*));

D3D12_DESCRIPTOR_RANGE_TYPE d3d12DescriptorRangeType(uint32_t rangeType);

// ---- Samplers -----------------------------------------------------------------------------

/// The sampler description fields the backend reads.
struct D3D12SamplerFields {
    uint32_t minFilter = 1, magFilter = 1, mipmapMode = 1; // 2 = linear
    uint32_t addressU = 1, addressV = 1, addressW = 1;
    float mipLODBias = 0.0f;
    uint32_t maxAnisotropy = 1;
    bool anisotropyEnabled = false;
    uint32_t comparisonFunc = 1;
    bool comparisonEnabled = false;
    uint32_t borderColor = 0; // 1 transparent black, 2 opaque black, 3 opaque white
    float minLOD = 0.0f, maxLOD = 0.0f;
    uint32_t shaderVisibility = 0;
};

D3D12SamplerRecord toD3D12Sampler(const D3D12SamplerFields& fields);
/// The fields of a render-interface sampler description (visible to every stage).
D3D12SamplerFields d3d12SamplerFields(const RenderSamplerDescription& description);

// ---- Graphics pipelines -------------------------------------------------------------------

struct D3D12Topology {
    D3D12_PRIMITIVE_TOPOLOGY_TYPE type;
    D3D12_INDEX_BUFFER_STRIP_CUT_VALUE stripCut;
};
/// Topology 1..6; nullopt otherwise.
std::optional<D3D12Topology> toD3D12Topology(uint32_t topology);
/// Cull mode 1..3 (none, front, back); nullopt otherwise.
std::optional<D3D12_CULL_MODE> toD3D12CullMode(uint32_t cullMode);
/// Comparison 1..8 (1 and 2..8 as D3D12); nullopt otherwise.
std::optional<D3D12_COMPARISON_FUNC> toD3D12ComparisonFunc(uint32_t func);
/// Stencil operation 1..8 (keep .. decrement); nullopt otherwise.
std::optional<D3D12_STENCIL_OP> toD3D12StencilOp(uint32_t op);
/// Blend factor 1..17; nullopt otherwise.
std::optional<D3D12_BLEND> toD3D12Blend(uint32_t factor);
/// Blend operation 1..5; nullopt otherwise.
std::optional<D3D12_BLEND_OP> toD3D12BlendOp(uint32_t op);
/// Logic op 1..16; nullopt otherwise.
std::optional<D3D12_LOGIC_OP> toD3D12LogicOp(uint32_t op);

/// One face's stencil operations in the render interface's order.
struct D3D12StencilFields {
    uint32_t passOp = 1;
    uint32_t failOp = 1;
    uint32_t depthFailOp = 1;
    uint32_t func = 8;
};
/// The face's D3D12 record, mapped field by field; nullopt for an out-of-range member.
std::optional<D3D12_DEPTH_STENCILOP_DESC> toD3D12StencilOpDesc(const D3D12StencilFields& fields);

/// The DXGI format of a depth target (the float depth with stencil format becomes its depth form).
DXGI_FORMAT d3d12DepthTargetFormat(RenderFormat format);

/// Everything a graphics pipeline state is made from. `desc.InputLayout` points into
/// `inputElements`, so the record is neither copied nor moved once built.
struct D3D12GraphicsPipelineState {
    D3D12GraphicsPipelineState() = default;
    D3D12GraphicsPipelineState(const D3D12GraphicsPipelineState&) = delete;
    D3D12GraphicsPipelineState& operator=(const D3D12GraphicsPipelineState&) = delete;

    D3D12_GRAPHICS_PIPELINE_STATE_DESC desc{};
    std::vector<D3D12_INPUT_ELEMENT_DESC> inputElements;
    std::vector<RenderInputSlot> inputSlots;
    /// The D3D_PRIMITIVE_TOPOLOGY the command list sets with the pipeline.
    uint32_t topology = 0;
    uint32_t stencilReference = 0;
};

/// Fills `state` from a description. False, with the offending member named in `error`,
/// when an enumeration or format is out of range or there are more than eight targets.
bool buildD3D12GraphicsPipelineState(const RenderGraphicsPipelineDescription& description,
                                     ID3D12RootSignature* rootSignature,
                                     D3D12_SHADER_BYTECODE (*byteCode)(const RenderShader*),
                                     D3D12GraphicsPipelineState& state, std::string& error);

// ---- Command lists ------------------------------------------------------------------------

/// Direct, compute and copy lists; nullopt for any other type.
std::optional<D3D12_COMMAND_LIST_TYPE> toD3D12CommandListType(RenderCommandListType type);

/// Moves one resource to `next`: appends the barrier that takes (a transition, or a UAV
/// barrier when the state is unchanged on an unordered-access resource; nothing without a
/// resource or on a copy queue) and records `next` as the current state.
void collectD3D12Barrier(ID3D12Resource* resource, D3D12_RESOURCE_STATES& current, D3D12_RESOURCE_STATES next,
                         bool copyQueue, bool unorderedAccess, std::vector<D3D12_RESOURCE_BARRIER>& barriers);

/// The four tables of a ray dispatch inside the table buffer at `tableAddress`.
D3D12_DISPATCH_RAYS_DESC d3d12DispatchRaysDesc(uint64_t tableAddress, const RenderShaderBindingGroupsInfo& groups,
                                               uint32_t width, uint32_t height, uint32_t depth);

// ---- Acceleration structures ----------------------------------------------------------

/// Build flags: prefer-fast-trace (4) and prefer-fast-build (8).
D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAGS d3d12AccelerationStructureBuildFlags(bool preferFastBuild,
                                                                                        bool preferFastTrace);
/// Fills the mesh count, primitive total, flags and the geometry list (one
/// D3D12_RAYTRACING_GEOMETRY_DESC per mesh in `buildData`) of a bottom-level build.
void fillD3D12BottomLevelASGeometry(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                                    uint32_t meshCount, bool preferFastBuild, bool preferFastTrace);
/// The inputs of a bottom-level build: the build info's flags and geometry list.
D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS d3d12BottomLevelASInputs(const RenderBottomLevelASBuildInfo& buildInfo);
/// The inputs of a top-level build over `instanceCount` instance records at `instancesAddress`.
D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS d3d12TopLevelASInputs(uint32_t instanceCount, bool preferFastBuild,
                                                                          bool preferFastTrace,
                                                                          uint64_t instancesAddress);
/// A build into the structure at `destination` with scratch memory at `scratch`.
D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC d3d12BuildDesc(
    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& inputs, uint64_t destination, uint64_t scratch);

/// Stride of the input slot with index `slot` among the first `count` slots; 0 when none has it.
uint32_t d3d12InputSlotStride(uint32_t slot, const RenderInputSlot* inputSlots, uint32_t count);

struct D3D12PushConstantWrite {
    uint32_t valueCount;        // 32-bit values
    uint32_t destinationOffset; // in 32-bit values
};
/// A size of 0 writes the whole range.
D3D12PushConstantWrite d3d12PushConstantWrite(uint32_t rangeSize, uint32_t offset, uint32_t size);

/// 0 average, 1 minimum, anything else maximum.
D3D12_RESOLVE_MODE toD3D12ResolveMode(uint32_t mode);

/// The footprint side of a texture copy: rows of `rowWidth` texels (4x4 blocks for
/// block-compressed formats, whose width and height round up to whole blocks).
D3D12_TEXTURE_COPY_LOCATION d3d12FootprintCopyLocation(ID3D12Resource* resource,
                                                       const RenderTextureCopyLocation& location);

// ---- Swap chains --------------------------------------------------------------------------

DXGI_SWAP_CHAIN_DESC1 d3d12SwapChainDesc(uint32_t width, uint32_t height, RenderFormat format, uint32_t bufferCount,
                                         uint32_t flags);
/// True without a swap chain or when the window's client size differs from the buffers'.
bool d3d12SwapChainNeedsResize(bool hasSwapChain, uint32_t width, uint32_t height, uint32_t clientWidth,
                               uint32_t clientHeight);

// ---- Resources and formats ----------------------------------------------------------------

D3D12_HEAP_TYPE toD3D12HeapType(RenderHeapType type);
D3D12_RESOURCE_DESC d3d12BufferResourceDesc(const RenderBufferDescription& description);
D3D12_RESOURCE_STATES d3d12BufferInitialState(const RenderBufferDescription& description);
D3D12_RESOURCE_DESC d3d12TextureResourceDesc(const RenderTextureDescription& description);
/// Size of a constant-buffer view: rounded up to a multiple of 256.
uint64_t d3d12ConstantBufferSize(uint64_t size);
/// Shader-view format of a texture (depth formats read as their colour forms).
DXGI_FORMAT d3d12TextureViewFormat(RenderFormat format);

struct D3D12ViewRange {
    uint32_t mipLevels;
    uint32_t arraySize;
};
/// Requested mip and array counts clamped to what remains after the first ones.
D3D12ViewRange d3d12TextureViewRange(const RenderTextureViewDescription& view, uint32_t textureMipLevels,
                                     uint32_t textureArraySize);
uint32_t d3d12ComponentMapping(const RenderComponentMapping& mapping);

/// Row pitch of a copy footprint (block-compressed formats count rows of 4x4 blocks).
uint32_t d3d12FootprintRowPitch(RenderFormat format, uint32_t width);

// ---- Adapters, capabilities, presentation, timestamps -------------------------------------

/// Remote and software adapters are never used.
bool isD3D12HardwareAdapter(uint32_t adapterFlags);

struct D3D12AdapterCandidate {
    std::string name;
    uint64_t dedicatedVideoMemory = 0;
};
/// True when an adapter replaces the current choice: there is none yet, it has strictly more
/// dedicated memory, or its name is the preferred one.
bool d3d12AdapterWins(bool chosenYet, uint64_t chosenMemory, const D3D12AdapterCandidate& candidate,
                      const std::string& preferredName);
/// The preferred adapter wherever it stands, else the one with the most dedicated memory
/// (the first on ties); -1 for an empty list.
int chooseD3D12Adapter(const std::vector<D3D12AdapterCandidate>& candidates, const std::string& preferredName);

struct D3D12FeatureResults {
    bool options2 = false;
    uint32_t programmableSamplePositionsTier = 0;
    bool options5 = false;
    uint32_t raytracingTier = 0; // D3D12_RAYTRACING_TIER value
    bool architecture1 = false;
    bool uma = false;
    uint64_t dedicatedVideoMemory = 0;
};
RenderDeviceCapabilities d3d12DeviceCapabilities(const D3D12FeatureResults& features);

struct D3D12PresentParameters {
    uint32_t syncInterval;
    uint32_t flags;
};
D3D12PresentParameters d3d12PresentParameters(bool vsyncEnabled, bool presentWait, bool tearingAllowed);
uint32_t d3d12SwapChainFlags(bool tearingSupported);

/// Timestamp ticks at `frequency` per second as nanoseconds.
uint64_t d3d12TicksToNanoseconds(uint64_t ticks, uint64_t frequency);

/// Name of a device-removed reason, "unknown" for others.
const char* d3d12RemovedReasonName(HRESULT reason);

/// UTF-16 (or the platform's wide text) to UTF-8.
std::string narrowD3D12Name(const WCHAR* text, size_t maxLength);

} // namespace vlarn
