// Object routines at 0x802AA700-0x802AD890.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
constexpr uint32_t obj = 0x8033D488 + 0x260 * 5;
void remove_body(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }
// The state at +0x14C defaults to 0, so tests that do not depend on it can leave it out. The timer
// is stored as its two's complement word.
void plant(Harness& h, int32_t timer, uint32_t state = 0) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(timer)});
    h.rdram.write_words(obj + 0x14C, {state});
    h.rdram.write(obj + 0x74, {0, 1});
}
} // namespace

TEST(Group13_147, TurnAndTrigger) {
    for (int32_t timer : {0, 1}) {
        // 2 rather than 1, so a routine comparing the answer with exactly 1 would fail here. Both
        // timers are combined with both answers because the trigger does not depend on the timer.
        for (uint32_t trigger : {0u, 2u}) {
            Fake<fn::func_802AA280> test([&](uint8_t*, velkor_context* ctx) { returns(ctx, trigger); });
            Fake<fn::func_802A4440> push;
            Fake<fn::func_802CA144> sound;
            Harness h;
            plant(h, timer);
            h.rdram.write_words(obj + 0xC8, {0x1000});
            h.call(func_802AA700, {{obj + 0xC8, 4}});
            // The turn happens only at timer 0: 0x1000 - 0x4000 = -0x3000, stored sign-extended as
            // 0xFFFFD000.
            EXPECT_EQ(h.rdram.word(obj + 0xC8), timer == 0 ? 0xFFFFD000u : 0x1000u);
            ASSERT_EQ(test.calls().size(), 1u);
            EXPECT_EQ(test.calls()[0].a[0], 0u);
            ASSERT_EQ(push.calls().size(), trigger != 0 ? 1u : 0u);
            ASSERT_EQ(sound.calls().size(), trigger != 0 ? 1u : 0u);
            if (trigger != 0) {
                EXPECT_EQ(push.calls()[0].f12, 80.0f);
                EXPECT_EQ(push.calls()[0].a[1], 0u);
                EXPECT_EQ(sound.calls()[0].a[0], 0x300F0081u);
            }
        }
    }
}

