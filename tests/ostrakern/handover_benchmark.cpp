// Hand-over cost between two game threads, next to a bare semaphore ping-pong on the
// same machine. Each round trip is two hand-overs.
//   handover_benchmark [round trips]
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

double bare_ping_pong_ns(uint64_t rounds) {
    velkor::platform::LightweightSemaphore ping, pong;
    std::thread other([&] {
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

constexpr uint32_t queue_a = 0x80200000, queue_b = 0x80200100;
uint64_t g_rounds = 0;
Clock::time_point g_start, g_end;
velkor::platform::Semaphore* g_done = new velkor::platform::Semaphore();

void make_queue(uint8_t* r, uint32_t q) {
    for (uint32_t offset = 0; offset < 0x18; offset += 4) velkor::store_u32(r, q + offset, 0);
    velkor::store_u32(r, q + ostrakern::os_mesg_queue::msg_count, 1);
    velkor::store_u32(r, q + ostrakern::os_mesg_queue::msg, q + 0x40);
}

// Game thread 1 bounces every message of queue A back on queue B; game thread 2 sends
// and waits for the answer.
void game_entry(uint8_t* r, uint32_t entry, uint32_t, uint32_t) {
    if (entry == 1) {
        ostrakern::create_thread(r, 0x80100100, 2, 2, 0, 0x80600000, 5);
        ostrakern::start_thread(r, 0x80100100);
        for (;;) {
            ostrakern::recv_mesg(r, queue_a, 0, ostrakern::mesg_block);
            ostrakern::send_mesg(r, queue_b, 1, ostrakern::mesg_block);
        }
    }
    g_start = Clock::now();
    for (uint64_t i = 0; i < g_rounds; i++) {
        ostrakern::send_mesg(r, queue_a, 1, ostrakern::mesg_block);
        ostrakern::recv_mesg(r, queue_b, 0, ostrakern::mesg_block);
    }
    g_end = Clock::now();
    g_done->signal();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1)); // keeps the turn until the process ends
}

double game_thread_hand_over_ns(uint64_t rounds) {
    auto* rdram = new std::vector<uint8_t>(16 << 20);
    uint8_t* r = rdram->data();
    make_queue(r, queue_a);
    make_queue(r, queue_b);
    ostrakern::runtime_hooks hooks;
    hooks.run_thread_entry = game_entry;
    ostrakern::set_runtime_hooks(hooks);
    g_rounds = rounds;
    ostrakern::create_thread(r, 0x80100000, 1, 1, 0, 0x80700000, 10);
    ostrakern::start_thread(r, 0x80100000);
    g_done->wait();
    return std::chrono::duration<double, std::nano>(g_end - g_start).count() / double(rounds);
}

} // namespace

int main(int argc, char** argv) {
    const uint64_t rounds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000;
    const double bare = bare_ping_pong_ns(rounds);
    const double game = game_thread_hand_over_ns(rounds);
    std::printf("bare semaphore round trip: %.0f ns\n", bare);
    std::printf("game thread round trip:    %.0f ns (%.2fx)\n", game, game / bare);
    std::fflush(stdout);
    std::quick_exit(0);
}
