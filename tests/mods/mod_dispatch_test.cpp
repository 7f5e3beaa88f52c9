// Events, hooks and the hook return getters, with callbacks of mods at chosen load-order positions.
#include "mod_test_support.h"

#include "velkor/mod_code.h"
#include "velkor/mod_context.h"
#include "velkor/mod_events.h"
#include "velkor/mod_hooks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace velkor::mods;
using namespace velkor::mods::test;
namespace reg = velkor::reg;

namespace {

// Callbacks are plain function pointers without user data, so what they record goes into globals.
// SetUp clears these before each Dispatch test.
std::vector<int> ran;
std::vector<uint64_t> seen_a0;
std::vector<int> seen_memory;
uint8_t memory[64];

// Records itself and what it was given, then changes a0, v0 and one byte of memory.
template <int N>
void callback(uint8_t* rdram, velkor_context* ctx) {
    ran.push_back(N);
    seen_a0.push_back(ctx->gpr[reg::a0]);
    // Stores the byte as it was before the increment, so three callbacks in a row record 0, 1, 2
    // if they share the memory.
    seen_memory.push_back(rdram[0]++);
    // A register write that leaked into the next callback would show up there as an a0 of 1000 + N
    // instead of the trigger's 7.
    ctx->gpr[reg::a0] = 1000 + N;
    ctx->gpr[reg::v0] = 2000 + N;
}

// Mods "a", "b" and "c" (mod indices 0, 1, 2) at load-order positions 2, 0 and 1.
class Dispatch : public testing::Test {
protected:
    // Opens the three mods, then reorders them and checks the result, since the tests'
    // expectations all rest on these positions.
    void SetUp() override {
        context = std::make_unique<ModContext>();
        context->register_game(test_game);
        for (const char* id : {"a", "b", "c"}) {
            const fs::path path = folder.root() / id;
            write_folder(path, {{"mod.json", manifest_json(id).dump()}});
            std::string param;
            ASSERT_EQ(context->open_mod(path, param, {}, true), ModOpenError::Good);
        }
        // The order goes from a, b, c to b, a, c with this call and to b, c, a with the next one.
        // The mod indices stay as they were at opening.
        context->set_mod_index("", "b", 0);
        context->set_mod_index("", "c", 1);
        ASSERT_EQ(context->get_mod_order_position(0), 2u);
        ASSERT_EQ(context->get_mod_order_position(1), 0u);
        ASSERT_EQ(context->get_mod_order_position(2), 1u);
        // The event and hook tables belong to the process, not to the context, so entries of an
        // earlier test would still be there.
        reset_events();
        reset_hooks();
        ran.clear();
        seen_a0.clear();
        seen_memory.clear();
        std::memset(memory, 0, sizeof(memory));
        velkor::init_context(&ctx);
        ctx.gpr[reg::a0] = 7;
        ctx.gpr[reg::v0] = 8;
    }

