/*
 * Presents rendered frames to a window through a DXGI swap chain and exposes its back buffers as
 * D3D12Texture objects. The usual cycle is wait, acquireTexture, render into the texture from
 * getTexture, then present. needsResize compares the stored size with the window's, and resize
 * drops the back buffers, resizes the chain and wraps them again. If construction fails, d3d_
 * stays null and isEmpty returns true.
 */
#include "vlarn_d3d12/d3d12_swap_chain.h"

#include <cstdio>

#include "vlarn_d3d12/d3d12_com.h"
#include "vlarn_d3d12/d3d12_command_queue.h"
#include "vlarn_d3d12/d3d12_device.h"
#include "vlarn_d3d12/d3d12_event.h"
#include "vlarn_d3d12/d3d12_interface.h"
#include "vlarn_d3d12/d3d12_logic.h"
#include "vlarn_d3d12/d3d12_resource.h"

namespace vlarn {

D3D12SwapChain::D3D12SwapChain(D3D12CommandQueue* queue, const D3D12SwapChainSettings& settings)
    : settings_(settings), queue_(queue) {
    D3D12Device* device = queue->device();
    IDXGIFactory4* factory = device->renderInterface()->factory();
    format_ = DXGI_FORMAT(toDXGI(settings.format));
    d3d12::windowClientSize(settings.window, width_, height_);
    flags_ = d3d12SwapChainFlags(device->renderInterface()->tearingSupported());
    if (factory == nullptr) {
        return;
    }
    const DXGI_SWAP_CHAIN_DESC1 desc = d3d12SwapChainDesc(width_, height_, settings.format, settings.textureCount, flags_);
    IDXGISwapChain1* swapChain1 = nullptr;
    HRESULT result = factory->CreateSwapChainForHwnd(queue->queue(), settings.window, &desc, nullptr, nullptr,
                                                     &swapChain1);
    if (FAILED(result)) {
        printD3D12Failure("CreateSwapChainForHwnd", result);
        return;
    }
    // The query takes its own reference on the newer interface, so the first one is released
    // whether or not the query succeeds.
    result = swapChain1->QueryInterface(IID_PPV_ARGS(&d3d_));
    swapChain1->Release();
    if (FAILED(result)) {
        printD3D12Failure("QueryInterface", result);
        d3d_ = nullptr;
        return;
    }
    // A failure here is only reported, since the swap chain works without this window setting.
    result = factory->MakeWindowAssociation(settings.window, DXGI_MWA_NO_ALT_ENTER);
    if (FAILED(result)) {
        printD3D12Failure("MakeWindowAssociation", result);
    }
    d3d_->SetMaximumFrameLatency(settings.maxFrameLatency);
    waitableObject_ = d3d_->GetFrameLatencyWaitableObject();
    // The texture objects are made once and refilled by wrapBuffers, so pointers from getTexture
    // stay valid across a resize even though the resources inside change.
    for (uint32_t i = 0; i < settings.textureCount; i++) {
        textures_.push_back(std::make_unique<D3D12Texture>());
    }
    wrapBuffers();
}

D3D12SwapChain::~D3D12SwapChain() {
    // The back buffer references must go before the swap chain that owns the buffers.
    releaseBuffers();
    releaseCom(d3d_);
}

void D3D12SwapChain::releaseBuffers() {
    for (auto& texture : textures_) {
        releaseCom(texture->d3d);
    }
}

// Needs a live d3d_. GetBuffer adds a reference to each buffer, which releaseBuffers has to drop
// before the next resize or destruction.
void D3D12SwapChain::wrapBuffers() {
    for (uint32_t i = 0; i < textures_.size(); i++) {
        D3D12Texture& texture = *textures_[i];
        texture.device = queue_->device();
        texture.desc = RenderTextureDescription::Texture2D(width_, height_, 1, settings_.format);
        texture.desc.multisampling.sampleCount = 1;
        if (FAILED(d3d_->GetBuffer(i, IID_PPV_ARGS(&texture.d3d)))) {
            texture.d3d = nullptr;
        }
        texture.resourceStates = D3D12_RESOURCE_STATE_COMMON;
        texture.layout = RenderTextureLayout::PRESENT;
    }
}

bool D3D12SwapChain::present(uint32_t, RenderCommandSemaphore**, uint32_t) {
    if (d3d_ == nullptr) {
        return false;
    }
    D3D12Device* device = queue_->device();
    if (device->forcedLossExpired()) {
        device->isLost();
        return false;
    }
    // Tearing is offered only if the chain was created with the matching flag, because DXGI
    // rejects a tearing present without it.
    const D3D12PresentParameters parameters = d3d12PresentParameters(
        vsyncEnabled_, settings_.presentWait, (flags_ & DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING) != 0);
    if (FAILED(d3d_->Present(parameters.syncInterval, parameters.flags))) {
        device->isLost();
        return false;
    }
    return true;
}

void D3D12SwapChain::wait() {
    if (waitableObject_ == nullptr) {
        return;
    }
    // The callback returns false once the device is lost, giving the wait a reason to stop when no
    // further frame would signal the object.
    waitForD3D12Event(waitableObject_, [](void* device) { return !static_cast<D3D12Device*>(device)->isLost(); },
                      queue_->device());
}

bool D3D12SwapChain::resize() {
    if (d3d_ == nullptr) {
        return false;
    }
    d3d12::windowClientSize(settings_.window, width_, height_);
    // A minimized window can report a zero size. The old buffers are then kept, but the zero is
    // already stored, so isEmpty returns true until a later resize finds a real size.
    if (width_ == 0 || height_ == 0) {
        return false;
    }
    // DXGI refuses ResizeBuffers while references to the back buffers remain. The GPU must also
    // have finished with them before resize is called.
    releaseBuffers();
    const HRESULT result = queue_->device()->forcedLossExpired()
                               ? DXGI_ERROR_DEVICE_REMOVED
                               : d3d_->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, flags_);
    if (FAILED(result)) {
        printD3D12Failure("ResizeBuffers", result);
        return false;
    }
    wrapBuffers();
    return true;
}

bool D3D12SwapChain::needsResize() const {
    // The size is read into locals so that this check leaves the stored size to resize.
    uint32_t clientWidth = 0;
    uint32_t clientHeight = 0;
    d3d12::windowClientSize(settings_.window, clientWidth, clientHeight);
    return d3d12SwapChainNeedsResize(d3d_ != nullptr, width_, height_, clientWidth, clientHeight);
}

RenderTexture* D3D12SwapChain::getTexture(uint32_t textureIndex) {
    return textureIndex < textures_.size() ? textures_[textureIndex].get() : nullptr;
}

// DXGI chooses the buffer, so the index is only read here; the semaphore is unused and nothing is
// waited for.
bool D3D12SwapChain::acquireTexture(RenderCommandSemaphore*, uint32_t* textureIndex) {
    if (d3d_ == nullptr || textureIndex == nullptr) {
        return false;
    }
    *textureIndex = d3d_->GetCurrentBackBufferIndex();
    return true;
}

bool D3D12SwapChain::isEmpty() const {
    return d3d_ == nullptr || width_ == 0 || height_ == 0;
}

} // namespace vlarn
