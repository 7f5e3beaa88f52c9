// Start screens, idle demonstration trigger and number selector.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The tests share fixed guest addresses. controller_pointer holds the address of a pad record, not
// the record itself, so both have to be planted. value_word, idle and frame are 16-bit halfwords
// stored high byte first, while alpha is a full word. pad and node are places where the tests
// build their own records.
constexpr uint32_t controller_pointer = 0x8032D5E4;
constexpr uint32_t pad = 0x80330000;
constexpr uint32_t value_word = 0x8032DDF8;
constexpr uint32_t idle = 0x801A7C30;
constexpr uint32_t frame = 0x801B99E8;
constexpr uint32_t alpha = 0x801B99EC;
constexpr uint32_t node = 0x80340000;

// Held buttons go in the upper half of the word at pad + 0x10 and newly pressed ones in the lower
// half: held 0x3003 with pressed 0x1000 gives 0x30031000. The float at pad + 0x0C counts as input
// on its own, which the idle counter test relies on.
void plant_pad(Harness& h, uint16_t held, uint16_t pressed, float magnitude = 0.0f) {
    h.rdram.write_words(controller_pointer, {pad});
    h.rdram.write_f32(pad + 0x0C, magnitude);
    h.rdram.write_words(pad + 0x10, {(static_cast<uint32_t>(held) << 16) | pressed});
}

} // namespace

TEST(Group11_108, TheDispatcherRunsTheScreenOfItsNumber) {
    struct Case {
        uint32_t screen;
        fn::Id callee;
    };
    // The first case passes 0x10000 and must still reach the callee of screen 0, so the dispatcher
    // looks at the low 16 bits of its argument.
    const Case cases[] = {{0x10000, fn::func_8016F564}, {1, fn::func_8016F3CC}, {2, fn::func_8016F4B0}, {3, fn::func_8016F128}};
    for (const Case& c : cases) {
        // 77 is a marker: it shows up in v0 at the end because the dispatcher hands on its
        // callee's result unchanged.
        auto result = [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 77); };
        Fake<fn::func_8016F564> s0(result);
        Fake<fn::func_8016F3CC> s1(result);
        Fake<fn::func_8016F4B0> s2(result);
        Fake<fn::func_8016F128> s3(result);
        Harness h;
        h.args({c.screen, 0}).sets({reg::v0}).call(func_8016F5B0);
        ASSERT_EQ(gvda::testing::call_log().size(), 1u);
        EXPECT_EQ(gvda::testing::call_log()[0].callee, c.callee);
        EXPECT_EQ(h.v0(), 77u);
    }
    Fake<fn::func_8016F564> s0;
    Harness h;
    // 4 is the first number past the last screen. It must fall through without a call, and no
    // result is expected from it.
    h.args({4, 0}).call(func_8016F5B0);
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

TEST(Group11_108, ScreenZeroStartsAndPlaysItsSound) {
    Fake<fn::func_80249178> start;
    Fake<fn::func_8031EB00> sound;
    Harness h;
    h.sets({reg::v0}).call(func_8016F564);
    // Neither fake is given a result to return, so the 1 comes from the screen function itself.
    // The selector, in contrast, returns 0 while nothing is chosen.
    EXPECT_EQ(h.v0(), 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(start.calls().at(0).a[i], 0u);
    }
    EXPECT_EQ(sound.calls().at(0).a[0], 0x70140081u);
    EXPECT_EQ(sound.calls().at(0).a[1], 0x803331F0u);
}

