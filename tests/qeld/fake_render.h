/*
 * Stands in for the GPU behind the render interface, with FakeDevice as the root that owns the
 * log, the counters, the switches and the fence gate. Objects it makes hold plain pointers to
 * those members, so the device must outlive them. A command list gathers FakeCommand entries, and
 * its queue copies them into a FakeSubmission when they are executed, where tests read them after
 * the list is reused. Buffer copies are the exception to mere recording: they move bytes as soon
 * as they are recorded.
 */
#pragma once
// The recording render backend: a device without a GPU for the threading and texture tests.
// Buffers are host memory; textures keep their descriptions and names; command lists record
// barriers, copies and dispatches, and each submission keeps what its lists recorded; fences can
// be held by the test; map failures and null creations can be injected; live objects are counted.
// The swap chain follows a window size the test sets.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <velkor/platform/thread.h>

#include "eventually.h"
#include "vlarn/render_interface.h"

namespace QELD::test {

/// Calls in the order they were made, from any thread.
class FakeLog {
public:
    // The switch is read before the lock is taken, so a disabled log costs no contention. Relaxed
    // order is enough because the switch guards no other data.
    void add(const std::string& call) {
        if (!enabled.load(std::memory_order_relaxed)) return;
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    // Matches the whole text, arguments included: "createBuffer 256" does not count a buffer of
    // 512 bytes.
    size_t count(const std::string& call) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const std::string& c : calls_) n += c == call;
        return n;
    }
    // Returns a copy, so a test can walk through it while other threads go on adding calls.
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    /// Off for benchmarks: the shared log would serialise the threads they measure.
    std::atomic<bool> enabled{true};

private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

/// Fails the test when its buffer went first.
class FakeBufferView : public vlarn::RenderBufferFormattedView {
public:
    // Shares ownership of the flag, not of the buffer. The flag therefore remains readable after
    // the buffer is gone, which is the case the destructor has to detect.
    explicit FakeBufferView(std::shared_ptr<bool> bufferAlive) : bufferAlive(std::move(bufferAlive)) {}
    ~FakeBufferView() override { EXPECT_TRUE(*bufferAlive) << "a buffer view outlived its buffer"; }
    std::shared_ptr<bool> bufferAlive;
};

/// Objects of a device that are alive.
struct FakeLiveCounts {
    // Raised in constructors and lowered in destructors, possibly on different threads, hence the
    // atomics.
    std::atomic<int> buffers{0};
    std::atomic<int> textures{0};
    std::atomic<int> descriptorSets{0};
};

// Host memory in place of a GPU buffer. The storage starts zeroed and is not resized afterwards,
// so a mapped pointer stays valid for the buffer's life. The log and mapFails pointers are used
// without a check; live and pool may be null.
class FakeBuffer : public vlarn::RenderBuffer {
public:
    FakeBuffer(FakeLog* log, const vlarn::RenderBufferDescription& description, const std::atomic<bool>* mapFails,
               std::atomic<int>* live = nullptr, const void* pool = nullptr)
        : log(log), desc(description), storage(description.size), mapFails(mapFails), live(live), pool(pool) {
        if (live != nullptr) ++*live;
    }
    ~FakeBuffer() override {
        *alive = false;
        if (live != nullptr) --*live;
    }
    // A failing map still leaves its log entry and the name of the calling thread. The subresource
    // and read range are ignored, and the pointer returned is always the start of the storage.
    void* map(uint32_t, const vlarn::RenderRange*) override {
        log->add("map");
        // A plain string without a lock, so a test should read it after the mapping thread has
        // finished, for instance after waiting for the uploader to go idle.
        mapThreadName = velkor::platform::get_current_thread_name();
        return mapFails->load() ? nullptr : storage.data();
    }
    // With no range given, lastWritten keeps the value of an earlier unmap.
    void unmap(uint32_t, const vlarn::RenderRange* writtenRange) override {
        log->add("unmap");
        if (writtenRange != nullptr) lastWritten = *writtenRange;
    }
    // The format is ignored; the view is made just to watch the order of destruction.
    std::unique_ptr<vlarn::RenderBufferFormattedView> createBufferFormattedView(vlarn::RenderFormat) override {
        return std::make_unique<FakeBufferView>(alive);
    }
    void setName(const std::string&) override {}
    uint64_t getDeviceAddress() const override { return 0; }

