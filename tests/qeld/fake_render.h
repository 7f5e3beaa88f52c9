#pragma once
// A render backend without a GPU for the threading tests: objects record the calls made on
// them, buffers are host memory, and the swap chain follows a window size the test sets.
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <velkor/platform/thread.h>

#include "vlarn/render_interface.h"

namespace QELD::test {

/// Calls in the order they were made, from any thread.
class FakeLog {
public:
    void add(const std::string& call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    size_t count(const std::string& call) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const std::string& c : calls_) n += c == call;
        return n;
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

/// Fails the test when its buffer went first.
class FakeBufferView : public vlarn::RenderBufferFormattedView {
public:
    explicit FakeBufferView(std::shared_ptr<bool> bufferAlive) : bufferAlive(std::move(bufferAlive)) {}
    ~FakeBufferView() override { EXPECT_TRUE(*bufferAlive) << "a buffer view outlived its buffer"; }
    std::shared_ptr<bool> bufferAlive;
};

class FakeBuffer : public vlarn::RenderBuffer {
public:
    FakeBuffer(FakeLog* log, const vlarn::RenderBufferDescription& description, const std::atomic<bool>* mapFails)
        : log(log), desc(description), storage(description.size), mapFails(mapFails) {}
    ~FakeBuffer() override { *alive = false; }
    void* map(uint32_t, const vlarn::RenderRange*) override {
        log->add("map");
        mapThreadName = velkor::platform::get_current_thread_name();
        return mapFails->load() ? nullptr : storage.data();
    }
    void unmap(uint32_t, const vlarn::RenderRange* writtenRange) override {
        log->add("unmap");
        if (writtenRange != nullptr) lastWritten = *writtenRange;
    }
    std::unique_ptr<vlarn::RenderBufferFormattedView> createBufferFormattedView(vlarn::RenderFormat) override {
        return std::make_unique<FakeBufferView>(alive);
    }
    void setName(const std::string&) override {}
    uint64_t getDeviceAddress() const override { return 0; }

