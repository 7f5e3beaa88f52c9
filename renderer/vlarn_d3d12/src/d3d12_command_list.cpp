/*
 * Records rendering commands into a Direct3D 12 command list. begin() resets the allocator and the
 * list, the other public methods record, and end() closes the list and forgets the bound state. A
 * pipeline layout must be set before the push constants and descriptor sets that are looked up in
 * it, and a framebuffer must be bound before a clear. Topology, stencil reference and the
 * framebuffer's sample positions are list state in Direct3D 12, so they are remembered here and
 * set late, when a draw needs them; clears apply the sample positions too.
 */
#include "vlarn_d3d12/d3d12_command_list.h"

#include <vector>

#include "vlarn_d3d12/d3d12_com.h"
#include "vlarn_d3d12/d3d12_command_queue.h"
#include "vlarn_d3d12/d3d12_descriptor.h"
#include "vlarn_d3d12/d3d12_device.h"
#include "vlarn_d3d12/d3d12_framebuffer.h"
#include "vlarn_d3d12/d3d12_logic.h"
#include "vlarn_d3d12/d3d12_pipeline.h"
#include "vlarn_d3d12/d3d12_pipeline_layout.h"
#include "vlarn_d3d12/d3d12_query_pool.h"
#include "vlarn_d3d12/d3d12_resource.h"