    FakeLog* log;
    vlarn::RenderBufferDescription desc;
    std::vector<uint8_t> storage;
    // Points at the device's switch, so flipping it also affects buffers that already exist.
    const std::atomic<bool>* mapFails;
    vlarn::RenderRange lastWritten;
    std::string mapThreadName;
    // Set to false by the destructor and shared with the views, which check it when they are
    // destroyed.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::atomic<int>* live;
    const void* pool; // the pool that made it, or null
};

class FakeTexture : public vlarn::RenderTexture {
public:
    // Leaves live null, so textures made this way, such as those of the swap chain, do not appear
    // in the device's counts.
    FakeTexture() = default;
    // Unlike the destructor, this does not check live for null, so a counter must be passed.
    FakeTexture(const vlarn::RenderTextureDescription& description, std::atomic<int>* live)
        : desc(description), live(live) {
        ++*live;
    }
    ~FakeTexture() override {
        if (live != nullptr) --*live;
    }
    std::unique_ptr<vlarn::RenderTextureView> createTextureView(const vlarn::RenderTextureViewDescription&) override {
        return nullptr;
    }
    // Locked together with getName, because a texture may be named on one thread while a test
    // reads the name on another.
    void setName(const std::string& newName) override {
        std::lock_guard lock(mutex);
        name = newName;
    }
    std::string getName() {
        std::lock_guard lock(mutex);
        return name;
    }

    vlarn::RenderTextureDescription desc;
    std::atomic<int>* live = nullptr;
    std::mutex mutex;
    std::string name;
};

// An unchecked downcast: the texture must come from this backend. The const is cast away because
// getName locks a mutex and so is not a const method.
inline FakeTexture* asFake(const vlarn::RenderTexture* texture) {
    return const_cast<FakeTexture*>(static_cast<const FakeTexture*>(texture));
}

/// A view that is only told apart by its address.
class FakeTextureView : public vlarn::RenderTextureView {};

/// Remembers the textures bound to each descriptor index.
class FakeDescriptorSet : public vlarn::RenderDescriptorSet {
public:
    // Holds plain pointers that do not keep the texture alive. Once the texture may have been
    // destroyed, they are good for comparison and no longer for access.
    struct Binding {
        const vlarn::RenderTexture* texture = nullptr;
        vlarn::RenderTextureLayout layout = vlarn::RenderTextureLayout::UNKNOWN;
        const vlarn::RenderTextureView* view = nullptr;
    };
    explicit FakeDescriptorSet(std::atomic<int>* live) : live(live) { ++*live; }
    ~FakeDescriptorSet() override { --*live; }
    void setBuffer(uint32_t, const vlarn::RenderBuffer*, uint64_t, const void*,
                   const vlarn::RenderBufferFormattedView*) override {}
    // A second call for the same index replaces the earlier binding. The index is not checked
    // against any set description.
    void setTexture(uint32_t index, const vlarn::RenderTexture* texture, vlarn::RenderTextureLayout layout,
                    const vlarn::RenderTextureView* view) override {
        std::lock_guard lock(mutex);
        textures[index] = {texture, layout, view};
    }
    void setSampler(uint32_t, const vlarn::RenderSampler*) override {}
    void setAccelerationStructure(uint32_t, const vlarn::RenderAccelerationStructure*) override {}
    // An index that was never set yields an empty binding with a null texture and the UNKNOWN
    // layout. The lookup adds that entry to the map, so the map's size does not tell how many
    // textures were bound.
    Binding binding(uint32_t index) {
        std::lock_guard lock(mutex);
        return textures[index];
    }