TEST(Group13_147, RangesFromParameterByte) {
    struct Case {
        int32_t timer;
        uint32_t parameter;
        float radius, height;
    };
    // Only the top byte of the parameter counts. 0 gives the default radius 50 even with the lower
    // bits all set, 0xFF takes the float planted at 0x80337948, and other values are multiplied by
    // 10: 0xFE is 254, giving 2540. At timer 1 both ranges keep their planted -1 and -2.
    const Case cases[] = {{0, 0x00FFFFFF, 50.0f, 50.0f}, {0, 0xFF000000, 1234.5f, 50.0f}, {0, 0xFE000000, 2540.0f, 50.0f},
                          {0, 0x01000000, 10.0f, 50.0f},  {1, 0x05000000, -1.0f, -2.0f}};
    for (const Case& c : cases) {
        Harness h;
        plant(h, c.timer);
        h.rdram.write_f32(0x80337948, 1234.5f);
        h.rdram.write_words(obj + 0x188, {c.parameter});
        h.rdram.write_f32(obj + 0x1F8, -1.0f);
        h.rdram.write_f32(obj + 0x1FC, -2.0f);
        h.rdram.write_words(obj + 0x134, {0xFFFF});
        h.call(func_802AAA60, {{obj + 0x1F8, 8}, {obj + 0x134, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0x1F8), c.radius) << std::hex << c.parameter;
        EXPECT_EQ(h.rdram.f32(obj + 0x1FC), c.height);
        // Clearing the events does not depend on the timer; the row with timer 1 expects it too.
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
}

TEST(Group13_147, BoundedDecrement) {
    // 64 is subtracted only above 1024, so one step may land below that bound: 1025 becomes 961.
    // The comparison is signed, since -3000 read as unsigned would be far above 1024 and would be
    // reduced.
    for (auto [before, after] : {std::pair{1025, 961}, {1024, 1024}, {5000, 4936}, {-3000, -3000}}) {
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x118, {static_cast<uint32_t>(before)});
        h.call(func_802AB18C, {{obj + 0x118, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x118)), after) << before;
    }
}

TEST(Group13_147, HeightAboveSurface) {
    struct Case {
        float y, floor;
        bool warns, removed;
    };
    // Lowest surface height -2000.
    const Case cases[] = {{600.0f, 100.0f, false, false}, {600.5f, 100.0f, true, false}, {-400.5f, 100.0f, true, false},
                          {-1500.0f, -2000.0f, false, false}, {-1500.0f, -2000.5f, true, true}};
    for (const Case& c : cases) {
        Fake<fn::func_802A148C> script;
        Fake<fn::func_802A34A4> parameters;
        Fake<fn::func_802A4120> move;
        // The surface height reaches the routine through +0xE8, so this call has to come before
        // the gap is computed.
        Fake<fn::func_802A0604> surface([&](uint8_t* rdram, velkor_context*) { swc1(rdram, obj + 0xE8, c.floor); });
        Fake<fn::func_802A3634> absolute([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); });
        Fake<fn::func_802A04C0> warn;
        Fake<fn::func_802A0568> remove(remove_body);
        Harness h;
        plant(h, 0);
        h.rdram.write_f32(0x80337960, -2000.0f);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.call(func_802AB650, {{obj + 0xE8, 4}, {obj + 0x74, 2}});
        ASSERT_EQ(script.calls().size(), 1u);
        EXPECT_EQ(script.calls()[0].a[0], 0x1300091Cu);
        ASSERT_EQ(parameters.calls().size(), 1u);
        EXPECT_EQ(parameters.calls()[0].a[0], obj);
        EXPECT_EQ(parameters.calls()[0].a[1], 0x803301F4u);
        EXPECT_EQ(move.calls().size(), 1u);
        ASSERT_EQ(absolute.calls().size(), 1u);
        // The signed difference is passed on, and the sign is dropped by the callee; that is why
        // the fake returns a real absolute value.
        EXPECT_EQ(absolute.calls()[0].f12, c.y - c.floor);
        ASSERT_EQ(warn.calls().size(), c.warns ? 1u : 0u) << c.y;
        if (c.warns) {
            EXPECT_EQ(warn.calls()[0].a[0], 117u);
        }
        ASSERT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
        const std::vector<fn::Id> order = callees();
        // Guards the iterator arithmetic below, which needs at least four entries. Only the first
        // four calls have a fixed order here; a warning or removal comes after them.
        ASSERT_GE(order.size(), 4u);
        EXPECT_EQ(std::vector<fn::Id>(order.begin(), order.begin() + 4),
                  (std::vector<fn::Id>{fn::func_802A148C, fn::func_802A34A4, fn::func_802A4120, fn::func_802A0604}));
    }
}

TEST(Group13_147, ChildPatterns) {
    constexpr uint32_t child = 0x8033D488 + 0x260 * 20;
    struct Case {
        uint32_t i, pattern;
        bool spawns;
        int32_t x, y, z;
        uint32_t value;
    };
    // The low three bits choose the layout. Layout 0 puts children at z = 160 * i - 320, so i = 3
    // gives 160. Layout 1 stacks them 40 apart in y. Both refuse i = 5. Layout 2 fits a ring of
    // radius 300 in steps of 45 degrees: i = 1 gives 212 on x and z. Layout 3 fits an upright ring
    // of radius 200 centred at y = 200, so i = 1 gives 141 and 341.
    const Case cases[] = {
        {0, 0, true, 0, 0, -320, 1},    {4, 0, true, 0, 0, 320, 1},   {5, 0x10, false, 0, 0, 0, 0},
        {3, 0x10, true, 0, 0, 160, 0},  {2, 1, true, 0, 80, 0, 0},    {5, 1, false, 0, 0, 0, 0},
        {4, 9, true, 0, 160, 0, 0},     // 9 & 7 = 1
        {1, 2, true, 212, 0, 212, 1},   {6, 2, true, -300, 0, 0, 1},  {5, 2, true, -212, 0, -212, 1},
        {1, 3, true, 141, 341, 0, 0},   {6, 3, true, 0, 0, 0, 0},     {7, 4, true, -70, 0, -90, 1},
        {7, 5, true, 0, 0, 0, 1},       {7, 0x17, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029EF64> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Harness h;
        plant(h, 0);
        plant_sine_table(h);
        h.rdram.write_f64(0x80337988, 0.25);
        for (uint32_t k = 0; k < 8; ++k) {
            // Each entry is a pair of signed halfwords, x then z. x differs per entry, so the -70
            // expected for i = 7 proves that entry 7 was read.
            write_s16(h, 0x80330204 + 4 * k, static_cast<int16_t>(-10 * k));
            write_s16(h, 0x80330206 + 4 * k, static_cast<int16_t>(-90 + k * 0 )); // s16 z
        }
        // The routine stores 0 or 1 here after a spawn, so 0x77 reveals whether it wrote at all.
        // In these rows the value is 0 for layouts 1 and 3 and wherever bit 0x10 is set.
        h.rdram.write_words(child + 0xF8, {0x77});
        // The extra bits 0xF00 lie above bit 0x10 and must not affect the layout or the stored
        // value.
        h.args({c.i, c.pattern | 0xF00}).call(func_802ABC04, {{child + 0xF8, 4}});
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u) << c.i << " " << c.pattern;
        if (!c.spawns) {
            EXPECT_EQ(h.rdram.word(child + 0xF8), 0x77u);
            continue;
        }
        const auto& call = spawn.calls()[0];
        EXPECT_EQ(call.a[0], c.i);
        // Sines of the table, truncated toward zero.
        EXPECT_EQ(static_cast<int32_t>(call.a[1]), c.x) << c.i << " " << c.pattern;
        EXPECT_EQ(static_cast<int32_t>(call.a[2]), c.y) << c.i << " " << c.pattern;
        EXPECT_EQ(static_cast<int32_t>(call.a[3]), c.z) << c.i << " " << c.pattern;
        // The index and the three coordinates fill a0 to a3, so the remaining three arguments are
        // passed on the stack.
        EXPECT_EQ(call.stack_words<3>(), (std::array<uint32_t, 3>{obj, 116, 0x130008D0}));
        EXPECT_EQ(h.rdram.word(child + 0xF8), c.value);
    }
}