namespace vlarn {

// Viewports, rectangles and boxes are handed to Direct3D by reinterpret_cast. These checks catch a
// difference in size only; field order and field types have to be kept in step by hand.
static_assert(sizeof(RenderViewport) == sizeof(D3D12_VIEWPORT));
static_assert(sizeof(RenderRect) == sizeof(D3D12_RECT));
static_assert(sizeof(RenderBox) == sizeof(D3D12_BOX));

namespace {

// Reused between calls to save allocations, and kept per thread so that lists recorded on
// different threads do not share them. The contents last only for the call that filled them, and
// each user clears first.
thread_local std::vector<D3D12_RESOURCE_BARRIER> barrierScratch;
thread_local std::vector<D3D12_VERTEX_BUFFER_VIEW> vertexViewScratch;

D3D12Buffer* bufferOf(const RenderBuffer* buffer) {
    return const_cast<D3D12Buffer*>(static_cast<const D3D12Buffer*>(buffer));
}

D3D12Texture* textureOf(const RenderTexture* texture) {
    return const_cast<D3D12Texture*>(static_cast<const D3D12Texture*>(texture));
}

ID3D12Resource* resourceOf(const RenderBuffer* buffer) {
    return buffer != nullptr ? static_cast<const D3D12Buffer*>(buffer)->d3d : nullptr;
}

ID3D12Resource* resourceOf(const RenderTexture* texture) {
    return texture != nullptr ? static_cast<const D3D12Texture*>(texture)->d3d : nullptr;
}

// A reference without a buffer gives 0 and its offset is dropped, so callers can test for 0. A
// buffer at 0x10000 with an offset of 0x100 gives 0x10100.
uint64_t addressOf(const RenderBufferReference& reference) {
    ID3D12Resource* resource = resourceOf(reference.ref);
    return resource != nullptr ? resource->GetGPUVirtualAddress() + reference.offset : 0;
}

bool hasCustomSamplePositions(const D3D12Texture* texture) {
    return texture != nullptr && texture->desc.multisampling.sampleLocationsEnabled;
}

D3D12_TEXTURE_COPY_LOCATION copyLocation(const RenderTextureCopyLocation& location) {
    if (location.type == RenderTextureCopyType::PLACED_FOOTPRINT) {
        return d3d12FootprintCopyLocation(resourceOf(location.buffer), location);
    }
    D3D12_TEXTURE_COPY_LOCATION l{};
    l.pResource = resourceOf(location.texture);
    l.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    l.SubresourceIndex = location.subresource.index;
    return l;
}

} // namespace

// Creates the allocator and the list for the queue's type. If the list cannot be created, d3d is
// null and the recording methods check for that; the allocator already made is still released by
// the destructor.
D3D12CommandList::D3D12CommandList(D3D12CommandQueue* queue) : queue_(queue) {
    const auto type = toD3D12CommandListType(queue->type());
    ID3D12Device8* d3dDevice = device()->d3d();
    if (!type || d3dDevice == nullptr) {
        return;
    }
    HRESULT result = d3dDevice->CreateCommandAllocator(*type, IID_PPV_ARGS(&commandAllocator));
    if (FAILED(result)) {
        printD3D12Failure("CreateCommandAllocator", result);
        commandAllocator = nullptr;
        return;
    }
    result = d3dDevice->CreateCommandList(0, *type, commandAllocator, nullptr, IID_PPV_ARGS(&d3d));
    if (FAILED(result)) {
        printD3D12Failure("CreateCommandList", result);
        d3d = nullptr;
        return;
    }
    queryNewerInterfaces();
    // A new list starts out open, but begin() resets it, and Reset needs a closed list.
    d3d->Close();
}

// Takes over an existing list and allocator: no reference is added here, yet the destructor
// releases both, so the caller gives up its own. The list is not closed here and must be closed
// before begin().
D3D12CommandList::D3D12CommandList(D3D12CommandQueue* queue, ID3D12GraphicsCommandList* list,
                                   ID3D12CommandAllocator* allocator)
    : d3d(list), commandAllocator(allocator), queue_(queue) {
    if (d3d != nullptr) {
        queryNewerInterfaces();
    }
}

// Needs a non-null d3d. The methods for sample positions and region resolves use d3d1, those for
// ray tracing use d3d4, and they return without recording when it is null. Each successful query
// adds a reference that the destructor gives back.
void D3D12CommandList::queryNewerInterfaces() {
    if (FAILED(d3d->QueryInterface(IID_PPV_ARGS(&d3d1)))) {
        d3d1 = nullptr;
    }
    if (FAILED(d3d->QueryInterface(IID_PPV_ARGS(&d3d4)))) {
        d3d4 = nullptr;
    }
}

D3D12CommandList::~D3D12CommandList() {
    releaseCom(d3d4);
    releaseCom(d3d1);
    releaseCom(d3d);
    releaseCom(commandAllocator);
}

D3D12Device* D3D12CommandList::device() const {
    return queue_->device();
}

void D3D12CommandList::begin() {
    if (d3d == nullptr) {
        return;
    }
    // This frees the memory of the commands recorded before, so the GPU must have finished with
    // them; nothing here waits for it.
    if (commandAllocator != nullptr) {
        commandAllocator->Reset();
    }
    d3d->Reset(commandAllocator, nullptr);
    open_ = true;
}

void D3D12CommandList::end() {
    if (d3d == nullptr) {
        return;
    }
    // This can record a command, so it has to come before Close.
    resetSamplePositions();
    d3d->Close();
    open_ = false;
    // The next Reset gives a list with no bindings, so the remembered values return to the same
    // start: topology undefined, stencil reference 0. If they stayed, prepareDraw and
    // bindDescriptorHeaps would skip calls that the fresh list needs.
    targetFramebuffer_ = nullptr;
    targetFramebufferSamplePositionsApplied_ = false;
    activeTopology_ = 0;
    activeStencilRef_ = 0;
    activeComputePipelineLayout_ = nullptr;
    activeGraphicsPipelineLayout_ = nullptr;
    activeGraphicsPipeline_ = nullptr;
    descriptorHeapsSet_ = false;
}

// Turns the requested stages, access and layouts into Direct3D states, collects the transitions
// and issues them in one call. Depth targets with custom sample positions are the exception: they
// are issued inside the loop, and so come before the whole batch, buffers included.
void D3D12CommandList::barriers(RenderBarrierStages stages, const RenderBufferBarrier* bufferBarriers,
                                uint32_t bufferBarriersCount, const RenderTextureBarrier* textureBarriers,
                                uint32_t textureBarriersCount) {
    const bool copyQueue = queue_->type() == RenderCommandListType::COPY;
    std::vector<D3D12_RESOURCE_BARRIER>& collected = barrierScratch;
    collected.clear();
    for (uint32_t i = 0; bufferBarriers != nullptr && i < bufferBarriersCount; i++) {
        D3D12Buffer* buffer = bufferOf(bufferBarriers[i].buffer);
        if (buffer == nullptr) {
            continue;
        }
        const bool write = (bufferBarriers[i].accessBits & uint32_t(D3D12Access::WRITE)) != 0;
        const D3D12_RESOURCE_STATES next = d3d12BufferState(stages, buffer->desc.flags, write);
        const bool unordered =
            (buffer->desc.flags & (RenderBufferFlag::ACCELERATION_STRUCTURE | RenderBufferFlag::UNORDERED_ACCESS)) != 0;
        collectD3D12Barrier(d3d != nullptr ? buffer->d3d : nullptr, buffer->resourceStates, next, copyQueue, unordered,
                            collected);
    }
    bool issuedAlone = false;
    for (uint32_t i = 0; textureBarriers != nullptr && i < textureBarriersCount; i++) {
        D3D12Texture* texture = textureOf(textureBarriers[i].texture);
        if (texture == nullptr) {
            continue;
        }
        const D3D12_RESOURCE_STATES next = d3d12TextureState(stages, textureBarriers[i].layout, texture->desc.flags);
        const bool unordered = (texture->desc.flags & RenderTextureFlag::UNORDERED_ACCESS) != 0;
        // The layout is stored on the texture when the barrier is recorded, not when the GPU runs
        // it, so lists that share a texture should be recorded in the order they will execute.
        texture->layout = textureBarriers[i].layout;
        const bool positioned = (texture->desc.flags & RenderTextureFlag::DEPTH_TARGET) &&
                                texture->desc.multisampling.sampleCount > 1 && hasCustomSamplePositions(texture);
        // Direct3D requires a depth surface with custom positions to change state while those
        // positions are set on the list. One batch runs under a single pattern, hence a separate
        // call for each such texture.
        if (positioned && d3d != nullptr && !copyQueue) {
            // A depth target with custom sample positions moves under its own positions.
            std::vector<D3D12_RESOURCE_BARRIER> alone;
            collectD3D12Barrier(texture->d3d, texture->resourceStates, next, copyQueue, unordered, alone);
            if (!alone.empty()) {
                setSamplePositions(texture);
                d3d->ResourceBarrier(UINT(alone.size()), alone.data());
                issuedAlone = true;
            }
            continue;
        }
        collectD3D12Barrier(d3d != nullptr ? texture->d3d : nullptr, texture->resourceStates, next, copyQueue,
                            unordered, collected);
    }
    // Puts the standard pattern back before the batch is issued. The reset also marks the
    // framebuffer's positions as not applied, so the next draw or clear sets them again. When no
    // barrier was issued alone, the positions in force stay.
    if (issuedAlone && activeSamplePositions_) {
        resetSamplePositions();
    }
    if (!collected.empty()) {
        d3d->ResourceBarrier(UINT(collected.size()), collected.data());
    }
}

void D3D12CommandList::dispatch(uint32_t x, uint32_t y, uint32_t z) {
    if (d3d != nullptr) {
        d3d->Dispatch(x, y, z);
    }
}

void D3D12CommandList::traceRays(uint32_t width, uint32_t height, uint32_t depth,
                                 const RenderBufferReference& shaderBindingTable,
                                 const RenderShaderBindingGroupsInfo& shaderBindingGroups) {
    const uint64_t table = addressOf(shaderBindingTable);
    if (d3d4 == nullptr || table == 0) {
        return;
    }
    const D3D12_DISPATCH_RAYS_DESC desc = d3d12DispatchRaysDesc(table, shaderBindingGroups, width, height, depth);
    d3d4->DispatchRays(&desc);
}

// Makes a call only where the pipeline's value differs from the one on the list. Two pipelines of
// the same topology set it once, and a first pipeline with stencil reference 0 sets none, since
// the list starts at 0. The draw methods check d3d before they come here.
void D3D12CommandList::prepareDraw() {
    if (activeGraphicsPipeline_ != nullptr) {
        if (activeGraphicsPipeline_->topology != activeTopology_) {
            d3d->IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY(activeGraphicsPipeline_->topology));
            activeTopology_ = activeGraphicsPipeline_->topology;
        }
        if (activeGraphicsPipeline_->stencilReference != activeStencilRef_) {
            d3d->OMSetStencilRef(activeGraphicsPipeline_->stencilReference);
            activeStencilRef_ = activeGraphicsPipeline_->stencilReference;
        }
    }
    applyFramebufferSamplePositions();
}