    std::atomic<int>* live;
    std::mutex mutex;
    std::map<uint32_t, Binding> textures;
};

class FakePipelineLayout : public vlarn::RenderPipelineLayout {};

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

/// One recorded command of the kinds the texture tests look at.
struct FakeCommand {
    enum class Kind { Barriers, CopyTextureRegion, Dispatch, SetPipeline, SetComputeLayout, SetComputePushConstants,
                      SetComputeDescriptorSet };
    // Says which of the fields below are filled; the others keep their defaults. The default kind
    // matters too, since barriers() does not set it.
    Kind kind = Kind::Barriers;
    vlarn::RenderBarrierStages stages = 0;
    std::vector<vlarn::RenderTextureBarrier> textureBarriers;
    vlarn::RenderTextureCopyLocation dst;
    vlarn::RenderTextureCopyLocation src;
    uint32_t x = 0, y = 0, z = 0;
    const void* object = nullptr; // the pipeline, layout or descriptor set
    uint32_t index = 0;           // the set or push-constant range
    std::vector<uint32_t> words;  // push constants
};

// Records the few kinds of command that tests inspect. Many of the remaining overrides do nothing,
// and some leave just a log entry.
class FakeCommandList : public vlarn::RenderCommandList {
public:
    explicit FakeCommandList(FakeLog* log) : log(log) {}
    // Drops the previous recording, which is why the queue copies the commands when it executes
    // the list.
    void begin() override {
        log->add("begin");
        commands.clear();
    }
    void end() override { log->add("end"); }
    // Buffer barriers are kept as a number in the log text, while texture barriers are copied in
    // full, since the caller's array need not outlive the call. With no textures the copied range
    // is empty.
    void barriers(vlarn::RenderBarrierStages stages, const vlarn::RenderBufferBarrier*, uint32_t bufferCount,
                  const vlarn::RenderTextureBarrier* textureBarriers, uint32_t textureCount) override {
        log->add("barriers " + std::to_string(bufferCount) + " " + std::to_string(textureCount));
        FakeCommand command;
        command.stages = stages;
        command.textureBarriers.assign(textureBarriers, textureBarriers + textureCount);
        commands.push_back(std::move(command));
    }
    void dispatch(uint32_t x, uint32_t y, uint32_t z) override {
        log->add("dispatch");
        FakeCommand command;
        command.kind = FakeCommand::Kind::Dispatch;
        command.x = x;
        command.y = y;
        command.z = z;
        commands.push_back(std::move(command));
    }
    void traceRays(uint32_t, uint32_t, uint32_t, const vlarn::RenderBufferReference&,
                   const vlarn::RenderShaderBindingGroupsInfo&) override {}
    void drawInstanced(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void drawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) override {}
    void setPipeline(const vlarn::RenderPipeline* pipeline) override { record(FakeCommand::Kind::SetPipeline, pipeline); }
    void setComputePipelineLayout(const vlarn::RenderPipelineLayout* layout) override {
        record(FakeCommand::Kind::SetComputeLayout, layout);
    }
    /// Records `size` bytes, or 32 (the texture decode's constants) when the size is 0.
    void setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override {
        // The reference points into the commands vector and would be invalidated by the next
        // recorded command, so it is filled right away.
        FakeCommand& command = record(FakeCommand::Kind::SetComputePushConstants, nullptr, rangeIndex);
        // Kept as 32-bit words: a size of 0 gives 8 words, and a size of 16 gives 4.
        command.words.resize((size != 0 ? size : 32) / 4);
        memcpy(command.words.data(), static_cast<const uint8_t*>(data) + offset, command.words.size() * 4);
    }
    void setComputeDescriptorSet(vlarn::RenderDescriptorSet* set, uint32_t setIndex) override {
        record(FakeCommand::Kind::SetComputeDescriptorSet, set, setIndex);
    }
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
    // Logged but not recorded as a FakeCommand, so it shows in the call log and not in a
    // submission. clearColor works the same way.
    void setFramebuffer(const vlarn::RenderFramebuffer*) override { log->add("setFramebuffer"); }
    void setDepthBias(float, float, float) override {}
    void clearColor(uint32_t, const float*, const vlarn::RenderRect*, uint32_t) override { log->add("clearColor"); }
    void clearDepth(bool, bool, float, uint32_t, const vlarn::RenderRect*, uint32_t) override {}
    // Moves the bytes during recording, so the destination is up to date even if the list is never
    // executed. Both references must name fake buffers, and offset plus size must fit their
    // storage, because nothing is checked here.
    void copyBufferRegion(const vlarn::RenderBufferReference& dst, const vlarn::RenderBufferReference& src,
                          uint64_t size) override {
        log->add("copyBufferRegion");
        auto* dstBuffer = const_cast<FakeBuffer*>(static_cast<const FakeBuffer*>(dst.ref));
        auto* srcBuffer = static_cast<const FakeBuffer*>(src.ref);
        memcpy(dstBuffer->storage.data() + dst.offset, srcBuffer->storage.data() + src.offset, size_t(size));
    }
    // Keeps the two locations alone. No pixels move, and the destination coordinates and the
    // source box are not recorded.
    void copyTextureRegion(const vlarn::RenderTextureCopyLocation& dst, const vlarn::RenderTextureCopyLocation& src,
                           uint32_t, uint32_t, uint32_t, const vlarn::RenderBox*) override {
        log->add("copyTextureRegion");
        FakeCommand command;
        command.kind = FakeCommand::Kind::CopyTextureRegion;
        command.dst = dst;
        command.src = src;
        commands.push_back(std::move(command));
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
    /// Since the last begin; read by the thread that records, or after the submission.
    std::vector<FakeCommand> commands;

private:
    // Shared path for commands that consist of an object and an index. The returned reference is
    // valid until another command is added.
    FakeCommand& record(FakeCommand::Kind kind, const void* object, uint32_t index = 0) {
        FakeCommand command;
        command.kind = kind;
        command.object = object;
        command.index = index;
        commands.push_back(std::move(command));
        return commands.back();
    }
};

/// One executeCommandLists call: what its lists had recorded, in order.
struct FakeSubmission {
    // A snapshot taken at submission. The commands are copies, but the semaphores, the fence and
    // the objects named inside the commands are plain pointers that serve to identify them.
    vlarn::RenderCommandListType queueType = vlarn::RenderCommandListType::UNKNOWN;
    std::vector<FakeCommand> commands;
    std::vector<const vlarn::RenderCommandSemaphore*> waitSemaphores;
    std::vector<const vlarn::RenderCommandSemaphore*> signalSemaphores;
    const vlarn::RenderCommandFence* fence = nullptr;