TEST(Group11_108, TheSelectorStepsAndWrapsItsValue) {
    struct Case {
        int16_t before;
        uint16_t pressed;
        int16_t after;
        bool sound;
    };
    // Bits 0x8000 and 0x0400 add 1, 0x4000 and 0x0800 take 1 away, 0x0100 adds 10 and 0x0200 takes
    // 10 away. The sum is then forced into 1 to 38 by a jump to the opposite end, not by a
    // remainder: 45 gives 1, not 7. The sound follows the press and not the change, so two steps
    // that cancel still play it, while correcting a bad stored value is silent.
    const Case cases[] = {
        {38, 0x8000, 1, true},          // 38 + 1 wraps to 1
        {1, 0x0200, 38, true},          // 1 - 10 wraps to 38
        {35, 0x0100, 1, true},          // 35 + 10 = 45 becomes 1
        {10, 0x4000 | 0x0400, 10, true}, // B and down cancel
        {12, 0x0800, 11, true},
        {7, 0x0000, 7, false},
        {1, 0x4000, 38, true},           // 0 wraps to 38
        {38, 0x8000 | 0x0100, 1, true},  // the wrap follows all the steps: 49 becomes 1
        {1, 0x4000 | 0x0200, 38, true},  // -10 becomes 38
        {-5, 0x0000, 38, false},         // the value is signed
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802D66C0> text;
        Fake<fn::func_802D62D8> number;
        Fake<fn::func_802D6554> name;
        Harness h;
        plant_pad(h, 0, c.pressed);
        // The halfword is planted high byte first, so -5 becomes 0xFF, 0xFB. Read as unsigned it
        // would be 65531, which is above 38 and would end at 1 instead of the expected 38.
        h.rdram.write({value_word}, {static_cast<uint8_t>(c.before >> 8), static_cast<uint8_t>(c.before)});
        // The first range starts 4 bytes before the value so that it also covers the halfword at
        // 0x8032DDF4, which the selector sets to 4.
        h.sets({reg::v0}).call(func_8016F128, {{value_word - 4, 8}, {0x8033BAC8, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(value_word)), c.after) << c.before;
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x302B0081u);
        }
        EXPECT_EQ(h.rdram.half(0x8032DDF4), 4u);
        EXPECT_EQ(h.rdram.half(0x8033BAC8), 6u);
        ASSERT_EQ(text.calls().size(), 2u);
        EXPECT_EQ((std::array<uint32_t, 3>{text.calls()[0].a[0], text.calls()[0].a[1], text.calls()[0].a[2]}),
                  (std::array<uint32_t, 3>{160, 80, 0x801A7C40}));
        EXPECT_EQ((std::array<uint32_t, 3>{text.calls()[1].a[0], text.calls()[1].a[1], text.calls()[1].a[2]}),
                  (std::array<uint32_t, 3>{160, 30, 0x801A7C50}));
        // The number drawn is the value after stepping and wrapping, so the display does not lag
        // one frame behind the input.
        EXPECT_EQ(number.calls().at(0).a, (std::array<uint32_t, 4>{40, 60, 0x801A7C64, static_cast<uint32_t>(c.after)}));
        // Names lie 16 bytes apart and values count from 1, hence the minus 1: value 38 gives
        // 0x801A7830 + 592 = 0x801A7A80. The wrap has to come before this lookup to keep the index
        // within 0 to 37.
        EXPECT_EQ(name.calls().at(0).a[2], 0x801A7830u + 16 * (c.after - 1));
    }
}

TEST(Group11_108, StartChoosesTheValueUnlessTheSecretButtonsAreHeld) {
    struct Case {
        uint16_t held;
        uint32_t result;
        bool sound;
    };
    // The secret needs the held buttons to equal 0x3003 exactly. 0x3001 lacks one bit, and 0xF003
    // contains all of 0x3003 plus two more, yet both give the ordinary choice; a mask test would
    // accept 0xF003.
    const Case cases[] = {{0x3003, 0xFFFFFFFF, false}, {0x1000, 9, true}, {0x3001, 9, true}, {0xF003, 9, true}};
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802D66C0> text;
        Fake<fn::func_802D62D8> number;
        Fake<fn::func_802D6554> name;
        Harness h;
        plant_pad(h, c.held, 0x1000);
        // 9 is within 1 to 38 and the pressed bit 0x1000 is not a step, so the value reaches v0
        // unchanged when it is chosen.
        h.rdram.write(value_word, {0, 9});
        // 5 is a marker. The secret result of -1 goes with clearing this byte and playing no
        // sound; an ordinary choice leaves the byte alone.
        h.rdram.write(0x8032D58C, {5});
        h.sets({reg::v0}).call(func_8016F128, {{value_word - 4, 8}, {0x8033BAC8, 2}, {0x8032D58C, 1}});
        EXPECT_EQ(h.v0(), c.result) << std::hex << c.held;
        EXPECT_EQ(h.rdram.byte(0x8032D58C), c.sound ? 5u : 0u);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x701EFF81u);
        }
    }
}