// Does its work once for a bound framebuffer, until setFramebuffer or a reset of the positions
// clears the flag. A depth target without custom positions leads to a reset, so a pattern left by
// an earlier target does not carry over to it.
void D3D12CommandList::applyFramebufferSamplePositions() {
    if (targetFramebuffer_ == nullptr || targetFramebufferSamplePositionsApplied_) {
        return;
    }
    if (targetFramebuffer_->depthTarget != nullptr) {
        setSamplePositions(targetFramebuffer_->depthTarget);
    }
    // Has to come last: setSamplePositions can go through resetSamplePositions, which sets this
    // flag to false.
    targetFramebufferSamplePositionsApplied_ = true;
}

// Sets the texture's own positions, or returns to the standard ones when the texture is null or
// has none. The pattern stays on the list until changed, so callers that need it for a single copy
// or resolve reset it afterwards.
void D3D12CommandList::setSamplePositions(const D3D12Texture* texture) {
    if (d3d1 == nullptr) {
        return;
    }
    if (texture != nullptr && hasCustomSamplePositions(texture)) {
        const RenderMultisampling& ms = texture->desc.multisampling;
        D3D12_SAMPLE_POSITION positions[RenderMultisampling::MaxLocations];
        const uint32_t count = ms.sampleCount < RenderMultisampling::MaxLocations ? ms.sampleCount
                                                                                   : RenderMultisampling::MaxLocations;
        // Grid cells run from 0 to 7 on each axis: 0 gives -7, 3 gives -1, 4 gives 1 and 7 gives
        // 7, all within the -8 to 7 that Direct3D accepts.
        for (uint32_t i = 0; i < count; i++) {
            // Cell centres of the 8 x 8 grid, in 1/16 pixel from the pixel's centre.
            positions[i] = {int8_t(ms.sampleLocations[i].x * 2 - 7), int8_t(ms.sampleLocations[i].y * 2 - 7)};
        }
        d3d1->SetSamplePositions(count, 1, positions);
        activeSamplePositions_ = true;
    } else {
        resetSamplePositions();
    }
}

