// Object initialisers, countdown states and a spawning object (0x802F1BB8-0x802F4CE0).
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Records 44 to 46 of the same 0x260-byte layout; other serves as the object that a fake spawn or
// search hands back.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 44;
constexpr uint32_t ref = 0x8033D488 + 0x260 * 45;
constexpr uint32_t other = 0x8033D488 + 0x260 * 46;
uint32_t bits(float f) { return f32_to_bits(f); }
// Plants no link at 0x68, so a test that depends on it writes its own. The position uses three
// different fractions, so swapped coordinates would show up in the argument checks.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, ref, state, timer);
    h.rdram.write(obj + 0x74, {0, 1});
    h.rdram.plant_table<float>(obj + 0xA0, {1.5f, 2.5f, 3.5f});
}
// Checks that a distance call was given obj's planted position and the range r. It holds only
// while a test leaves the coordinates from plant unchanged.
void expect_within(const gvda::testing::Call& c, uint32_t r) {
    EXPECT_EQ(c.f12, 1.5f);
    EXPECT_EQ(c.f14, 2.5f);
    EXPECT_EQ(c.a[2], bits(3.5f));
    EXPECT_EQ(c.a[3], r);
}
} // namespace

TEST(Group13_176, LoweringStates) {
    struct Case {
        uint32_t state;
        int32_t timer;
        float offset;
        uint32_t tilt;
        uint16_t active;
    };
    // The drop per call is 1 in states 10 and 12, 3 in state 11 and 6 in state 13. States 10 and
    // 11 stop dropping at timer 10, but state 11 still sets the tilt then. States 12 and 13 keep
    // dropping and clear the active halfword at 21, not yet at 20. States 9 and 14 lie just
    // outside and change nothing.
    const Case cases[] = {{10, 9, 99.0f, 8192, 1},  {10, 10, 100.0f, 5, 1}, {11, 9, 97.0f, 8192, 1}, {11, 10, 100.0f, 8192, 1},
                          {12, 20, 99.0f, 5, 1},    {12, 21, 99.0f, 5, 0},  {12, 3, 99.0f, 5, 1},    {13, 20, 94.0f, 8192, 1},
                          {13, 21, 94.0f, 8192, 0}, {9, 0, 100.0f, 5, 1},   {14, 0, 100.0f, 5, 1}};
    for (const Case& c : cases) {
        Fake<fn::func_802F1A10> floor_kind;
        Harness h;
        plant(h, c.state, c.timer);
        h.rdram.write_f32(obj + 0xDC, 100.0f);
        // A tilt of 5 is not a value the routine sets, so finding it afterwards means that the
        // state left the tilt alone.
        h.rdram.write_words(obj + 0xD0, {5});
        h.call(func_802F1BB8, {{obj + 0xDC, 4}, {obj + 0xD0, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), c.offset) << c.state << " " << c.timer;
        EXPECT_EQ(h.rdram.word(obj + 0xD0), c.tilt) << c.state << " " << c.timer;
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.active) << c.state << " " << c.timer;
        // The floor call is expected once in each row, including the states that move nothing.
        EXPECT_EQ(floor_kind.calls().size(), 1u);
    }
}

TEST(Group13_176, SpinnerWithFlag) {
    // The first value has bit 0x8000 plus a higher bit, to show that the whole word is cleared.
    // The second has every bit below 0x8000, to show that none of them sets off the removal.
    for (uint32_t flags : {0x18000u, 0x7FFFu}) {
        Fake<fn::func_802CA028> remove;
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0xD4, {0xF900});
        h.rdram.write_words(obj + 0x134, {flags});
        h.call(func_802F25B0, {{obj + 0xD4, 4}, {obj + 0x134, 4}});
        // 0xF900 + 0x800 = 0x10100: the angle is kept as a full word and must not wrap at 16 bits.
        EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x10100u);
        const bool hit = (flags & 0x8000) != 0;
        ASSERT_EQ(remove.calls().size(), hit ? 1u : 0u);
        if (hit) {
            EXPECT_EQ(remove.calls()[0].a[0], obj);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x134), hit ? 0u : flags);
    }
}