    /// The recorded commands of one kind.
    std::vector<FakeCommand> all(FakeCommand::Kind kind) const {
        std::vector<FakeCommand> found;
        for (const FakeCommand& command : commands) {
            if (command.kind == kind) found.push_back(command);
        }
        return found;
    }
};

/// Fence waits a test holds: while held, every wait blocks until the test lets one through.
class FakeFenceGate {
public:
    // Affects waits that arrive from now on. Passes left over from an earlier release are not
    // cleared, so they still let waits through.
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    /// Lets `count` waits through (those waiting now first).
    void release(uint32_t count = 1) {
        std::lock_guard lock(mutex_);
        // Passes add up when nobody is waiting: after release(2) the next two held waits go
        // through at once, though they still count as held.
        passes_ += count;
        // Wakes every waiter, because threads blocked on a fence and a test in waitForHeldWaits
        // share this condition variable. Waking a single one might pick the wrong kind.
        condition_.notify_all();
    }
    /// Stops holding; every wait goes through.
    void open() {
        std::lock_guard lock(mutex_);
        held_ = false;
        condition_.notify_all();
    }
    /// True once `count` waits in all have been held, false when they never were (a hang).
    bool waitForHeldWaits(uint32_t count) {
        // The count covers the gate's whole life and does not fall when a wait is let through. To
        // see a second wait arrive after the first was released, ask for 2, not 1.
        std::unique_lock lock(mutex_);
        return condition_.wait_for(lock, velkor::test::hang_bound, [&] { return heldWaits_ >= count; });
    }
    // Called by the queue for each fence wait. It returns at once while the gate is open and
    // otherwise blocks until a pass or open() arrives.
    void pass() {
        // An open gate takes no lock, so that threads waiting on their fences do not meet here.
        if (!held_.load(std::memory_order_acquire)) return;
        std::unique_lock lock(mutex_);
        // Checked again under the mutex, since open() may have run between the first look and the
        // lock.
        if (!held_) return;
        heldWaits_++;
        // Tells waitForHeldWaits that another wait has arrived, before this thread goes to sleep.
        condition_.notify_all();
        condition_.wait(lock, [&] { return !held_ || passes_ > 0; });
        // A pass is used up only while the gate is still held. Threads freed by open() leave the
        // count untouched.
        if (held_) passes_--;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    std::atomic<bool> held_{false}; // changed under the mutex
    // Waits that may still go through while the gate is held; one is taken by each wait that
    // leaves a held gate.
    uint32_t passes_ = 0;
    uint32_t heldWaits_ = 0;
};

/// A window size the test changes; the swap chain reads it as the client area.
struct FakeWindowSize {
    // Atomic because a test may change the size while a render thread polls needsResize. Setting
    // either side to 0 makes resize fail.
    std::atomic<uint32_t> width{320};
    std::atomic<uint32_t> height{240};
};

// Built directly by tests, since the fake queue's createSwapChain returns null. It starts with no
// size and counts as empty until the first successful resize.
class FakeSwapChain : public vlarn::RenderSwapChain {
public:
    FakeSwapChain(FakeLog* log, FakeWindowSize* window, std::function<uint64_t()> clock)
        : log(log), window(window), clock(std::move(clock)) {
        for (auto& texture : textures) texture = std::make_unique<FakeTexture>();
    }
    // Always succeeds and stores one time per call, or 0 without a clock, so the number of
    // presents is right either way. The clock runs under the mutex and must not call
    // presentTimesCopy, which would lock it again.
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
        // A zero side fails after the log entry is made and leaves the old size in place.
        // needsResize then stays true until the window has a usable size again.
        if (window->width == 0 || window->height == 0) return false;
        width = window->width;
        height = window->height;
        created = true;
        return true;
    }
    // True before the first successful resize whatever the sizes are. Later it compares the
    // window's current size with the one last taken over, so a change from 320 to 640 in width is
    // noticed without any event.
    bool needsResize() const override { return !created || window->width != width || window->height != height; }
    void setVsyncEnabled(bool) override {}
    bool isVsyncEnabled() const override { return true; }
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    vlarn::RenderTexture* getTexture(uint32_t index) override { return textures[index % 3].get(); }
    uint32_t getTextureCount() const override { return 3; }
    // Hands out the indices 0, 1, 2, 0 and so on, whether or not the earlier images were
    // presented. The semaphore is ignored.
    bool acquireTexture(vlarn::RenderCommandSemaphore*, uint32_t* textureIndex) override {
        log->add("acquire");
        *textureIndex = nextIndex++ % 3;
        return true;
    }
    // Leaves two log entries, "tryAcquire" and then "acquire", so a count of "acquire" includes
    // these calls. The timeout is ignored, as the call succeeds at once.
    bool tryAcquireTexture(vlarn::RenderCommandSemaphore* semaphore, uint32_t* index, uint64_t) override {
        log->add("tryAcquire");
        return acquireTexture(semaphore, index);
    }
    const void* getWindow() const override { return window; }
    bool isEmpty() const override { return !created || width == 0 || height == 0; }
    uint32_t getRefreshRate() const override { return 0; }