TEST(Group11_108, EightHundredIdleFramesStartTheNextDemonstration) {
    struct Case {
        uint8_t index;
        uint16_t next_index;
    };
    const Case cases[] = {{2, 0}, {0, 1}}; // 2 + 1 = the entry count: back to 0
    for (const Case& c : cases) {
        constexpr uint32_t table = 0x80350000, entry = 0x80351000;
        // Loads entry a1 of the table that the word at a0 points to into the buffer that
        // the word at a0 + 8 points to (its first byte is the entry number minus 3 here).
        Fake<fn::func_80279084> load([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t record = gpr(ctx, reg::a0);
            // The count is two steps away: the record's first word points to the table, and the
            // table's first word is the count, 3 here. An entry number at or past the count leaves
            // the buffer as it was.
            if (gpr(ctx, reg::a1) < lw(rdram, lw(rdram, record))) {
                sb(rdram, lw(rdram, record + 8), static_cast<uint8_t>(gpr(ctx, reg::a1) - 3));
            }
        });
        Harness h;
        plant_pad(h, 0, 0);
        h.rdram.write_words(0x8033B090, {table});
        h.rdram.write_words(table, {3});
        h.rdram.write_words(0x8033B098, {entry});
        // 0x40 is a stale byte. If the function read the buffer before loading the entry, it would
        // return 0x40 instead of -1 or -3.
        h.rdram.write(entry, {0x40});
        h.rdram.write(0x8032D5F4, {0, c.index});
        // The first call counts to 799 and must do nothing, the second reaches 800 and starts the
        // demonstration. Two calls are needed to pin the exact threshold.
        h.rdram.write(idle, {0x03, 0x1E}); // 798
        // The 8 bytes from 0x8032D5F0 cover two fields: the word that receives the entry's address
        // plus 4, and the halfword index at 0x8032D5F4.
        const std::initializer_list<gvda::testing::Range> state = {
            {idle, 2}, {0x8032D5F0, 8}, {0x8032DDF4, 2}, {0x8033BAC8, 2}, {entry, 1}};
        h.args({0}).sets({reg::v0}).call(func_8016F000, state);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_TRUE(load.calls().empty());
        h.args({0}).sets({reg::v0}).call(func_8016F000, state);
        // The loaded entry's first byte, signed.
        EXPECT_EQ(h.v0(), static_cast<uint32_t>(static_cast<int32_t>(c.index) - 3));
        ASSERT_EQ(load.calls().size(), 1u);
        EXPECT_EQ(load.calls()[0].a[0], 0x8033B090u);
        EXPECT_EQ(load.calls()[0].a[1], c.index);
        EXPECT_EQ(h.rdram.half(0x8032D5F4), c.next_index);
        // Starting a demonstration does not reset the counter; it stays at 800.
        EXPECT_EQ(h.rdram.half(idle), 800u);
        EXPECT_EQ(h.rdram.word(0x8032D5F0), entry + 4);
        EXPECT_EQ(h.rdram.half(0x8032DDF4), 1u);
        EXPECT_EQ(h.rdram.half(0x8033BAC8), 1u);
    }
}