TEST(Group13_176, SpawnerByCount) {
    struct Case {
        int16_t selector;
        uint32_t count; // v0 of the count; its low half is used
        bool child, replaced;
        uint32_t f4;
    };
    // The field at 0xF4 becomes 8 minus the signed low half of the count: 3 gives 5, and 0xFFFF is
    // -1 and gives 9. A low half of 0 also replaces the object, which is why 0x10000 behaves like
    // 0. The child is made for the selectors 2, 4 and -3 but not for 3.
    const Case cases[] = {{2, 0, true, true, 8}, {3, 8, false, false, 0}, {4, 3, true, false, 5}, {3, 0x10000, false, true, 8},
                          {-3, 0xFFFF, true, false, 9}};
    for (const Case& c : cases) {
        Fake<fn::func_8029EDCC> child([](uint8_t*, velkor_context* ctx) { returns(ctx, ref); });
        Fake<fn::func_8029FBDC> count([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.count); });
        Fake<fn::func_8029E9AC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, other); });
        Harness h;
        plant(h, 0);
        write_s16(h, 0x8033BAC6, c.selector);
        // The coordinates reach the spawn as integers cut towards zero: -2.75 has to arrive as -2,
        // where rounding down would give -3.
        h.rdram.plant_table<float>(obj + 0xA0, {-2.75f, 100.5f, 7.0f});
        h.rdram.write_words(obj + 0x188, {0x01020304});
        h.call(func_802F2C84, {{obj + 0xF4, 4}, {obj + 0x74, 2}, {other + 0x188, 4}});
        ASSERT_EQ(child.calls().size(), c.child ? 1u : 0u);
        if (c.child) {
            EXPECT_EQ(a3(child.calls()[0]), (std::array<uint32_t, 3>{obj, 121, 0x1300556C}));
        }
        EXPECT_EQ(count.calls()[0].a[0], 0x13003EACu);
        ASSERT_EQ(spawn.calls().size(), c.replaced ? 1u : 0u);
        if (c.replaced) {
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{obj, 0, 122, 0x13003E3C}));
            EXPECT_EQ(spawn.calls()[0].stack_words<6>(), (std::array<uint32_t, 6>{static_cast<uint32_t>(-2), 100, 7, 0, 0, 0}));
            // The replacement must inherit the word at 0x188, so the routine has to use the
            // pointer that the spawn returned.
            EXPECT_EQ(h.rdram.word(other + 0x188), 0x01020304u);
        }
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.replaced ? 0u : 1u);
        EXPECT_EQ(h.rdram.word(obj + 0xF4), c.f4) << c.count;
    }
}

TEST(Group13_176, ParentByBehaviour) {
    struct Case {
        uint32_t first, second, parent;
        size_t finds;
    };
    // The second search is a fallback that runs only when the first finds nothing, so the first
    // row expects one call and the others two.
    for (const Case& c : {Case{ref, other, ref, 1}, Case{0, other, other, 2}, Case{0, 0, 0, 2}}) {
        Fake<fn::func_80381900> ground([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -1.0f); });
        Fake<fn::func_8029F95C> find([&](uint8_t*, velkor_context* ctx) {
            returns(ctx, gpr(ctx, reg::a0) == 0x13003E8Cu ? c.first : c.second);
        });
        Fake<fn::func_802A34A4> hitbox;
        Harness h;
        plant(h, 0);
        // An old link is planted so that the last row can prove that a failed search stores 0 and
        // does not keep the previous parent.
        h.rdram.write_words(obj + 0x68, {0x11111111});
        h.call(func_802F2E6C, {{obj + 0x68, 4}});
        ASSERT_EQ(ground.calls().size(), 1u);
        EXPECT_EQ(ground.calls()[0].f12, 1.5f);
        EXPECT_EQ(ground.calls()[0].f14, 2.5f);
        EXPECT_EQ(ground.calls()[0].a[2], bits(3.5f));
        // The fourth argument points at a local of the routine under test. It must lie above the
        // 16 bytes that the MIPS convention reserves at the stack pointer for the callee's
        // register arguments; the upper bound keeps it near that frame.
        EXPECT_GE(ground.calls()[0].a[3], ground.calls()[0].sp + 0x10); // a word of the caller's frame
        EXPECT_LT(ground.calls()[0].a[3], ground.calls()[0].sp + 0x100);
        ASSERT_EQ(find.calls().size(), c.finds);
        EXPECT_EQ(find.calls()[0].a[0], 0x13003E8Cu);
        if (c.finds == 2) {
            EXPECT_EQ(find.calls()[1].a[0], 0x13003EE4u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x68), c.parent);
        ASSERT_EQ(hitbox.calls().size(), 1u);
        EXPECT_EQ(hitbox.calls()[0].a[0], obj);
        EXPECT_EQ(hitbox.calls()[0].a[1], 0x80332794u);
        // The hitbox call must come last, after the searches and whether or not a parent was
        // found.
        EXPECT_EQ(callees().back(), fn::func_802A34A4);
    }
}

