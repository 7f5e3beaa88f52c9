/*
 * Submits recorded command lists to a Direct3D 12 queue and orders them against other work with
 * fences. Each submission queues its semaphore waits first, then the lists, then the semaphore
 * signals, and last the optional command fence. Semaphores order work on the GPU timeline, while a
 * command fence also carries an event on which waitForCommandFence blocks the CPU. That wait runs
 * in short slices so that a lost device can end it. Signal values live in the fence and semaphore
 * objects and move forward with each submission that signals them.
 */
#include "vlarn_d3d12/d3d12_command_queue.h"

#include <vector>

#include <cstdio>

#include "vlarn_d3d12/d3d12_com.h"
#include "vlarn_d3d12/d3d12_command_list.h"
#include "vlarn_d3d12/d3d12_device.h"
#include "vlarn_d3d12/d3d12_event.h"
#include "vlarn_d3d12/d3d12_swap_chain.h"

namespace vlarn {

D3D12CommandFence::D3D12CommandFence(D3D12Device* device) : device(device) {
    const HRESULT result = device->d3d()->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence));
    if (FAILED(result)) {
        printD3D12Failure("CreateFence", result);
        fence = nullptr;
        return;
    }
    event = d3d12::createEvent(false, false);
}

D3D12CommandFence::~D3D12CommandFence() {
    releaseCom(fence);
    d3d12::closeEvent(event);
}

D3D12CommandSemaphore::D3D12CommandSemaphore(D3D12Device* device) : device(device) {
    // The fence starts completed at 1, where a command fence starts at 0, so a queue wait for a
    // value of 1 or less passes without any signal.
    const HRESULT result = device->d3d()->CreateFence(1, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence));
    if (FAILED(result)) {
        printD3D12Failure("CreateFence", result);
        fence = nullptr;
    }
}

D3D12CommandSemaphore::~D3D12CommandSemaphore() {
    releaseCom(fence);
}

D3D12CommandQueue::D3D12CommandQueue(D3D12Device* device, RenderCommandListType type) : device_(device), type_(type) {
    D3D12_COMMAND_QUEUE_DESC desc{};
    switch (type) {
    case RenderCommandListType::DIRECT: desc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT; break;
    case RenderCommandListType::COMPUTE: desc.Type = D3D12_COMMAND_LIST_TYPE_COMPUTE; break;
    case RenderCommandListType::COPY: desc.Type = D3D12_COMMAND_LIST_TYPE_COPY; break;
    // A type outside the three ends construction before any queue is created.
    default: return;
    }
    if (device->d3d() == nullptr) {
        return;
    }
    const HRESULT result = device->d3d()->CreateCommandQueue(&desc, IID_PPV_ARGS(&queue_));
    if (FAILED(result)) {
        printD3D12Failure("CreateCommandQueue", result);
        queue_ = nullptr;
    }
}

D3D12CommandQueue::~D3D12CommandQueue() {
    releaseCom(queue_);
}

std::unique_ptr<RenderCommandList> D3D12CommandQueue::createCommandList() {
    return std::make_unique<D3D12CommandList>(this);
}

std::unique_ptr<RenderSwapChain> D3D12CommandQueue::createSwapChain(const RenderSwapChainDescription& description) {
    D3D12SwapChainSettings settings;
    // The native window handle travels in the description's window word.
    settings.window = reinterpret_cast<DXGIWindow>(static_cast<uintptr_t>(description.window.window));
    settings.format = description.format;
    settings.textureCount = description.textureCount;
    settings.presentWait = description.presentWait;
    settings.maxFrameLatency = description.maxFrameLatency;
    return createD3D12SwapChain(settings);
}

std::unique_ptr<RenderSwapChain> D3D12CommandQueue::createD3D12SwapChain(const D3D12SwapChainSettings& settings) {
    return std::make_unique<D3D12SwapChain>(this, settings);
}

void D3D12CommandQueue::executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                                            RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                                            RenderCommandSemaphore* const* signalSemaphores,
                                            uint32_t signalSemaphoreCount, RenderCommandFence* signalFence) {
    if (queue_ == nullptr) {
        return;
    }
    // These waits stall the GPU queue, not the calling thread. They hold back only work submitted
    // after them, so they must come before ExecuteCommandLists.
    for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
        auto* semaphore = static_cast<D3D12CommandSemaphore*>(waitSemaphores[i]);
        queue_->Wait(semaphore->fence, semaphore->semaphoreValue);
    }
    if (commandListCount > 0 && commandLists != nullptr) {
        // Kept per thread so that its storage is reused between calls without locking; clear()
        // drops the previous submission's pointers but keeps the capacity.
        thread_local std::vector<ID3D12CommandList*> lists;
        lists.clear();
        for (uint32_t i = 0; i < commandListCount; i++) {
            const auto* list = static_cast<const D3D12CommandList*>(commandLists[i]);
            if (list != nullptr && list->d3d != nullptr) {
                lists.push_back(list->d3d);
            }
        }
        if (!lists.empty()) {
            queue_->ExecuteCommandLists(UINT(lists.size()), lists.data());
        }
    }
    for (uint32_t i = 0; i < signalSemaphoreCount; i++) {
        auto* semaphore = static_cast<D3D12CommandSemaphore*>(signalSemaphores[i]);
        // Raised before the signal, so each signal uses a new, higher value and a later wait reads
        // that same number: from 1 it becomes 2, the queue signals 2, and the next submission
        // waiting on this semaphore waits for 2.
        semaphore->semaphoreValue++;
        queue_->Signal(semaphore->fence, semaphore->semaphoreValue);
    }
    if (signalFence != nullptr) {
        auto* fence = static_cast<D3D12CommandFence*>(signalFence);
        queue_->Signal(fence->fence, fence->nextValue);
        // If the event cannot be tied to the fence value, it is set by hand; otherwise a waiter
        // would poll for an event that nothing sets.
        if (FAILED(fence->fence->SetEventOnCompletion(fence->nextValue, fence->event))) {
            d3d12::setEvent(fence->event);
        }
        // Advanced only after both uses, because Signal and SetEventOnCompletion must name the
        // same value: with 5, the queue signals 5, the event fires at 5, and 6 is left for the
        // next submission.
        fence->nextValue++;
    }
}

// Returns true only when the event is signalled. After each 100 ms timeout it asks stillWaiting
// whether to go on, so an event set after 250 ms costs two such calls and is caught by the third
// wait. A false answer, or any wait result other than a timeout, ends the loop with false.
bool waitForD3D12Event(HANDLE event, bool (*stillWaiting)(void*), void* context) {
    for (;;) {
        const uint32_t result = d3d12::waitForEvent(event, 100);
        if (result == d3d12::WaitObject0) {
            return true;
        }
        if (result != d3d12::WaitTimeout || !stillWaiting(context)) {
            return false;
        }
    }
}

void D3D12CommandQueue::waitForCommandFence(RenderCommandFence* fence) {
    auto* d3dFence = static_cast<D3D12CommandFence*>(fence);
    // Returns either when the event fires or when a timeout finds the device lost, so a return
    // alone does not prove that the GPU finished.
    waitForD3D12Event(d3dFence->event, [](void* device) { return !static_cast<D3D12Device*>(device)->isLost(); },
                      device_);
}

} // namespace vlarn
