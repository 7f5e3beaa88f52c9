// State-driven object behaviours (0x802E5EE8-0x802E82B0).
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Runs object behaviours that choose their work by a state word, one state and timer at a time.
// The plant helper makes obj the current object and sets its state, timer, event bits and active
// halfword; the call under test then reads them through the shared pointer. Sub-behaviours are
// Fakes, so a test can compare the exact sequence of callees as well as the next state. Fields a
// routine should leave alone get recognisable values first.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 30;
uint32_t bits(float f) { return f32_to_bits(f); }
// The three words from 0x14C are the state, a cleared word and the timer at 0x154. The bytes 0, 1
// at 0x74 form the halfword 1 in big-endian order, and a routine deactivates the object by setting
// it to 0.
void plant(Harness& h, uint32_t state, int32_t timer = 0, uint32_t events = 0) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(obj + 0x14C, {state, 0, static_cast<uint32_t>(timer)});
    h.rdram.write_words(obj + 0x134, {events});
    h.rdram.write(obj + 0x74, {0, 1});
}
} // namespace

TEST(Group13_170, WalkerSetUp) {
    Fake<fn::func_802A34A4> parameters;
    Harness h;
    plant(h, 0);
    h.call(func_802E5EE8, {{obj + 0xE4, 4}, {obj + 0x170, 8}});
    // Nothing is planted in these fields, so the numbers must come from the routine itself.
    EXPECT_EQ(h.rdram.f32(obj + 0xE4), 3.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x170), 1.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x174), 1.5f);
    ASSERT_EQ(parameters.calls().size(), 1u);
    EXPECT_EQ(parameters.calls()[0].a[0], obj);
    EXPECT_EQ(parameters.calls()[0].a[1], 0x80332624u);
}