// Zero counts and a null pointer select the standard pattern; nothing is recorded when no custom
// one is active. Clearing the applied flag makes the next draw or clear bring back the positions
// of the bound framebuffer.
void D3D12CommandList::resetSamplePositions() {
    if (activeSamplePositions_ && d3d1 != nullptr) {
        d3d1->SetSamplePositions(0, 0, nullptr);
        activeSamplePositions_ = false;
        targetFramebufferSamplePositionsApplied_ = false;
    }
}

void D3D12CommandList::drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount,
                                     uint32_t startVertexLocation, uint32_t startInstanceLocation) {
    if (d3d == nullptr) {
        return;
    }
    prepareDraw();
    d3d->DrawInstanced(vertexCountPerInstance, instanceCount, startVertexLocation, startInstanceLocation);
}

void D3D12CommandList::drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount,
                                            uint32_t startIndexLocation, int32_t baseVertexLocation,
                                            uint32_t startInstanceLocation) {
    if (d3d == nullptr) {
        return;
    }
    prepareDraw();
    d3d->DrawIndexedInstanced(indexCountPerInstance, instanceCount, startIndexLocation, baseVertexLocation,
                              startInstanceLocation);
}

// Binds the native pipeline at once, while topology and stencil reference wait for prepareDraw. A
// list has one pipeline slot for compute and graphics, so after a compute pipeline the graphics
// one must be set again before drawing, even though activeGraphicsPipeline_ keeps its value.
void D3D12CommandList::setPipeline(const RenderPipeline* pipeline) {
    const auto* d3dPipeline = static_cast<const D3D12Pipeline*>(pipeline);
    if (d3d == nullptr || d3dPipeline == nullptr) {
        return;
    }
    switch (d3dPipeline->type) {
    case D3D12Pipeline::Type::COMPUTE: {
        const auto* compute = static_cast<const D3D12ComputePipeline*>(d3dPipeline);
        if (compute->d3d != nullptr) {
            d3d->SetPipelineState(compute->d3d);
        }
        break;
    }
    case D3D12Pipeline::Type::GRAPHICS: {
        const auto* graphics = static_cast<const D3D12GraphicsPipeline*>(d3dPipeline);
        if (graphics->d3d != nullptr) {
            d3d->SetPipelineState(graphics->d3d);
        }
        activeGraphicsPipeline_ = graphics;
        break;
    }
    default:
        // This backend makes no ray-tracing pipelines.
        break;
    }
}

// The layout is remembered because setComputePushConstants and setComputeDescriptorSet look things
// up in it; without one they do nothing.
void D3D12CommandList::setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    const auto* layout = static_cast<const D3D12PipelineLayout*>(pipelineLayout);
    if (d3d == nullptr || layout == nullptr) {
        return;
    }
    d3d->SetComputeRootSignature(layout->rootSignature);
    activeComputePipelineLayout_ = layout;
}