TEST(Group11_108, InputResetsTheIdleCounterAndAGivenValuePassesThrough) {
    struct Case {
        uint32_t a0;
        uint16_t held;
        float magnitude;
        uint16_t counter_after;
        uint32_t result;
    };
    // A nonzero a0 is returned as it is and leaves the counter at 100 even with a button held.
    // With a0 zero, a held button or a nonzero magnitude resets the counter, and no input at all
    // moves it from 100 to 101.
    const Case cases[] = {{0, 0x0001, 0.0f, 0, 0}, {0, 0, 0.5f, 0, 0}, {5, 0x8000, 0.0f, 100, 5}, {0, 0, 0.0f, 101, 0}};
    for (const Case& c : cases) {
        Harness h;
        plant_pad(h, c.held, 0, c.magnitude);
        h.rdram.write(idle, {0, 100});
        // The stale word must be cleared on each of these paths, the pass-through included.
        h.rdram.write_words(0x8032D5F0, {0x1234});
        h.args({c.a0}).sets({reg::v0}).call(func_8016F000, {{idle, 2}, {0x8032D5F0, 4}});
        EXPECT_EQ(h.rdram.half(idle), c.counter_after);
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(h.rdram.word(0x8032D5F0), 0u);
    }
}

TEST(Group11_108, TheScaleAnimationFollowsItsTablesByFrame) {
    struct Case {
        int16_t frame;
        std::array<float, 3> scale;
    };
    // The table a case reads ends where RDRAM ends: a read past its last entry ends the program.
    constexpr uint32_t rdram_end = 0x80000000 + gvda::testing::rdram_size;
    // Frames 0 to 19 index the first table directly, 20 to 74 give a scale of 1, and 75 to 90
    // index the second table by frame - 75. Frame 90 reads entry 15, whose first value is 0.1 * 90
    // = 9.0. Frames outside 0 to 90 give 0.
    const Case cases[] = {{0, {0.1f, 0.2f, 0.3f}},   {19, {2.0f, 2.1f, 2.2f}}, {20, {1, 1, 1}}, {74, {1, 1, 1}},
                          {75, {7.5f, 7.6f, 7.7f}}, {90, {9.0f, 9.1f, 9.2f}}, {91, {0, 0, 0}}, {-1, {0, 0, 0}}};
    for (const Case& c : cases) {
        const bool late = c.frame >= 75;
        const uint32_t grow = late ? 0x80360000 : rdram_end - 20 * 12;
        const uint32_t shrink = late ? rdram_end - 16 * 12 : 0x80361000;
        uint32_t next = 0x80370000;
        // Blocks are handed out back to back, so the expected addresses also fix the order and
        // size of the requests: 64 bytes for the matrix at 0x80370000 first, then the list at
        // 0x80370040.
        Fake<fn::func_80278F2C> allocate([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, next);
            next += gpr(ctx, reg::a0);
        });
        Fake<fn::func_80277F50> segmented([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == 0x0700C790 ? grow : shrink);
        });
        Fake<fn::func_80325924> scale;
        Harness h;
        for (uint32_t n = 0; n < 20; ++n) {
            menu_test::plant_vec3(h.rdram, grow + 12 * n, 0.1f * (n + 1), 0.1f * (n + 2), 0.1f * (n + 3));
        }
        for (uint32_t n = 0; n < 16; ++n) {
            menu_test::plant_vec3(h.rdram, shrink + 12 * n, 0.1f * (n + 75), 0.1f * (n + 76), 0.1f * (n + 77));
        }
        h.rdram.write(frame, {static_cast<uint8_t>(c.frame >> 8), static_cast<uint8_t>(c.frame)});
        h.rdram.write(node + 2, {0x07, 0x42});
        h.args({1, node}).sets({reg::v0}).call(func_8016F670, {{frame, 2}, {node + 2, 2}, {0x80370000, 96}});
        const uint32_t matrix = 0x80370000, list = 0x80370040;
        EXPECT_EQ(h.v0(), list);
        const Call& s = scale.calls().at(0);
        EXPECT_EQ(s.a[0], matrix);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(bits_to_f32(s.a[1 + i]), c.scale[i]) << "frame " << c.frame;
        }
        // The planted halfword 0x0742 becomes 0x0142: the high byte is replaced by 1 and the low
        // byte has to survive.
        EXPECT_EQ(h.rdram.half(node + 2), 0x0142u);
        EXPECT_EQ(h.rdram.read(list, 32), (std::vector<uint8_t>{0x01, 0x04, 0x00, 0x40, 0x80, 0x37, 0x00, 0x00,
                                                                0x06, 0x00, 0x00, 0x00, 0x07, 0x00, 0xB3, 0xA0,
                                                                0xBD, 0, 0, 0, 0, 0, 0, 0, 0xB8, 0, 0, 0, 0, 0, 0, 0}));
        // The frame advances even outside the tables, so -1 moves on to 0 and 91 to 92.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(frame)), c.frame + 1);
    }
    Harness h;
    h.rdram.write(frame, {0, 40});
    // Call kind 2 rewinds the frame to 0 and returns 0 in place of a list.
    h.args({2, node}).sets({reg::v0}).call(func_8016F670, {{frame, 2}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.half(frame), 0u);
}