    FakeLog* log;
    vlarn::RenderBufferDescription desc;
    std::vector<uint8_t> storage;
    const std::atomic<bool>* mapFails;
    vlarn::RenderRange lastWritten;
    std::string mapThreadName;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class FakeTexture : public vlarn::RenderTexture {
public:
    std::unique_ptr<vlarn::RenderTextureView> createTextureView(const vlarn::RenderTextureViewDescription&) override {
        return nullptr;
    }
    void setName(const std::string&) override {}
};

class FakeFramebuffer : public vlarn::RenderFramebuffer {
public:
    uint32_t getWidth() const override { return 0; }
    uint32_t getHeight() const override { return 0; }
};

class FakePipeline : public vlarn::RenderPipeline {
public:
    void setName(const std::string&) const override {}
    uint64_t getProgram(const std::string&) const override { return 0; }
};

class FakeFence : public vlarn::RenderCommandFence {};
class FakeSemaphore : public vlarn::RenderCommandSemaphore {};

class FakeCommandList : public vlarn::RenderCommandList {
public:
    explicit FakeCommandList(FakeLog* log) : log(log) {}
    void begin() override { log->add("begin"); }
    void end() override { log->add("end"); }
    void barriers(vlarn::RenderBarrierStages, const vlarn::RenderBufferBarrier*, uint32_t bufferCount,
                  const vlarn::RenderTextureBarrier*, uint32_t textureCount) override {
        log->add("barriers " + std::to_string(bufferCount) + " " + std::to_string(textureCount));
    }
    void dispatch(uint32_t, uint32_t, uint32_t) override { log->add("dispatch"); }
    void traceRays(uint32_t, uint32_t, uint32_t, const vlarn::RenderBufferReference&,
                   const vlarn::RenderShaderBindingGroupsInfo&) override {}
    void drawInstanced(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void drawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) override {}
    void setPipeline(const vlarn::RenderPipeline*) override {}
    void setComputePipelineLayout(const vlarn::RenderPipelineLayout*) override {}
    void setComputePushConstants(uint32_t, const void*, uint32_t, uint32_t) override {}
    void setComputeDescriptorSet(vlarn::RenderDescriptorSet*, uint32_t) override {}
    void setGraphicsPipelineLayout(const vlarn::RenderPipelineLayout*) override {}
    void setGraphicsPushConstants(uint32_t, const void*, uint32_t, uint32_t) override {}
    void setGraphicsDescriptorSet(vlarn::RenderDescriptorSet*, uint32_t) override {}
    void setGraphicsRootDescriptor(const vlarn::RenderBufferReference&, uint32_t) override {}
    void setRaytracingPipelineLayout(const vlarn::RenderPipelineLayout*) override {}
    void setRaytracingPushConstants(uint32_t, const void*, uint32_t, uint32_t) override {}
    void setRaytracingDescriptorSet(vlarn::RenderDescriptorSet*, uint32_t) override {}
    void setIndexBuffer(const vlarn::RenderIndexBufferView*) override {}
    void setVertexBuffers(uint32_t, const vlarn::RenderVertexBufferView*, uint32_t,
                          const vlarn::RenderInputSlot*) override {}
    void setViewports(const vlarn::RenderViewport*, uint32_t) override {}
    void setScissors(const vlarn::RenderRect*, uint32_t) override {}
    void setFramebuffer(const vlarn::RenderFramebuffer*) override { log->add("setFramebuffer"); }
    void setDepthBias(float, float, float) override {}
    void clearColor(uint32_t, const float*, const vlarn::RenderRect*, uint32_t) override { log->add("clearColor"); }
    void clearDepth(bool, bool, float, uint32_t, const vlarn::RenderRect*, uint32_t) override {}
    void copyBufferRegion(const vlarn::RenderBufferReference& dst, const vlarn::RenderBufferReference& src,
                          uint64_t size) override {
        log->add("copyBufferRegion");
        auto* dstBuffer = const_cast<FakeBuffer*>(static_cast<const FakeBuffer*>(dst.ref));
        auto* srcBuffer = static_cast<const FakeBuffer*>(src.ref);
        memcpy(dstBuffer->storage.data() + dst.offset, srcBuffer->storage.data() + src.offset, size_t(size));
    }
    void copyTextureRegion(const vlarn::RenderTextureCopyLocation&, const vlarn::RenderTextureCopyLocation&, uint32_t,
                           uint32_t, uint32_t, const vlarn::RenderBox*) override {
        log->add("copyTextureRegion");
    }
    void copyBuffer(const vlarn::RenderBuffer*, const vlarn::RenderBuffer*) override {}
    void copyTexture(const vlarn::RenderTexture*, const vlarn::RenderTexture*) override {}
    void resolveTexture(const vlarn::RenderTexture*, const vlarn::RenderTexture*) override {}
    void resolveTextureRegion(const vlarn::RenderTexture*, uint32_t, uint32_t, const vlarn::RenderTexture*,
                              const vlarn::RenderRect*, uint32_t) override {}
    void buildBottomLevelAS(const vlarn::RenderAccelerationStructure*, const vlarn::RenderBufferReference&,
                            const vlarn::RenderBottomLevelASBuildInfo&) override {}
    void buildTopLevelAS(const vlarn::RenderAccelerationStructure*, const vlarn::RenderBufferReference&,
                         const vlarn::RenderBufferReference&, const vlarn::RenderTopLevelASBuildInfo&) override {}
    void discardTexture(const vlarn::RenderTexture*) override {}
    void resetQueryPool(const vlarn::RenderQueryPool*, uint32_t, uint32_t) override {}
    void writeTimestamp(const vlarn::RenderQueryPool*, uint32_t) override {}

