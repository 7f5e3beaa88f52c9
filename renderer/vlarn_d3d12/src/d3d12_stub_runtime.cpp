// The runtime entry points on a platform without Direct3D 12 or DXGI: every factory and device
// request fails cleanly, so the interface reports the failure and the renderer falls back.
#include "vlarn_d3d12/dxgi_layer.h"

extern "C" HRESULT CreateDXGIFactory2(UINT, REFIID, void** factory) {
    if (factory != nullptr) {
        *factory = nullptr;
    }
    return DXGI_ERROR_UNSUPPORTED;
}

extern "C" HRESULT WINAPI D3D12CreateDevice(IUnknown*, D3D_FEATURE_LEVEL, REFIID, void** device) {
    if (device != nullptr) {
        *device = nullptr;
    }
    return E_NOTIMPL;
}

extern "C" HRESULT WINAPI D3D12SerializeRootSignature(const D3D12_ROOT_SIGNATURE_DESC*, D3D_ROOT_SIGNATURE_VERSION,
                                                      ID3DBlob** blob, ID3DBlob** errorBlob) {
    if (blob != nullptr) {
        *blob = nullptr;
    }
    if (errorBlob != nullptr) {
        *errorBlob = nullptr;
    }
    return E_NOTIMPL;
}