    ConfigFolder folder;
    std::unique_ptr<ModContext> context;
    velkor_context ctx{};
};

TEST_F(Dispatch, EventCallbacksRunInLoadOrderFromTheTriggersRegisters) {
    set_num_events(3);
    // The template argument is the mod's load-order position, while registration runs by mod
    // index. Unsorted, the callbacks would record 2, 0, 1; only the sort makes it 0, 1, 2.
    register_event_callback(2, 0, callback<2>); // mod a, position 2
    register_event_callback(2, 1, callback<0>); // mod b, position 0
    register_event_callback(2, 2, callback<1>); // mod c, position 1
    sort_event_callbacks(*context);
    const velkor_context before = ctx;
    velkor_trigger_event(memory, &ctx, 2);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(seen_a0, (std::vector<uint64_t>{7, 7, 7}));
    // Each callback overwrote a0 and v0, so equal bytes show that the trigger put the caller's
    // registers back.
    EXPECT_EQ(std::memcmp(&ctx, &before, sizeof(ctx)), 0);
    EXPECT_EQ(seen_memory, (std::vector<int>{0, 1, 2})) << "memory writes stay";

    // An event without callbacks changes nothing; resizing keeps the lists below the count.
    velkor_trigger_event(memory, &ctx, 0);
    EXPECT_EQ(ran.size(), 3u);
    // Growing the table from 3 to 5 must not drop the list of event 2: its three callbacks run
    // again and bring the total from 3 to 6.
    set_num_events(5);
    EXPECT_EQ(num_events(), 5u);
    velkor_trigger_event(memory, &ctx, 2);
    EXPECT_EQ(ran.size(), 6u);
    reset_events();
    EXPECT_EQ(num_events(), 0u);
}

TEST_F(Dispatch, EntryHooksRunInLoadOrderAndReturnHooksInReverse) {
    set_hook_slot_count(2);
    // Both slots get the same callbacks, so the return flag on slot 1 is the only thing that can
    // make their order differ.
    for (uint64_t slot : {0, 1}) {
        add_hook_callback(slot, 0, callback<2>);
        add_hook_callback(slot, 1, callback<0>);
        add_hook_callback(slot, 2, callback<1>);
    }
    set_hook_slot_at_return(1, 1);
    sort_hook_callbacks(*context);
    const velkor_context before = ctx;
    run_hook(memory, &ctx, 0);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(seen_a0, (std::vector<uint64_t>{7, 7, 7}));
    EXPECT_EQ(seen_memory, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::memcmp(&ctx, &before, sizeof(ctx)), 0);
    // Only the order is recorded afresh for slot 1. The a0 and memory records would go on growing,
    // which is why they are checked before this point.
    ran.clear();
    run_hook(memory, &ctx, 1);
    EXPECT_EQ(ran, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(std::memcmp(&ctx, &before, sizeof(ctx)), 0);
    reset_hooks();
    EXPECT_EQ(hook_slot_count(), 0u);
}

std::vector<uint64_t> got;

// An outer return hook that calls a hooked function whose own return hook reads first.
void inner_hook(uint8_t*, velkor_context* ctx) {
    // The getter writes the saved return value into v0 of the context it is given, and that is
    // where the result is picked up.
    velkorhook_get_return_s32(nullptr, ctx);
    got.push_back(ctx->gpr[reg::v0]);
}
void outer_hook(uint8_t* rdram, velkor_context* ctx) {
    velkor_context nested;
    velkor::init_context(&nested);
    nested.gpr[reg::v0] = 22;
    // Running slot 1 puts the nested context on top of the outer one, so inner_hook reads 22. When
    // the call returns, the outer context is on top again and the getter below reads 11.
    run_hook(rdram, &nested, 1);
    velkorhook_get_return_s32(nullptr, ctx);
    got.push_back(ctx->gpr[reg::v0]);
}

TEST_F(Dispatch, NestedHooksReadTheInnermostSavedContext) {
    set_hook_slot_count(2);
    add_hook_callback(0, 0, outer_hook);
    add_hook_callback(1, 0, inner_hook);
    got.clear();
    ctx.gpr[reg::v0] = 11;
    run_hook(memory, &ctx, 0);
    EXPECT_EQ(got, (std::vector<uint64_t>{22, 11}));
    // Back outside any hook: the thread's zero-filled context.
    velkorhook_get_return_u32(nullptr, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], 0u);
}

// The hook callback cannot take arguments of its own, so get() passes the getter in, and takes the
// context back, through these two globals.
velkor_func_t* getter;
velkor_context result;

void run_getter(uint8_t*, velkor_context*) {
    velkor::init_context(&result);
    // Fills every general register with a pattern, so that a getter which fails to write v0 or v1
    // leaves 0xCCCCCCCCCCCCCCCC and not a plausible zero.
    std::memset(result.gpr, 0xCC, sizeof(result.gpr));
    getter(nullptr, &result);
}

// The getter's result when the hooked function returned with v0 and v1.
velkor_context get(velkor_func_t* which, uint64_t v0, uint64_t v1 = 0) {
    // Removes the callback of the previous call; without this, get() could not count on a single
    // run_getter in slot 0.
    reset_hooks();
    set_hook_slot_count(1);
    add_hook_callback(0, 0, run_getter);
    getter = which;
    velkor_context hooked;
    velkor::init_context(&hooked);
    hooked.gpr[reg::v0] = v0;
    hooked.gpr[reg::v1] = v1;
    run_hook(nullptr, &hooked, 0);
    return result;
}

TEST(HookGetters, IntegerResultsAreCutAndExtendedByType) {
    struct Case {
        const char* name;
        velkor_func_t* getter;
        uint64_t v0;
        uint64_t expected;
    };
    // All bits set except the lowest, which is -2 in 64 bits. The low byte is 0xFE = 254 and the
    // low half 0xFFFE = 65534.
    const uint64_t minus_two = ~uint64_t{1};
    // The low half is 0x8001, which is 32769 unsigned and -32767 signed. The whole is a 32-bit
    // value sign-extended to 64 bits, the form in which u32 results are expected as well, so the
    // u32 case returns it unchanged.
    const uint64_t mixed = 0xFFFFFFFF80008001ull;
    const Case cases[] = {
        {"u8 -2", velkorhook_get_return_u8, minus_two, 254},
        {"u16 -2", velkorhook_get_return_u16, minus_two, 65534},
        {"s8 -2", velkorhook_get_return_s8, minus_two, minus_two},
        {"s16 -2", velkorhook_get_return_s16, minus_two, minus_two},
        {"s32 -2", velkorhook_get_return_s32, minus_two, minus_two},
        {"u32 -2", velkorhook_get_return_u32, minus_two, minus_two},
        {"ptr -2", velkorhook_get_return_ptr, minus_two, minus_two},
        {"s16 0x80008001", velkorhook_get_return_s16, mixed, static_cast<uint64_t>(int64_t{-32767})},
        {"u16 0x80008001", velkorhook_get_return_u16, mixed, 32769},
        {"u32 0x80008001", velkorhook_get_return_u32, mixed, mixed},
        {"s32 high bits ignored", velkorhook_get_return_s32, 0x1234567800000005ull, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get(c.getter, c.v0).gpr[reg::v0], c.expected) << c.name;
    }
    for (velkor_func_t* wide : {velkorhook_get_return_s64, velkorhook_get_return_u64}) {
        // A 64-bit result comes as two 32-bit halves, high in v0 and low in v1. Each is cut to 32
        // bits and sign-extended: 0x1FFFFFFFE becomes 0xFFFFFFFE and then -2, and 0x280000000
        // becomes 0xFFFFFFFF80000000.
        const velkor_context r = get(wide, 0x00000001FFFFFFFEull, 0x0000000280000000ull);
        EXPECT_EQ(r.gpr[reg::v0], minus_two);
        EXPECT_EQ(r.gpr[reg::v1], 0xFFFFFFFF80000000ull);
    }
}

TEST(HookGetters, OutsideAnyHookTheyGiveZero) {
    velkor_context ctx;
    velkor::init_context(&ctx);
    // Non-zero starting values, so that the zeros below can only come from the getter.
    ctx.gpr[reg::v0] = 5;
    ctx.gpr[reg::v1] = 6;
    velkorhook_get_return_s64(nullptr, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], 0u);
    EXPECT_EQ(ctx.gpr[reg::v1], 0u);
}

