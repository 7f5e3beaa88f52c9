#pragma once
// The memory-allocator calls the backend makes: an allocator per device, pools, and resource
// creation. Every resource is committed with its heap's properties; a pool only selects the heap.
#include "vlarn_d3d12/dxgi_layer.h"

namespace D3D12MA {

enum ALLOCATOR_FLAGS : uint32_t {
    ALLOCATOR_FLAG_NONE = 0,
    ALLOCATOR_FLAG_SINGLETHREADED = 0x1,
    ALLOCATOR_FLAG_ALWAYS_COMMITTED = 0x2,
    ALLOCATOR_FLAG_DEFAULT_POOLS_NOT_ZEROED = 0x4,
    ALLOCATOR_FLAG_MSAA_TEXTURES_ALWAYS_COMMITTED = 0x8,
    ALLOCATOR_FLAG_DONT_PREFER_SMALL_BUFFERS_COMMITTED = 0x10,
};

enum ALLOCATION_FLAGS : uint32_t { ALLOCATION_FLAG_NONE = 0, ALLOCATION_FLAG_COMMITTED = 0x1 };
enum POOL_FLAGS : uint32_t { POOL_FLAG_NONE = 0, POOL_FLAG_ALGORITHM_LINEAR = 0x1 };

class Pool;

struct ALLOCATOR_DESC {
    uint32_t Flags = ALLOCATOR_FLAG_NONE;
    ID3D12Device* pDevice = nullptr;
    UINT64 PreferredBlockSize = 0;
    const void* pAllocationCallbacks = nullptr;
    IDXGIAdapter* pAdapter = nullptr;
};

struct ALLOCATION_DESC {
    uint32_t Flags = ALLOCATION_FLAG_NONE;
    D3D12_HEAP_TYPE HeapType = D3D12_HEAP_TYPE_DEFAULT;
    D3D12_HEAP_FLAGS ExtraHeapFlags = D3D12_HEAP_FLAG_NONE;
    Pool* CustomPool = nullptr;
};

struct POOL_DESC {
    uint32_t Flags = POOL_FLAG_NONE;
    D3D12_HEAP_PROPERTIES HeapProperties = {};
    D3D12_HEAP_FLAGS HeapFlags = D3D12_HEAP_FLAG_NONE;
    UINT64 BlockSize = 0;
    UINT MinBlockCount = 0;
    UINT MaxBlockCount = 0;
};

/// One resource's memory; holds a reference on the resource it made.
class Allocation {
public:
    ~Allocation();
    ID3D12Resource* GetResource() const { return resource_; }
    void Release() { delete this; }

private:
    friend class Allocator;
    explicit Allocation(ID3D12Resource* resource) : resource_(resource) {}
    ID3D12Resource* resource_;
};

/// A set of heap properties and flags resources are made with.
class Pool {
public:
    const POOL_DESC& GetDesc() const { return desc_; }
    void Release() { delete this; }

private:
    friend class Allocator;
    explicit Pool(const POOL_DESC& desc) : desc_(desc) {}
    POOL_DESC desc_;
};

class Allocator {
public:
    /// Commits a resource on the heap of the pool, or of `allocDesc.HeapType`.
    HRESULT CreateResource(const ALLOCATION_DESC* allocDesc, const D3D12_RESOURCE_DESC* resourceDesc,
                           D3D12_RESOURCE_STATES initialState, const D3D12_CLEAR_VALUE* optimizedClearValue,
                           Allocation** allocation, REFIID riidResource, void** resource);
    HRESULT CreatePool(const POOL_DESC* poolDesc, Pool** pool);
    void Release() { delete this; }

private:
    friend HRESULT CreateAllocator(const ALLOCATOR_DESC* desc, Allocator** allocator);
    explicit Allocator(const ALLOCATOR_DESC& desc) : desc_(desc) {}
    ALLOCATOR_DESC desc_;
};

/// E_INVALIDARG without a device or an output pointer.
HRESULT CreateAllocator(const ALLOCATOR_DESC* desc, Allocator** allocator);

/// The heap properties and flags a resource of this allocation is committed with.
struct CommittedHeap {
    D3D12_HEAP_PROPERTIES properties;
    D3D12_HEAP_FLAGS flags;
};
CommittedHeap committedHeapFor(const ALLOCATION_DESC& allocDesc);

} // namespace D3D12MA