TEST(Group13_147, GroupSpawnerStates) {
    struct Case {
        uint32_t state;
        float distance;
        uint32_t mask;
        std::vector<uint32_t> children;
        uint32_t next;
    };
    // State 0 spawns a child for each clear bit of the low mask byte when the distance is below
    // 2000. 0xA5 has bits 0, 2, 5 and 7 set, leaving 1, 3, 4 and 6. A full byte spawns nothing yet
    // still moves on to state 1. State 1 waits for a distance above 3000, state 2 returns to 0,
    // and state 3 stays where it is.
    const Case cases[] = {
        {0, 1999.0f, 0x0000A5, {1, 3, 4, 6}, 1}, {0, 1999.0f, 0x1FF, {}, 1}, {0, 2000.0f, 0, {}, 0},
        {0, 1999.0f, 0, {0, 1, 2, 3, 4, 5, 6, 7}, 1},
        {1, 3000.5f, 0x12, {}, 2},                {1, 3000.0f, 0x12, {}, 1}, {2, 0.0f, 0, {}, 0},
        {3, 0.0f, 0, {}, 3},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802ABC04> child;
        Fake<fn::func_8029CE58> mark;
        Harness h;
        plant(h, 0, c.state);
        h.rdram.write_f32(0x80337990, 3000.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_words(obj + 0xF4, {c.mask});
        h.rdram.write_words(obj + 0x144, {0x13});
        h.call(func_802ABF0C, {{obj + 0x14C, 4}});
        ASSERT_EQ(child.calls().size(), c.children.size()) << c.state << " " << c.mask;
        for (size_t k = 0; k < c.children.size(); ++k) {
            EXPECT_EQ(child.calls()[k].a[0], c.children[k]);
            // The word at +0x144 is forwarded unchanged as the pattern argument of func_802ABC04.
            EXPECT_EQ(child.calls()[k].a[1], 0x13u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next) << c.state << " " << c.distance;
        ASSERT_EQ(mark.calls().size(), 1u);
        EXPECT_EQ(mark.calls()[0].a[0], obj);
        // The mark is made in every state, even when nothing spawns, and carries only the low
        // byte: 0x1FF is passed as 0xFF. It is the last call.
        EXPECT_EQ(mark.calls()[0].a[1], c.mask & 0xFF);
        EXPECT_EQ(callees().back(), fn::func_8029CE58);
    }
}

TEST(Group13_147, EventRowsAndStateDispatch) {
    struct Case {
        uint32_t state;
        uint32_t events; // bits answered by the event test
        std::vector<fn::Id> order;
    };
    // Answers to events come before the state's own calls. States 1 and 2 share one routine, 3 and
    // 4 another, and values outside 0 to 4 go straight to the finishing call, which runs in every
    // row.
    const Case cases[] = {
        {0, 0, {fn::func_8029F4B4, fn::func_803839CC, fn::func_802ACE80}},
        {1, 0x2, {fn::func_802AC958, fn::func_8029FDB4, fn::func_802AC910, fn::func_802AC9D0, fn::func_802ACE80}},
        {2, 0, {fn::func_802AC910, fn::func_802AC9D0, fn::func_802ACE80}},
        {3, 0x5, {fn::func_802AC958, fn::func_8029FDB4, fn::func_802AC958, fn::func_8029FDB4, fn::func_802AC910,
                  fn::func_802ACA6C, fn::func_802ACE80}},
        {4, 0, {fn::func_802AC910, fn::func_802ACA6C, fn::func_802ACE80}},
        {5, 0, {fn::func_802ACE80}},
        {0xFFFFFFFF, 0, {fn::func_802ACE80}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A0514> test([&](uint8_t*, velkor_context* ctx) { returns(ctx, (gpr(ctx, reg::a0) & c.events) != 0); });
        Fake<fn::func_802AC958> answer;
        Fake<fn::func_8029FDB4> react;
        Fake<fn::func_8029F4B4> animate;
        Fake<fn::func_802AC910> animate_state;
        Fake<fn::func_802AC9D0> first;
        Fake<fn::func_802ACA6C> second;
        Fake<fn::func_803839CC> visibility;
        Fake<fn::func_802ACE80> finish;
        Harness h;
        plant(h, 0, c.state);
        // Rows are pairs of an event mask and an argument, ended by the mask 0xFFFFFFFF. The row
        // with mask 8 lies past the end and must not be tested, hence exactly three test calls.
        h.rdram.write_words(0x80330260, {0x1, 0xA1, 0x2, 0xA2, 0x4, 0xA4, 0xFFFFFFFF, 0xA8, 0x8, 0xA9});
        h.call(func_802ACAC8);
        ASSERT_EQ(test.calls().size(), 3u);
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(test.calls()[k].a[0], 1u << k);
        }
        std::vector<fn::Id> order;
        // The event tests were already counted above; leaving them out keeps the expected lists
        // down to the calls that depend on state and events.
        for (fn::Id id : callees()) {
            if (id != fn::func_802A0514) {
                order.push_back(id);
            }
        }
        EXPECT_EQ(order, c.order) << c.state;
        std::vector<uint32_t> arguments;
        for (const auto& r : react.calls()) {
            arguments.push_back(r.a[0]);
        }
        std::vector<uint32_t> expected;
        for (uint32_t k = 0; k < 3; ++k) {
            if ((c.events & (1u << k)) != 0) {
                // Rebuilds the row arguments 0xA1, 0xA2 and 0xA4. For k = 2 the offset is 3,
                // because the third argument skips 0xA3.
                expected.push_back(0xA1 + (k == 2 ? 3 : k));
            }
        }
        EXPECT_EQ(arguments, expected);
        if (!animate.calls().empty()) {
            EXPECT_EQ(animate.calls()[0].a[0], 0u);
        }
        if (!animate_state.calls().empty()) {
            EXPECT_EQ(animate_state.calls()[0].a[0], c.state);
        }
    }
    // The state re-read after the dispatch: a routine that sets state 0 brings the visibility step.
    Fake<fn::func_802A0514> test([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    // The object enters in state 2 and this call changes it to 0 midway. A routine that kept its
    // first reading would not make the visibility call.
    Fake<fn::func_802AC910> animate_state([](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0x14C, 0); });
    Fake<fn::func_802AC9D0> first;
    Fake<fn::func_803839CC> visibility;
    Fake<fn::func_802ACE80> finish;
    Harness h;
    plant(h, 0, 2);
    // The end mark in the first row makes the table empty, so not one event test may be made.
    h.rdram.write_words(0x80330260, {0xFFFFFFFF});
    h.call(func_802ACAC8, {{obj + 0x14C, 4}});
    EXPECT_EQ(visibility.calls().size(), 1u);
    EXPECT_TRUE(test.calls().empty());
}

TEST(Group13_147, ActionTable) {
    // With the runner faked, the table is never read and needs no planted contents. The routine is
    // checked only for passing the right address, once.
    Fake<fn::func_802A3E30> run;
    Harness h;
    plant(h, 0);
    h.call(func_802AD890);
    ASSERT_EQ(run.calls().size(), 1u);
    EXPECT_EQ(run.calls()[0].a[0], 0x803302DCu);
}