TEST(Group13_176, Initialisers) {
    {
        Harness h;
        plant(h, 0);
        // The words are the floats 9.0, 10.0 and 11.0. They do not land in table order: the first
        // goes to 0xF8, the second to 0xFC and the third back to 0xF4.
        h.rdram.write_words(0x80338818, {0x41100000, 0x41200000, 0x41300000});
        // Four different non-zero values show which fields are cleared: 0xB0 has to keep its 2.0
        // while its neighbours become 0.
        h.rdram.plant_table<float>(obj + 0xAC, {1.0f, 2.0f, 3.0f, 4.0f});
        h.rdram.write_words(obj + 0xC8, {1});
        h.rdram.write_words(obj + 0xD0, {2});
        h.rdram.write_words(obj + 0x114, {3});
        h.call(func_802F336C, {{obj + 0xF4, 12}, {obj + 0xC8, 4}, {obj + 0xAC, 16}, {obj + 0xD0, 4}, {obj + 0x114, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0xF8), 0x41100000u);
        EXPECT_EQ(h.rdram.word(obj + 0xFC), 0x41200000u);
        EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x41300000u);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 8810u);
        EXPECT_EQ(h.rdram.f32(obj + 0xAC), 0.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 2.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB4), 0.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(h.rdram.word(obj + 0xD0), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x114), 0u);
    }
    {
        Harness h;
        plant(h, 0);
        h.call(func_802F3CC8, {{obj + 0xC4, 4}, {obj + 0xE4, 4}, {obj + 0x170, 8}});
        // This is -16384 as a signed word; the upper half must be filled with the sign.
        EXPECT_EQ(h.rdram.word(obj + 0xC4), 0xFFFFC000u);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), 3.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x170), 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x174), 1.0f);
    }
}

TEST(Group13_176, TurnAway) {
    struct Case {
        uint32_t status;
        uint32_t near;
        uint32_t state;
    };
    // Bit 2 of the status or a failed distance check leads to state 2. Status 3 has the bit, while
    // 0xFFFD has all the other low bits and stays in state 1, so a test for non-zero would fail
    // here. The last row leaves the bit clear and changes state through distance alone.
    const Case cases[] = {{0, 1, 1}, {2, 1, 2}, {3, 1, 2}, {1, 1, 1}, {0xFFFD, 1, 1}, {0x10002, 1, 2}, {0x10000, 1, 1}, {1, 0, 2}};
    for (const Case& c : cases) {
        Fake<fn::func_802F3C54> touch;
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); });
        Harness h;
        plant(h, 1);
        // The new yaw is this value plus 0x8000, a half turn: 0x9000 + 0x8000 = 0x11000, stored
        // without wrapping to 16 bits.
        h.rdram.write_words(obj + 0x160, {0x9000});
        h.args({c.status}).call(func_802F401C, {{obj + 0xB8, 4}, {obj + 0xC8, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 8.0f);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x11000u);
        // Both calls are expected in each row, so a status that already decides the state does not
        // skip the distance check.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802F3C54, fn::func_802E5208}));
        expect_within(within.calls()[0], 3000);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state) << c.status << " " << c.near;
    }
}

