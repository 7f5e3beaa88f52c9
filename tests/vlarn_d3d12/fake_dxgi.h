/*
 * Provides DXGI objects in memory whose answers a test sets beforehand and whose received
 * arguments it reads back. The factory makes a fresh adapter for each valid index and hands out
 * one swap chain supplied by the test, and that chain makes a new resource for each back buffer
 * requested. Adapters and resources raise a counter when built and lower it when destroyed, so a
 * test can find references that were not released. Those counters must outlive the objects that
 * point at them. Each object starts with one reference and deletes itself when the last is
 * released.
 */
#pragma once
// A DXGI factory, adapters and swap chains in memory, for the interface, device and swap-chain
// paths that need no Direct3D 12 device. Every call the backend does not make returns E_NOTIMPL.
#include <string>
#include <vector>

#include "vlarn_d3d12/dxgi_layer.h"

namespace vlarn::testing {

// Describes what one adapter reports through GetDesc1. Its position in the list given to the
// factory is its index in EnumAdapters1.
struct FakeAdapterInfo {
    std::wstring name;
    uint32_t flags = 0;
    uint64_t dedicatedVideoMemory = 0;
};

// Supplies the reference count and the common DXGI object methods for the interface given as Base.
// Base must declare GetParent for the override to compile. ID3D12Resource does not, which is why
// FakeResource carries its own count.
template <typename Base> class FakeUnknown : public Base {
public:
    // Refuses each request by default, and a fake that must support an upgrade overrides it, as
    // the swap chain and the factory do. The output is set to null so that a caller is not left
    // with a stale pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetParent(REFIID, void**) override { return E_NOTIMPL; }
    // Release deletes the object through this base, so the destructor must be virtual. Otherwise
    // ~FakeAdapter would not run and its counter would not go down.
    virtual ~FakeUnknown() = default;

private:
    // The first reference belongs to whoever creates the object, so a new one can be handed out
    // without AddRef.
    ULONG references_ = 1;
};

class FakeAdapter : public FakeUnknown<IDXGIAdapter1> {
public:
    // The info is copied, so an adapter can outlive its factory. The counter is shared through the
    // pointer, which must not be null.
    FakeAdapter(const FakeAdapterInfo& info, int* alive) : info_(info), alive_(alive) { ++*alive_; }
    ~FakeAdapter() override { --*alive_; }
    HRESULT STDMETHODCALLTYPE EnumOutputs(UINT, IDXGIOutput**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDesc(void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID, LARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* desc) override {
        *desc = {};
        // copy writes no terminating zero, so the clearing above has to supply it. The DXGI field
        // holds 128 characters, so at most 127 are taken: a name of 200 is cut to its first 127
        // and still ends in zero.
        info_.name.copy(reinterpret_cast<wchar_t*>(desc->Description), 127);
        desc->Flags = info_.flags;
        desc->DedicatedVideoMemory = SIZE_T(info_.dedicatedVideoMemory);
        return S_OK;
    }

private:
    FakeAdapterInfo info_;
    int* alive_;
};

/// A resource: only its reference count and GPU address are real.
class FakeResource : public ID3D12Resource {
public:
    explicit FakeResource(int* alive) : alive_(alive) { ++*alive_; }
    // Set by the test and returned unchanged by GetGPUVirtualAddress.
    D3D12_GPU_VIRTUAL_ADDRESS address = 0;
    virtual ~FakeResource() { --*alive_; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetName(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID, void**) override { return E_NOTIMPL; }
    // Mapping fails, so this resource cannot serve code that writes through a mapped pointer.
    HRESULT STDMETHODCALLTYPE Map(UINT, const D3D12_RANGE*, void**) override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE Unmap(UINT, const D3D12_RANGE*) override {}
    // The description is all zeros, so a caller cannot learn size or format from a back buffer and
    // has to take them from elsewhere.
    D3D12_RESOURCE_DESC STDMETHODCALLTYPE GetDesc() override { return {}; }
    D3D12_GPU_VIRTUAL_ADDRESS STDMETHODCALLTYPE GetGPUVirtualAddress() override { return address; }
    HRESULT STDMETHODCALLTYPE WriteToSubresource(UINT, const D3D12_BOX*, const void*, UINT, UINT) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ReadFromSubresource(void*, UINT, UINT, UINT, const D3D12_BOX*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetHeapProperties(D3D12_HEAP_PROPERTIES*, D3D12_HEAP_FLAGS*) override {
        return E_NOTIMPL;
    }

private:
    ULONG references_ = 1;
    int* alive_;
};

/// A swap chain that records what it is asked and hands out counted back buffers.
class FakeSwapChain : public FakeUnknown<IDXGISwapChain3> {
public:
    struct Present {
        UINT syncInterval;
        UINT flags;
    };
    // Holds the arguments of each Present call in order, including calls that returned a failure.
    std::vector<Present> presents;
    // What Present returns until the test changes it. Set a failure code here to drive the
    // caller's error path.
    HRESULT presentResult = S_OK;
    UINT maximumFrameLatency = 0;
    // Present does not advance this index. A test that wants the next back buffer to become
    // current must change it itself.
    UINT backBufferIndex = 0;
    int getBufferCalls = 0;
    int resizeCalls = 0;
    UINT resizeFlags = 0;
    // Goes up with each GetBuffer and down when that buffer's last reference is released. DXGI
    // refuses to resize while back buffers are still referenced; ResizeBuffers here does not check
    // that, so a test has to compare this count itself.
    int aliveBuffers = 0;

    // Lets a caller that received the chain as IDXGISwapChain1 move up to version 3, which has
    // GetCurrentBackBufferIndex. No other interface is answered.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == __uuidof(IDXGISwapChain3)) {
            AddRef();
            *object = static_cast<IDXGISwapChain3*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Present(UINT syncInterval, UINT flags) override {
        presents.push_back({syncInterval, flags});
        return presentResult;
    }
    // Ignores the buffer index and makes a new resource each time, so asking for buffer 0 twice
    // gives two objects. The caller owns the one reference to each. The resource points at
    // aliveBuffers in this chain, so it must be released before the chain is destroyed.
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT, REFIID, void** surface) override {
        getBufferCalls++;
        *surface = static_cast<ID3D12Resource*>(new FakeResource(&aliveBuffers));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL, IDXGIOutput*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL*, IDXGIOutput**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDesc(void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format,
                                            UINT flags) override {
        // Recorded before the arguments are judged, so a refused call is visible too. A count of 3
        // with zeros for the rest returns E_INVALIDARG, yet resizeCalls still goes up by one.
        resizeCalls++;
        resizeFlags = flags;
        // Count, size and format are kept: the call passes zeros for them.
        return count == 0 && width == 0 && height == 0 && format == DXGI_FORMAT_UNKNOWN ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE ResizeTarget(const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_SWAP_CHAIN_DESC1*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFullscreenDesc(void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHwnd(DXGIWindow*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCoreWindow(REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Present1(UINT, UINT, const void*) override { return E_NOTIMPL; }
    BOOL STDMETHODCALLTYPE IsTemporaryMonoSupported() override { return FALSE; }
    HRESULT STDMETHODCALLTYPE GetRestrictToOutput(IDXGIOutput**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetBackgroundColor(const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBackgroundColor(void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRotation(UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRotation(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSourceSize(UINT, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSourceSize(UINT*, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT latency) override {
        maximumFrameLatency = latency;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT*) override { return E_NOTIMPL; }
    // There is no handle to wait on, so a caller gets null even after setting a frame latency.
    HANDLE STDMETHODCALLTYPE GetFrameLatencyWaitableObject() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE SetMatrixTransform(const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMatrixTransform(void*) override { return E_NOTIMPL; }
    UINT STDMETHODCALLTYPE GetCurrentBackBufferIndex() override { return backBufferIndex; }
    HRESULT STDMETHODCALLTYPE CheckColorSpaceSupport(UINT, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetColorSpace1(UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResizeBuffers1(UINT, UINT, UINT, DXGI_FORMAT, UINT, const UINT*,
                                             IUnknown* const*) override {
        return E_NOTIMPL;
    }
};

class FakeFactory : public FakeUnknown<IDXGIFactory5> {
public:
    // The counter pointer is passed on to each adapter this factory creates, so it counts them
    // together.
    FakeFactory(std::vector<FakeAdapterInfo> adapters, int* aliveAdapters)
        : adapters_(std::move(adapters)), alive_(aliveAdapters) {}

    /// When set, the factory answers as a tearing-capable system.
    bool tearing = false;
    /// When set, swap-chain creation hands out this chain (a reference each time).
    FakeSwapChain* swapChain = nullptr;
    // This description and swapChainWindow keep the arguments of the latest successful
    // CreateSwapChainForHwnd, and windowAssociationFlags those of the latest
    // MakeWindowAssociation.
    DXGI_SWAP_CHAIN_DESC1 swapChainDesc{};
    DXGIWindow swapChainWindow = nullptr;
    UINT windowAssociationFlags = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        // A system without tearing is modelled as one whose factory does not offer version 5 at
        // all. The flag is read at the time of the query, so a test must set it before that.
        if (tearing && riid == __uuidof(IDXGIFactory5)) {
            AddRef();
            *object = static_cast<IDXGIFactory5*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE CheckFeatureSupport(DXGI_FEATURE feature, void* data, UINT size) override {
        // The answer is written as a 4-byte value, so another size is refused, as is any other
        // feature, and data is left untouched.
        if (feature != DXGI_FEATURE_PRESENT_ALLOW_TEARING || size != sizeof(uint32_t)) {
            return E_INVALIDARG;
        }
        *static_cast<uint32_t*>(data) = tearing ? 1 : 0;
        return S_OK;
    }
    // Each success creates a separate adapter, even for an index asked before, and the caller must
    // release it.
    HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT index, IDXGIAdapter1** adapter) override {
        *adapter = nullptr;
        // This result ends a caller's enumeration loop. With 2 adapters, indices 0 and 1 succeed
        // and 2 returns DXGI_ERROR_NOT_FOUND; an empty list ends at index 0.
        if (index >= adapters_.size()) {
            return DXGI_ERROR_NOT_FOUND;
        }
        *adapter = new FakeAdapter(adapters_[index], alive_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumAdapters(UINT, IDXGIAdapter**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MakeWindowAssociation(DXGIWindow, UINT flags) override {
        windowAssociationFlags = flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetWindowAssociation(DXGIWindow*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown*, void*, IDXGISwapChain**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(void*, IDXGIAdapter**) override { return E_NOTIMPL; }
    BOOL STDMETHODCALLTYPE IsCurrent() override { return TRUE; }
    BOOL STDMETHODCALLTYPE IsWindowedStereoEnabled() override { return FALSE; }
    HRESULT STDMETHODCALLTYPE CreateSwapChainForHwnd(IUnknown*, DXGIWindow window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                                     const void*, IDXGIOutput*, IDXGISwapChain1** chain) override {
        *chain = nullptr;
        // Without a chain from the test, creation fails and the recorded description and window
        // keep their earlier values.
        if (swapChain == nullptr) {
            return E_NOTIMPL;
        }
        swapChainDesc = *desc;
        swapChainWindow = window;
        // The caller gets its own reference, so its Release leaves the chain alive while the test
        // holds one and reads the fields. The factory holds none itself, so the test must keep the
        // chain alive for as long as it can be handed out.
        swapChain->AddRef();
        *chain = swapChain;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateSwapChainForCoreWindow(IUnknown*, IUnknown*, const DXGI_SWAP_CHAIN_DESC1*,
                                                           IDXGIOutput*, IDXGISwapChain1**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSharedResourceAdapterLuid(HANDLE, LUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterStereoStatusWindow(DXGIWindow, UINT, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterStereoStatusEvent(HANDLE, DWORD*) override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE UnregisterStereoStatus(DWORD) override {}
    HRESULT STDMETHODCALLTYPE RegisterOcclusionStatusWindow(DXGIWindow, UINT, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterOcclusionStatusEvent(HANDLE, DWORD*) override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE UnregisterOcclusionStatus(DWORD) override {}
    HRESULT STDMETHODCALLTYPE CreateSwapChainForComposition(IUnknown*, const DXGI_SWAP_CHAIN_DESC1*, IDXGIOutput*,
                                                            IDXGISwapChain1**) override {
        return E_NOTIMPL;
    }
    UINT STDMETHODCALLTYPE GetCreationFlags() override { return 0; }
    HRESULT STDMETHODCALLTYPE EnumAdapterByLuid(LUID, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumWarpAdapter(REFIID, void**) override { return E_NOTIMPL; }

private:
    std::vector<FakeAdapterInfo> adapters_;
    int* alive_;
};

} // namespace vlarn::testing