// rangeIndex is used directly as the root parameter index, so the layout must place its push
// constant ranges first among the root parameters, in order. The offset applies to the destination
// only: data points to the first value to write.
void D3D12CommandList::setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
    const D3D12PipelineLayout* layout = activeComputePipelineLayout_;
    if (d3d == nullptr || layout == nullptr || rangeIndex >= layout->pushConstantRanges.size() || data == nullptr) {
        return;
    }
    const D3D12PushConstantWrite write = d3d12PushConstantWrite(layout->pushConstantRanges[rangeIndex].size, offset, size);
    d3d->SetComputeRoot32BitConstants(rangeIndex, write.valueCount, data, write.destinationOffset);
}

// A list can have one view heap and one sampler heap bound, and changing them invalidates tables
// already set. Both are therefore bound once per recording, ahead of the first table.
void D3D12CommandList::bindDescriptorHeaps() {
    if (descriptorHeapsSet_) {
        return;
    }
    ID3D12DescriptorHeap* heaps[] = {device()->viewHeapAllocator()->heap(), device()->samplerHeapAllocator()->heap()};
    d3d->SetDescriptorHeaps(2, heaps);
    descriptorHeapsSet_ = true;
}

// Views and samplers live in separate heaps, so a set becomes up to two tables, each starting at
// the first descriptor of the set's run. A set with views and no samplers binds one table; the
// root index of an empty run is not read. Nothing is bound without a layout or when setIndex
// reaches setCount.
void D3D12CommandList::setDescriptorTables(RenderDescriptorSet* descriptorSet, uint32_t setIndex,
                                           const D3D12PipelineLayout* layout, bool graphics) {
    const auto* set = static_cast<const D3D12DescriptorSet*>(descriptorSet);
    if (d3d == nullptr || set == nullptr || layout == nullptr || setIndex >= layout->setCount) {
        return;
    }
    bindDescriptorHeaps();
    auto bind = [this, graphics](uint32_t parameter, D3D12_GPU_DESCRIPTOR_HANDLE handle) {
        if (graphics) {
            d3d->SetGraphicsRootDescriptorTable(parameter, handle);
        } else {
            d3d->SetComputeRootDescriptorTable(parameter, handle);
        }
    };
    if (set->viewRunLength() > 0) {
        bind(layout->setViewRootIndices[setIndex], device()->viewHeapAllocator()->getGPUHandleAt(set->viewRunStart()));
    }
    if (set->samplerRunLength() > 0) {
        bind(layout->setSamplerRootIndices[setIndex],
             device()->samplerHeapAllocator()->getGPUHandleAt(set->samplerRunStart()));
    }
}

void D3D12CommandList::setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    setDescriptorTables(descriptorSet, setIndex, activeComputePipelineLayout_, false);
}

void D3D12CommandList::setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    const auto* layout = static_cast<const D3D12PipelineLayout*>(pipelineLayout);
    if (d3d == nullptr || layout == nullptr) {
        return;
    }
    d3d->SetGraphicsRootSignature(layout->rootSignature);
    activeGraphicsPipelineLayout_ = layout;
}

void D3D12CommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                uint32_t size) {
    const D3D12PipelineLayout* layout = activeGraphicsPipelineLayout_;
    if (d3d == nullptr || layout == nullptr || rangeIndex >= layout->pushConstantRanges.size() || data == nullptr) {
        return;
    }
    const D3D12PushConstantWrite write = d3d12PushConstantWrite(layout->pushConstantRanges[rangeIndex].size, offset, size);
    d3d->SetGraphicsRoot32BitConstants(rangeIndex, write.valueCount, data, write.destinationOffset);
}

void D3D12CommandList::setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    setDescriptorTables(descriptorSet, setIndex, activeGraphicsPipelineLayout_, true);
}

// Binds a buffer by address, without a descriptor heap. rootDescriptorIndex counts the layout's
// root descriptors; the layout's table turns it into the real root parameter and a kind: 1 for a
// constant buffer, 2 for a shader resource, 3 for unordered access. Other kinds are ignored.
void D3D12CommandList::setGraphicsRootDescriptor(const RenderBufferReference& bufferReference,
                                                 uint32_t rootDescriptorIndex) {
    const D3D12PipelineLayout* layout = activeGraphicsPipelineLayout_;
    const uint64_t address = addressOf(bufferReference);
    if (d3d == nullptr || layout == nullptr || address == 0 ||
        rootDescriptorIndex >= layout->rootDescriptorRootIndicesAndTypes.size()) {
        return;
    }
    const auto [parameter, type] = layout->rootDescriptorRootIndicesAndTypes[rootDescriptorIndex];
    switch (type) {
    case 1: d3d->SetGraphicsRootConstantBufferView(parameter, address); break;
    case 2: d3d->SetGraphicsRootShaderResourceView(parameter, address); break;
    case 3: d3d->SetGraphicsRootUnorderedAccessView(parameter, address); break;
    default: break;
    }
}