TEST(Group13_176, SpawningObject) {
    struct Case {
        uint32_t state;
        int32_t timer;
        std::vector<fn::Id> calls;
        uint32_t next;
    };
    using V = std::vector<fn::Id>;
    // In state 0 the sound belongs to timer 0, and the rows expect a spawn at 18 and 37 but none
    // at 0 or 17. Timer 37 also resets and moves to state 1. The leap call comes after the spawn,
    // and the last call is the same in all states, even in state 3, which does little else.
    const Case cases[] = {
        {0, 0, V{fn::func_802E4E90, fn::func_8031EB00, fn::func_802F3DD0, fn::func_802E5360}, 0},
        {0, 17, V{fn::func_802E4E90, fn::func_802F3DD0, fn::func_802E5360}, 0},
        {0, 18, V{fn::func_802E4E90, fn::func_8029EDCC, fn::func_802F3DD0, fn::func_802E5360}, 0},
        {0, 37, V{fn::func_802E4E90, fn::func_8029EDCC, fn::func_802F3DD0, fn::func_802A05D4, fn::func_802E5360}, 1},
        {1, 0, V{fn::func_802E4E90, fn::func_8029EDCC, fn::func_802F401C, fn::func_802E5360}, 1},
        {2, 5, V{fn::func_802E4E90, fn::func_802E5824, fn::func_802F3C54, fn::func_802E5360}, 2},
        {3, 5, V{fn::func_802E4E90, fn::func_802E5360}, 3},
    };
    for (const Case& c : cases) {
        // The upper half is noise: the turn-away call must receive just the low half, 6.
        Fake<fn::func_802E4E90> motion([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xABCD0006); });
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, other); });
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802F3DD0> leap;
        Fake<fn::func_802A05D4> reset;
        Fake<fn::func_802F401C> away;
        Fake<fn::func_802E5824> blink;
        Fake<fn::func_802F3C54> touch;
        Fake<fn::func_802E5360> near;
        Harness h;
        plant(h, c.state, c.timer);
        h.rdram.write_f32(obj + 0xB8, 2.0f);
        h.call(func_802F4248, {{obj + 0x14C, 4}, {obj + 0xB8, 4}});
        EXPECT_EQ(callees(), c.calls) << c.state << " " << c.timer;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        // The speed becomes 8.0 only in the row that goes from state 0 to 1. In state 1 it stays
        // 2.0, because the real func_802F401C, which would set 8.0, is replaced by a fake.
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.next == 1 && c.state == 0 ? 8.0f : 2.0f);
        if (!spawn.calls().empty()) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 0, 0x13002AF0}));
        }
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x8063D081u);
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
        }
        if (!away.calls().empty()) {
            EXPECT_EQ(away.calls()[0].a[0], 6u);
        }
        if (!blink.calls().empty()) {
            EXPECT_EQ(blink.calls()[0].a[0], obj);
            EXPECT_EQ(blink.calls()[0].a[1], 30u);
        }
        EXPECT_EQ(near.calls()[0].a[0], obj);
        EXPECT_EQ(near.calls()[0].a[1], 3000u);
    }
}