TEST(Group13_170, TurningWalker) {
    struct Case {
        uint32_t state;
        int32_t timer;
        uint32_t events;
        std::vector<fn::Id> calls;
        uint32_t next;
        bool deactivated;
    };
    // State 0 walks, then makes the "off" call while the timer is below 10 and the "on" call from
    // 10 onward. It leaves for state 1 after 300, so 300 stays and 301 moves. Event bit 0x8000
    // adds the hit call at the end in whatever state it is tested; 0x7FFF does not contain that
    // bit.
    const Case cases[] = {
        {0, 9, 0, {fn::func_802E5DE8, fn::func_802A05B4}, 0, false},
        {0, 10, 0, {fn::func_802E5DE8, fn::func_802A05D4}, 0, false},
        {0, 301, 0x8000, {fn::func_802E5DE8, fn::func_802A05D4, fn::func_802E5EA4}, 1, false},
        {0, 300, 0x7FFF, {fn::func_802E5DE8, fn::func_802A05D4}, 0, false},
        {1, 0, 0, {fn::func_802E5E6C}, 1, false},
        {100, 0, 0, {}, 100, true}, {101, 0, 0x8000, {fn::func_802E5EA4}, 101, true}, {2, 0, 0, {}, 2, false},
    };
    for (const Case& c : cases) {
        // The walk call needs somewhere to store its status halfword; an address below the stack
        // top shows that the caller hands over a local.
        Fake<fn::func_802E5DE8> walk([](uint8_t*, velkor_context* ctx) { EXPECT_LT(gpr(ctx, reg::a0), gvda::testing::stack_top); });
        Fake<fn::func_802A05B4> off;
        Fake<fn::func_802A05D4> on;
        Fake<fn::func_802E5E6C> turn;
        Fake<fn::func_802E5EA4> hit;
        Harness h;
        plant(h, c.state, c.timer, c.events);
        h.call(func_802E5F64, {{obj + 0x14C, 4}, {obj + 0x134, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(callees(), c.calls) << c.state << " " << c.timer;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.deactivated ? 0u : 1u);
        // Handling the event clears the whole word, not just bit 0x8000; without that bit the word
        // is left as it was.
        EXPECT_EQ(h.rdram.word(obj + 0x134), (c.events & 0x8000) != 0 ? 0u : c.events);
    }
}

TEST(Group13_170, WaitingWalker) {
    struct Case {
        uint32_t state;
        int32_t timer;
        uint32_t near;
        std::vector<fn::Id> calls;
        uint32_t next;
    };
    // State 0 moves on only when the distance check returns exactly 1, so the row with 2 stays.
    // State 3 walks up to and including timer 60 and becomes state 4 at 61. States 0 and 2 also
    // make the flag call last, with 3000.
    const Case cases[] = {
        {0, 0, 1, {fn::func_802E5208, fn::func_802E5360}, 1}, {0, 0, 2, {fn::func_802E5208, fn::func_802E5360}, 0},
        {1, 0, 0, {fn::func_802E631C}, 1},                     {2, 0, 0, {fn::func_802E63EC, fn::func_802E5360}, 2},
        {3, 60, 0, {fn::func_802E5DE8}, 3},                    {3, 61, 0, {fn::func_802E5DE8}, 4},
        {4, 0, 0, {fn::func_802E5E6C}, 4},                     {100, 0, 0, {}, 100}, {5, 0, 0, {}, 5},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); });
        Fake<fn::func_802E5360> flag;
        Fake<fn::func_802E631C> a;
        Fake<fn::func_802E63EC> b;
        Fake<fn::func_802E5DE8> walk;
        Fake<fn::func_802E5E6C> turn;
        Harness h;
        plant(h, c.state, c.timer);
        h.rdram.plant_table<float>(obj + 0xA0, {1.5f, 2.5f, 3.5f});
        h.call(func_802E6474, {{obj + 0x14C, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(callees(), c.calls) << c.state;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.state == 100 ? 0u : 1u);
        // Looping states other than 0 make no distance call, so there may be no arguments to
        // check. The position is split as in any three-float call: x and y in float registers, z
        // as bits.
        if (!within.calls().empty()) {
            EXPECT_EQ(within.calls()[0].f12, 1.5f);
            EXPECT_EQ(within.calls()[0].f14, 2.5f);
            EXPECT_EQ(within.calls()[0].a[2], bits(3.5f));
            EXPECT_EQ(within.calls()[0].a[3], 500u);
        }
        for (const auto& call : flag.calls()) {
            EXPECT_EQ(call.a[0], obj);
            EXPECT_EQ(call.a[1], 3000u);
        }
    }
}

TEST(Group13_170, SpawningObject) {
    struct Case {
        uint32_t state, done;
        int32_t counter;
        std::vector<fn::Id> calls;
        uint32_t next;
    };
    // The counter limit is exclusive: 150 stays in state 1 and 151 goes to 3. In state 100 the
    // follower spawns only once the sinking call reports done, while state 101 spawns it without
    // that check and deactivates the object. The final step call follows in each row, even for
    // state 0, which has no work of its own.
    const Case cases[] = {
        {1, 0, 150, {fn::func_802E6E84, fn::func_802E6BD4}, 1},
        {1, 0, 151, {fn::func_802E6E84, fn::func_802E6BD4}, 3},
        {3, 0, 0, {fn::func_802E6AF8, fn::func_802E6BD4}, 3},
        {100, 1, 0, {fn::func_802E5B18, fn::func_802EAF84, fn::func_802E6BD4}, 100},
        {100, 0, 0, {fn::func_802E5B18, fn::func_802E6BD4}, 100},
        {101, 0, 0, {fn::func_802EAF84, fn::func_802E6BD4}, 101},
        {0, 0, 0, {fn::func_802E6BD4}, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802E6E84> a;
        Fake<fn::func_802E6AF8> b;
        Fake<fn::func_802E5B18> sink([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.done); });
        Fake<fn::func_802EAF84> follower;
        Fake<fn::func_802E6BD4> step;
        Harness h;
        plant(h, c.state);
        // This wait is counted in the object's own word at 0xFC, not in the timer that plant sets.
        h.rdram.write_words(obj + 0xFC, {static_cast<uint32_t>(c.counter)});
        h.call(func_802E7020, {{obj + 0x14C, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(callees(), c.calls) << c.state;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.state == 101 ? 0u : 1u);
        for (const auto& call : follower.calls()) {
            EXPECT_EQ(a3(call), (std::array<uint32_t, 3>{188, 0x13003174, 3000}));
        }
    }
}

TEST(Group13_170, Scatter) {
    // The draws are used in the order x, y, z. Multiplied by 80 and truncated they give 0, 79 and
    // 39 (0.4999 x 80 = 39.99).
    const float draws[] = {0.0f, 0.99f, 0.4999f};
    int draw = 0;
    Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws[draw++]); });
    Fake<fn::func_8029F430> size;
    Harness h;
    plant(h, 0);
    h.rdram.plant_table<float>(obj + 0xA0, {10.5f, 20.5f, 30.5f});
    h.rdram.write_f32(0x803384E8, 0.75f);
    h.call(func_802E75A0, {{obj + 0xA0, 12}});
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 10.5f - 40.0f);
    // x and z are centred by subtracting 40, while y gets 60 added, so it moves up by 60 to 139.
    // For z the change is 39 - 40 = -1.
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 20.5f + (79.0f + 60.0f));
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 30.5f + (39.0f - 40.0f));
    ASSERT_EQ(size.calls().size(), 1u);
    EXPECT_EQ(size.calls()[0].f12, 0.75f);
}

