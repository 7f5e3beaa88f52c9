// Its own program: every allocation is counted. Event and hook dispatch allocate nothing once
// the hook stack has its storage, nested dispatch included.
#include "velkor/mod_events.h"
#include "velkor/mod_hooks.h"

#include <gtest/gtest.h>

// The replaced operators below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> allocations{0};
}

void* operator new(size_t size) {
    allocations++;
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

int calls = 0;

void nested(uint8_t* rdram, velkor_context* ctx) {
    calls++;
    if (ctx->gpr[4] == 0) {
        ctx->gpr[4] = 1;
        run_hook(rdram, ctx, 0);
        velkor_trigger_event(rdram, ctx, 0);
    }
}

TEST(DispatchMemory, NoAllocationAfterTheFirstCall) {
    velkor::mods::set_num_events(1);
    velkor::mods::set_hook_slot_count(1);
    for (int i = 0; i < 4; i++) {
        velkor::mods::register_event_callback(0, 0, nested);
        velkor::mods::add_hook_callback(0, 0, nested);
    }
    velkor_context ctx{};
    run_hook(nullptr, &ctx, 0);
    velkor_trigger_event(nullptr, &ctx, 0);
    const size_t before = allocations.load();
    calls = 0;
    for (int i = 0; i < 1000; i++) {
        run_hook(nullptr, &ctx, 0);
        velkor_trigger_event(nullptr, &ctx, 0);
    }
    EXPECT_EQ(allocations.load() - before, 0u);
    EXPECT_EQ(calls, 1000 * (4 + 4 * 8) * 2);
}

} // namespace