TEST(Group13_176, WaitingObject) {
    struct Case {
        uint32_t state;
        uint32_t near;
        std::vector<fn::Id> calls;
        uint32_t next;
        float vy;
    };
    using V = std::vector<fn::Id>;
    // State 0 checks the distance before any motion and leaves only when near, setting the speed
    // at 0xB0 to 40.0. In states 1 and 2 the handler comes before the spawn or blink, the reverse
    // of the order expected in SpawningObject. State 5 makes just the closing call.
    const Case cases[] = {
        {0, 1, V{fn::func_802E5208, fn::func_802E5360}, 1, 40.0f},
        {0, 0, V{fn::func_802E5208, fn::func_802E5360}, 0, 2.0f},
        {1, 0, V{fn::func_802E4E90, fn::func_802F401C, fn::func_8029EDCC, fn::func_802E5360}, 1, 2.0f},
        {2, 0, V{fn::func_802E4E90, fn::func_802F3C54, fn::func_802E5824, fn::func_802E5360}, 2, 2.0f},
        {5, 1, V{fn::func_802E5360}, 5, 2.0f},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); });
        // The low half is -2 as a signed 16-bit value, which tests the sign extension that a
        // positive status such as 6 cannot show.
        Fake<fn::func_802E4E90> motion([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x0000FFFE); });
        Fake<fn::func_802F401C> away;
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, other); });
        Fake<fn::func_802F3C54> touch;
        Fake<fn::func_802E5824> blink;
        Fake<fn::func_802E5360> near;
        Harness h;
        plant(h, c.state);
        h.rdram.write_f32(obj + 0xB0, 2.0f);
        h.call(func_802F45F0, {{obj + 0x14C, 4}, {obj + 0xB0, 4}});
        EXPECT_EQ(callees(), c.calls) << c.state;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy);
        if (!within.calls().empty()) {
            expect_within(within.calls()[0], 1000);
        }
        if (!away.calls().empty()) {
            EXPECT_EQ(away.calls()[0].a[0], 0xFFFFFFFEu); // the s16 status, sign-extended
        }
        if (!spawn.calls().empty()) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 0, 0x13002AF0}));
        }
        if (!blink.calls().empty()) {
            EXPECT_EQ(blink.calls()[0].a[0], obj);
            EXPECT_EQ(blink.calls()[0].a[1], 30u);
        }
        EXPECT_EQ(near.calls()[0].a[1], 3000u);
    }
}

TEST(Group13_176, CountedOnFound) {
    struct Case {
        uint32_t touched, found;
        bool gone;
    };
    // A touch of exactly 1 removes the object even when the search finds nothing; in that case
    // there is no counter to raise. The value 2 must be treated like 0.
    for (const Case& c : {Case{1, other, true}, Case{1, 0, true}, Case{0, other, false}, Case{2, other, false}}) {
        Fake<fn::func_802A1424> touch([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.touched); });
        Fake<fn::func_8029F95C> find([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.found); });
        Harness h;
        plant(h, 0);
        h.rdram.write_words(other + 0xF4, {6});
        h.call(func_802F48F4, {{other + 0xF4, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(touch.calls()[0].a[0], obj);
        EXPECT_EQ(touch.calls()[0].a[1], ref);
        // The search is expected only after a successful touch, and the size check has to come
        // before the first call is indexed.
        ASSERT_EQ(find.calls().size(), c.touched == 1 ? 1u : 0u);
        if (c.touched == 1) {
            EXPECT_EQ(find.calls()[0].a[0], 0x130040ECu);
        }
        EXPECT_EQ(h.rdram.word(other + 0xF4), c.touched == 1 && c.found != 0 ? 7u : 6u);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.gone ? 0u : 1u);
    }
}

TEST(Group13_176, RisesWhileByteDiffers) {
    struct Case {
        uint8_t byte;
        int32_t parameter;
        float value, next;
        uint32_t state;
    };
    // The byte is compared as a signed value: 0xFF equals -1, so nothing moves, but it differs
    // from 255, so the value rises by 4. The limit is passed only above 51: 47.0 + 4 = 51.0 stays
    // in state 3, while 47.5 + 4 = 51.5 is cut to 51.0 and returns to state 0. A value already
    // beyond it, such as 60.0, is pulled back as well.
    const Case cases[] = {{0xFF, -1, 10.0f, 10.0f, 3}, {0xFF, 255, 10.0f, 14.0f, 3}, {2, 1, 46.0f, 50.0f, 3},
                          {2, 1, 47.0f, 51.0f, 3},     {2, 1, 47.5f, 51.0f, 0},    {0, 1, 60.0f, 51.0f, 0}};
    for (const Case& c : cases) {
        Harness h;
        plant(h, 3);
        h.rdram.write(0x803327A4, {c.byte});
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.parameter)});
        h.rdram.write_f32(obj + 0x13C, c.value);
        h.call(func_802F4CE0, {{obj + 0x13C, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0x13C), c.next) << c.value;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state) << c.value;
    }
}
