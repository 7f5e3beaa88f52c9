/*
 * Lets tests check which Direct3D 12 commands some code issues, and in what order, with no GPU or
 * device. Each command appends its method name to one ordered log, and a few also copy arguments
 * into typed lists that a test reads back through the public fields. Commands neither check their
 * order nor track pipeline state, so an illegal sequence is logged just like a legal one. Close
 * and Reset clear none of the recorded data. Lifetime follows COM reference counting, with the
 * creator holding the first reference.
 */
#pragma once
// A graphics command list in memory that records the calls the backend makes, by name and
// with the arguments the tests look at.
#include <string>
#include <vector>

#include "vlarn_d3d12/d3d12_headers.h"

namespace vlarn::testing {

// Derives from version 4 of the list interface because that one inherits from versions 1 to 3, so
// a single object serves callers of each. A pure virtual method left without an override would
// make the class abstract, and tests could not create it.
class FakeCommandList : public ID3D12GraphicsCommandList4 {
public:
    // Holds bare method names in the order issued. SetMarker, BeginEvent and EndEvent are logged
    // too, so a test that compares the whole sequence must expect them. QueryInterface, GetType,
    // SetName and the private data methods leave no entry.
    std::vector<std::string> calls;
    // One inner vector per ResourceBarrier call, so a test can tell one call with three barriers
    // from three calls with one each. The resource pointers inside are plain copies that hold no
    // reference.
    std::vector<std::vector<D3D12_RESOURCE_BARRIER>> barrierBatches;
    std::vector<std::vector<D3D12_SAMPLE_POSITION>> samplePositions; // one entry per SetSamplePositions
    // Entry n belongs to the nth IASetPrimitiveTopology in calls. Repeated values are kept, which
    // lets a test see a redundant set.
    std::vector<D3D12_PRIMITIVE_TOPOLOGY> topologies;
    std::vector<UINT> stencilRefs;
    // Holds the views of the latest call that passed a view array, replacing earlier ones. The
    // start slot is not kept, so views bound from slot 2 still begin at index 0 here.
    std::vector<D3D12_VERTEX_BUFFER_VIEW> vertexBuffers;
    // A flat list of pairs, with compute and graphics calls mixed in call order. Four values at
    // offset 0 followed by two values at offset 4 give {4, 0, 2, 4}, so the pair of call n,
    // counted from 0, starts at index 2 * n. The single-value calls add nothing here.
    std::vector<UINT> constants; // value count, destination offset of each constants call
    // These are shallow copies: pointers inside still refer to the caller's memory, which may be
    // gone after the call. Read the geometry from buildGeometries, not through
    // Inputs.pGeometryDescs.
    std::vector<D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC> builds;
    // The index counts bottom-level builds alone, so it can differ from the index in builds. After
    // a bottom, a top and a bottom build, builds has 3 entries and this list 2, and the geometry
    // of builds[2] is at index 1.
    std::vector<std::vector<D3D12_RAYTRACING_GEOMETRY_DESC>> buildGeometries; // of each bottom-level build

    virtual ~FakeCommandList() = default;

