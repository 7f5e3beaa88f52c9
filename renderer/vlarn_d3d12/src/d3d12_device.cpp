/*
 * Picks a graphics adapter, creates the Direct3D 12 device on it and owns what the rest of the
 * backend shares: the memory allocator, four descriptor heaps and, on unified memory, an upload
 * pool. The constructor can end early with no device, so users of d3d() may meet null. Factory
 * methods pass this device to the objects they create, which must be destroyed before it. The
 * device also answers whether it is lost, which CPU waits poll, and computes the memory sizes that
 * acceleration structure builds need.
 */
#include "vlarn_d3d12/d3d12_device.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "velkor/platform/clock.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_raytracing_info.h"
#include "vlarn_d3d12/d3d12_com.h"
#include "vlarn_d3d12/d3d12_command_queue.h"
#include "vlarn_d3d12/d3d12_framebuffer.h"
#include "vlarn_d3d12/d3d12_interface.h"
#include "vlarn_d3d12/d3d12_pipeline.h"
#include "vlarn_d3d12/d3d12_pipeline_layout.h"
#include "vlarn_d3d12/d3d12_query_pool.h"
#include "vlarn_d3d12/d3d12_resource.h"

namespace vlarn {

D3D12Device::D3D12Device(D3D12Interface* renderInterface, const std::string& preferredDeviceName)
    : renderInterface_(renderInterface) {
    IDXGIFactory4* factory = renderInterface->factory();
    if (factory == nullptr) {
        return;
    }
    uint64_t chosenMemory = 0;
    // Has no bound of its own; the enumeration ends it, or an exact match on the preferred name.
    // Each rejected candidate must release its adapter, and its device once there is one, before
    // moving on.
    for (UINT i = 0;; i++) {
        IDXGIAdapter1* adapter = nullptr;
        // The list ends with DXGI_ERROR_NOT_FOUND; any other failure ends it as well.
        if (FAILED(factory->EnumAdapters1(i, &adapter)) || adapter == nullptr) {
            break;
        }
        DXGI_ADAPTER_DESC1 desc{};
        if (FAILED(adapter->GetDesc1(&desc)) || !isD3D12HardwareAdapter(desc.Flags)) {
            adapter->Release();
            continue;
        }
        ID3D12Device8* device = nullptr;
        if (FAILED(D3D12CreateDevice(adapter, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device)))) {
            adapter->Release();
            continue;
        }
        // Direct3D 12 keeps one device per adapter, so creating a device again while something
        // still holds a removed one returns that same dead device. Such an adapter is skipped.
        const HRESULT removed = device->GetDeviceRemovedReason();
        if (removed != S_OK) {
            fprintf(stderr,
                    "D3D12: the adapter's device is still the removed one (0x%08lX): something made on it is still "
                    "alive.\n",
                    (unsigned long)(uint32_t)removed);
            device->Release();
            adapter->Release();
            continue;
        }
        // The query uses this field both ways: it goes in as the highest model to ask about and
        // comes back as the highest supported up to that one.
        D3D12_FEATURE_DATA_SHADER_MODEL shaderModel{D3D_SHADER_MODEL_6_0};
        const HRESULT modelResult = device->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &shaderModel,
                                                                sizeof(shaderModel));
        // E_INVALIDARG is what a runtime answers when it does not know the requested model; that
        // alone does not rule the adapter out, whereas other failures do.
        if (FAILED(modelResult) && modelResult != E_INVALIDARG) {
            device->Release();
            adapter->Release();
            continue;
        }
        D3D12FeatureResults features;
        // Zeroed first, so a failed query leaves tier 0. Whether the query itself succeeded is
        // recorded separately in the options2 flag; the next two queries work the same way.
        D3D12_FEATURE_DATA_D3D12_OPTIONS2 options2{};
        features.options2 = SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS2, &options2,
                                                                  sizeof(options2)));
        features.programmableSamplePositionsTier = uint32_t(options2.ProgrammableSamplePositionsTier);
        D3D12_FEATURE_DATA_D3D12_OPTIONS5 options5{};
        features.options5 = SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options5,
                                                                  sizeof(options5)));
        features.raytracingTier = uint32_t(options5.RaytracingTier);
        D3D12_FEATURE_DATA_ARCHITECTURE1 architecture{};
        features.architecture1 = SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_ARCHITECTURE1, &architecture,
                                                                       sizeof(architecture)));
        features.uma = architecture.UMA != 0;
        features.dedicatedVideoMemory = desc.DedicatedVideoMemory;
        const std::string name = narrowD3D12Name(desc.Description, 128);

        const bool preferred = name == preferredDeviceName;
        // The comparison sees whether an adapter is already held and how much memory it has, so
        // the outcome builds up over the loop. A losing candidate is released at once.
        if (!d3d12AdapterWins(d3d_ != nullptr, chosenMemory, {name, uint64_t(desc.DedicatedVideoMemory)},
                              preferredDeviceName)) {
            device->Release();
            adapter->Release();
            continue;
        }
        // The earlier winner is let go before its pointers are overwritten; for the first winner
        // there is nothing to release. The references to the new device and adapter pass to the
        // members, so they are not released in the loop.
        releaseDevice();
        d3d_ = device;
        adapter_ = adapter;
        chosenMemory = desc.DedicatedVideoMemory;
        shaderModel_ = uint32_t(shaderModel.HighestShaderModel);
        capabilities_ = d3d12DeviceCapabilities(features);
        uma_ = capabilities_.uma;
        description_.name = name;
        description_.dedicatedVideoMemory = desc.DedicatedVideoMemory;
        description_.vendorId = desc.VendorId;
        LARGE_INTEGER driverVersion{};
        // Asking for IDXGIDevice support is the DXGI way to read the user-mode driver version,
        // packed into 64 bits. On failure the description keeps its initial value.
        if (SUCCEEDED(adapter->CheckInterfaceSupport(__uuidof(IDXGIDevice), &driverVersion))) {
            description_.driverVersion = uint64_t(driverVersion.QuadPart);
        }
        // An exact name match cannot be bettered, so the search stops. Otherwise every remaining
        // adapter is compared and the last winner stays.
        if (preferred) {
            break;
        }
    }
    if (d3d_ == nullptr) {
        fprintf(stderr, "Unable to create a D3D12 device with the required features.\n");
        return;
    }

    D3D12MA::ALLOCATOR_DESC allocatorDesc;
    // With the not-zeroed flag, fresh memory in the default pools may hold old contents, so
    // resources must be written before they are read. Multisampled textures each get a committed
    // allocation of their own.
    allocatorDesc.Flags = D3D12MA::ALLOCATOR_FLAG_DEFAULT_POOLS_NOT_ZEROED |
                          D3D12MA::ALLOCATOR_FLAG_MSAA_TEXTURES_ALWAYS_COMMITTED |
                          D3D12MA::ALLOCATOR_FLAG_DONT_PREFER_SMALL_BUFFERS_COMMITTED;
    allocatorDesc.pDevice = d3d_;
    allocatorDesc.pAdapter = adapter_;
    const HRESULT allocatorResult = D3D12MA::CreateAllocator(&allocatorDesc, &allocator_);
    if (FAILED(allocatorResult)) {
        fprintf(stderr, "D3D12MA::CreateAllocator failed with error code 0x%lX.\n",
                (unsigned long)(uint32_t)allocatorResult);
        allocator_ = nullptr;
        // The device is dropped along with the allocator, so a null d3d_ covers this failure too
        // and no device is left without an allocator.
        releaseDevice();
        return;
    }

    // Both layouts are built from otherwise empty descriptions, one global and one local. They
    // receive this device while its constructor is still running, so they may rely only on what
    // has been set up above.
    if (capabilities_.raytracing) {
        RenderPipelineLayoutDescription global;
        rtDummyGlobalPipelineLayout_ = std::make_unique<D3D12PipelineLayout>(this, global);
        RenderPipelineLayoutDescription local;
        local.isLocal = true;
        rtDummyLocalPipelineLayout_ = std::make_unique<D3D12PipelineLayout>(this, local);
    }

    // The heap constructors call d3d() immediately, so they must come after the device is chosen.
    // The first two heaps are shared by all descriptor sets, and their sizes cap what can be alive
    // at once: sets with 16 samplers each fill the 1024 sampler slots after 64 sets.
    viewHeapAllocator_ = std::make_unique<D3D12DescriptorHeapAllocator>(this, 65536, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    samplerHeapAllocator_ = std::make_unique<D3D12DescriptorHeapAllocator>(this, 1024, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
    colorTargetHeapAllocator_ = std::make_unique<D3D12DescriptorHeapAllocator>(this, 16384, D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    depthTargetHeapAllocator_ = std::make_unique<D3D12DescriptorHeapAllocator>(this, 16384, D3D12_DESCRIPTOR_HEAP_TYPE_DSV);

    // createBuffer draws GPU_UPLOAD buffers from this pool, so it exists under the same uma_
    // condition that is tested there.
    if (uma_) {
        RenderPoolDescription uploadPool;
        uploadPool.heapType = RenderHeapType::GPU_UPLOAD;
        customUploadPool_ = std::make_unique<D3D12Pool>(this, uploadPool, true);
    }

    // A zeroed description asks for a direct queue. This queue exists only to read the timestamp
    // frequency and is released at the end of the constructor.
    D3D12_COMMAND_QUEUE_DESC queueDesc{};
    ID3D12CommandQueue* queue = nullptr;
    const HRESULT queueResult = d3d_->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue));
    // Starts as a failure, so that a queue that could not be created also reaches the fallback
    // below.
    HRESULT frequencyResult = E_FAIL;
    if (FAILED(queueResult)) {
        printD3D12Failure("CreateCommandQueue", queueResult);
        queue = nullptr;
    } else {
        frequencyResult = queue->GetTimestampFrequency(&timestampFrequency_);
    }
    if (FAILED(frequencyResult)) {
        fprintf(stderr, "GetTimestampFrequency failed with error code 0x%lX. Timestamps will be inaccurate.\n",
                (unsigned long)(uint32_t)frequencyResult);
        // A frequency of 1 rather than 0 keeps a division of ticks by it defined, though the
        // resulting times mean nothing.
        timestampFrequency_ = 1;
    }
    releaseCom(queue);
}