TEST(HookGetters, FloatAndDoubleResultsArriveInEitherFloatMode) {
    // Bit 26 of the status register is FR, which selects whether a double is split over an
    // even/odd register pair or fills one 64-bit register.
    for (uint32_t status : {0u, 1u << 26}) {
        SCOPED_TRACE(status);
        reset_hooks();
        set_hook_slot_count(1);
        // A lambda that captures nothing converts to a function pointer and can still reach static
        // locals, so the results leave the hook this way.
        static double double_result;
        static float float_result;
        add_hook_callback(0, 0, [](uint8_t*, velkor_context*) {
            velkor_context own;
            velkor::init_context(&own);
            // All ones make it visible if the float getter writes more than the low 32 bits of the
            // slot. The check has to come before the double getter, which writes to f0 again.
            own.fpr[0] = ~uint64_t{0};
            velkorhook_get_return_float(nullptr, &own);
            float_result = velkor::get_f32(&own, 0);
            EXPECT_EQ(own.fpr[0] >> 32, 0xFFFFFFFFu) << "the rest of the f0 slot stays";
            velkorhook_get_return_double(nullptr, &own);
            double_result = velkor::get_f64(&own, 0);
        });
        velkor_context hooked;
        velkor::init_context(&hooked);
        cop0_status_write(&hooked, status);
        // As the hooked code leaves a double: the low word in f0, the high word in f1.
        const double value = -1234.5678;
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        const uint32_t low = static_cast<uint32_t>(bits), high = static_cast<uint32_t>(bits >> 32);
        if (status == 0) {
            // With FR clear, the two words are placed by hand, the low one in f0 and the high one
            // through odd_fpr, so the getter has to join them.
            std::memcpy(&hooked.fpr[0], &low, 4);
            std::memcpy(hooked.odd_fpr, &high, 4);
        } else {
            velkor::set_f64(&hooked, 0, value);
        }
        run_hook(nullptr, &hooked, 0);
        EXPECT_EQ(double_result, value);
        EXPECT_EQ(float_result, velkor::get_f32(&hooked, 0));
    }
}