// Direct3D 12 ray tracing takes its bindings from the compute root signature, so the ray tracing
// setters go through the compute ones. Setting a ray tracing layout therefore replaces the active
// compute layout.
void D3D12CommandList::setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    setComputePipelineLayout(pipelineLayout);
}

void D3D12CommandList::setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                  uint32_t size) {
    setComputePushConstants(rangeIndex, data, offset, size);
}

void D3D12CommandList::setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    setComputeDescriptorSet(descriptorSet, setIndex);
}

void D3D12CommandList::setIndexBuffer(const RenderIndexBufferView* view) {
    if (d3d == nullptr) {
        return;
    }
    if (view == nullptr) {
        d3d->IASetIndexBuffer(nullptr);
        return;
    }
    D3D12_INDEX_BUFFER_VIEW d3dView{};
    d3dView.BufferLocation = addressOf(view->buffer);
    d3dView.SizeInBytes = view->size;
    d3dView.Format = DXGI_FORMAT(toDXGI(view->format));
    d3d->IASetIndexBuffer(&d3dView);
}

// A null views pointer clears viewCount slots from startSlot on. Strides belong to the view in
// Direct3D 12, so each is looked up by absolute slot: with startSlot 2, the second view asks for
// slot 3. viewCount is also passed as the length of inputSlots.
void D3D12CommandList::setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                                        const RenderInputSlot* inputSlots) {
    if (d3d == nullptr) {
        return;
    }
    if (views == nullptr) {
        d3d->IASetVertexBuffers(startSlot, viewCount, nullptr);
        return;
    }
    std::vector<D3D12_VERTEX_BUFFER_VIEW>& d3dViews = vertexViewScratch;
    d3dViews.clear();
    for (uint32_t i = 0; i < viewCount; i++) {
        D3D12_VERTEX_BUFFER_VIEW v{};
        v.BufferLocation = addressOf(views[i].buffer);
        v.SizeInBytes = views[i].size;
        v.StrideInBytes = d3d12InputSlotStride(startSlot + i, inputSlots, viewCount);
        d3dViews.push_back(v);
    }
    d3d->IASetVertexBuffers(startSlot, viewCount, d3dViews.data());
}

// A count of 0 is raised to 1, so a non-null pointer must refer to at least one viewport.
// setScissors follows the same rule.
void D3D12CommandList::setViewports(const RenderViewport* viewports, uint32_t count) {
    if (d3d == nullptr || viewports == nullptr) {
        return;
    }
    d3d->RSSetViewports(count < 2 ? 1 : count, reinterpret_cast<const D3D12_VIEWPORT*>(viewports));
}

void D3D12CommandList::setScissors(const RenderRect* scissorRects, uint32_t count) {
    if (d3d == nullptr || scissorRects == nullptr) {
        return;
    }
    d3d->RSSetScissorRects(count < 2 ? 1 : count, reinterpret_cast<const D3D12_RECT*>(scissorRects));
}

// The framebuffer's sample positions are not set here; clearing the flag leaves them to the next
// draw or clear. A null framebuffer unbinds all targets.
void D3D12CommandList::setFramebuffer(const RenderFramebuffer* framebuffer) {
    if (d3d == nullptr) {
        return;
    }
    const auto* target = static_cast<const D3D12Framebuffer*>(framebuffer);
    targetFramebuffer_ = target;
    targetFramebufferSamplePositionsApplied_ = false;
    if (target == nullptr) {
        d3d->OMSetRenderTargets(0, nullptr, FALSE, nullptr);
        return;
    }
    const uint32_t colorCount = target->bindableColorCount();
    const bool hasDepth = target->depthHeapIndex >= 0;
    // The FALSE says that the color handles are an array of separate handles, not the start of one
    // contiguous range. A negative heap index means there is no depth view, and null is passed.
    d3d->OMSetRenderTargets(colorCount, colorCount > 0 ? target->colorHandles.data() : nullptr, FALSE,
                            hasDepth ? &target->depthHandle : nullptr);
}

void D3D12CommandList::setDepthBias(float, float, float) {
    // Depth bias is part of the pipeline state in this backend.
}

