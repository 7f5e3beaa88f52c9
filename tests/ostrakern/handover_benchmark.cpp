// Hand-over cost between two game threads, next to a bare semaphore ping-pong on the same
// machine. Each round trip is two hand-overs. Both pairs of threads are pinned to the same two
// CPUs (the first two the process may use: `taskset -c A,B` picks them), and the rounds of the
// two alternate; the figures are medians of the rounds, the ratios the median and the minimum of
// each round's, printed against the project's goal of 1.5x.
// A cache line's transfer between two cores takes longer or shorter with its physical address,
// so each round puts what it hands over in new memory: the bare pair's semaphores, and the
// bouncing game thread with its record, its host side and the two queues.
//   handover_benchmark [round trips per round] [rounds, at most 100]
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ostrakern/mesgqueue.h"
#include "ostrakern/ostrakern.h"
#include "ostrakern/threads.h"
#include "velkor/platform/semaphore.h"
#include "velkor/recomp.h"

namespace {

using Clock = std::chrono::steady_clock;

// The project's goal for a game thread's round trip against the bare semaphore pair's.
constexpr double goal_ratio = 1.5;

int g_cpus[2] = {-1, -1};

// The first two CPUs of the process's affinity mask, or none when it has fewer.
void pick_cpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    int found = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && found < 2; cpu++) {
        if (CPU_ISSET(cpu, &set)) g_cpus[found++] = cpu;
    }
    if (found < 2) g_cpus[0] = g_cpus[1] = -1;
}

// Pins the calling thread to the first (0) or second (1) chosen CPU.
void pin(int which) {
    if (g_cpus[which] < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(g_cpus[which], &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Two semaphores on lines of their own, so the pair does not share a line the other side spins on.
struct SemaphorePair {
    alignas(64) velkor::platform::LightweightSemaphore ping;
    alignas(64) velkor::platform::LightweightSemaphore pong;
};

// One round of the bare ping-pong, run from a thread pinned to the first CPU, on semaphores in
// memory of their own that the process keeps until it ends, so no round reuses another's.
double bare_ping_pong_ns(uint64_t rounds) {
    auto* pair = new SemaphorePair();
    velkor::platform::LightweightSemaphore& ping = pair->ping;
    velkor::platform::LightweightSemaphore& pong = pair->pong;
    std::thread other([&] {
        pin(1);
        for (uint64_t i = 0; i < rounds; i++) {
            ping.wait();
            pong.signal();
        }
    });
    const auto start = Clock::now();
    for (uint64_t i = 0; i < rounds; i++) {
        ping.signal();
        pong.wait();
    }
    const auto end = Clock::now();
    other.join();
    return std::chrono::duration<double, std::nano>(end - start).count() / double(rounds);
}

// Where round k's bouncing thread and its two queues live: a page of RDRAM each round.
uint32_t bouncer_record(uint32_t k) { return 0x80100000 + k * 0x1000; }
uint32_t queue_a(uint32_t k) { return 0x80200000 + k * 0x1000; }
uint32_t queue_b(uint32_t k) { return 0x80200000 + k * 0x1000 + 0x100; }
uint64_t g_trips = 0;
int g_rounds = 0;
std::vector<double> g_bare, g_game;
velkor::platform::Semaphore* g_done = new velkor::platform::Semaphore();

void make_queue(uint8_t* r, uint32_t q) {
    for (uint32_t offset = 0; offset < 0x18; offset += 4) velkor::store_u32(r, q + offset, 0);
    velkor::store_u32(r, q + ostrakern::os_mesg_queue::msg_count, 1);
    velkor::store_u32(r, q + ostrakern::os_mesg_queue::msg, q + 0x40);
}

// The measuring game thread (entry 1) starts a bouncing thread of higher priority for each
// round (entry 2, its round in `arg`), which answers every message of its queue A on its queue
// B; the measuring thread sends and waits for the answer, and between its rounds, while no
// bouncer runs, runs a round of the bare ping-pong.
void game_entry(uint8_t* r, uint32_t entry, uint32_t, uint32_t arg) {
    if (entry == 2) {
        pin(1);
        for (;;) {
            ostrakern::recv_mesg(r, queue_a(arg), 0, ostrakern::mesg_block);
            ostrakern::send_mesg(r, queue_b(arg), 1, ostrakern::mesg_block);
        }
    }
    pin(0);
    // One round of each unmeasured, to settle both.
    for (int round = -1; round < g_rounds; round++) {
        const double bare = bare_ping_pong_ns(g_trips);
        const uint32_t k = uint32_t(round + 1);
        make_queue(r, queue_a(k));
        make_queue(r, queue_b(k));
        // Higher in priority, it runs at once and waits on its queue A.
        ostrakern::create_thread(r, bouncer_record(k), 10 + k, 2, k, 0x80700000 - k * 0x1000, 10);
        ostrakern::start_thread(r, bouncer_record(k));
        const auto start = Clock::now();
        for (uint64_t i = 0; i < g_trips; i++) {
            ostrakern::send_mesg(r, queue_a(k), 1, ostrakern::mesg_block);
            ostrakern::recv_mesg(r, queue_b(k), 0, ostrakern::mesg_block);
        }
        const auto end = Clock::now();
        ostrakern::destroy_thread(r, bouncer_record(k));
        if (round < 0) continue;
        g_bare.push_back(bare);
        g_game.push_back(std::chrono::duration<double, std::nano>(end - start).count() / double(g_trips));
    }
    g_done->signal();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1)); // keeps the turn until the process ends
}

} // namespace