void D3D12Device::releaseDevice() {
    if (d3d_ != nullptr) {
        // Release returns the references that remain. Anything above 0 means that an object made
        // on the device outlives it, which also explains a removed device turning up again in the
        // constructor. The pointer is cleared either way.
        const ULONG references = d3d_->Release();
        if (references != 0) {
            fprintf(stderr, "D3D12: the device ended with %lu references left: something made on it is still alive.\n",
                    (unsigned long)references);
        }
        d3d_ = nullptr;
    }
    releaseCom(adapter_);
}

// The order matters: the heaps, layouts and pool go first, then the allocator, and the device
// last. Released earlier, the device would still be referenced by its own members, and
// releaseDevice would report them as leaks.
D3D12Device::~D3D12Device() {
    viewHeapAllocator_.reset();
    samplerHeapAllocator_.reset();
    colorTargetHeapAllocator_.reset();
    depthTargetHeapAllocator_.reset();
    rtDummyGlobalPipelineLayout_.reset();
    rtDummyLocalPipelineLayout_.reset();
    customUploadPool_.reset();
    if (allocator_ != nullptr) {
        allocator_->Release();
        allocator_ = nullptr;
    }
    releaseDevice();
}

// Simulates a device loss once a deadline on the monotonic clock is reached; a deadline of 0 means
// that none is set. With a deadline of 5000000000 ns, the answer is false at 4999999999 and true
// from 5000000000 on.
bool D3D12Device::forcedLossExpired() {
    loseDeviceDeadline(lossDeadline_);
    const uint64_t deadline = lossDeadline_.load();
    if (deadline == 0 || velkor::platform::monotonic_ns() < deadline) {
        return false;
    }
    // exchange returns the previous value, so the message appears once even when several threads
    // poll at the same moment.
    if (!forcedLossReported_.exchange(true)) {
        fprintf(stderr, "vlarn: the device is lost, as VLARN_LOSE_DEVICE_AFTER asks.\n");
    }
    return true;
}

