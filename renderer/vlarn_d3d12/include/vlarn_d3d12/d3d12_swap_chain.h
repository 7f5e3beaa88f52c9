#pragma once
// A flip-model DXGI swap chain on a window, with a frame-latency waitable object, optional
// tearing and one texture wrapper per back buffer.
#include <memory>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/dxgi_layer.h"

namespace vlarn {

class D3D12CommandQueue;
class D3D12Texture;

/// What a swap chain is made from: the window, the buffers' format and count, whether
/// presents are paced by waiting, and the frame latency.
struct D3D12SwapChainSettings {
    DXGIWindow window = nullptr;
    RenderFormat format = RenderFormat::B8G8R8A8_UNORM;
    uint32_t textureCount = 2;
    bool presentWait = false;
    uint32_t maxFrameLatency = 1;
};

class D3D12SwapChain : public RenderSwapChain {
public:
    /// Leaves the object without a swap chain (with the failure printed) when DXGI refuses it.
    D3D12SwapChain(D3D12CommandQueue* queue, const D3D12SwapChainSettings& settings);
    ~D3D12SwapChain() override;

    bool present(uint32_t textureIndex, RenderCommandSemaphore** waitSemaphores, uint32_t waitSemaphoreCount) override;
    void wait() override;
    bool resize() override;
    bool needsResize() const override;
    void setVsyncEnabled(bool vsyncEnabled) override { vsyncEnabled_ = vsyncEnabled; }
    bool isVsyncEnabled() const override { return vsyncEnabled_; }
    uint32_t getWidth() const override { return width_; }
    uint32_t getHeight() const override { return height_; }
    RenderTexture* getTexture(uint32_t textureIndex) override;
    uint32_t getTextureCount() const override { return settings_.textureCount; }
    bool acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) override;
    const void* getWindow() const override { return settings_.window; }
    bool isEmpty() const override;
    uint32_t getRefreshRate() const override { return 0; }

private:
    void releaseBuffers();
    void wrapBuffers();

    D3D12SwapChainSettings settings_;
    IDXGISwapChain3* d3d_ = nullptr;
    HANDLE waitableObject_ = nullptr;
    D3D12CommandQueue* queue_;
    std::vector<std::unique_ptr<D3D12Texture>> textures_;
    DXGI_FORMAT format_ = DXGI_FORMAT_UNKNOWN;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool vsyncEnabled_ = true;
    uint32_t flags_ = 0;
};

} // namespace vlarn
