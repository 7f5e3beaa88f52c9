// Panel state machine, entry follow-ups and the menu-panel variant.
#include "game_test_kit.h"
#include "gvda/records.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Byte that holds the stage: 0 opening, 1 shown, 2 scrolling to the follow-on entry, 3 closing.
constexpr uint32_t state = 0x80331470;
// Float that falls from 90 to 0 during the opening and climbs back to 90 during the closing, which
// also acts when it stands at 20.
constexpr uint32_t turning = 0x80331474;
// Float that moves together with turning: down by 18 over an opening, up by 18 over a closing.
constexpr uint32_t second = 0x80331478;
constexpr uint32_t scroll = 0x8033147C;
// Kinds 1 and 2 open in 9 frames and kind 0 in 12; closing with kind 1 also calls func_8028BD34.
constexpr uint32_t kind = 0x80331480;
// Signed halfword index into the entry table; -1 means that no panel is up.
constexpr uint32_t current = 0x80331484;
// Entry to scroll to after the current one. With -1 there is none, and the button closes the panel
// instead.
constexpr uint32_t follow_on = 0x80331488;
// Receives the value of follow_on when a scroll is complete.
constexpr uint32_t follow_done = 0x8033148C;
// Signed byte, set to 1 when the opening ends and copied to the answer word during the closing.
constexpr uint32_t choice = 0x80331490;
constexpr uint32_t marker = 0x80331494;
// Holds the choice from the closing frame at 20 until the closing ends, when it goes back to 0.
constexpr uint32_t answer = 0x803314A0;
// Signed halfword with the next entry asked for; -1 means free, and a request is taken in that
// case alone.
constexpr uint32_t requested = 0x803314F8;
constexpr uint32_t control_pointer = 0x8032D5EC;
constexpr uint32_t control = 0x80300000;
constexpr uint32_t counter = 0x803316CC;
constexpr uint32_t fade = 0x803613F8;
constexpr uint32_t dl = 0x80310000;
constexpr uint32_t entry = 0x80120000;  // segment 2 base 0x80100000 + 0x20000
constexpr uint32_t table = 0x80110A68;  // 0x02010A68

// Segment resolution as its service entry states it.
void resolve(uint8_t* rdram, velkor_context* ctx) {
    // The top byte is the segment number and picks a base from the words at 0x8033B400. For
    // 0x02020000 that is the 0x00100000 planted at + 8, which gives 0x80120000.
    const uint32_t a = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::v0, (lw(rdram, 0x8033B400 + 4 * (a >> 24)) + (a & 0xFFFFFF)) | 0x80000000);
}
void clamp(uint8_t*, velkor_context* ctx) {
    // The argument is cut to 16 bits before its sign is tested, so 0xFFF6 counts as -10 and
    // returns 0.
    const int16_t v = static_cast<int16_t>(gpr(ctx, reg::a0));
    set_gpr(ctx, reg::v0, v > 0 ? static_cast<uint32_t>(v) : 0);
}

// The fakes replace the routines that the panel calls. The harness is declared last, so the fakes
// are constructed before it and destroyed after it.
struct Panel {
    Fake<fn::func_80277F50> segments{resolve};
    Fake<fn::func_802D9800> clamps{clamp};
    Fake<fn::func_803218F4> tabled;
    Fake<fn::func_8031EB00> sounds;
    Fake<fn::func_802D9F84> follow_up;
    Fake<fn::func_8024B798> set_b798;
    Fake<fn::func_8028BD34> camera;
    Fake<fn::func_802D8E2C> frame;
    Fake<fn::func_802D982C> glyphs;
    Fake<fn::func_802D9CB0> choice_row;
    Fake<fn::func_802D9DFC> mark;
    Harness h;

