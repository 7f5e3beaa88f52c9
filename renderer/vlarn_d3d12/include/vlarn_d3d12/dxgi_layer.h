/*
 * Gives the backend its route into DXGI: a factory from CreateDXGIFactory2 lists adapters and
 * makes a swap chain for a window, and the swap chain hands out its buffers, presents and resizes
 * them. Each interface appends its slots to those of its base, so the inheritance chain is as much
 * a part of the layout as the order inside one struct. Creation returns an IDXGISwapChain1; the
 * later swap chain interfaces are reached through QueryInterface. The namespace at the end adds a
 * registered callback through which a window's client size is read.
 */
#pragma once
// The DXGI interfaces, constants and records the backend calls, in their published binary
// layout (vtable slot order and field order). Methods the backend never calls keep their slot
// with an opaque signature.
#include <cstdint>

#include "vlarn_d3d12/d3d12_headers.h"

#ifndef DXGI_ERROR_NOT_CURRENTLY_AVAILABLE
// The guard keeps a definition that an earlier header has already made. The top bit of the value
// is set, so FAILED() is true for it, and a caller that wants to tell it apart must compare for it
// before the general failure test.
#define DXGI_ERROR_NOT_CURRENTLY_AVAILABLE ((HRESULT)0x887A0022L)
#endif

// The fixed uint32_t base keeps the enum at four bytes. The values are bits to test against the
// Flags field of DXGI_ADAPTER_DESC1, so a software adapter is found with Flags & 2 and not by
// comparing for equality.
enum DXGI_ADAPTER_FLAG : uint32_t {
    DXGI_ADAPTER_FLAG_NONE = 0,
    DXGI_ADAPTER_FLAG_REMOTE = 1,
    DXGI_ADAPTER_FLAG_SOFTWARE = 2,
};

enum DXGI_FEATURE : uint32_t { DXGI_FEATURE_PRESENT_ALLOW_TEARING = 0 };

enum DXGI_SCALING : uint32_t { DXGI_SCALING_STRETCH = 0, DXGI_SCALING_NONE = 1, DXGI_SCALING_ASPECT_RATIO_STRETCH = 2 };
// The value 2 is skipped, so the explicit numbers must stay. Direct3D 12 swap chains accept only
// the two FLIP effects, and these need at least two buffers.
enum DXGI_SWAP_EFFECT : uint32_t {
    DXGI_SWAP_EFFECT_DISCARD = 0,
    DXGI_SWAP_EFFECT_SEQUENTIAL = 1,
    DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL = 3,
    DXGI_SWAP_EFFECT_FLIP_DISCARD = 4,
};
enum DXGI_ALPHA_MODE : uint32_t { DXGI_ALPHA_MODE_UNSPECIFIED = 0 };

constexpr uint32_t DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;
// Goes into the Flags of the swap chain description and must be passed again to ResizeBuffers,
// which cannot add or drop it.
constexpr uint32_t DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING = 2048;
// GetFrameLatencyWaitableObject works only on a swap chain made with this bit, and a resize has to
// repeat it too.
constexpr uint32_t DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT = 64;
// Belongs to the flags of Present, not to the swap chain: 0x200 is 512, while the creation bit is
// 2048. It is valid only with a sync interval of 0 on a chain made with the creation bit.
constexpr uint32_t DXGI_PRESENT_ALLOW_TEARING = 0x200;
constexpr uint32_t DXGI_MWA_NO_ALT_ENTER = 2;

// DXGI fills this record, so offsets must match exactly. In a 64-bit build the name takes 256
// bytes and the four UINTs 16, which puts DedicatedVideoMemory at 272, a multiple of 8, with no
// padding before it.
struct DXGI_ADAPTER_DESC1 {
    WCHAR Description[128];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    LUID AdapterLuid;
    UINT Flags;
};

