#pragma once
// The Direct3D 12 render interface: owns the DXGI factory and lists the hardware adapters.
#include <memory>
#include <string>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/dxgi_layer.h"

namespace vlarn {

class D3D12Interface : public RenderInterface {
public:
    /// Makes the DXGI factory; the interface is invalid when that fails.
    D3D12Interface();
    /// Uses `factory` (its reference is taken over); a null factory gives an invalid interface.
    explicit D3D12Interface(IDXGIFactory4* factory);
    ~D3D12Interface() override;
    std::unique_ptr<RenderDevice> createDevice(const std::string& preferredDeviceName) override;
    const std::vector<std::string>& getDeviceNames() const override { return deviceNames_; }
    const RenderInterfaceCapabilities& getCapabilities() const override { return capabilities_; }

    /// False when the DXGI factory could not be made.
    bool isValid() const { return factory_ != nullptr; }
    IDXGIFactory4* factory() const { return factory_; }
    bool tearingSupported() const { return tearingSupported_; }

private:
    void listAdapters();

    IDXGIFactory4* factory_ = nullptr;
    RenderInterfaceCapabilities capabilities_;
    std::vector<std::string> deviceNames_;
    bool tearingSupported_ = false;
};

/// The Direct3D 12 interface, or null (with the factory's failure printed) when DXGI is missing.
std::unique_ptr<RenderInterface> CreateD3D12Interface();

/// The interface for a start-up that asks for Direct3D 12 (or leaves the choice automatic):
/// Direct3D 12 when its factory can be made, else Vulkan; null when neither can.
std::unique_ptr<RenderInterface> CreateD3D12OrVulkanInterface();

} // namespace vlarn
