// The raster shader cache on the recording backend, mostly with a builder of the test's own.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "eventually.h"
#include "fake_render.h"
#include "qeld/fb/multisampling.h"
#include "qeld/fb/raster_shader_cache.h"
#include "qeld/shaderlib/shader_library.h"
#include "shaders/raster_modules.h"

namespace QELD {
namespace {

using namespace std::chrono_literals;

/// Records each build; a closed gate holds builders until it opens.
class FakeBuilder {
public:
    // The returned function captures this object, so the fake must outlive the cache's threads. A
    // build is counted before it waits at the gate, which means a count tells that a build has
    // started, not that it has finished.
    RasterShaderCache::Builder builder() {
        return [this](const RenderParams& params) {
            std::unique_lock lock(mutex_);
            builds_[params.ccL]++;
            total_++;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
            // The hook runs unlocked, so it may block, throw or call back into this object without
            // stopping the other builders.
            lock.unlock();
            if (onBuild) onBuild(params);
            auto shader = std::make_shared<RasterShader>(params);
            shader->pipeline = std::make_unique<test::FakePipeline>();
            return shader;
        };
    }
    void close() { setOpen(false); }
    void open() { setOpen(true); }
    /// True once `count` builds have started, false when they never did (a hang).
    bool waitForBuilds(uint32_t count) {
        std::unique_lock lock(mutex_);
        // The time limit turns a build that never starts into a failed assertion instead of a
        // stuck test run.
        return changed_.wait_for(lock, velkor::test::hang_bound, [&] { return total_ >= count; });
    }
    uint32_t builds(uint32_t ccL) {
        std::lock_guard lock(mutex_);
        // A key that was never built reads as 0; the lookup adds an entry, so it needs the lock
        // like any write.
        return builds_[ccL];
    }
    uint32_t total() {
        std::lock_guard lock(mutex_);
        return total_;
    }
    // Read without the lock, so a test sets it before submitting the keys it is meant for.
    std::function<void(const RenderParams&)> onBuild;

private:
    void setOpen(bool value) {
        std::lock_guard lock(mutex_);
        open_ = value;
        changed_.notify_all();
    }
    std::mutex mutex_;
    // Shared by builders waiting for the gate and tests waiting for a count, hence notify_all: a
    // single wake-up could reach a waiter whose condition is still false.
    std::condition_variable changed_;
    std::map<uint32_t, uint32_t> builds_;
    uint32_t total_ = 0;
    bool open_ = true;
};

// Keys differ in ccL alone, the field by which the fake counts builds.
RenderParams key(uint32_t n) { return {n, 0, 0, 0, 0}; }

class RasterShaderCacheTest : public ::testing::Test {
protected:
    void SetUp() override { device.capabilities.specializedShaders = true; }
    // The builder is put in place before setup, because threads may start on queued keys as soon
    // as setup has run.
    void makeCache(uint32_t compileThreads = 2, uint32_t uberThreads = 1) {
        cache = std::make_unique<RasterShaderCache>(compileThreads, uberThreads);
        cache->setBuilderForTesting(fake.builder());
    }
    void setup() {
        ::testing::internal::CaptureStderr();
        cache->setup(&device, vlarn::RenderShaderFormat::SPIRV, &library, makeMultisampling(1, false));
        setupMessages = ::testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        // The gate opens first: destroying the cache waits for a running build, and one held at a
        // closed gate would never end.
        fake.open();
        ::testing::internal::CaptureStderr();
        cache.reset();
        ::testing::internal::GetCapturedStderr();
    }

