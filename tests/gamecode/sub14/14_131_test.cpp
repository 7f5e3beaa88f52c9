// Object routines and display-node callbacks.
#include "object_test_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::objects::put_s16;

namespace {

// This is the address of a word that holds the object's address, so tests store O there before a
// call.
constexpr uint32_t current_object = 0x80361160;
constexpr uint32_t O = 0x8033D488;
constexpr uint32_t node_a = 0x80300000, node_b = 0x80300040, node_c = 0x80300080;
// Entries are 40 bytes long and indexed by the slot number at +0x1C of a node: slot 3 starts at
// slots + 120.
constexpr uint32_t slots = 0x8033B3B0;
constexpr uint32_t tick_counter = 0x8032DF08;
// A halfword copy of the tick at which the scale countdown last moved; comparing it with the
// counter limits the countdown to one step per tick.
constexpr uint32_t tick_seen = 0x8032DD6C;
constexpr uint32_t case_pattern = 0x8032DD50;
// Signed bytes in tenths, six to a row, so the entry for row 1 and countdown 2 is at index 1 * 6 +
// 2 = 8.
constexpr uint32_t scale_steps = 0x8032DD58;


} // namespace

TEST(Group14_131, ViewCallbackPassesTheCameraToTheViewRoutine) {
    Fake<fn::func_802CFEF4> view([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0x1234); });
    Harness h;
    constexpr uint32_t root = 0x80310000, list = 0x80310100, v = 0x80310200, m = 0x80310300;
    // The camera value is found through four pointers: the global word gives root, root + 0x20 the
    // list, its first word v, and v + 0x0C gives m, whose word at +0x1C is the value passed on.
    h.rdram.write_words(0x8032DEF0, {root});
    h.rdram.write_words(root + 0x20, {list});
    h.rdram.write_words(list, {v});
    h.rdram.write_words(v + 0x0C, {m});
    h.rdram.write_words(m + 0x1C, {0xCAFE0001});
    h.rdram.write_words(node_a + 0x18, {0x77777777, 0xBEEF0002});
    // The floats 1.0 to 6.0 lie in memory with the focus first and the position second, while the
    // call takes the position first. Distinct values make a swapped group or axis visible.
    h.rdram.write_words(0x8033C718, {0x3F800000, 0x40000000, 0x40400000, 0x40800000, 0x40A00000, 0x40C00000});
    h.args({1, node_a}).sets({reg::v0}).call(func_802763D4);
    EXPECT_EQ(h.v0(), 0x1234u);
    ASSERT_EQ(view.calls().size(), 1u);
    const auto& call = view.calls()[0];
    // Four arguments travel in registers and the other five on the stack, so the position is split
    // after its x.
    EXPECT_EQ(call.a, (std::array<uint32_t, 4>{0, 0xBEEF0002, 0xCAFE0001, 0x40800000})); // position x
    EXPECT_EQ(call.stack_words<5>(), // position y, z, then the focus x, y, z
              (std::array<uint32_t, 5>{0x40A00000, 0x40C00000, 0x3F800000, 0x40000000, 0x40400000}));
    EXPECT_EQ(h.rdram.word(node_a + 0x18), 0x77777777u);

    // Context 3 clears the word +0x18; other contexts do nothing; both give 0.
    for (uint32_t pass : {3u, 0u, 2u}) {
        h.rdram.write_words(node_a + 0x18, {0x77777777});
        h.args({pass, node_a}).sets({reg::v0}).call(func_802763D4, {{node_a + 0x18, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.word(node_a + 0x18), pass == 3 ? 0u : 0x77777777u);
    }
    EXPECT_EQ(view.calls().size(), 1u);
}

TEST(Group14_131, PerFrameRoutineByState) {
    Fake<fn::func_8027657C> s0;
    Fake<fn::func_802765FC> s1;
    Fake<fn::func_802767B8> s2;
    Fake<fn::func_80276804> s3;
    Fake<fn::func_802766B4> s4;
    // The index is the state and the order is not that of the addresses: state 4 belongs to
    // func_802766B4, which lies between the routines of states 1 and 2.
    const fn::Id ids[] = {fn::func_8027657C, fn::func_802765FC, fn::func_802767B8, fn::func_80276804,
                          fn::func_802766B4};
    // State 5 is one past the last routine, so it must call nothing.
    for (uint32_t state = 0; state < 6; ++state) {
        for (uint16_t drawn : {0, 1}) {
            Harness h;
            h.rdram.write_words(current_object, {O});
            // Bit 0 of the halfword at O + 2 decides whether the routine does anything. When it is
            // set, the word at O + 0x190 is cleared even for state 5, where no routine follows.
            h.rdram.write(O + 2, {0x00, static_cast<uint8_t>(drawn)});
            h.rdram.write_words(O + 0x110, {state});
            h.rdram.write_words(O + 0x190, {0x55});
            h.call(func_8027684C, {{O + 0x190, 4}});
            EXPECT_EQ(h.rdram.word(O + 0x190), drawn ? 0u : 0x55u);
            const auto& log = call_log();
            if (drawn && state < 5) {
                ASSERT_EQ(log.size(), 1u) << state;
                EXPECT_EQ(log[0].callee, ids[state]);
            } else {
                EXPECT_TRUE(log.empty()) << state;
            }
        }
    }
}

TEST(Group14_131, SetUpBesideThePlayer) {
    Fake<fn::func_8029F404> scale;
    Harness h;
    constexpr uint32_t state = 0x8033B170;
    h.rdram.write_words(0x8032D93C, {state});
    // The angle less 0x4000 is 0x1230, and dropping its low four bits gives table entry 0x123.
    put_s16(h, state + 0x2E, 0x4000 + 0x1230); // a = 0x1230: entry 0x123
    // The table has 0x1400 entries because the cosine is read 1024 entries, a quarter turn, after
    // the sine: the highest index is 0xFFF + 0x400 = 0x13FF.
    std::vector<float> sines(0x1400, 0.0f);
    // The two values are not a true sine and cosine pair. Their different size and sign reveal
    // which one went to which axis: with a distance of 30, x moves by 30 * 0.25 = 7.5 and z by 30
    // * -0.5 = -15.
    sines[0x123] = 0.25f;
    sines[0x123 + 1024] = -0.5f;
    h.rdram.plant_table<float>(0x80386000, std::span<const float>(sines));
    h.rdram.write_words(current_object, {O});
    h.rdram.write_f32(O + 0xA0, 10);
    h.rdram.write_f32(O + 0xA4, 20);
    h.rdram.write_f32(O + 0xA8, 30);
    // The three words start at 1 so that the two zeros expected below must really have been
    // stored.
    h.rdram.write_words(O + 0x108, {1, 1, 1});
    h.call(func_80276BB8, {{O, 0x260}});
    EXPECT_EQ(h.rdram.f32(O + 0xA0), 10 + 7.5f);
    EXPECT_EQ(h.rdram.f32(O + 0xA4), 180.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xA8), 30 - 15.0f);
    EXPECT_EQ(h.rdram.word(O + 0x108), 0u);
    EXPECT_EQ(h.rdram.word(O + 0x10C), 0u);
    EXPECT_EQ(h.rdram.word(O + 0x110), 4096u);
    EXPECT_EQ(h.rdram.word(O + 0xC8), 30720u);
    ASSERT_EQ(scale.calls().size(), 1u);
    EXPECT_EQ(scale.calls()[0].a[0], O);
    EXPECT_EQ(scale.calls()[0].a[1], 0x3F000000u);
}