// Twelve four-byte values, counting SampleDesc as two, make 48 bytes without padding. The enum
// fields fit only because their enums have a uint32_t base.
struct DXGI_SWAP_CHAIN_DESC1 {
    UINT Width;
    UINT Height;
    DXGI_FORMAT Format;
    BOOL Stereo;
    DXGI_SAMPLE_DESC SampleDesc;
    UINT BufferUsage;
    UINT BufferCount;
    DXGI_SCALING Scaling;
    DXGI_SWAP_EFFECT SwapEffect;
    DXGI_ALPHA_MODE AlphaMode;
    UINT Flags;
};

struct IDXGIOutput;

// Window handles on this platform are opaque pointers; the swap chain passes them through.
using DXGIWindow = void*;

// The three IUnknown methods fill slots 0 to 2, so the four here are slots 3 to 6 and a direct
// child starts at slot 7. Adding, dropping or swapping a method here would shift each interface
// derived from it and send calls to the wrong function.
MIDL_INTERFACE("aec22fb8-76f3-4639-9be0-28eb43a67a2e")
IDXGIObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID name, UINT size, const void* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID name, const IUnknown* unknown) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID name, UINT* size, void* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) = 0;
};

MIDL_INTERFACE("2411e7e1-12ac-4ccf-bd14-9798e8534dc0")
IDXGIAdapter : public IDXGIObject {
    virtual HRESULT STDMETHODCALLTYPE EnumOutputs(UINT output, IDXGIOutput** outputInterface) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesc(void* desc) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID interfaceName, LARGE_INTEGER* umdVersion) = 0;
};

// GetDesc1 is slot 10, after the three IDXGIAdapter methods in slots 7 to 9.
MIDL_INTERFACE("29038f61-3839-4626-91fd-086879011a05")
IDXGIAdapter1 : public IDXGIAdapter {
    virtual HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* desc) = 0;
};

MIDL_INTERFACE("3d3e0379-f9de-4d58-bb6c-18d62992f1a6")
IDXGIDeviceSubObject : public IDXGIObject {
    virtual HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** device) = 0;
};

MIDL_INTERFACE("54ec77fa-1377-44e6-8c32-88fd5f44c84c")
IDXGIDevice : public IDXGIObject {
    virtual HRESULT STDMETHODCALLTYPE GetAdapter(IDXGIAdapter** adapter) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSurface(const void* desc, UINT count, UINT usage, const void* shared,
                                                    void** surface) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryResourceResidency(IUnknown* const* resources, void* status, UINT count) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetGPUThreadPriority(INT priority) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGPUThreadPriority(INT* priority) = 0;
};

// GetDevice holds slot 7, so these methods fill slots 8 to 17. GetBuffer adds a reference to the
// buffer it returns, and ResizeBuffers fails while such references are held, so back buffers must
// be released before a resize.
MIDL_INTERFACE("310d36a0-d2e7-4c0a-aa04-6a9d23b8886a")
IDXGISwapChain : public IDXGIDeviceSubObject {
    virtual HRESULT STDMETHODCALLTYPE Present(UINT syncInterval, UINT flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBuffer(UINT buffer, REFIID riid, void** surface) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesc(void* desc) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format,
                                                    UINT flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResizeTarget(const void* modeDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** output) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrameStatistics(void* stats) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* count) = 0;
};