    // Lays out one entry for index 4. Its table slot is 4 * 4 = 16 bytes in, the line count is a
    // byte at + 4, and x and y are signed halfwords at + 6 and + 8. Stage and kind are left to the
    // tests.
    Panel(int8_t lines, int16_t x = 20, int16_t y = 200) {
        h.rdram.write_words(0x8033B400 + 8, {0x00100000});
        h.rdram.plant_table<int16_t>(current, {4});
        h.rdram.write_words(table + 16, {0x02020000});
        h.rdram.write(entry + 4, {static_cast<uint8_t>(lines)});
        h.rdram.plant_table<int16_t>(entry + 6, {x, y});
        h.rdram.write_words(control_pointer, {control});
        h.rdram.write_words(0x8033B06C, {dl});
    }
    // Replaces the whole button halfword, so the bits stay down in later frames until the next
    // press().
    void press(uint16_t bits) { h.rdram.plant_table<uint16_t>(control + 0x12, {bits}); }
    void frame_step() {
        // The list pointer goes back to dl before each frame. The 16 bytes allowed below would not
        // cover a second frame's clip commands if the pointer kept moving on.
        h.rdram.write_words(0x8033B06C, {dl});
        h.call(func_802DA1AC, {{0x80331470, 0x40}, {0x8033B06C, 4}, {dl, 16}});
    }
    int8_t panel_state() { return static_cast<int8_t>(h.rdram.byte(state)); }
};

} // namespace

TEST(Group12_141, NoEntryEndsThePanel) {
    Panel p(3);
    // A zero in the slot of entry 4 means there is nothing to show, so the index must go to -1
    // before anything is drawn.
    p.h.rdram.write_words(table + 16, {0});
    p.frame_step();
    EXPECT_EQ(p.h.rdram.half(current), 0xFFFFu);
    EXPECT_TRUE(p.frame.calls().empty());
}

TEST(Group12_141, OpeningTakesNineFastOrTwelveSlowFrames) {
    struct Case {
        uint8_t kind;
        int frames;
        float second_after;
    };
    // All kinds end at 0 and 32. That fits steps of 10 and 2 over 9 frames, and of 7.5 and 1.5
    // over 12.
    for (const Case& c : {Case{1, 9, 32.0f}, Case{2, 9, 32.0f}, Case{0, 12, 32.0f}}) {
        Panel p(2);
        p.h.rdram.write(kind, {c.kind});
        p.h.rdram.write_f32(turning, 90.0f);
        p.h.rdram.write_f32(second, 50.0f);
        for (int f = 1; f <= c.frames; ++f) {
            // Tested ahead of the step, so the stage may change in the last frame and no earlier.
            ASSERT_EQ(p.panel_state(), 0) << f;
            p.frame_step();
        }
        EXPECT_EQ(p.panel_state(), 1);
        EXPECT_EQ(p.h.rdram.byte(choice), 1u);
        EXPECT_EQ(p.h.rdram.f32(turning), 0.0f);
        EXPECT_EQ(p.h.rdram.f32(second), c.second_after);
        ASSERT_EQ(p.tabled.calls().size(), 1u); // only on the first frame, at 90.0
        EXPECT_EQ(p.tabled.calls()[0].a[0], 4u);
        ASSERT_EQ(p.sounds.calls().size(), 1u);
        EXPECT_EQ(p.sounds.calls()[0].a[0], 0x70040081u);
        EXPECT_EQ(p.sounds.calls()[0].a[1], 0x803331F0u);
    }
}

TEST(Group12_141, AButtonEndsOrScrollsTheShownEntry) {
    for (int16_t follow : {int16_t{-1}, int16_t{7}}) {
        Panel p(2);
        p.h.rdram.write(state, {1});
        p.h.rdram.write_f32(turning, 3.0f);
        p.h.rdram.plant_table<int16_t>(follow_on, {follow});
        // 0x3FFF has all bits except 0x8000 and 0x4000, the A and B buttons. The frame must still
        // put the leftover 3.0 in turning back to 0, from where a closing counts up.
        p.press(0x3FFF); // no tested button: stays
        p.frame_step();
        EXPECT_EQ(p.panel_state(), 1);
        EXPECT_EQ(p.h.rdram.f32(turning), 0.0f);
        // Each button is tried on one path: 0x8000 without a follow-on entry starts the closing,
        // 0x4000 with entry 7 waiting starts the scroll.
        p.press(follow == -1 ? 0x8000 : 0x4000);
        p.frame_step();
        if (follow == -1) {
            EXPECT_EQ(p.panel_state(), 3);
            ASSERT_EQ(p.follow_up.calls().size(), 1u);
            EXPECT_EQ(p.follow_up.calls()[0].a[0], 4u);
            EXPECT_TRUE(p.sounds.calls().empty());
        } else {
            EXPECT_EQ(p.panel_state(), 2);
            ASSERT_EQ(p.sounds.calls().size(), 1u);
            EXPECT_EQ(p.sounds.calls()[0].a[0], 0x70130081u);
            EXPECT_TRUE(p.follow_up.calls().empty());
        }
    }
}

