#pragma once
// Command queues, fences and semaphores.
#include <memory>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/d3d12_headers.h"

namespace vlarn {

class D3D12Device;
struct D3D12SwapChainSettings;

class D3D12CommandFence : public RenderCommandFence {
public:
    explicit D3D12CommandFence(D3D12Device* device);
    ~D3D12CommandFence() override;

    D3D12Device* device;
    ID3D12Fence* fence = nullptr;
    HANDLE event = nullptr;
    uint64_t nextValue = 1;
};

class D3D12CommandSemaphore : public RenderCommandSemaphore {
public:
    explicit D3D12CommandSemaphore(D3D12Device* device);
    ~D3D12CommandSemaphore() override;

    D3D12Device* device;
    ID3D12Fence* fence = nullptr;
    uint64_t semaphoreValue = 1;
};

class D3D12CommandQueue : public RenderCommandQueue {
public:
    D3D12CommandQueue(D3D12Device* device, RenderCommandListType type);
    ~D3D12CommandQueue() override;
    std::unique_ptr<RenderCommandList> createCommandList() override;
    std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDescription& description) override;
    void executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                             RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                             RenderCommandSemaphore* const* signalSemaphores, uint32_t signalSemaphoreCount,
                             RenderCommandFence* signalFence) override;
    void waitForCommandFence(RenderCommandFence* fence) override;

    /// The swap chain of a window; `createSwapChain` gives one once its description can be read.
    std::unique_ptr<RenderSwapChain> createD3D12SwapChain(const D3D12SwapChainSettings& settings);

    ID3D12CommandQueue* queue() const { return queue_; }
    D3D12Device* device() const { return device_; }
    RenderCommandListType type() const { return type_; }

private:
    ID3D12CommandQueue* queue_ = nullptr;
    D3D12Device* device_;
    RenderCommandListType type_;
};

/// Waits for `event` in 100 ms steps until it is signalled or `stillWaiting` returns false
/// (the device is lost). Returns true when the event was signalled.
bool waitForD3D12Event(HANDLE event, bool (*stillWaiting)(void*), void* context);

} // namespace vlarn