    // Copies under the lock, so a test can read the times while another thread is still
    // presenting.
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

/// Where the queues of a device keep their submissions.
struct FakeSubmissionLog {
    /// Off for benchmarks, as FakeLog::enabled.
    std::atomic<bool> enabled{true};
    // Does not look at the switch itself; the queue tests it first and so saves building the
    // submission as well.
    void add(FakeSubmission submission) {
        std::lock_guard lock(mutex);
        submissions.push_back(std::move(submission));
    }
    std::vector<FakeSubmission> copy() {
        std::lock_guard lock(mutex);
        return submissions;
    }
    std::mutex mutex;
    std::vector<FakeSubmission> submissions;
};

// Turns executed lists into submissions and routes fence waits through the gate. The submission
// log and the gate may be null. onExecute must point to a function object, though that object may
// be empty.
class FakeCommandQueue : public vlarn::RenderCommandQueue {
public:
    FakeCommandQueue(FakeLog* log, const std::function<void()>* onExecute,
                     vlarn::RenderCommandListType type = vlarn::RenderCommandListType::DIRECT,
                     FakeSubmissionLog* submissions = nullptr, FakeFenceGate* fenceGate = nullptr)
        : log(log), onExecute(onExecute), type(type), submissions(submissions), fenceGate(fenceGate) {}
    std::unique_ptr<vlarn::RenderCommandList> createCommandList() override {
        return std::make_unique<FakeCommandList>(log);
    }
    std::unique_ptr<vlarn::RenderSwapChain> createSwapChain(const vlarn::RenderSwapChainDescription&) override {
        return nullptr;
    }
    void executeCommandLists(const vlarn::RenderCommandList* const* lists, uint32_t listCount,
                             vlarn::RenderCommandSemaphore* const* waits, uint32_t waitCount,
                             vlarn::RenderCommandSemaphore* const* signals, uint32_t signalCount,
                             vlarn::RenderCommandFence* fence) override {
        log->add("execute");
        if (submissions != nullptr && submissions->enabled.load(std::memory_order_relaxed)) {
            FakeSubmission submission;
            submission.queueType = type;
            // Joins the commands of several lists in the order they were passed. They are copied
            // because the next begin() clears the list.
            for (uint32_t i = 0; i < listCount; i++) {
                const auto* list = static_cast<const FakeCommandList*>(lists[i]);
                submission.commands.insert(submission.commands.end(), list->commands.begin(), list->commands.end());
            }
            submission.waitSemaphores.assign(waits, waits + waitCount);
            submission.signalSemaphores.assign(signals, signals + signalCount);
            submission.fence = fence;
            submissions->add(std::move(submission));
        }
        // Runs after the submission has been stored, so the callback can already find it. No lock
        // of this backend is held here, which leaves the callback free to use the log or the gate.
        if (*onExecute) (*onExecute)();
    }
    // The log entry comes before the gate, so "waitFence" is visible even while the wait is
    // blocked. The gate does not tell fences apart: a pass goes to whichever wait takes it.
    void waitForCommandFence(vlarn::RenderCommandFence*) override {
        log->add("waitFence");
        if (fenceGate != nullptr) fenceGate->pass();
    }

