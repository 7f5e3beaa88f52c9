/*
 * Owns the DXGI factory and uses it to detect tearing support and collect the names of hardware
 * adapters. Both constructors end in listAdapters when they have a factory. The free functions at
 * the end return null for an interface that is not valid, which lets the last one fall back to
 * Vulkan.
 */
#include "vlarn_d3d12/d3d12_interface.h"

#include "vlarn_d3d12/d3d12_com.h"
#include "vlarn_d3d12/d3d12_device.h"
#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {

D3D12Interface::D3D12Interface() {
    const HRESULT result = CreateDXGIFactory2(0, IID_PPV_ARGS(&factory_));
    if (FAILED(result)) {
        printD3D12Failure("CreateDXGIFactory2", result);
        factory_ = nullptr;
        return;
    }
    listAdapters();
}

// The destructor hands the factory to releaseCom, so the caller gives up its reference by passing
// it in.
D3D12Interface::D3D12Interface(IDXGIFactory4* factory) : factory_(factory) {
    if (factory_ != nullptr) {
        listAdapters();
    }
}

void D3D12Interface::listAdapters() {
    IDXGIFactory5* factory5 = nullptr;
    // IDXGIFactory5 is newer than the base factory; where the query fails, tearingSupported_ keeps
    // its earlier value.
    if (SUCCEEDED(factory_->QueryInterface(IID_PPV_ARGS(&factory5)))) {
        uint32_t allowTearing = 0;
        tearingSupported_ = SUCCEEDED(factory5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &allowTearing,
                                                                    sizeof(allowTearing))) &&
                            allowTearing != 0;
        factory5->Release();
    }
    capabilities_.shaderFormat = RenderShaderFormat::DXIL;
    for (UINT i = 0;; i++) {
        IDXGIAdapter1* adapter = nullptr;
        // The list ends with DXGI_ERROR_NOT_FOUND; any other failure ends it as well.
        if (FAILED(factory_->EnumAdapters1(i, &adapter)) || adapter == nullptr) {
            break;
        }
        DXGI_ADAPTER_DESC1 desc{};
        // Software and remote adapters are left out of the names.
        if (SUCCEEDED(adapter->GetDesc1(&desc)) && isD3D12HardwareAdapter(desc.Flags)) {
            // DXGI stores the description in an array of 128 characters, hence the limit.
            deviceNames_.push_back(narrowD3D12Name(desc.Description, 128));
        }
        adapter->Release();
    }
}

D3D12Interface::~D3D12Interface() {
    releaseCom(factory_);
}

std::unique_ptr<RenderDevice> D3D12Interface::createDevice(const std::string& preferredDeviceName) {
    auto device = std::make_unique<D3D12Device>(this, preferredDeviceName);
    // A device that failed to initialise is destroyed here and reported as null.
    if (!device->isValid()) {
        return nullptr;
    }
    return device;
}

std::unique_ptr<RenderInterface> CreateD3D12Interface() {
    auto renderInterface = std::make_unique<D3D12Interface>();
    if (!renderInterface->isValid()) {
        return nullptr;
    }
    return renderInterface;
}

std::unique_ptr<RenderInterface> CreateD3D12OrVulkanInterface() {
    if (auto renderInterface = CreateD3D12Interface()) {
        return renderInterface;
    }
    return CreateVulkanInterface();
}

} // namespace vlarn