TEST(Group12_141, AScrollOfThreeLinesTakesEightFrames) {
    Panel p(3);
    p.h.rdram.write(state, {2});
    p.h.rdram.plant_table<int16_t>(follow_on, {9});
    const uint32_t expected_index[] = {1, 1, 2, 2, 2, 3, 3, 1};
    for (int f = 0; f < 8; ++f) {
        ASSERT_EQ(p.panel_state(), 2) << f;
        p.frame_step();
        // A fake keeps the calls of all frames, so back() picks the latest one.
        EXPECT_EQ(p.glyphs.calls().back().a[2], expected_index[f]) << f;
    }
    EXPECT_EQ(p.panel_state(), 1);
    EXPECT_EQ(p.h.rdram.half(scroll), 0u);
    EXPECT_EQ(p.h.rdram.half(follow_done), 9u);
    EXPECT_EQ(p.mark.calls().size(), 1u); // the last frame: shown with a follow-on
    EXPECT_EQ(p.mark.calls()[0].a[0], 3u);
}

// Turning is tested before it grows by 10: the frames begin at 0, 10 and 20, so the third one
// acts. The ninth goes from 80 to 90 and resets the panel.
TEST(Group12_141, ClosingActsAtTwentyAndResetsAtNinety) {
    Panel p(2);
    p.h.rdram.write(state, {3});
    p.h.rdram.write(kind, {1});
    p.h.rdram.write(choice, {0xFF}); // -1
    p.h.rdram.plant_table<int16_t>(follow_on, {-1});
    p.h.rdram.write(marker, {1});
    p.h.rdram.write_f32(turning, 0.0f);
    for (int f = 0; f < 2; ++f) p.frame_step();
    EXPECT_TRUE(p.set_b798.calls().empty());
    p.frame_step(); // at 20.0
    {
        const auto& log = gvda::testing::call_log();
        std::vector<fn::Id> order;
        // Other calls of the frame are in the log as well, so it is reduced to the three whose
        // order matters.
        for (const Call& call : log) {
            if (call.callee == fn::func_8024B798 || call.callee == fn::func_8031EB00 || call.callee == fn::func_8028BD34)
                order.push_back(call.callee);
        }
        EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_8024B798, fn::func_8031EB00, fn::func_8028BD34}));
    }
    ASSERT_EQ(p.set_b798.calls().size(), 1u);
    EXPECT_EQ(p.set_b798.calls()[0].a[0], 0u);
    EXPECT_EQ(p.set_b798.calls()[0].a[1], 0u);
    ASSERT_EQ(p.sounds.calls().size(), 1u);
    EXPECT_EQ(p.sounds.calls()[0].a[0], 0x70050081u);
    ASSERT_EQ(p.camera.calls().size(), 1u);
    EXPECT_EQ(p.camera.calls()[0].a[0], 2u);
    // The choice byte 0xFF is widened with its sign, so the word holds -1 and not 255.
    EXPECT_EQ(p.h.rdram.word(answer), 0xFFFFFFFFu);
    EXPECT_EQ(p.choice_row.calls().size(), 3u);
    // These frames begin at 30 to 70 and leave turning at 80, one step short of the reset.
    for (int f = 0; f < 5; ++f) p.frame_step();
    EXPECT_EQ(p.panel_state(), 3);
    p.frame_step(); // 80 -> 90
    EXPECT_EQ(p.panel_state(), 0);
    EXPECT_EQ(p.h.rdram.half(current), 0xFFFFu);
    EXPECT_EQ(p.h.rdram.word(answer), 0u);
    EXPECT_EQ(p.h.rdram.byte(marker), 0u);
    EXPECT_EQ(p.h.rdram.half(follow_on), 0u);
    // Turning rests at 90, the value from which the next opening starts.
    EXPECT_EQ(p.h.rdram.f32(turning), 90.0f);
    // Nine closing frames of 2.0 each, counted from 0.
    EXPECT_EQ(p.h.rdram.f32(second), 18.0f);
}

