// Its own program: every allocation is counted. Event and hook dispatch allocate nothing once
// the hook stack has its storage, nested dispatch included.
#include "velkor/mod_events.h"
#include "velkor/mod_hooks.h"

#include <gtest/gtest.h>

#include "counting_new.h"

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
    // Tables of this test's own: a run before it left its callbacks registered.
    velkor::mods::reset_events();
    velkor::mods::reset_hooks();
    velkor::mods::set_num_events(1);
    velkor::mods::set_hook_slot_count(1);
    for (int i = 0; i < 4; i++) {
        velkor::mods::register_event_callback(0, 0, nested);
        velkor::mods::add_hook_callback(0, 0, nested);
    }
    velkor_context ctx{};
    run_hook(nullptr, &ctx, 0);
    velkor_trigger_event(nullptr, &ctx, 0);
    const size_t before = counted_allocations.load();
    calls = 0;
    for (int i = 0; i < 1000; i++) {
        run_hook(nullptr, &ctx, 0);
        velkor_trigger_event(nullptr, &ctx, 0);
    }
    EXPECT_EQ(counted_allocations.load() - before, 0u);
    EXPECT_EQ(calls, 1000 * (4 + 4 * 8) * 2);
}

} // namespace