    test::FakeDevice device;
    ShaderLibrary library{false, false};
    FakeBuilder fake;
    // Declared last, so it is destroyed before the device, library and fake that it uses.
    std::unique_ptr<RasterShaderCache> cache;
    std::string setupMessages;
};

TEST_F(RasterShaderCacheTest, KeysSubmittedBeforeSetupAreQueuedOnceAndCompileAfterIt) {
    makeCache();
    cache->submit(key(1));
    cache->submit(key(1));
    cache->submit(key(2));
    // Gives the threads time to start a build they shouldn't. A short sleep can only miss such a
    // fault, not fail a correct cache.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(cache->queuedKeyCount(), 2u);
    EXPECT_EQ(fake.total(), 0u) << "no thread builds before setup";
    setup();
    ASSERT_TRUE(fake.waitForBuilds(2));
    // Both keys have been taken by now, so this drops nothing and only waits for the builds to
    // finish. Without it the shader count and lookup could be read too early.
    cache->clearQueue();
    EXPECT_EQ(fake.builds(1), 1u);
    EXPECT_EQ(fake.builds(2), 1u);
    EXPECT_EQ(cache->shaderCount(), 2u);
    const std::shared_ptr<RasterShader> shader = cache->lookup(key(2));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->ccL, 2u);
    EXPECT_EQ(cache->lookup(key(3)), nullptr);
}

TEST_F(RasterShaderCacheTest, WithTheSwitchOffNothingIsQueuedAndLookupsMiss) {
    device.capabilities.specializedShaders = false;
    makeCache();
    cache->submit(key(1)); // before setup: kept until the switch is known
    setup();
    EXPECT_FALSE(cache->usesSpecializedShaders());
    // Setup has found the switch off and discarded the key kept from before.
    EXPECT_EQ(cache->queuedKeyCount(), 0u);
    cache->submit(key(2));
    EXPECT_EQ(cache->queuedKeyCount(), 0u);
    cache->clearQueue();
    EXPECT_EQ(fake.total(), 0u);
    EXPECT_EQ(cache->lookup(key(1)), nullptr);
    EXPECT_EQ(cache->lookup(key(2)), nullptr);
}

TEST_F(RasterShaderCacheTest, AfterClearShadersAKeyCompilesAgain) {
    makeCache();
    setup();
    cache->submit(key(7));
    ASSERT_TRUE(fake.waitForBuilds(1));
    // Waits until the shader is stored, so that clearShaders has something to remove.
    cache->clearQueue();
    cache->submit(key(7));
    EXPECT_EQ(cache->queuedKeyCount(), 0u) << "still submitted";
    cache->clearShaders();
    EXPECT_EQ(cache->lookup(key(7)), nullptr);
    EXPECT_EQ(cache->shaderCount(), 0u);
    cache->submit(key(7));
    ASSERT_TRUE(fake.waitForBuilds(2));
    cache->clearQueue();
    // One build from before clearShaders and one after; the submit in between added none.
    EXPECT_EQ(fake.builds(7), 2u);
    EXPECT_NE(cache->lookup(key(7)), nullptr);
}

TEST_F(RasterShaderCacheTest, DestructionStopsAfterTheCurrentKeyAndDropsTheQueue) {
    // With one compile thread, one key is being built and the other four must still be queued when
    // the destructor starts.
    makeCache(1);
    setup();
    // The hook can't go through the unique_ptr, as reset sets it to null before it runs the
    // destructor.
    RasterShaderCache* raw = cache.get();
    // The first build ends once the destructor has emptied the queue.
    fake.onBuild = [&](const RenderParams&) {
        EXPECT_TRUE(velkor::test::eventually([&] { return raw->queuedKeyCount() == 0; }))
            << "the destructor never emptied the queue";
    };
    // The first build waits until every key is queued, so the queue cannot run dry before it.
    fake.close();
    for (uint32_t i = 1; i <= 5; i++) cache->submit(key(i));
    ASSERT_TRUE(fake.waitForBuilds(1));
    // The thread now enters the hook and stays there until the destructor, called next, empties
    // the queue. Only then can it look for another key, so the total stays at 1.
    fake.open();
    cache.reset();
    EXPECT_EQ(fake.total(), 1u);
}

// Counts the calling thread only, so both readings must be taken on the thread being measured.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TEST_F(RasterShaderCacheTest, ClearQueueWaitsForIdleThreadsWithoutSpinning) {
    makeCache(2);
    setup();
    fake.close();
    cache->submit(key(1));
    cache->submit(key(2));
    ASSERT_TRUE(fake.waitForBuilds(2));
    // Both threads are held at the gate, so this key stays in the queue for clearQueue to drop.
    cache->submit(key(3));
    std::atomic<bool> returned{false};
    double cpuSeconds = 0.0;
    std::thread waiter([&] {
        const double start = threadCpuSeconds();
        cache->clearQueue();
        cpuSeconds = threadCpuSeconds() - start;
        returned = true;
    });
    // Long enough to tell the two kinds of wait apart: a spinning one would use up to 0.3 s of CPU
    // time, far over the 0.05 s allowed below, and a sleeping one next to none.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(returned) << "two builds are still running";
    fake.open();
    waiter.join();
    EXPECT_TRUE(returned);
    EXPECT_LT(cpuSeconds, 0.05) << "the wait spun";
    EXPECT_EQ(fake.total(), 2u) << "the queued key was dropped";
    EXPECT_EQ(cache->shaderCount(), 2u);
}

