// The "QELD Stream" threads on the recording backend, held busy at their fence waits.
#include "cache_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "eventually.h"

namespace {

using namespace QELD;
using QELD::test::Bytes;
using QELD::test::MemoryFileSystem;
using QELD::test::TextureCacheTest;

/// The threads of this process named `name`.
int threadsNamed(const std::string& name) {
    // Linux lists one directory per thread under /proc/self/task, and comm holds that thread's
    // name. The kernel keeps at most 15 characters of a name, which "QELD Stream" fits. A thread
    // that ends between the listing and the read leaves text empty and is not counted.
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        std::getline(comm, text);
        count += text == name;
    }
    return count;
}

class StreamThreads : public TextureCacheTest {
protected:
    void SetUp() override {
        layer = installLayers({5})[0];
        for (const char* name : {"x.png", "a.png", "b.png", "c.png", "d.png"}) layer->files[name] = image();
        cache->setTexturePoolLimit(uint64_t(1) << 30); // streamed images stay loaded
    }
    static Bytes image() { return test::makePNG(4, 4, test::patternPixels(4, 4)); }
    /// The paths asked for, in order.
    std::vector<std::string> served() {
        // A path counts as served once a stream thread asks the layer about it, which can be long
        // before its image is decoded and uploaded.
        std::vector<std::string> paths;
        for (const auto& [path, thread] : layer->queries()) paths.push_back(path);
        return paths;
    }
    // The count runs over the whole test, so a later wait must include the requests served
    // earlier. The result is false if the count is not reached in time.
    bool waitForServed(size_t count) {
        return velkor::test::eventually([&] { return served().size() >= count; });
    }
    void request(const std::string& path) { cache->queueStreamRequest({0, path, false}); }
    size_t loadedCount() {
        return cache->withTextureTable([](TextureTable& t) { return t.replacementMap.loadedTextures.size(); });
    }

    // Not owned. It has to be fetched again whenever the cache is rebuilt, as the last test does.
    MemoryFileSystem* layer = nullptr;
};

// With the fence held, the thread stays on x while a and b both queue up. Without the hold it
// could take a before b was there, and the order would prove nothing.
TEST_F(StreamThreads, TheNewestRequestIsServedFirst) {
    device.fenceGate.hold();
    request("x.png");
    ASSERT_TRUE(waitForServed(1)); // the one thread is busy with x
    request("a.png");
    request("b.png");
    device.fenceGate.open();
    ASSERT_TRUE(waitForServed(3));
    EXPECT_EQ(served(), (std::vector<std::string>{"x.png", "b.png", "a.png"}));
    // Being served comes before being loaded, so the table is polled. The exact check afterwards
    // would catch an image added twice.
    EXPECT_TRUE(velkor::test::eventually([&] { return loadedCount() >= 3; }))
        << "a decoded image never reached the upload thread";
    EXPECT_EQ(loadedCount(), 3u);
}

TEST_F(StreamThreads, DiscardedRequestsAreNeverServed) {
    device.fenceGate.hold();
    request("x.png");
    ASSERT_TRUE(waitForServed(1));
    request("a.png");
    request("b.png");
    std::atomic<bool> returned{false};
    // The call blocks until the thread is done with x, and x needs the gate that this test opens
    // below, so the call runs on a thread of its own.
    std::thread waiter([&] {
        cache->waitForStreamThreads(true);
        returned = true;
    });
    ASSERT_TRUE(velkor::test::eventually([&] { return cache->pendingStreamRequests().empty(); }))
        << "the pending requests were never dropped";
    EXPECT_FALSE(returned) << "the thread still works on x";
    device.fenceGate.open();
    waiter.join();
    // If a or b had survived the discard, it would appear in the served list beside x and c.
    request("c.png"); // the thread goes on
    ASSERT_TRUE(waitForServed(2));
    EXPECT_EQ(served(), (std::vector<std::string>{"x.png", "c.png"}));
}