// A real removal is checked first and reported once with its reason; only then does the forced
// deadline count. Without a Direct3D device, the forced loss is the only one that can be seen.
// waitForCommandFence calls this after each timeout, so it has to stay cheap and callable from
// several threads.
bool D3D12Device::isLost() {
    if (d3d_ != nullptr) {
        const HRESULT reason = d3d_->GetDeviceRemovedReason();
        if (reason != S_OK) {
            if (!removalReported_.exchange(true)) {
                fprintf(stderr, "D3D12: the device was removed: %s (0x%08lX).\n", d3d12RemovedReasonName(reason),
                        (unsigned long)(uint32_t)reason);
            }
            return true;
        }
    }
    return forcedLossExpired();
}

// Returns a bit mask in which each sample count is its own bit, which works because only powers of
// two are tried: support for 1, 2, 4 and 8 samples gives 1 + 2 + 4 + 8 = 15. Needs a live device.
RenderSampleCounts D3D12Device::getSampleCountsSupported(RenderFormat format) const {
    RenderSampleCounts counts = 0;
    for (uint32_t n = 1; n <= 64; n *= 2) {
        D3D12_FEATURE_DATA_MULTISAMPLE_QUALITY_LEVELS levels{};
        levels.Format = DXGI_FORMAT(toDXGI(format));
        levels.SampleCount = n;
        levels.Flags = D3D12_MULTISAMPLE_QUALITY_LEVELS_FLAG_NONE;
        // The query can succeed for a count that the format does not support; zero quality levels
        // is how Direct3D says so, hence both tests.
        if (SUCCEEDED(d3d_->CheckFeatureSupport(D3D12_FEATURE_MULTISAMPLE_QUALITY_LEVELS, &levels, sizeof(levels))) &&
            levels.NumQualityLevels > 0) {
            counts |= n;
        }
    }
    return counts;
}