TEST(Group12_141, OnlySelectorOneClosesWithTheCameraFollowUp) {
    Panel p(2);
    p.h.rdram.write(state, {3});
    p.h.rdram.write(kind, {2});
    p.h.rdram.write(choice, {1});
    // Starting at 20 makes the first frame the acting one. Kind 2 still passes on the answer but
    // leaves out the camera call that kind 1 makes.
    p.h.rdram.write_f32(turning, 20.0f);
    p.frame_step();
    EXPECT_EQ(p.set_b798.calls().size(), 1u);
    EXPECT_TRUE(p.camera.calls().empty());
    EXPECT_EQ(p.h.rdram.word(answer), 1u);
}

TEST(Group12_141, PanelIsClippedToItsEntryThenToTheScreen) {
    struct Case {
        int16_t x, y;
        int8_t lines;
        uint32_t word0, word1;
    };
    // A scissor command holds x and y in quarter pixels, with y counted from the top: 20 * 4 = 80
    // and (240 - 200) * 4 = 160. The far corner lies 132 to the right and 16 per line down: 152 *
    // 4 = 608 and (40 + 48) * 4 = 352. In the second row both near edges are -10 and clamp to 0,
    // but the far edges still start from -10: 122 * 4 = 488 and 6 * 4 = 24.
    const Case cases[] = {
        {20, 200, 3, 0xED000000 | (80 << 12) | 160, (608u << 12) | 352},
        {-10, 250, 1, 0xED000000 | 0, (488u << 12) | 24}, // below 0 clamps to 0
    };
    for (const Case& c : cases) {
        Panel p(c.lines, c.x, c.y);
        p.h.rdram.write(state, {1});
        p.frame_step();
        EXPECT_EQ(p.h.rdram.word(dl + 0), c.word0);
        EXPECT_EQ(p.h.rdram.word(dl + 4), c.word1);
        // The second command sets the same region for both rows: 0x008 / 4 = 2 for the near edges,
        // 0x4F0 / 4 = 316 and 0x3B0 / 4 = 236 for the far ones.
        EXPECT_EQ(p.h.rdram.word(dl + 8), 0xED008008u);
        EXPECT_EQ(p.h.rdram.word(dl + 12), 0x004F03B0u);
        ASSERT_EQ(p.frame.calls().size(), 1u);
        EXPECT_EQ(p.frame.calls()[0].a[0], entry);
        EXPECT_EQ(p.frame.calls()[0].a[1], static_cast<uint32_t>(c.lines));
        ASSERT_EQ(p.glyphs.calls().size(), 1u);
        EXPECT_EQ(p.glyphs.calls()[0].a, (std::array<uint32_t, 4>{0, entry, 1, p.glyphs.calls()[0].a[3]}));
    }
}

