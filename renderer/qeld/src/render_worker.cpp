/*
 * Pairs a command queue, list and fence made from one device with a scope object: building it
 * opens the list, destroying it closes, submits and waits on the fence.
 */
#include "qeld/render_worker.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace vlarn {

RenderWorker::RenderWorker(RenderDevice* deviceIn, const std::string& nameIn, RenderCommandListType queueType)
    : device(deviceIn), name(nameIn) {
    commandQueue = device->createCommandQueue(queueType);
    commandList = commandQueue->createCommandList();
    commandFence = device->createCommandFence();
}

RenderWorker::~RenderWorker() {
    // Fence and list go before the queue the list was made from.
    commandFence.reset();
    commandList.reset();
    commandQueue.reset();
    name.clear();
}

void RenderWorker::execute() {
    const RenderCommandList* lists[] = {commandList.get()};
    commandQueue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, commandFence.get());
}

void RenderWorker::wait() { commandQueue->waitForCommandFence(commandFence.get()); }

RenderWorkerExecution::RenderWorkerExecution(RenderWorker* worker)
    : worker_(worker), exceptionsAtStart_(std::uncaught_exceptions()) {
    worker_->commandList->begin();
}

RenderWorkerExecution::~RenderWorkerExecution() {
    // The count is compared with the one at construction, so a scope opened while another
    // exception is already unwinding still submits; an exception thrown since then aborts instead
    // of submitting a half-recorded list.
    if (std::uncaught_exceptions() > exceptionsAtStart_) {
        fprintf(stderr, "QELD: the work of render worker \"%s\" failed.\n", worker_->name.c_str());
        std::abort();
    }
    worker_->commandList->end();
    worker_->execute();
    worker_->wait();
}

} // namespace vlarn