std::unique_ptr<RenderDescriptorSet> D3D12Device::createDescriptorSet(const RenderDescriptorSetDescription& description) {
    return std::make_unique<D3D12DescriptorSet>(this, description);
}

std::unique_ptr<RenderShader> D3D12Device::createShader(const void* data, uint64_t size, const char* entryPointName,
                                                        RenderShaderFormat format) {
    return std::make_unique<D3D12Shader>(this, data, size, entryPointName, format);
}

std::unique_ptr<RenderCommandQueue> D3D12Device::createCommandQueue(RenderCommandListType type) {
    return std::make_unique<D3D12CommandQueue>(this, type);
}

std::unique_ptr<RenderPipelineLayout> D3D12Device::createPipelineLayout(const RenderPipelineLayoutDescription& description) {
    return std::make_unique<D3D12PipelineLayout>(this, description);
}

std::unique_ptr<RenderBuffer> D3D12Device::createBuffer(const RenderBufferDescription& description) {
    // The custom pool is used only for GPU_UPLOAD buffers on unified memory; every other buffer
    // gets a null pool, as textures created directly on the device do.
    D3D12Pool* pool = description.heapType == RenderHeapType::GPU_UPLOAD && uma_ ? customUploadPool_.get() : nullptr;
    return std::make_unique<D3D12Buffer>(this, pool, description);
}

std::unique_ptr<RenderTexture> D3D12Device::createTexture(const RenderTextureDescription& description) {
    return std::make_unique<D3D12Texture>(this, nullptr, description);
}

std::unique_ptr<RenderPool> D3D12Device::createPool(const RenderPoolDescription& description) {
    return std::make_unique<D3D12Pool>(this, description, uma_);
}

std::unique_ptr<RenderQueryPool> D3D12Device::createQueryPool(uint32_t queryCount) {
    return std::make_unique<D3D12QueryPool>(this, queryCount);
}

std::unique_ptr<RenderCommandFence> D3D12Device::createCommandFence() {
    return std::make_unique<D3D12CommandFence>(this);
}

std::unique_ptr<RenderCommandSemaphore> D3D12Device::createCommandSemaphore() {
    return std::make_unique<D3D12CommandSemaphore>(this);
}