TEST(Group12_141, FollowUpsSearchTheListsInOrder) {
    struct Case {
        int16_t entry;
        uint8_t choice;
        fn::Id expected; // fn::count: none
    };
    // The first matching list ends the search, and lists 2 and 3 match with choice 1 alone. Entry
    // 21 stands in lists 2 and 4, so choice 1 gives func_803221B8, while choice 0 passes over list
    // 2 and ends in func_80320678.
    const Case cases[] = {
        {11, 0, fn::func_80320EC4}, {21, 1, fn::func_803221B8}, {21, 0, fn::func_80320678},
        {31, 1, fn::func_8031EB00}, {31, 0, fn::count},         {44, 1, fn::func_80320678},
        {99, 1, fn::count},
        // The first entry after list 1 and after list 2 belongs to the next list only; the last of list 3.
        {5, 0, fn::count},          {8, 1, fn::func_8031EB00}, {13, 1, fn::func_8031EB00},
        {11, 1, fn::func_80320EC4}, // in the first two lists: only the first list's follow-up
    };
    for (const Case& c : cases) {
        Fake<fn::func_80320EC4> music;
        Fake<fn::func_803219AC> request;
        Fake<fn::func_803221B8> jingle;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80320678> stop;
        Harness h;
        h.rdram.plant_table<int16_t>(0x803314CC, {1, 2, 3, 4, 11});
        h.rdram.plant_table<int16_t>(0x803314D8, {5, 6, 11, 21});
        // This list begins right where the four halfwords of the one before it end. A search one
        // step too long there would take 8 for a member of list 2 and call the wrong follow-up.
        h.rdram.plant_table<int16_t>(0x803314E0, {8, 9, 31, 12, 13});
        h.rdram.plant_table<int16_t>(0x803314EC, {21, 14, 15, 16, 44});
        h.rdram.write(0x80331490, {c.choice});
        // The extra 0x10000 shows that the entry is read from the low 16 bits.
        h.args({static_cast<uint32_t>(0x10000 | static_cast<uint16_t>(c.entry))}).call(func_802D9F84);
        const auto& log = gvda::testing::call_log();
        if (c.expected == fn::count) {
            EXPECT_TRUE(log.empty()) << c.entry;
            continue;
        }
        ASSERT_FALSE(log.empty()) << c.entry;
        EXPECT_EQ(log[0].callee, c.expected) << c.entry;
        if (c.expected == fn::func_80320EC4) {
            // Of the follow-ups tested here, this one alone makes two calls, so the size is
            // asserted before log[1] is read.
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[0].a[1], 60u);
            EXPECT_EQ(log[1].a, (std::array<uint32_t, 4>{0, 1046, 0, log[1].a[3]}));
        } else if (c.expected == fn::func_8031EB00) {
            EXPECT_EQ(log[0].a[0], 0x701EFF81u);
        } else if (c.expected == fn::func_80320678) {
            EXPECT_EQ(log[0].a[0], 0u);
            EXPECT_EQ(log[0].a[1], 1u);
        }
        EXPECT_EQ(log.size(), c.expected == fn::func_80320EC4 ? 2u : 1u);
    }
}

TEST(Group12_141, ARequestWhileAnotherIsPendingIsDropped) {
    Harness h;
    h.rdram.plant_table<int16_t>(requested, {-1});
    // 0x12345 is stored as its low half 0x2345. The halfword is then no longer -1, so the request
    // for 7 leaves it unchanged.
    h.args({0x12345}).call(func_802DA810, {{requested, 2}});
    EXPECT_EQ(h.rdram.half(requested), 0x2345u);
    h.args({7}).call(func_802DA810, {{requested, 2}});
    EXPECT_EQ(h.rdram.half(requested), 0x2345u);
}