TEST(Group14_131, CyclingCaseByTickAndSlotPhase) {
    // `forced` is the slot's byte at +5; with 0 the cycle decides, otherwise the case is that byte
    // less 1, so 3 gives 2 and -2 gives -3.
    struct Case {
        int16_t slot;
        uint16_t tick;
        int8_t forced;
        int16_t want;
    };
    // Pattern planted as 11..17 with a signed -16 in place of 16; slot 1 is 32 ticks later in
    // the cycle than slot 0.
    const Case cases[] = {
        {0, 0, 0, 11}, {0, 1, 0, 11}, {0, 2, 0, 12}, {0, 13, 0, 17}, {0, 14, 0, 0}, {0, 63, 0, 0}, {0, 64, 0, 11},
        {1, 32, 0, 11}, {1, 0, 0, 0}, {1, 34, 0, 12}, {1, 96, 0, 11}, {1, 0xFFE0, 0, 11}, {2, 13, 3, 2},
        {0, 11, 0, -16}, {2, 13, -2, -3}, {3, 32, 0, 11},
    };
    for (const Case& c : cases) {
        Harness h;
        // The eighth byte, 99, lies just past the pattern and must not turn up as a result.
        h.rdram.plant_table<int8_t>(case_pattern, {11, 12, 13, 14, 15, -16, 17, 99});
        put_s16(h, node_a + 0x1C, c.slot);
        // The case starts at -7, which is no expected result, so an expected 0 has to be written.
        put_s16(h, node_a + 0x1E, -7);
        h.rdram.write(slots + 40 * c.slot + 5, {static_cast<uint8_t>(c.forced)});
        put_s16(h, tick_counter, static_cast<int16_t>(c.tick));
        h.args({1, node_a}).sets({reg::v0}).call(func_802771BC, {{node_a + 0x1E, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(node_a + 0x1E)), c.want) << c.slot << " " << c.tick;
        // With 2 as the first argument no range is listed, in contrast to the call above that
        // stores the case.
        h.args({2, node_a}).call(func_802771BC);
    }
}

TEST(Group14_131, ScaleCountdownOncePerTickDownToRowEntryZero) {
    Harness h;
    // Instance 1, countdown 2; row 1 of the scale steps: 10, 20, 30 tenths.
    h.rdram.plant_table<int8_t>(scale_steps, {0, 0, 0, 0, 0, 0, 10, 20, 30, 40, 50, 60});
    h.rdram.write_words(node_a + 0x08, {node_b});
    h.rdram.write_words(node_a + 0x18, {1});
    // The byte holds the instance in its upper bits and the countdown in the lower ones: 0x42 is
    // instance 1 with 2 to go.
    h.rdram.write(slots + 0x0B, {0x40 | 2});
    put_s16(h, tick_seen, 5);
    struct Step {
        uint16_t tick;
        uint8_t want_countdown;
        float want_scale;
    };
    // Tick 5 equals the copy, so the countdown stays at 2 and gives 30 tenths. Tick 6 counts down
    // to 1 once, however often it is repeated. Tick 8 finds the countdown at 0 and leaves the byte
    // alone, so it cannot run below zero into the instance bits.
    const Step steps[] = {{5, 0x42, 3.0f}, {6, 0x41, 2.0f}, {6, 0x41, 2.0f}, {7, 0x40, 1.0f}, {8, 0x40, 1.0f}};
    for (const Step& s : steps) {
        put_s16(h, tick_counter, static_cast<int16_t>(s.tick));
        h.args({1, node_a}).sets({reg::v0}).call(func_802775CC, {{node_b + 0x18, 4}, {slots + 0x0B, 1}, {tick_seen, 2}});
        EXPECT_EQ(h.rdram.byte(slots + 0x0B), s.want_countdown) << s.tick;
        EXPECT_EQ(h.rdram.f32(node_b + 0x18), s.want_scale) << s.tick;
    }
    // The copy stays at 7 although tick 8 was seen, because it is updated only together with the
    // countdown.
    EXPECT_EQ(h.rdram.half(tick_seen), 7u);
    // Another instance only resets the next node's scale to 1.0.
    h.rdram.write_words(node_a + 0x18, {2});
    h.rdram.write_f32(node_b + 0x18, 5.0f);
    put_s16(h, tick_counter, 9);
    h.args({1, node_a}).call(func_802775CC, {{node_b + 0x18, 4}});
    EXPECT_EQ(h.rdram.f32(node_b + 0x18), 1.0f);
    EXPECT_EQ(h.rdram.byte(slots + 0x0B), 0x40u);
    // Another pass changes nothing.
    h.rdram.write_f32(node_b + 0x18, 5.0f);
    h.args({0, node_a}).sets({reg::v0}).call(func_802775CC);
    EXPECT_EQ(h.v0(), 0u);
}

TEST(Group14_131, ScaleCountdownOncePerTickAboveTheSignedHalf) {
    Harness h;
    h.rdram.plant_table<int8_t>(scale_steps, {-10, 20, 30, 40, 50, 60}); // signed tenths
    h.rdram.write_words(node_a + 0x08, {node_b});
    h.rdram.write_words(node_a + 0x18, {0});
    h.rdram.write(slots + 0x0B, {3});
    put_s16(h, tick_seen, 5);
    struct Step {
        uint16_t tick;
        uint8_t want_countdown;
        float want_scale;
    };
    // A tick that the copy already holds does not count again, whatever its top bit.
    const Step steps[] = {{0x8001, 2, 3.0f}, {0x8001, 2, 3.0f}, {0xFFFF, 1, 2.0f}, {0xFFFF, 1, 2.0f}, {0x0000, 0, -1.0f}};
    for (const Step& s : steps) {
        put_s16(h, tick_counter, static_cast<int16_t>(s.tick));
        h.args({1, node_a}).call(func_802775CC, {{node_b + 0x18, 4}, {slots + 0x0B, 1}, {tick_seen, 2}});
        EXPECT_EQ(h.rdram.byte(slots + 0x0B), s.want_countdown) << s.tick;
        EXPECT_EQ(h.rdram.f32(node_b + 0x18), s.want_scale) << s.tick;
    }
}

TEST(Group14_131, OptionSwitchSetsTheCaseAndTheType21Siblings) {
    // Bit 0 becomes the node's own case and bit 1 is copied to bit 0 of the halfword at +2 of its
    // siblings, so the four values cover both bits independently.
    for (uint8_t options : {0x00, 0x01, 0x02, 0x03}) {
        Harness h;
        put_s16(h, node_a + 0x1C, 3);
        h.rdram.write(slots + 40 * 3 + 4, {options});
        // Ring a -> b -> c -> a; b is of type 21, c of type 20.
        h.rdram.write_words(node_a + 0x08, {node_b});
        h.rdram.write_words(node_b + 0x08, {node_c});
        h.rdram.write_words(node_c + 0x08, {node_a});
        put_s16(h, node_a, 21);
        put_s16(h, node_b, 21);
        put_s16(h, node_c, 20);
        // The 0x0100 in these halfwords must survive the change of bit 0. Node c starts with bit 0
        // set, so clearing it by mistake would show when options bit 1 is 0.
        put_s16(h, node_a + 2, 0x0100);
        put_s16(h, node_b + 2, 0x0100);
        put_s16(h, node_c + 2, 0x0101);
        h.args({1, node_a}).sets({reg::v0}).call(func_80277740, {{node_a + 0x1E, 2}, {node_b + 2, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.half(node_a + 0x1E), options & 1u);
        EXPECT_EQ(h.rdram.half(node_b + 2), (options & 2) ? 0x0101u : 0x0100u);
        // node_a is of type 21 itself, yet the walk starts at its successor and stops on reaching
        // it again, so its own halfword stays as planted.
        EXPECT_EQ(h.rdram.half(node_a + 2), 0x0100u);
        EXPECT_EQ(h.rdram.half(node_c + 2), 0x0101u);
    }
    // A node alone in its ring changes only its case.
    Harness h;
    // The slot number is not planted in this case, so the node uses slot 0 and its options byte is
    // at slots + 4.
    h.rdram.write(slots + 4, {0x03});
    h.rdram.write_words(node_a + 0x08, {node_a});
    put_s16(h, node_a, 21);
    h.args({1, node_a}).call(func_80277740, {{node_a + 0x1E, 2}});
    EXPECT_EQ(h.rdram.half(node_a + 0x1E), 1u);
    EXPECT_EQ(h.rdram.half(node_a + 2), 0u);
}

TEST(Group14_131, BrokenSiblingRingEndsAtItsBound) {
    Harness h;
    h.rdram.write_words(node_a + 0x08, {node_b});
    // The walk normally ends when it returns to its start; here it can end only through a limit on
    // the number of steps. node_b is still marked on the way.
    h.rdram.write_words(node_b + 0x08, {node_b}); // never leads back to node_a
    put_s16(h, node_b, 21);
    h.rdram.write(slots + 4, {0x02});
    h.args({1, node_a}).call(func_80277740, {{node_a + 0x1E, 2}, {node_b + 2, 2}});
    EXPECT_EQ(h.rdram.half(node_b + 2), 1u);
}