// An attachment that is out of range or has a negative heap index is skipped. Null clearRects
// forces the count to 0, which clears the whole view.
void D3D12CommandList::clearColor(uint32_t attachmentIndex, const float colorValue[4], const RenderRect* clearRects,
                                  uint32_t clearRectsCount) {
    if (d3d == nullptr || targetFramebuffer_ == nullptr || attachmentIndex >= targetFramebuffer_->colorHandles.size() ||
        targetFramebuffer_->colorHeapIndices[attachmentIndex] < 0) {
        return;
    }
    applyFramebufferSamplePositions();
    d3d->ClearRenderTargetView(targetFramebuffer_->colorHandles[attachmentIndex], colorValue,
                               clearRects != nullptr ? clearRectsCount : 0,
                               reinterpret_cast<const D3D12_RECT*>(clearRects));
}

void D3D12CommandList::clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                                  const RenderRect* clearRects, uint32_t clearRectsCount) {
    if (d3d == nullptr || targetFramebuffer_ == nullptr || targetFramebuffer_->depthHeapIndex < 0) {
        return;
    }
    // Direct3D expects a depth surface with custom positions to be cleared under those same
    // positions, so they are set first.
    applyFramebufferSamplePositions();
    uint32_t flags = 0;
    flags |= clearDepth ? D3D12_CLEAR_FLAG_DEPTH : 0;
    flags |= clearStencil ? D3D12_CLEAR_FLAG_STENCIL : 0;
    // The low eight bits of the stencil value are used: 0x1FF clears to 0xFF.
    d3d->ClearDepthStencilView(targetFramebuffer_->depthHandle, D3D12_CLEAR_FLAGS(flags), depthValue,
                               UINT8(stencilValue & 0xFF), clearRects != nullptr ? clearRectsCount : 0,
                               reinterpret_cast<const D3D12_RECT*>(clearRects));
}

void D3D12CommandList::copyBufferRegion(const RenderBufferReference& dstBuffer, const RenderBufferReference& srcBuffer,
                                        uint64_t size) {
    ID3D12Resource* dst = resourceOf(dstBuffer.ref);
    ID3D12Resource* src = resourceOf(srcBuffer.ref);
    if (d3d != nullptr && dst != nullptr && src != nullptr) {
        d3d->CopyBufferRegion(dst, dstBuffer.offset, src, srcBuffer.offset, size);
    }
}

// A null srcBox copies the whole source. The destination's custom positions hold for this copy
// only, and a destination without a texture uses the standard ones. The reset at the end lets the
// next draw apply the framebuffer's positions again.
void D3D12CommandList::copyTextureRegion(const RenderTextureCopyLocation& dstLocation,
                                         const RenderTextureCopyLocation& srcLocation, uint32_t dstX, uint32_t dstY,
                                         uint32_t dstZ, const RenderBox* srcBox) {
    const D3D12_TEXTURE_COPY_LOCATION dst = copyLocation(dstLocation);
    const D3D12_TEXTURE_COPY_LOCATION src = copyLocation(srcLocation);
    if (d3d == nullptr || dst.pResource == nullptr || src.pResource == nullptr) {
        return;
    }
    setSamplePositions(static_cast<const D3D12Texture*>(dstLocation.texture));
    d3d->CopyTextureRegion(&dst, dstX, dstY, dstZ, &src, reinterpret_cast<const D3D12_BOX*>(srcBox));
    resetSamplePositions();
}

void D3D12CommandList::copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) {
    ID3D12Resource* dst = resourceOf(dstBuffer);
    ID3D12Resource* src = resourceOf(srcBuffer);
    if (d3d != nullptr && dst != nullptr && src != nullptr) {
        d3d->CopyResource(dst, src);
    }
}

void D3D12CommandList::copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
    ID3D12Resource* dst = resourceOf(dstTexture);
    ID3D12Resource* src = resourceOf(srcTexture);
    if (d3d == nullptr || dst == nullptr || src == nullptr) {
        return;
    }
    setSamplePositions(static_cast<const D3D12Texture*>(dstTexture));
    d3d->CopyResource(dst, src);
    resetSamplePositions();
}

// Resolves subresource 0 into subresource 0, so other mips and array slices are not touched. The
// format comes from the destination.
void D3D12CommandList::resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
    ID3D12Resource* dst = resourceOf(dstTexture);
    ID3D12Resource* src = resourceOf(srcTexture);
    if (d3d == nullptr || dst == nullptr || src == nullptr) {
        return;
    }
    const auto* destination = static_cast<const D3D12Texture*>(dstTexture);
    setSamplePositions(destination);
    d3d->ResolveSubresource(dst, 0, src, 0, DXGI_FORMAT(toDXGI(destination->desc.format)));
    resetSamplePositions();
}