    FakeLog* log;
};

/// A window size the test changes; the swap chain reads it as the client area.
struct FakeWindowSize {
    std::atomic<uint32_t> width{320};
    std::atomic<uint32_t> height{240};
};

class FakeSwapChain : public vlarn::RenderSwapChain {
public:
    FakeSwapChain(FakeLog* log, FakeWindowSize* window, std::function<uint64_t()> clock)
        : log(log), window(window), clock(std::move(clock)) {
        for (auto& texture : textures) texture = std::make_unique<FakeTexture>();
    }
    bool present(uint32_t, vlarn::RenderCommandSemaphore**, uint32_t) override {
        log->add("present");
        std::lock_guard lock(mutex);
        presentThreadName = velkor::platform::get_current_thread_name();
        presentTimes.push_back(clock ? clock() : 0);
        return true;
    }
    void wait() override {}
    bool resize() override {
        log->add("resize");
        if (window->width == 0 || window->height == 0) return false;
        width = window->width;
        height = window->height;
        created = true;
        return true;
    }
    bool needsResize() const override { return !created || window->width != width || window->height != height; }
    void setVsyncEnabled(bool) override {}
    bool isVsyncEnabled() const override { return true; }
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    vlarn::RenderTexture* getTexture(uint32_t index) override { return textures[index % 3].get(); }
    uint32_t getTextureCount() const override { return 3; }
    bool acquireTexture(vlarn::RenderCommandSemaphore*, uint32_t* textureIndex) override {
        log->add("acquire");
        *textureIndex = nextIndex++ % 3;
        return true;
    }
    bool tryAcquireTexture(vlarn::RenderCommandSemaphore* semaphore, uint32_t* index, uint64_t) override {
        log->add("tryAcquire");
        return acquireTexture(semaphore, index);
    }
    const void* getWindow() const override { return window; }
    bool isEmpty() const override { return !created || width == 0 || height == 0; }
    uint32_t getRefreshRate() const override { return 0; }

    std::vector<uint64_t> presentTimesCopy() {
        std::lock_guard lock(mutex);
        return presentTimes;
    }

    FakeLog* log;
    FakeWindowSize* window;
    std::function<uint64_t()> clock;
    std::unique_ptr<FakeTexture> textures[3];
    uint32_t width = 0;
    uint32_t height = 0;
    bool created = false;
    uint32_t nextIndex = 0;
    std::mutex mutex;
    std::vector<uint64_t> presentTimes;
    std::string presentThreadName;
};

class FakeCommandQueue : public vlarn::RenderCommandQueue {
public:
    FakeCommandQueue(FakeLog* log, const std::function<void()>* onExecute) : log(log), onExecute(onExecute) {}
    std::unique_ptr<vlarn::RenderCommandList> createCommandList() override {
        return std::make_unique<FakeCommandList>(log);
    }
    std::unique_ptr<vlarn::RenderSwapChain> createSwapChain(const vlarn::RenderSwapChainDescription&) override {
        return nullptr;
    }
    void executeCommandLists(const vlarn::RenderCommandList* const*, uint32_t, vlarn::RenderCommandSemaphore* const*,
                             uint32_t, vlarn::RenderCommandSemaphore* const*, uint32_t,
                             vlarn::RenderCommandFence*) override {
        log->add("execute");
        if (*onExecute) (*onExecute)();
    }
    void waitForCommandFence(vlarn::RenderCommandFence*) override { log->add("waitFence"); }