TEST(Group11_108, TheFadeReaches255OnTheTenthStepAfterFrameEighteen) {
    // The same block is returned on each call, so every step overwrites the previous list; the
    // loop therefore copies out the two words it needs.
    Fake<fn::func_80278F2C> allocate([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80370000); });
    Harness h;
    h.rdram.write(frame, {0, 19});
    std::vector<uint32_t> colours, modes;
    for (int step = 0; step < 11; ++step) {
        h.args({1, node}).sets({reg::v0}).call(func_8016F984, {{alpha, 4}, {node + 2, 2}, {0x80370000, 40}});
        colours.push_back(h.rdram.word(0x80370000 + 12));
        modes.push_back(h.rdram.word(0x80370000 + 20));
    }
    EXPECT_EQ(colours.front(), 0xFFFFFF00u);
    // The list carries the alpha from before the call's own increase: the first shows 0. 234 fits
    // nine increases of 26, and a tenth would make 260, so the value is held at 255. The mode word
    // changes at that same step.
    EXPECT_EQ(colours[9], 0xFFFFFF00u + 234);
    EXPECT_EQ(colours[10], 0xFFFFFFFFu);
    EXPECT_EQ(modes[9], 0x005041C8u);
    EXPECT_EQ(modes[10], 0x00552048u);
    EXPECT_EQ(h.rdram.half(node + 2) >> 8, 1u);
    EXPECT_EQ(h.rdram.word(0x80370000), 0x06000000u);
    EXPECT_EQ(h.rdram.word(0x80370004), 0x020174C0u);
    EXPECT_EQ(h.rdram.word(0x80370018), 0x06000000u);
    EXPECT_EQ(h.rdram.word(0x8037001C), 0x0700C6A0u);
    EXPECT_EQ(h.rdram.word(0x80370020), 0xB8000000u);
    // Before frame 19 (a negative frame too) the alpha stays; another call kind resets it.
    for (const uint8_t high : {0x00, 0xFF}) {
        // The halfwords are 18 and 0xFFFF. The second has to be read as signed, -1; as 65535 it
        // would count as past frame 18 and the alpha would rise.
        h.rdram.write(frame, {high, static_cast<uint8_t>(high == 0 ? 18 : 0xFF)});
        h.rdram.write_words(alpha, {100});
        h.args({1, node}).call(func_8016F984, {{alpha, 4}, {node + 2, 2}, {0x80370000, 40}});
        EXPECT_EQ(h.rdram.word(alpha), 100u);
    }
    // At alpha 100 the node's high byte is 5, whereas it was 1 once the alpha had reached 255.
    EXPECT_EQ(h.rdram.half(node + 2) >> 8, 5u);
    h.args({0, node}).sets({reg::v0}).call(func_8016F984, {{alpha, 4}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.word(alpha), 0u);
}