std::unique_ptr<RenderSampler> D3D12Device::createSampler(const RenderSamplerDescription& description) {
    return std::make_unique<D3D12Sampler>(this, d3d12SamplerFields(description));
}

std::unique_ptr<RenderPipeline> D3D12Device::createComputePipeline(const RenderComputePipelineDescription& description) {
    return std::make_unique<D3D12ComputePipeline>(this, description);
}

std::unique_ptr<RenderPipeline> D3D12Device::createGraphicsPipeline(const RenderGraphicsPipelineDescription& description) {
    return std::make_unique<D3D12GraphicsPipeline>(this, description);
}

std::unique_ptr<RenderFramebuffer> D3D12Device::createFramebuffer(const RenderFramebufferDescription& description) {
    return std::make_unique<D3D12Framebuffer>(this, description);
}

// The ray-tracing pipeline is not described anywhere yet, and a shader binding table needs its
// shader identifiers: neither is made.
std::unique_ptr<RenderPipeline> D3D12Device::createRaytracingPipeline(const RenderRaytracingPipelineDescription&,
                                                                      const RenderPipeline*) {
    return nullptr;
}
void D3D12Device::setShaderBindingTableInfo(RenderShaderBindingTableInfo&, const RenderShaderBindingGroups&,
                                            const RenderPipeline*) {}

std::unique_ptr<RenderAccelerationStructure> D3D12Device::createAccelerationStructure(
    const RenderAccelerationStructureDescription& description) {
    return std::make_unique<D3D12AccelerationStructure>(this, description);
}

namespace {

// The driver's prebuild sizes, rounded up to 256 bytes; 0 without a device.
void setPrebuildSizes(ID3D12Device8* device, const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& inputs,
                      uint64_t& scratchSize, uint64_t& accelerationStructureSize) {
    // Zeroed so that without a device both sizes come out as 0.
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO prebuild{};
    if (device != nullptr) {
        device->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &prebuild);
    }
    // Direct3D 12 requires acceleration structures and scratch memory to start on 256-byte
    // boundaries, so rounded sizes let several be packed one after another: 1000 becomes 1024, and
    // 256 stays 256.
    scratchSize = roundUpTo256(prebuild.ScratchDataSizeInBytes);
    accelerationStructureSize = roundUpTo256(prebuild.ResultDataMaxSizeInBytes);
}

} // namespace

void D3D12Device::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo& buildInfo,
                                            const RenderBottomLevelASMesh* meshes, uint32_t meshCount,
                                            bool preferFastBuild, bool preferFastTrace) {
    // Must run before the size query, because the inputs passed to the driver are derived from the
    // geometry stored in buildInfo by this call.
    fillD3D12BottomLevelASGeometry(buildInfo, meshes, meshCount, preferFastBuild, preferFastTrace);
    setPrebuildSizes(d3d_, d3d12BottomLevelASInputs(buildInfo), buildInfo.scratchSize,
                     buildInfo.accelerationStructureSize);
}

void D3D12Device::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo& buildInfo,
                                         const RenderTopLevelASInstance* instances, uint32_t instanceCount,
                                         bool preferFastBuild, bool preferFastTrace) {
    // D3D12_RAYTRACING_INSTANCE_DESC and the Vulkan instance record share one 64-byte layout.
    static_assert(sizeof(D3D12_RAYTRACING_INSTANCE_DESC) == 64);
    // The 3x4 float transform takes 48 bytes and the two packed 32-bit words 8 more, so the
    // address starts at 56 and ends the record at 64. If either assertion failed, the records
    // filled in below would be misread by the driver.
    static_assert(offsetof(D3D12_RAYTRACING_INSTANCE_DESC, AccelerationStructure) == 56);
    fillTopLevelASInstances(buildInfo, instances, instanceCount, preferFastBuild, preferFastTrace);
    // The driver sizes a top-level structure from the instance count and build flags without
    // reading the instances, so the query needs no uploaded instance data.
    setPrebuildSizes(d3d_, d3d12TopLevelASInputs(instanceCount, preferFastBuild, preferFastTrace, 0),
                     buildInfo.scratchSize, buildInfo.accelerationStructureSize);
}

} // namespace vlarn