    FakeLog* log;
    const std::function<void()>* onExecute;
};

class FakeDevice : public vlarn::RenderDevice {
public:
    std::unique_ptr<vlarn::RenderDescriptorSet> createDescriptorSet(const vlarn::RenderDescriptorSetDescription&) override {
        return nullptr;
    }
    std::unique_ptr<vlarn::RenderShader> createShader(const void*, uint64_t, const char*,
                                                      vlarn::RenderShaderFormat) override {
        return nullptr;
    }
    std::unique_ptr<vlarn::RenderSampler> createSampler(const vlarn::RenderSamplerDescription&) override {
        return nullptr;
    }
    std::unique_ptr<vlarn::RenderPipeline> createComputePipeline(const vlarn::RenderComputePipelineDescription&) override {
        return nullptr;
    }
    std::unique_ptr<vlarn::RenderPipeline> createGraphicsPipeline(
        const vlarn::RenderGraphicsPipelineDescription&) override {
        return nullptr;
    }
    std::unique_ptr<vlarn::RenderPipeline> createRaytracingPipeline(const vlarn::RenderRaytracingPipelineDescription&,
                                                                    const vlarn::RenderPipeline*) override {
        return nullptr;
    }
    std::unique_ptr<vlarn::RenderCommandQueue> createCommandQueue(vlarn::RenderCommandListType) override {
        return std::make_unique<FakeCommandQueue>(&log, &onExecute);
    }
    std::unique_ptr<vlarn::RenderBuffer> createBuffer(const vlarn::RenderBufferDescription& description) override {
        log.add("createBuffer " + std::to_string(description.size));
        return std::make_unique<FakeBuffer>(&log, description, &mapFails);
    }
    std::unique_ptr<vlarn::RenderTexture> createTexture(const vlarn::RenderTextureDescription&) override {
        return std::make_unique<FakeTexture>();
    }
    std::unique_ptr<vlarn::RenderAccelerationStructure> createAccelerationStructure(
        const vlarn::RenderAccelerationStructureDescription&) override {
        return nullptr;
    }
    std::unique_ptr<vlarn::RenderPool> createPool(const vlarn::RenderPoolDescription&) override { return nullptr; }
    std::unique_ptr<vlarn::RenderPipelineLayout> createPipelineLayout(
        const vlarn::RenderPipelineLayoutDescription&) override {
        return nullptr;
    }
    std::unique_ptr<vlarn::RenderCommandFence> createCommandFence() override { return std::make_unique<FakeFence>(); }
    std::unique_ptr<vlarn::RenderCommandSemaphore> createCommandSemaphore() override {
        return std::make_unique<FakeSemaphore>();
    }
    std::unique_ptr<vlarn::RenderFramebuffer> createFramebuffer(const vlarn::RenderFramebufferDescription&) override {
        log.add("createFramebuffer");
        return std::make_unique<FakeFramebuffer>();
    }
    std::unique_ptr<vlarn::RenderQueryPool> createQueryPool(uint32_t) override { return nullptr; }
    void setBottomLevelASBuildInfo(vlarn::RenderBottomLevelASBuildInfo&, const vlarn::RenderBottomLevelASMesh*, uint32_t,
                                   bool, bool) override {}
    void setTopLevelASBuildInfo(vlarn::RenderTopLevelASBuildInfo&, const vlarn::RenderTopLevelASInstance*, uint32_t,
                                bool, bool) override {}
    void setShaderBindingTableInfo(vlarn::RenderShaderBindingTableInfo&, const vlarn::RenderShaderBindingGroups&,
                                   const vlarn::RenderPipeline*) override {}
    const vlarn::RenderDeviceCapabilities& getCapabilities() const override { return capabilities; }
    const vlarn::RenderDeviceDescription& getDescription() const override { return description; }
    vlarn::RenderSampleCounts getSampleCountsSupported(vlarn::RenderFormat) const override { return 1; }
    bool beginCapture() override { return false; }
    bool endCapture() override { return false; }
    bool isLost() override { return false; }

    FakeLog log;
    /// Called on every submission, from the submitting thread (set before queues are made).
    std::function<void()> onExecute;
    std::atomic<bool> mapFails{false};
    vlarn::RenderDeviceCapabilities capabilities;
    vlarn::RenderDeviceDescription description;
};

} // namespace QELD::test
