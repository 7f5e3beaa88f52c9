/*
 * Gives every resource a committed heap of its own behind an allocator interface. CreateAllocator
 * keeps the device for CreateResource, which turns the allocation description into heap settings
 * and wraps the new resource in an Allocation that holds one reference until it is destroyed. A
 * Pool serves as a source of heap settings; resources that name one still get separate heaps.
 */
#include "vlarn_d3d12/d3d12_allocator.h"

namespace D3D12MA {

Allocation::~Allocation() {
    if (resource_ != nullptr) {
        resource_->Release();
    }
}

CommittedHeap committedHeapFor(const ALLOCATION_DESC& allocDesc) {
    CommittedHeap heap{};
    // A custom pool overrides HeapType, which is then not read. The pool's heap flags and the
    // extra flags are combined with OR.
    if (allocDesc.CustomPool != nullptr) {
        heap.properties = allocDesc.CustomPool->GetDesc().HeapProperties;
        heap.flags = D3D12_HEAP_FLAGS(allocDesc.CustomPool->GetDesc().HeapFlags | allocDesc.ExtraHeapFlags);
    } else {
        heap.properties.Type = allocDesc.HeapType;
        heap.properties.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_UNKNOWN;
        heap.properties.MemoryPoolPreference = D3D12_MEMORY_POOL_UNKNOWN;
        heap.flags = allocDesc.ExtraHeapFlags;
    }
    return heap;
}

HRESULT Allocator::CreateResource(const ALLOCATION_DESC* allocDesc, const D3D12_RESOURCE_DESC* resourceDesc,
                                  D3D12_RESOURCE_STATES initialState, const D3D12_CLEAR_VALUE* optimizedClearValue,
                                  Allocation** allocation, REFIID riidResource, void** resource) {
    if (allocDesc == nullptr || resourceDesc == nullptr || allocation == nullptr) {
        return E_INVALIDARG;
    }
    *allocation = nullptr;
    const CommittedHeap heap = committedHeapFor(*allocDesc);
    ID3D12Resource* created = nullptr;
    const HRESULT result = desc_.pDevice->CreateCommittedResource(&heap.properties, heap.flags, resourceDesc,
                                                                  initialState, optimizedClearValue,
                                                                  IID_PPV_ARGS(&created));
    if (FAILED(result)) {
        return result;
    }
    // Creation leaves one reference, which goes to the Allocation; the query adds a second for the
    // caller. If the query fails, the first is released here, since no Allocation exists yet to do
    // it, and *allocation stays null.
    if (resource != nullptr) {
        const HRESULT queried = created->QueryInterface(riidResource, resource);
        if (FAILED(queried)) {
            created->Release();
            return queried;
        }
    }
    *allocation = new Allocation(created);
    return S_OK;
}

HRESULT Allocator::CreatePool(const POOL_DESC* poolDesc, Pool** pool) {
    if (poolDesc == nullptr || pool == nullptr) {
        return E_INVALIDARG;
    }
    *pool = new Pool(*poolDesc);
    return S_OK;
}

HRESULT CreateAllocator(const ALLOCATOR_DESC* desc, Allocator** allocator) {
    if (desc == nullptr || desc->pDevice == nullptr || allocator == nullptr) {
        return E_INVALIDARG;
    }
    *allocator = new Allocator(*desc);
    return S_OK;
}

} // namespace D3D12MA