TEST_F(RasterShaderCacheTest, AThrowingBuilderLeavesTheKeyOnTheUberShader) {
    makeCache();
    setup();
    fake.onBuild = [](const RenderParams& params) {
        // Fails for key 4 only, so that key 5 can show the thread survived the exception.
        if (params.ccL == 4) throw std::runtime_error("out of shader memory");
    };
    ::testing::internal::CaptureStderr();
    cache->submit(key(4));
    ASSERT_TRUE(fake.waitForBuilds(1));
    // The build was counted before it threw; this waits until the failure has been handled, so its
    // message falls inside the capture.
    cache->clearQueue();
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("out of shader memory"), std::string::npos) << messages;
    EXPECT_NE(messages.find("uber shader"), std::string::npos) << messages;
    EXPECT_EQ(cache->lookup(key(4)), nullptr);
    cache->submit(key(4));
    EXPECT_EQ(cache->queuedKeyCount(), 0u) << "the key stays submitted";
    cache->submit(key(5));
    // The total includes the failed build of key 4, so 2 means that key 5 has started.
    ASSERT_TRUE(fake.waitForBuilds(2));
    cache->clearQueue();
    EXPECT_NE(cache->lookup(key(5)), nullptr) << "the thread goes on";
}

TEST_F(RasterShaderCacheTest, AKeyWhosePipelineFailsGivesOneMessageAndNoShader) {
    makeCache();
    cache->setBuilderForTesting({}); // the real builder: the recording device makes no shaders
    setup();
    ASSERT_TRUE(cache->usesSpecializedShaders()) << setupMessages;
    ::testing::internal::CaptureStderr();
    cache->submit({0, 0, 0, 0, RenderFlagBits::smoothShade});
    cache->submit({0, 0, 0, 0, 0});
    // The fake counts nothing here, so the test watches the queue instead. Calling clearQueue at
    // once could drop keys no thread had taken, and their messages would be missing.
    EXPECT_TRUE(velkor::test::eventually([&] { return cache->queuedKeyCount() == 0; })) << "the keys were never taken";
    cache->clearQueue();
    const std::string messages = ::testing::internal::GetCapturedStderr();
    size_t count = 0;
    // Starts each search one character after the last match, so every occurrence is counted once:
    // one for each of the two keys.
    for (size_t at = messages.find("no specialised raster shader"); at != std::string::npos;
         at = messages.find("no specialised raster shader", at + 1)) {
        count++;
    }
    EXPECT_EQ(count, 2u) << messages;
    EXPECT_NE(messages.find("could not make its shaders"), std::string::npos) << messages;
    EXPECT_EQ(cache->shaderCount(), 0u);
}

TEST_F(RasterShaderCacheTest, AModuleThatFailsToLoadTurnsSpecializedShadersOff) {
    // Static because the override is given a pointer to these words. At 16 bytes they are shorter
    // than the five-word header of a SPIR-V module.
    static const uint32_t broken[4] = {0x07230203, 0x10000, 0, 8};
    overrideRasterModuleForTesting(RasterModule::PixelFlat, false, {broken, sizeof(broken)});
    makeCache();
    setup();
    // The empty blob removes the override straight after setup, before any check, so the broken
    // module can't leak into a later test.
    overrideRasterModuleForTesting(RasterModule::PixelFlat, false, {});
    EXPECT_FALSE(cache->usesSpecializedShaders());
    EXPECT_NE(setupMessages.find("PixelFlat"), std::string::npos) << setupMessages;
    // The first and last positions agree only if the text doesn't occur twice.
    EXPECT_EQ(setupMessages.find("specialised shaders are off"), setupMessages.rfind("specialised shaders are off"))
        << "one message";
    cache->submit(key(1));
    EXPECT_EQ(cache->queuedKeyCount(), 0u);
    // A later set-up with the module intact turns them on again.
    setup();
    EXPECT_TRUE(cache->usesSpecializedShaders()) << setupMessages;
}

TEST_F(RasterShaderCacheTest, ThreadCountsOfZeroCountAsOne) {
    makeCache(0, 0);
    setup();
    EXPECT_EQ(cache->compileThreadCount(), 1u);
    EXPECT_EQ(cache->uberThreadCount(), 1u);
    ASSERT_NE(cache->uberShader(), nullptr);
    EXPECT_EQ(cache->uberShader()->creationThreadCount(), 1u);
    // An empty workload gives the cache no reason to hold back.
    EXPECT_TRUE(cache->holdsBack(Workload()) == false);
}

} // namespace
} // namespace QELD