    FakeLog* log;
    const std::function<void()>* onExecute;
    vlarn::RenderCommandListType type;
    FakeSubmissionLog* submissions;
    FakeFenceGate* fenceGate;
};

// Declared ahead because the pool calls into the device and the device makes pools; the pool's
// create functions are defined once FakeDevice is complete.
class FakeDevice;

/// Makes its objects through the device, which marks buffers with the pool.
class FakePool : public vlarn::RenderPool {
public:
    // Keeps the description for tests to read, while creating objects does not consult it. The
    // device pointer is not owned.
    FakePool(FakeDevice* device, const vlarn::RenderPoolDescription& description) : device(device), desc(description) {}
    std::unique_ptr<vlarn::RenderBuffer> createBuffer(const vlarn::RenderBufferDescription& description) override;
    std::unique_ptr<vlarn::RenderTexture> createTexture(const vlarn::RenderTextureDescription& description) override;

    FakeDevice* device;
    vlarn::RenderPoolDescription desc;
};

// Makes working fakes for buffers, textures, queues and synchronisation objects. Shaders,
// samplers, pipelines, pipeline layouts, acceleration structures and query pools come back null,
// so code that needs one must get it from the test.
class FakeDevice : public vlarn::RenderDevice {
public:
    std::unique_ptr<vlarn::RenderDescriptorSet> createDescriptorSet(const vlarn::RenderDescriptorSetDescription&) override {
        return std::make_unique<FakeDescriptorSet>(&live.descriptorSets);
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
    // Hands the queue addresses of the device's own members, so a callback or gate changed later
    // also acts on queues that already exist.
    std::unique_ptr<vlarn::RenderCommandQueue> createCommandQueue(vlarn::RenderCommandListType type) override {
        return std::make_unique<FakeCommandQueue>(&log, &onExecute, type, &submissionLog, &fenceGate);
    }
    std::unique_ptr<vlarn::RenderBuffer> createBuffer(const vlarn::RenderBufferDescription& description) override {
        return createBufferFrom(description, nullptr);
    }
    std::unique_ptr<vlarn::RenderBuffer> createBufferFrom(const vlarn::RenderBufferDescription& description,
                                                          const void* pool) {
        // Tests the switch here as well, to avoid building the text when the log is off. The entry
        // is made before the refusal check, so refused buffers are logged too.
        if (log.enabled.load(std::memory_order_relaxed)) log.add("createBuffer " + std::to_string(description.size));
        if (refused(refuseBuffer, description)) return nullptr;
        return std::make_unique<FakeBuffer>(&log, description, &mapFails, &live.buffers, pool);
    }
    // Texture creation leaves no log entry; tests can follow it through live.textures instead. A
    // refused texture is never counted.
    std::unique_ptr<vlarn::RenderTexture> createTexture(const vlarn::RenderTextureDescription& description) override {
        if (refused(refuseTexture, description)) return nullptr;
        return std::make_unique<FakeTexture>(description, &live.textures);
    }
    std::unique_ptr<vlarn::RenderAccelerationStructure> createAccelerationStructure(
        const vlarn::RenderAccelerationStructureDescription&) override {
        return nullptr;
    }
    std::unique_ptr<vlarn::RenderPool> createPool(const vlarn::RenderPoolDescription& description) override {
        return std::make_unique<FakePool>(this, description);
    }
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

    /// Null creations from now on for the descriptions the predicate accepts (none when empty).
    void refuseTextures(std::function<bool(const vlarn::RenderTextureDescription&)> predicate) {
        std::lock_guard lock(refuseMutex);
        refuseTexture = std::move(predicate);
        // Recomputed from both predicates, so clearing the texture one keeps the switch on while a
        // buffer predicate is still set.
        refusing = refuseTexture || refuseBuffer;
    }
    // The predicate is later called with the mutex held, so it must not call refuseBuffers or
    // refuseTextures itself.
    void refuseBuffers(std::function<bool(const vlarn::RenderBufferDescription&)> predicate) {
        std::lock_guard lock(refuseMutex);
        refuseBuffer = std::move(predicate);
        refusing = refuseTexture || refuseBuffer;
    }
    std::vector<FakeSubmission> submissions() { return submissionLog.copy(); }

    FakeLog log;
    /// Called on every submission, from the submitting thread (set before queues are made).
    std::function<void()> onExecute;
    // Read at each map call, so setting it back to false lets later maps of the same buffers
    // succeed.
    std::atomic<bool> mapFails{false};
    vlarn::RenderDeviceCapabilities capabilities;
    vlarn::RenderDeviceDescription description;
    FakeLiveCounts live;
    FakeSubmissionLog submissionLog;
    FakeFenceGate fenceGate;

private:
    // Serves both kinds of description. The predicate comes in by reference and is looked at only
    // after the lock is taken, since another thread may be replacing it.
    template <typename Description>
    bool refused(const std::function<bool(const Description&)>& predicate, const Description& description) {
        // Without a predicate no lock is taken: creating threads do not meet here.
        if (!refusing.load(std::memory_order_acquire)) return false;
        std::lock_guard lock(refuseMutex);
        // The switch may be on because of the other kind of object, so this predicate can be empty
        // and is tested before the call.
        return predicate && predicate(description);
    }

    std::mutex refuseMutex;
    std::atomic<bool> refusing{false}; // a predicate is set; changed under the mutex
    std::function<bool(const vlarn::RenderTextureDescription&)> refuseTexture;
    std::function<bool(const vlarn::RenderBufferDescription&)> refuseBuffer;
};

// Goes through the device, so the log, the refusals and the live count apply to pooled buffers
// too; the pool's address marks where the buffer came from.
inline std::unique_ptr<vlarn::RenderBuffer> FakePool::createBuffer(const vlarn::RenderBufferDescription& description) {
    return device->createBufferFrom(description, this);
}

// Textures carry no such mark, so one made by a pool looks the same as one made by the device.
inline std::unique_ptr<vlarn::RenderTexture> FakePool::createTexture(
    const vlarn::RenderTextureDescription& description) {
    return device->createTexture(description);
}

} // namespace QELD::test