TEST(Group13_170, StartThenFarRange) {
    struct Case {
        uint32_t state;
        int32_t timer;
        uint32_t started;
        uint32_t next;
        float range;
    };
    // State 0 sets the range to 4000 and tries to start; it moves on only if that returns 1. State
    // 1 uses the planted 9000 and moves on at timer 60, not at 59. States 2 and 3 keep the range
    // of 1.
    const Case cases[] = {{0, 0, 1, 1, 4000.0f}, {0, 0, 0, 0, 4000.0f}, {1, 59, 0, 1, 9000.0f},
                          {1, 60, 0, 2, 9000.0f}, {2, 0, 0, 2, 1.0f},   {3, 0, 0, 3, 1.0f}};
    for (const Case& c : cases) {
        Fake<fn::func_8027A340> start([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.started); });
        Fake<fn::func_802E7D4C> run;
        Harness h;
        plant(h, c.state, c.timer);
        h.rdram.write_f32(0x803384F4, 9000.0f);
        h.rdram.write_f32(obj + 0x19C, 1.0f);
        h.rdram.write_f32(obj + 0xAC, 5.0f);
        h.rdram.write_f32(obj + 0xB0, 6.0f);
        h.call(func_802E7E54, {{obj + 0x14C, 4}, {obj + 0x19C, 4}, {obj + 0xAC, 8}});
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        EXPECT_EQ(h.rdram.f32(obj + 0x19C), c.range);
        // State 0 also stops the motion, even when the start is refused; later states leave both
        // speeds alone.
        EXPECT_EQ(h.rdram.f32(obj + 0xAC), c.state == 0 ? 0.0f : 5.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.state == 0 ? 0.0f : 6.0f);
        EXPECT_EQ(start.calls().size(), c.state == 0 ? 1u : 0u);
        EXPECT_EQ(run.calls().size(), c.state == 2 ? 1u : 0u);
    }
}

TEST(Group13_170, PublishesPosition) {
    // The limit itself counts as far: 499.5 publishes the position and 500 does not.
    for (float distance : {499.5f, 500.0f}) {
        Fake<fn::func_802CA190> sound;
        Harness h;
        plant(h, 0);
        h.rdram.write_f32(0x803384FC, 500.0f);
        h.rdram.write_f32(obj + 0x15C, distance);
        h.rdram.plant_table<float>(obj + 0xA0, {-1.75f, 70000.5f, 123.9f});
        h.rdram.plant_table<uint16_t>(0x80361422, {0x1111, 0x2222, 0x3333});
        write_s16(h, 0x8036142E, 7);
        h.call(func_802E82B0, {{0x80361422, 6}, {0x8036142E, 2}});
        const bool near = distance < 500.0f;
        // The halfword starts at 7, so both outcomes are visible writes: 60 when near, 0 when far.
        EXPECT_EQ(h.rdram.half(0x8036142E), near ? 60u : 0u);
        // Coordinates are truncated toward zero and cut to 16 bits: -1.75 becomes -1 = 0xFFFF, and
        // 70000.5 becomes 70000 - 65536 = 4464. When far, the old values remain.
        EXPECT_EQ(h.rdram.half(0x80361422), near ? 0xFFFFu : 0x1111u);
        EXPECT_EQ(h.rdram.half(0x80361424), near ? static_cast<uint16_t>(70000) : 0x2222u);
        EXPECT_EQ(h.rdram.half(0x80361426), near ? 123u : 0x3333u);
        // The sound is requested at either distance.
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x40090001u);
    }
}
