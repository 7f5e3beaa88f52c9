#pragma once
// A named command queue with its command list and fence.
#include <memory>
#include <string>

#include "vlarn/render_interface.h"

namespace vlarn {

struct RenderWorker {
    RenderDevice* device = nullptr;
    std::string name;
    std::unique_ptr<RenderCommandQueue> commandQueue;
    std::unique_ptr<RenderCommandList> commandList;
    std::unique_ptr<RenderCommandFence> commandFence;

    RenderWorker(RenderDevice* device, const std::string& name, RenderCommandListType queueType);
    ~RenderWorker();
    RenderWorker(const RenderWorker&) = delete;
    RenderWorker& operator=(const RenderWorker&) = delete;

    /// Submits the list alone, signalling the fence.
    void execute();
    /// Waits for the fence.
    void wait();
};

/// Begins the worker's list; at the end of the scope ends it, submits it and waits for it.
/// Leaving the scope by an exception ends the program: the list would be left half-recorded.
class RenderWorkerExecution {
public:
    explicit RenderWorkerExecution(RenderWorker* worker);
    ~RenderWorkerExecution();
    RenderWorkerExecution(const RenderWorkerExecution&) = delete;
    RenderWorkerExecution& operator=(const RenderWorkerExecution&) = delete;

private:
    RenderWorker* worker_;
    int exceptionsAtStart_;
};

} // namespace vlarn