    // Hands out this same object for versions 1 to 4 of the interface. Other requests, including
    // IUnknown and the unnumbered list interface, get a null pointer and E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == __uuidof(ID3D12GraphicsCommandList1) || riid == __uuidof(ID3D12GraphicsCommandList2) ||
            riid == __uuidof(ID3D12GraphicsCommandList3) || riid == __uuidof(ID3D12GraphicsCommandList4)) {
            // The pointer handed out carries a reference of its own. Without it, the caller's
            // Release would use up the creator's reference and delete the list too early.
            AddRef();
            *object = static_cast<ID3D12GraphicsCommandList4*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is held in a local because the member no longer exists once the object has
        // deleted itself. A list that is not created with new must therefore keep its last
        // reference.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    // The object methods from here to GetDevice fail and are not logged, so a caller cannot get a
    // device from this list.
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetName(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID, void**) override { return E_NOTIMPL; }
    D3D12_COMMAND_LIST_TYPE STDMETHODCALLTYPE GetType() override { return D3D12_COMMAND_LIST_TYPE_DIRECT; }

    // The comma operator runs record, which returns nothing, and then yields S_OK. The list is not
    // marked as closed, so commands after Close are still logged.
    HRESULT STDMETHODCALLTYPE Close() override { return record("Close"), S_OK; }
    // Earlier entries stay, so commands from before and after a reset form one sequence with
    // "Reset" between them. An initial pipeline state passed here does not show up as a
    // SetPipelineState entry.
    HRESULT STDMETHODCALLTYPE Reset(ID3D12CommandAllocator*, ID3D12PipelineState*) override {
        return record("Reset"), S_OK;
    }
    void STDMETHODCALLTYPE ClearState(ID3D12PipelineState*) override { record("ClearState"); }
    // Draw, dispatch and copy arguments are not kept, so two draws with different vertex counts
    // look alike in calls.
    void STDMETHODCALLTYPE DrawInstanced(UINT, UINT, UINT, UINT) override { record("DrawInstanced"); }
    void STDMETHODCALLTYPE DrawIndexedInstanced(UINT, UINT, UINT, INT, UINT) override {
        record("DrawIndexedInstanced");
    }
    void STDMETHODCALLTYPE Dispatch(UINT, UINT, UINT) override { record("Dispatch"); }
    void STDMETHODCALLTYPE CopyBufferRegion(ID3D12Resource*, UINT64, ID3D12Resource*, UINT64, UINT64) override {
        record("CopyBufferRegion");
    }
    void STDMETHODCALLTYPE CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION*, UINT, UINT, UINT,
                                             const D3D12_TEXTURE_COPY_LOCATION*, const D3D12_BOX*) override {
        record("CopyTextureRegion");
    }
    void STDMETHODCALLTYPE CopyResource(ID3D12Resource*, ID3D12Resource*) override { record("CopyResource"); }
    void STDMETHODCALLTYPE CopyTiles(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*,
                                     const D3D12_TILE_REGION_SIZE*, ID3D12Resource*, UINT64,
                                     D3D12_TILE_COPY_FLAGS) override {
        record("CopyTiles");
    }
    void STDMETHODCALLTYPE ResolveSubresource(ID3D12Resource*, UINT, ID3D12Resource*, UINT, DXGI_FORMAT) override {
        record("ResolveSubresource");
    }
    void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY topology) override {
        record("IASetPrimitiveTopology");
        topologies.push_back(topology);
    }
    void STDMETHODCALLTYPE RSSetViewports(UINT, const D3D12_VIEWPORT*) override { record("RSSetViewports"); }
    void STDMETHODCALLTYPE RSSetScissorRects(UINT, const D3D12_RECT*) override { record("RSSetScissorRects"); }
    void STDMETHODCALLTYPE OMSetBlendFactor(const FLOAT[4]) override { record("OMSetBlendFactor"); }
    void STDMETHODCALLTYPE OMSetStencilRef(UINT reference) override {
        record("OMSetStencilRef");
        stencilRefs.push_back(reference);
    }
    void STDMETHODCALLTYPE SetPipelineState(ID3D12PipelineState*) override { record("SetPipelineState"); }
    // Reads count barriers through the pointer, which must be valid when count is above zero. A
    // call with count 0 is still logged and adds an empty batch.
    void STDMETHODCALLTYPE ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers) override {
        record("ResourceBarrier");
        barrierBatches.emplace_back(barriers, barriers + count);
    }
    void STDMETHODCALLTYPE ExecuteBundle(ID3D12GraphicsCommandList*) override { record("ExecuteBundle"); }
    void STDMETHODCALLTYPE SetDescriptorHeaps(UINT, ID3D12DescriptorHeap* const*) override {
        record("SetDescriptorHeaps");
    }
    void STDMETHODCALLTYPE SetComputeRootSignature(ID3D12RootSignature*) override {
        record("SetComputeRootSignature");
    }
    void STDMETHODCALLTYPE SetGraphicsRootSignature(ID3D12RootSignature*) override {
        record("SetGraphicsRootSignature");
    }
    void STDMETHODCALLTYPE SetComputeRootDescriptorTable(UINT, D3D12_GPU_DESCRIPTOR_HANDLE) override {
        record("SetComputeRootDescriptorTable");
    }
    void STDMETHODCALLTYPE SetGraphicsRootDescriptorTable(UINT, D3D12_GPU_DESCRIPTOR_HANDLE) override {
        record("SetGraphicsRootDescriptorTable");
    }
    void STDMETHODCALLTYPE SetComputeRoot32BitConstant(UINT, UINT, UINT) override {
        record("SetComputeRoot32BitConstant");
    }
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstant(UINT, UINT, UINT) override {
        record("SetGraphicsRoot32BitConstant");
    }
    // The source pointer is not read, so a test can check the size and place of an update but not
    // its values.
    void STDMETHODCALLTYPE SetComputeRoot32BitConstants(UINT, UINT count, const void*, UINT offset) override {
        record("SetComputeRoot32BitConstants");
        constants.insert(constants.end(), {count, offset});
    }
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstants(UINT, UINT count, const void*, UINT offset) override {
        record("SetGraphicsRoot32BitConstants");
        constants.insert(constants.end(), {count, offset});
    }
    void STDMETHODCALLTYPE SetComputeRootConstantBufferView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        record("SetComputeRootConstantBufferView");
    }
    void STDMETHODCALLTYPE SetGraphicsRootConstantBufferView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        record("SetGraphicsRootConstantBufferView");
    }
    void STDMETHODCALLTYPE SetComputeRootShaderResourceView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        record("SetComputeRootShaderResourceView");
    }
    void STDMETHODCALLTYPE SetGraphicsRootShaderResourceView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        record("SetGraphicsRootShaderResourceView");
    }
    void STDMETHODCALLTYPE SetComputeRootUnorderedAccessView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        record("SetComputeRootUnorderedAccessView");
    }
    void STDMETHODCALLTYPE SetGraphicsRootUnorderedAccessView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override {
        record("SetGraphicsRootUnorderedAccessView");
    }
    void STDMETHODCALLTYPE IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW*) override { record("IASetIndexBuffer"); }
    void STDMETHODCALLTYPE IASetVertexBuffers(UINT, UINT count, const D3D12_VERTEX_BUFFER_VIEW* views) override {
        record("IASetVertexBuffers");
        // Direct3D 12 accepts null here to unbind slots. Such a call is logged but leaves
        // vertexBuffers as it was, so the unbinding shows in calls alone.
        if (views != nullptr) {
            vertexBuffers.assign(views, views + count);
        }
    }
    void STDMETHODCALLTYPE SOSetTargets(UINT, UINT, const D3D12_STREAM_OUTPUT_BUFFER_VIEW*) override {
        record("SOSetTargets");
    }
    void STDMETHODCALLTYPE OMSetRenderTargets(UINT, const D3D12_CPU_DESCRIPTOR_HANDLE*, BOOL,
                                              const D3D12_CPU_DESCRIPTOR_HANDLE*) override {
        record("OMSetRenderTargets");
    }
    void STDMETHODCALLTYPE ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE, D3D12_CLEAR_FLAGS, FLOAT, UINT8, UINT,
                                                 const D3D12_RECT*) override {
        record("ClearDepthStencilView");
    }
    void STDMETHODCALLTYPE ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE, const FLOAT[4], UINT,
                                                 const D3D12_RECT*) override {
        record("ClearRenderTargetView");
    }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE,
                                                        ID3D12Resource*, const UINT[4], UINT,
                                                        const D3D12_RECT*) override {
        record("ClearUnorderedAccessViewUint");
    }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE,
                                                         ID3D12Resource*, const FLOAT[4], UINT,
                                                         const D3D12_RECT*) override {
        record("ClearUnorderedAccessViewFloat");
    }
    void STDMETHODCALLTYPE DiscardResource(ID3D12Resource*, const D3D12_DISCARD_REGION*) override {
        record("DiscardResource");
    }
    void STDMETHODCALLTYPE BeginQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT) override { record("BeginQuery"); }
    void STDMETHODCALLTYPE EndQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT) override { record("EndQuery"); }
    void STDMETHODCALLTYPE ResolveQueryData(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT, UINT, ID3D12Resource*,
                                            UINT64) override {
        record("ResolveQueryData");
    }
    void STDMETHODCALLTYPE SetPredication(ID3D12Resource*, UINT64, D3D12_PREDICATION_OP) override {
        record("SetPredication");
    }
    void STDMETHODCALLTYPE SetMarker(UINT, const void*, UINT) override { record("SetMarker"); }
    void STDMETHODCALLTYPE BeginEvent(UINT, const void*, UINT) override { record("BeginEvent"); }
    void STDMETHODCALLTYPE EndEvent() override { record("EndEvent"); }
    void STDMETHODCALLTYPE ExecuteIndirect(ID3D12CommandSignature*, UINT, ID3D12Resource*, UINT64, ID3D12Resource*,
                                           UINT64) override {
        record("ExecuteIndirect");
    }

    // The commands from here on come from the numbered interfaces. They share the one log, so a
    // test sees their order relative to the base commands whichever interface pointer the caller
    // used.
    void STDMETHODCALLTYPE AtomicCopyBufferUINT(ID3D12Resource*, UINT64, ID3D12Resource*, UINT64, UINT,
                                                ID3D12Resource* const*,
                                                const D3D12_SUBRESOURCE_RANGE_UINT64*) override {
        record("AtomicCopyBufferUINT");
    }
    void STDMETHODCALLTYPE AtomicCopyBufferUINT64(ID3D12Resource*, UINT64, ID3D12Resource*, UINT64, UINT,
                                                  ID3D12Resource* const*,
                                                  const D3D12_SUBRESOURCE_RANGE_UINT64*) override {
        record("AtomicCopyBufferUINT64");
    }
    void STDMETHODCALLTYPE OMSetDepthBounds(FLOAT, FLOAT) override { record("OMSetDepthBounds"); }
    void STDMETHODCALLTYPE SetSamplePositions(UINT samples, UINT pixels, D3D12_SAMPLE_POSITION* positions) override {
        record("SetSamplePositions");
        // Added before the null check so that each call gets an entry. Null positions, which in
        // Direct3D 12 restore the default pattern, leave that entry empty.
        samplePositions.emplace_back();
        if (positions != nullptr) {
            // The array covers each sample of each pixel: 4 samples over 4 pixels give 16
            // positions in one entry.
            samplePositions.back().assign(positions, positions + samples * pixels);
        }
    }
    void STDMETHODCALLTYPE ResolveSubresourceRegion(ID3D12Resource*, UINT, UINT, UINT, ID3D12Resource*, UINT,
                                                    D3D12_RECT*, DXGI_FORMAT, D3D12_RESOLVE_MODE) override {
        record("ResolveSubresourceRegion");
    }
    void STDMETHODCALLTYPE SetViewInstanceMask(UINT) override { record("SetViewInstanceMask"); }

    void STDMETHODCALLTYPE WriteBufferImmediate(UINT, const D3D12_WRITEBUFFERIMMEDIATE_PARAMETER*,
                                                const D3D12_WRITEBUFFERIMMEDIATE_MODE*) override {
        record("WriteBufferImmediate");
    }
    void STDMETHODCALLTYPE SetProtectedResourceSession(ID3D12ProtectedResourceSession*) override {
        record("SetProtectedResourceSession");
    }
    // Begin and end are not matched against each other. A test that cares about pairing has to
    // check it from the order in calls.
    void STDMETHODCALLTYPE BeginRenderPass(UINT, const D3D12_RENDER_PASS_RENDER_TARGET_DESC*,
                                           const D3D12_RENDER_PASS_DEPTH_STENCIL_DESC*,
                                           D3D12_RENDER_PASS_FLAGS) override {
        record("BeginRenderPass");
    }
    void STDMETHODCALLTYPE EndRenderPass() override { record("EndRenderPass"); }
    void STDMETHODCALLTYPE InitializeMetaCommand(ID3D12MetaCommand*, const void*, SIZE_T) override {
        record("InitializeMetaCommand");
    }
    void STDMETHODCALLTYPE ExecuteMetaCommand(ID3D12MetaCommand*, const void*, SIZE_T) override {
        record("ExecuteMetaCommand");
    }
    void STDMETHODCALLTYPE BuildRaytracingAccelerationStructure(
        const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC* desc, UINT,
        const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC*) override {
        record("BuildRaytracingAccelerationStructure");
        // The description is read at once, so it must not be null. The postbuild descriptions that
        // come with it are dropped.
        builds.push_back(*desc);
        // In a top-level build, NumDescs counts instances and the same union holds their GPU
        // address, so reading it as a geometry pointer would go to meaningless memory.
        if (desc->Inputs.Type == D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL) {
            // Copies NumDescs descriptions from a contiguous array, so the caller must use the
            // plain array layout and not the array of pointers. The copy stays valid after the
            // caller's array is gone.
            buildGeometries.emplace_back(desc->Inputs.pGeometryDescs, desc->Inputs.pGeometryDescs + desc->Inputs.NumDescs);
        }
    }
    void STDMETHODCALLTYPE EmitRaytracingAccelerationStructurePostbuildInfo(
        const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC*, UINT,
        const D3D12_GPU_VIRTUAL_ADDRESS*) override {
        record("EmitRaytracingAccelerationStructurePostbuildInfo");
    }
    void STDMETHODCALLTYPE CopyRaytracingAccelerationStructure(D3D12_GPU_VIRTUAL_ADDRESS, D3D12_GPU_VIRTUAL_ADDRESS,
                                                               D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE) override {
        record("CopyRaytracingAccelerationStructure");
    }
    void STDMETHODCALLTYPE SetPipelineState1(ID3D12StateObject*) override { record("SetPipelineState1"); }
    void STDMETHODCALLTYPE DispatchRays(const D3D12_DISPATCH_RAYS_DESC*) override { record("DispatchRays"); }

private:
    // Commands that also keep arguments call this first and store them in the same call, which
    // keeps the name log and the typed lists in step.
    void record(const char* name) { calls.emplace_back(name); }
    // Starts at 1 for the creator. The count is not atomic, so references must not be added or
    // released from several threads at once.
    ULONG references_ = 1;
};

} // namespace vlarn::testing