// Records nothing without d3d1; there is no fallback to a full resolve. A null srcRect takes the
// whole source subresource.
void D3D12CommandList::resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                                            const RenderTexture* srcTexture, const RenderRect* srcRect,
                                            uint32_t resolveMode) {
    ID3D12Resource* dst = resourceOf(dstTexture);
    ID3D12Resource* src = resourceOf(srcTexture);
    if (d3d1 == nullptr || dst == nullptr || src == nullptr) {
        return;
    }
    const auto* destination = static_cast<const D3D12Texture*>(dstTexture);
    setSamplePositions(destination);
    D3D12_RECT rect{};
    if (srcRect != nullptr) {
        rect = {srcRect->left, srcRect->top, srcRect->right, srcRect->bottom};
    }
    d3d1->ResolveSubresourceRegion(dst, 0, dstX, dstY, src, 0, srcRect != nullptr ? &rect : nullptr,
                                   DXGI_FORMAT(toDXGI(destination->desc.format)), toD3D12ResolveMode(resolveMode));
    resetSamplePositions();
}

// The result is written at the structure's offset inside its buffer. No barrier is recorded, so
// the caller must add one before a top-level build reads the result or the scratch memory is used
// again.
void D3D12CommandList::buildBottomLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                                          const RenderBufferReference& scratchBuffer,
                                          const RenderBottomLevelASBuildInfo& buildInfo) {
    const auto* structure = static_cast<const D3D12AccelerationStructure*>(dstAccelerationStructure);
    if (d3d4 == nullptr || structure == nullptr) {
        return;
    }
    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC desc =
        d3d12BuildDesc(d3d12BottomLevelASInputs(buildInfo), addressOf({structure->buffer, structure->offset}),
                       addressOf(scratchBuffer));
    d3d4->BuildRaytracingAccelerationStructure(&desc, 0, nullptr);
}

// The GPU reads the instance records when the list runs, so instancesBuffer must hold
// instanceCount of them by then, and the bottom-level structures they name must be built first.
void D3D12CommandList::buildTopLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                                       const RenderBufferReference& scratchBuffer,
                                       const RenderBufferReference& instancesBuffer,
                                       const RenderTopLevelASBuildInfo& buildInfo) {
    const auto* structure = static_cast<const D3D12AccelerationStructure*>(dstAccelerationStructure);
    if (d3d4 == nullptr || structure == nullptr) {
        return;
    }
    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC desc =
        d3d12BuildDesc(d3d12TopLevelASInputs(buildInfo.instanceCount, buildInfo.preferFastBuild,
                                             buildInfo.preferFastTrace, addressOf(instancesBuffer)),
                       addressOf({structure->buffer, structure->offset}), addressOf(scratchBuffer));
    d3d4->BuildRaytracingAccelerationStructure(&desc, 0, nullptr);
}

// The contents are undefined afterwards; the null region covers every subresource.
void D3D12CommandList::discardTexture(const RenderTexture* texture) {
    ID3D12Resource* resource = resourceOf(texture);
    if (d3d != nullptr && resource != nullptr) {
        d3d->DiscardResource(resource, nullptr);
    }
}

void D3D12CommandList::resetQueryPool(const RenderQueryPool*, uint32_t, uint32_t) {
    // Timestamp queries need no reset in this backend.
}

// A timestamp uses EndQuery alone, with no BeginQuery. The value is resolved at once into the
// readback buffer at eight bytes per query, so query 3 lands at byte 24. The CPU can read it only
// after the GPU has run the list.
void D3D12CommandList::writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) {
    const auto* pool = static_cast<const D3D12QueryPool*>(queryPool);
    if (d3d == nullptr || pool == nullptr || pool->d3d == nullptr || pool->readbackBuffer == nullptr ||
        pool->readbackBuffer->d3d == nullptr || queryIndex >= pool->results.size()) {
        return;
    }
    d3d->EndQuery(pool->d3d, D3D12_QUERY_TYPE_TIMESTAMP, queryIndex);
    d3d->ResolveQueryData(pool->d3d, D3D12_QUERY_TYPE_TIMESTAMP, queryIndex, 1, pool->readbackBuffer->d3d,
                          uint64_t(queryIndex) * 8);
}

} // namespace vlarn