MIDL_INTERFACE("790a45f7-0d42-4876-983a-0a55cfe6f4aa")
IDXGISwapChain1 : public IDXGISwapChain {
    virtual HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFullscreenDesc(void* desc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHwnd(DXGIWindow* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCoreWindow(REFIID riid, void** unknown) = 0;
    virtual HRESULT STDMETHODCALLTYPE Present1(UINT syncInterval, UINT flags, const void* parameters) = 0;
    virtual BOOL STDMETHODCALLTYPE IsTemporaryMonoSupported() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRestrictToOutput(IDXGIOutput** output) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBackgroundColor(const void* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBackgroundColor(void* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRotation(UINT rotation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRotation(UINT* rotation) = 0;
};

MIDL_INTERFACE("a8be2ac4-199f-4946-b331-79599fb98de7")
IDXGISwapChain2 : public IDXGISwapChain1 {
    virtual HRESULT STDMETHODCALLTYPE SetSourceSize(UINT width, UINT height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSourceSize(UINT* width, UINT* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT maxLatency) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT* maxLatency) = 0;
    virtual HANDLE STDMETHODCALLTYPE GetFrameLatencyWaitableObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMatrixTransform(const void* matrix) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMatrixTransform(void* matrix) = 0;
};

// GetCurrentBackBufferIndex, slot 36, returns the index itself and not an HRESULT. It should be
// read again after each present or resize instead of being counted by the caller.
MIDL_INTERFACE("94d99bdb-f1f8-4ab0-b236-7da0170edab1")
IDXGISwapChain3 : public IDXGISwapChain2 {
    virtual UINT STDMETHODCALLTYPE GetCurrentBackBufferIndex() = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckColorSpaceSupport(UINT colorSpace, UINT* support) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetColorSpace1(UINT colorSpace) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResizeBuffers1(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format,
                                                     UINT flags, const UINT* nodeMask, IUnknown* const* queues) = 0;
};

MIDL_INTERFACE("7b7166ec-21c7-44ae-b21a-c9ae321ae369")
IDXGIFactory : public IDXGIObject {
    virtual HRESULT STDMETHODCALLTYPE EnumAdapters(UINT adapter, IDXGIAdapter** adapterInterface) = 0;
    virtual HRESULT STDMETHODCALLTYPE MakeWindowAssociation(DXGIWindow window, UINT flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWindowAssociation(DXGIWindow* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* device, void* desc, IDXGISwapChain** swapChain) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(void* module, IDXGIAdapter** adapter) = 0;
};

// Adapters are walked by raising the index from 0 until the call fails with DXGI_ERROR_NOT_FOUND.
// Each adapter returned carries a reference that the caller releases.
MIDL_INTERFACE("770aae78-f26f-4dba-a829-253c83d1b387")
IDXGIFactory1 : public IDXGIFactory {
    virtual HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT adapter, IDXGIAdapter1** adapterInterface) = 0;
    virtual BOOL STDMETHODCALLTYPE IsCurrent() = 0;
};

// Under Direct3D 12 the device argument of the swap chain creation methods takes the direct
// command queue, not the device, because presents are queued on it.
MIDL_INTERFACE("50c83a1c-e072-4c48-87b0-3630fa36a6d0")
IDXGIFactory2 : public IDXGIFactory1 {
    virtual BOOL STDMETHODCALLTYPE IsWindowedStereoEnabled() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSwapChainForHwnd(IUnknown* device, DXGIWindow window,
                                                             const DXGI_SWAP_CHAIN_DESC1* desc,
                                                             const void* fullscreenDesc, IDXGIOutput* restrictToOutput,
                                                             IDXGISwapChain1** swapChain) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSwapChainForCoreWindow(IUnknown* device, IUnknown* window,
                                                                   const DXGI_SWAP_CHAIN_DESC1* desc,
                                                                   IDXGIOutput* restrictToOutput,
                                                                   IDXGISwapChain1** swapChain) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSharedResourceAdapterLuid(HANDLE resource, LUID* luid) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterStereoStatusWindow(DXGIWindow window, UINT msg, DWORD* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterStereoStatusEvent(HANDLE event, DWORD* cookie) = 0;
    virtual void STDMETHODCALLTYPE UnregisterStereoStatus(DWORD cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterOcclusionStatusWindow(DXGIWindow window, UINT msg, DWORD* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterOcclusionStatusEvent(HANDLE event, DWORD* cookie) = 0;
    virtual void STDMETHODCALLTYPE UnregisterOcclusionStatus(DWORD cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSwapChainForComposition(IUnknown* device, const DXGI_SWAP_CHAIN_DESC1* desc,
                                                                    IDXGIOutput* restrictToOutput,
                                                                    IDXGISwapChain1** swapChain) = 0;
};

MIDL_INTERFACE("25483823-cd46-4c7d-86ca-47aa95b837bd")
IDXGIFactory3 : public IDXGIFactory2 {
    virtual UINT STDMETHODCALLTYPE GetCreationFlags() = 0;
};

MIDL_INTERFACE("1bc6ea02-ef36-464f-bf0c-21ca39e5168a")
IDXGIFactory4 : public IDXGIFactory3 {
    virtual HRESULT STDMETHODCALLTYPE EnumAdapterByLuid(LUID luid, REFIID riid, void** adapter) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumWarpAdapter(REFIID riid, void** adapter) = 0;
};

// CheckFeatureSupport answers the tearing query by writing a BOOL to data, so size must be
// sizeof(BOOL).
MIDL_INTERFACE("7632e1f5-ee65-4dca-87fd-84cd75f8838d")
IDXGIFactory5 : public IDXGIFactory4 {
    virtual HRESULT STDMETHODCALLTYPE CheckFeatureSupport(DXGI_FEATURE feature, void* data, UINT size) = 0;
};

// With MinGW headers these lines tie an IID to its type for __uuidof and IID_PPV_ARGS. Each must
// match the string in MIDL_INTERFACE, with the last two groups split into bytes: 9be0-28eb...
// becomes 0x9b, 0xe0, 0x28, 0xeb. An interface without a line here, such as IDXGISwapChain2, needs
// one before it can be queried by type that way.
__CRT_UUID_DECL(IDXGIObject, 0xaec22fb8, 0x76f3, 0x4639, 0x9b, 0xe0, 0x28, 0xeb, 0x43, 0xa6, 0x7a, 0x2e)
__CRT_UUID_DECL(IDXGIAdapter, 0x2411e7e1, 0x12ac, 0x4ccf, 0xbd, 0x14, 0x97, 0x98, 0xe8, 0x53, 0x4d, 0xc0)
__CRT_UUID_DECL(IDXGIAdapter1, 0x29038f61, 0x3839, 0x4626, 0x91, 0xfd, 0x08, 0x68, 0x79, 0x01, 0x1a, 0x05)
__CRT_UUID_DECL(IDXGIDevice, 0x54ec77fa, 0x1377, 0x44e6, 0x8c, 0x32, 0x88, 0xfd, 0x5f, 0x44, 0xc8, 0x4c)
__CRT_UUID_DECL(IDXGISwapChain3, 0x94d99bdb, 0xf1f8, 0x4ab0, 0xb2, 0x36, 0x7d, 0xa0, 0x17, 0x0e, 0xda, 0xb1)
__CRT_UUID_DECL(IDXGIFactory4, 0x1bc6ea02, 0xef36, 0x464f, 0xbf, 0x0c, 0x21, 0xca, 0x39, 0xe5, 0x16, 0x8a)
__CRT_UUID_DECL(IDXGIFactory5, 0x7632e1f5, 0xee65, 0x4dca, 0x87, 0xfd, 0x84, 0xcd, 0x75, 0xf8, 0x83, 0x8d)

extern "C" HRESULT CreateDXGIFactory2(UINT flags, REFIID riid, void** factory);

namespace vlarn::d3d12 {
using WindowClientSizeQuery = bool (*)(DXGIWindow window, uint32_t& width, uint32_t& height);
/// The window layer that owns the windows tells how their client size is read; null forgets it.
void setWindowClientSizeQuery(WindowClientSizeQuery query);
/// The size of a window's client area; false, with 0 x 0, when it cannot be read.
bool windowClientSize(DXGIWindow window, uint32_t& width, uint32_t& height);
} // namespace vlarn::d3d12