int main(int argc, char** argv) {
    g_trips = argc > 1 ? std::max<uint64_t>(1, std::strtoull(argv[1], nullptr, 10)) : 50000;
    g_rounds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100) : 9;
    pick_cpus();
    auto* rdram = new std::vector<uint8_t>(16 << 20);
    uint8_t* r = rdram->data();
    ostrakern::runtime_hooks hooks;
    hooks.run_thread_entry = game_entry;
    ostrakern::set_runtime_hooks(hooks);
    ostrakern::create_thread(r, 0x80180000, 1, 1, 0, 0x80780000, 5);
    ostrakern::start_thread(r, 0x80180000);
    g_done->wait();

    std::vector<double> ratios;
    for (size_t i = 0; i < g_game.size(); i++) ratios.push_back(g_game[i] / g_bare[i]);
    if (g_cpus[0] >= 0) {
        std::printf("pinned to CPUs %d and %d; %d rounds of %llu round trips, medians:\n", g_cpus[0], g_cpus[1],
                    g_rounds, static_cast<unsigned long long>(g_trips));
    } else {
        std::printf("not pinned (fewer than two CPUs allowed); %d rounds of %llu round trips, medians:\n", g_rounds,
                    static_cast<unsigned long long>(g_trips));
    }
    std::printf("bare semaphore round trip: %.0f ns (min %.0f, max %.0f)\n", median(g_bare),
                *std::min_element(g_bare.begin(), g_bare.end()), *std::max_element(g_bare.begin(), g_bare.end()));
    std::printf("game thread round trip:    %.0f ns (min %.0f, max %.0f)\n", median(g_game),
                *std::min_element(g_game.begin(), g_game.end()), *std::max_element(g_game.begin(), g_game.end()));
    // Each round's ratio sets the game pair against a bare round run just before it, on the same
    // CPUs: a busy machine slows both alike. The minimum is the round least disturbed.
    const double ratio = median(ratios);
    const double least = *std::min_element(ratios.begin(), ratios.end());
    std::printf("game / bare, each round against the bare round before it: median %.2fx, minimum %.2fx, maximum "
                "%.2fx\n",
                ratio, least, *std::max_element(ratios.begin(), ratios.end()));
    std::printf("goal: game / bare <= %.2fx; the median %s it, the minimum %s it\n", goal_ratio,
                ratio <= goal_ratio ? "meets" : "does NOT meet", least <= goal_ratio ? "meets" : "does NOT meet");
    std::fflush(stdout);
    std::quick_exit(0);
}