TEST_F(StreamThreads, AnEmptyFileCountsInTheAverageStreamTime) {
    // The stream time's clock moves only while "slow.png" (absent) is asked about: 100 ms.
    std::atomic<uint64_t> nowNs{5'000'000'000};
    // The faked clock makes the averages exact: 100,000,000 ns for one file is 100,000
    // microseconds, and the empty file adds no time, so two files average 50,000.
    cache->clock = [&] { return nowNs.load(); };
    layer->onSize = [&](const std::string& path) {
        if (path == "slow.png") nowNs += 100'000'000;
    };
    request("slow.png");
    ASSERT_TRUE(waitForServed(1));
    // Being served only means that the file was asked about. Its time is certain to be counted
    // once the thread has finished with it.
    cache->waitForStreamThreads(false);
    EXPECT_EQ(cache->getAverageStreamTime(), 100000u);
    request("empty.png"); // size 0, answered at once
    ASSERT_TRUE(waitForServed(2));
    cache->waitForStreamThreads(false);
    EXPECT_EQ(cache->getAverageStreamTime(), 50000u) << "two files share the time";
    EXPECT_EQ(layer->loads, 0);
    EXPECT_EQ(loadedCount(), 0u);
}

TEST_F(StreamThreads, FailuresDropOnlyTheirFileWithALineNamingIt) {
    // Only the first four bytes agree with the eight-byte PNG signature.
    layer->files["bad.png"] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    layer->throwingPath = "throws.png";
    layer->hugePath = "huge.png"; // a 4x4 image that declares more bytes than memory holds
    testing::internal::CaptureStderr();
    // One file at a time, each finished before the next, because pending requests are served
    // newest first and the expected lines have a fixed order.
    for (const char* path : {"bad.png", "throws.png", "huge.png", "a.png"}) {
        const size_t before = served().size();
        request(path);
        ASSERT_TRUE(waitForServed(before + 1)) << path;
        cache->waitForStreamThreads(false);
    }
    // The wait comes before the capture ends, so a line printed while a.png was still on its way
    // would also be compared.
    const bool loaded = velkor::test::eventually([&] { return loadedCount() >= 1; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Image bad.png is not used: missing PNG signature.\n"
              "Image throws.png is not used: unreadable.\n"
              "Image huge.png is not used: it declares 18446744073709551615 bytes, more than a 4x4 image needs.\n");
    EXPECT_EQ(layer->loads, 1) << "only a.png was read whole";
    EXPECT_TRUE(loaded) << "a.png never reached the upload thread";
    EXPECT_EQ(loadedCount(), 1u) << "only a.png came out";
    EXPECT_NE(cache->withTextureTable([](TextureTable& t) { return t.replacementMap.getFromRelativePath(0, "a.png"); }),
              nullptr);
}

TEST_F(StreamThreads, DestroyingTheCacheDropsPendingRequestsAndJoinsEveryThread) {
    // The old cache goes first, since its own stream thread has the same name and would be counted
    // with the two new ones.
    cache.reset();
    cache = std::make_unique<TextureCache>(&direct, &copy, 2, &library);
    layer = installLayers({5})[0];
    for (const char* name : {"x.png", "a.png", "b.png", "c.png", "d.png"}) layer->files[name] = image();
    cache->waitForStreamThreads(false); // both named and waiting
    EXPECT_EQ(threadsNamed("QELD Stream"), 2);
    device.fenceGate.hold();
    request("x.png");
    request("a.png");
    ASSERT_TRUE(waitForServed(2)); // both threads busy
    request("b.png");
    request("c.png");
    request("d.png");
    const std::shared_ptr<MemoryFileSystem::QueryLog> log = layer->log; // outlives the cache
    // reset() empties the smart pointer before it runs the destructor, so the dying cache is
    // reached through this raw pointer. It stays valid while the held fence keeps the destructor
    // waiting for its threads.
    TextureCache* destroyed = cache.get();
    std::thread destroyer([&] { cache.reset(); });
    // The destructor drops the requests, then waits for the busy threads.
    EXPECT_TRUE(velkor::test::eventually([&] { return destroyed->pendingStreamRequests().empty(); }))
        << "the destructor never dropped the pending requests";
    device.fenceGate.open();
    destroyer.join();
    EXPECT_EQ(log->copy().size(), 2u) << "b, c and d were dropped";
    EXPECT_EQ(threadsNamed("QELD Stream"), 0);
}

} // namespace