// The fatal lines go to standard output and standard error; the child sends both to stderr.
void to_stderr() {
    // Flushes text that is still buffered to the old output first; otherwise it would end up in
    // stderr after the switch.
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// Valid indices run from 0 to the count minus one, so slot 2 of 2 and event 3 of 3 are the first
// ones out of range. Each must print its lines and exit with status 1.
TEST(DispatchDeathTest, ASlotOrEventEqualToTheCountIsFatal) {
    set_hook_slot_count(2);
    set_num_events(3);
    struct Case {
        void (*dispatch)();
        const char* lines;
    };
    const Case cases[] = {
        {[] {
             velkor_context ctx{};
             run_hook(nullptr, &ctx, 2);
         },
         "Hook slot 2 triggered, but only 2 hook slots have been registered!\n(.|\n)*"
         "Encountered an error with loaded mods: hook slot out of bounds\n(.|\n)*"
         "Exiting with exit status '1'. Function run_hook, at file lib/Quillrun/libvelkor/src/mod_hooks:34"},
        {[] {
             velkor_context ctx{};
             velkor_trigger_event(nullptr, &ctx, 3);
         },
         "Event 3 triggered, but only 3 events have been registered!\n(.|\n)*"
         "Encountered an error with loaded mods: event index out of bounds\n(.|\n)*"
         "Exiting with exit status '1'. Function velkor_trigger_event, at file "
         "lib/Quillrun/libvelkor/src/mod_events:30"},
    };
    for (const Case& c : cases) {
        // The statement runs in a child process, so redirecting its output and exiting leave the
        // test program itself alone. The pattern is matched against stderr only, hence the
        // redirect before the dispatch.
        EXPECT_EXIT(
            {
                to_stderr();
                c.dispatch();
            },
            testing::ExitedWithCode(1), c.lines);
    }
}

TEST(ModCodeHash, IsOneRunningHashOverBothFiles) {
    // Without any input the hash is still the 64-bit FNV-1a offset basis.
    EXPECT_EQ(hash_mod_code({}, {}), 0xcbf29ce484222325ull);
    const std::vector<uint8_t> all = {1, 2, 3, 4, 5, 6, 7};
    const std::span<const uint8_t> bytes(all);
    // The same seven bytes split 4 + 3, 2 + 5 and 7 + 0 must give one value: the second file
    // continues the hash of the first, and the boundary leaves no trace.
    const uint64_t hash = hash_mod_code(bytes.first(4), bytes.subspan(4));
    EXPECT_EQ(hash_mod_code(bytes.first(2), bytes.subspan(2)), hash);
    EXPECT_EQ(hash_mod_code(bytes, {}), hash);
    EXPECT_NE(hash_mod_code(bytes.subspan(1), {}), hash);
    // FNV-1a of the single byte 'a'.
    const uint8_t a = 'a';
    EXPECT_EQ(hash_mod_code({&a, 1}, {}), 0xaf63dc4c8601ec8cull);
}

} // namespace