TEST(Group12_141, MenuPanelFadeGrowsBelow250AndTheCounterEveryOtherFrame) {
    struct Case {
        uint8_t state;
        uint32_t count;
        uint16_t fade, fade_after;
    };
    // Below 250 the fade gains 25, so 249 overshoots to 274, and from 250 on it rests. 0xFFF0 read
    // as signed would be -16 and would grow. The count is signed: 0xFFFFFFFB is -5, so the panel
    // does not open, yet the count still goes up by one.
    const Case cases[] = {
        {2, 7, 249, 274},       {2, 7, 250, 250},       {2, 7, 0xFFF0, 0xFFF0}, // the fade is unsigned
        {0, 0xFFFFFFFB, 10, 35}, // a negative counter is not past 100
    };
    for (const Case& c : cases) {
        Fake<fn::func_802DD210> contents;
        Fake<fn::func_8024B798> set_b798;
        Harness h;
        h.rdram.write(state, {c.state});
        h.rdram.write(0x803316C8, {1});
        h.rdram.write_words(counter, {c.count});
        h.rdram.plant_table<uint16_t>(fade, {c.fade});
        h.sets({reg::v0}).call(func_802DDAE0, {{counter, 4}, {fade, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.half(fade), c.fade_after) << c.fade;
        EXPECT_EQ(h.rdram.word(counter), c.count + 1);
        EXPECT_EQ(h.rdram.byte(state), c.state);
        // The contents are drawn in state 0, before the panel opens, but not in state 2.
        EXPECT_EQ(contents.calls().size(), c.state == 0 ? 1u : 0u);
        EXPECT_TRUE(set_b798.calls().empty());
    }
}

TEST(Group12_141, MenuPanelOpensAfterOneHundredFramesAndExitsAfterOneHundredTen) {
    Fake<fn::func_802DD210> contents;
    Fake<fn::func_802DB3B8> frame;
    Fake<fn::func_802DD838> row;
    Fake<fn::func_8024B798> set_b798;
    Fake<fn::func_8031EB00> sound;
    Harness h;
    // One list of writable ranges serves all four calls. A named initializer_list keeps its
    // backing array alive for as long as it exists itself.
    const std::initializer_list<gvda::testing::Range> changes = {{0x80331470, 0x90}, {0x803316C8, 0x10}, {fade, 2}};
    h.rdram.write_words(control_pointer, {control});
    h.rdram.write_words(counter, {100});
    h.rdram.write(0x803316C8, {1});
    h.rdram.plant_table<uint16_t>(fade, {240});
    // Opening needs a count above 100. This call raises the count to 101, so the next one opens.
    h.sets({reg::v0}).call(func_802DDAE0, changes); // 100: not yet
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.byte(state), 0u);
    EXPECT_EQ(h.rdram.half(fade), 265u);
    h.call(func_802DDAE0, changes); // 101: opens
    EXPECT_EQ(h.rdram.byte(state), 1u);
    ASSERT_EQ(set_b798.calls().size(), 1u);
    EXPECT_EQ(set_b798.calls()[0].a[0], 0xFFFFFFFFu);
    EXPECT_EQ(h.rdram.byte(choice), 1u);
    // The opening sets the fade to 0 and the same call then adds 25.
    EXPECT_EQ(h.rdram.half(fade), 25u);
    EXPECT_EQ(h.rdram.word(counter), 102u);

    h.rdram.plant_table<uint16_t>(control + 0x12, {0x1000});
    h.rdram.write_words(counter, {110});
    // A choice of -1, to be recognized in the return value at the exit.
    h.rdram.write(choice, {0xFF});
    h.sets({reg::v0}).call(func_802DDAE0, changes); // the button is ignored at 110
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.byte(state), 1u);
    {
        std::vector<fn::Id> drawn; // the band under the contents, the choice row on top
        // The log covers the latest call alone: the opening call also reached func_8024B798, which
        // is missing from the expected order. The calls() lists of the fakes, in contrast, add up
        // over the whole test.
        for (const Call& call : gvda::testing::call_log()) drawn.push_back(call.callee);
        EXPECT_EQ(drawn, (std::vector<fn::Id>{fn::func_802DB3B8, fn::func_802DD210, fn::func_802DD838}));
    }
    ASSERT_EQ(row.calls().size(), 1u);
    EXPECT_EQ(row.calls()[0].a, (std::array<uint32_t, 4>{100, 86, choice, 20}));
    // Nonzero values planted so that the resets at the exit can be seen.
    h.rdram.plant_table<int16_t>(requested, {5});
    h.rdram.write_words(0x803316D0, {3});
    h.rdram.write(0x803316D4, {1});
    h.sets({reg::v0}).call(func_802DDAE0, changes); // 111: exits
    // The choice byte 0xFF comes back with its sign extended.
    EXPECT_EQ(h.v0(), 0xFFFFFFFFu);
    EXPECT_EQ(h.rdram.byte(state), 0u);
    EXPECT_EQ(h.rdram.half(requested), 0xFFFFu);
    // The exit skips the usual growth: the count ends at 0 rather than 1, and the fade below keeps
    // the 50 it had after the call at 110.
    EXPECT_EQ(h.rdram.word(counter), 0u);
    EXPECT_EQ(h.rdram.word(0x803316D0), 0u);
    EXPECT_EQ(h.rdram.byte(0x803316C8), 0u);
    EXPECT_EQ(h.rdram.byte(0x803316D4), 0u);
    EXPECT_EQ(h.rdram.half(fade), 50u);
    EXPECT_EQ(sound.calls().back().a[0], 0x701EFF81u);
}
