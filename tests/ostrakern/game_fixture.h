#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "eventually.h"
#include "ostrakern/mesgqueue.h"
#include "ostrakern/ostrakern.h"
#include "ostrakern/threads.h"
#include "own_process.h"
#include "velkor/platform/semaphore.h"
#include "velkor/recomp.h"

namespace ostrakern_test {

// A small console: 16 MiB of RDRAM, game threads whose entries are host lambdas, and a
// log of what they did. The runtime's globals and game threads last for the process, so
// each test runs in a process of its own.
class GameFixture : public testing::Test {
protected:
    using Body = std::function<void(uint8_t* rdram, uint32_t arg)>;

    void SetUp() override {
        if (!velkor::test::run_here_or_in_own_process()) return;
        ostrakern::runtime_hooks hooks;
        hooks.run_thread_entry = [](uint8_t* rdram, uint32_t entry, uint32_t, uint32_t arg) {
            Body body;
            {
                std::lock_guard lock(shared().mutex);
                body = shared().bodies.at(entry);
            }
            body(rdram, arg);
        };
        ostrakern::set_runtime_hooks(hooks);
    }

    uint8_t* rdram() { return shared().memory.data(); }

    static uint32_t thread_address(uint32_t id) { return 0x80100000 + id * 0x100; }
    static uint32_t queue_address(uint32_t n) { return 0x80200000 + n * 0x100; }

    /// Creates game thread `id`; its entry runs `body`.
    uint32_t make_thread(uint32_t id, int32_t priority, Body body) {
        const uint32_t entry = 0x80400000 + id * 4;
        {
            std::lock_guard lock(shared().mutex);
            shared().bodies[entry] = std::move(body);
        }
        const uint32_t thread = thread_address(id);
        ostrakern::create_thread(rdram(), thread, id, entry, 0, 0x80700000 - id * 0x1000, priority);
        return thread;
    }

    /// A thread of priority 0 that delivers host messages forever, so the run queue never empties.
    uint32_t make_idle_thread() {
        return make_thread(99, 0, [](uint8_t* rdram, uint32_t) { ostrakern::idle_loop(rdram); });
    }

    /// Initialises a message queue of `count` slots.
    uint32_t make_queue(uint32_t n, uint32_t count) {
        const uint32_t q = queue_address(n);
        for (uint32_t offset = 0; offset < 0x18; offset += 4) velkor::store_u32(rdram(), q + offset, 0);
        velkor::store_u32(rdram(), q + ostrakern::os_mesg_queue::msg_count, count);
        velkor::store_u32(rdram(), q + ostrakern::os_mesg_queue::msg, q + 0x40);
        return q;
    }

    uint32_t word(uint32_t address) { return velkor::load_u32(rdram(), address); }

    void log(const std::string& what) {
        std::lock_guard lock(shared().mutex);
        shared().log.push_back(what);
    }
    std::vector<std::string> logged() {
        std::lock_guard lock(shared().mutex);
        return shared().log;
    }

    /// Starts the first thread from this (non-game) thread, as the Game Start Thread does,
    /// and waits until a game thread calls `finish`.
    bool run(uint32_t first_thread) {
        ostrakern::start_thread(rdram(), first_thread);
        return wait_finished();
    }
    bool wait_finished() {
        std::unique_lock lock(shared().mutex);
        return shared().done_cv.wait_for(lock, velkor::test::hang_bound, [] { return shared().done > 0; });
    }
    /// Ends the test body's wait. The test may be over as soon as this returns: a body that
    /// goes on must reach neither the test's locals nor the fixture.
    void finish() {
        {
            std::lock_guard lock(shared().mutex);
            shared().done++;
        }
        shared().done_cv.notify_all();
    }

private:
    // Game threads outlive the test body (the idle thread never ends), so what they reach
    // lives until the process ends.
    struct Shared {
        std::vector<uint8_t> memory = std::vector<uint8_t>(16 << 20);
        std::mutex mutex;
        std::map<uint32_t, Body> bodies;
        std::vector<std::string> log;
        std::condition_variable done_cv;
        int done = 0;
    };
    static Shared& shared() {
        static Shared* instance = new Shared();
        return *instance;
    }
};

} // namespace ostrakern_test
