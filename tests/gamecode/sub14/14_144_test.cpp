// Object behaviour routines: talks, the turning body, held objects and small reactions.
#include "behaviour_test_kit.h"

#include <deque>

using namespace gvda;
using namespace gvda::testing::objects;
using namespace gvda::testing::behaviour;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t camera_flags_b = 0x8033C84A;
constexpr uint32_t player_state = 0x8033B170;
constexpr uint32_t choice = 0x803314A0;

// The cast matters for the talk words, which can be negative: a stored 0xFFFD has to compare equal
// to -3, not to 65533.
int16_t s16(Harness& h, uint32_t at) { return static_cast<int16_t>(h.rdram.half(at)); }

// The player state pointer, the player's action, the dialog flags and the talk words.
void talk_scene(Harness& h, uint32_t player_action, int16_t counter, int16_t answer) {
    // The scene's own words go in after setup, so nothing that setup stores can overwrite them.
    setup(h);
    h.rdram.write_words(0x8032D93C, {player_state});
    h.rdram.write_words(player_state + 0x0C, {player_action});
    // The two bytes are later read as one halfword, 0x0101. Bit 0x02 starts clear because it is
    // the one the talk turns on, and the other set bits must survive.
    h.rdram.write(camera_flags_b, {0x01, 0x01});
    // Bit 0 is set as a bystander. Starting a talk adds 0x20, so this word then reads 0x0021.
    put_s16(h, O + 0x74, 0x0001);
    put_s16(h, O + 0x90, answer);
    put_s16(h, O + 0x92, counter);
}

// The lambdas capture this and read the fields when the routine calls them, so a test may set
// can_talk, asked and dialog_id after construction. The object has to stay where it was built and
// outlive the call under test.
struct TalkFakes {
    uint32_t can_talk = 0, asked = 0;
    int16_t dialog_id = 0;
    Fake<fn::func_802575A8> can{[this](uint8_t*, velkor_context* c) { returns(c, can_talk); }};
    Fake<fn::func_80257640> ask{[this](uint8_t*, velkor_context* c) { returns(c, asked); }};
    Fake<fn::func_802D8D48> text_a;
    Fake<fn::func_802D8C88> text_b;
    Fake<fn::func_802D8C6C> dialog{[this](uint8_t*, velkor_context* c) { returns(c, w(dialog_id)); }};
    // Its row: the current object's s16 +0x90 = a1 and its step +0x92 one on.
    Fake<fn::func_802A48FC> answer{[](uint8_t* rdram, velkor_context* c) {
        // The fake has to store the answer and advance the counter itself. Without these writes a
        // talk would stay at counter 3, and the rows that expect 4 after an answer would fail.
        const uint32_t o = lw(rdram, 0x80361160);
        sh(rdram, o + 0x90, static_cast<uint16_t>(gpr(c, reg::a1)));
        sh(rdram, o + 0x92, static_cast<uint16_t>(lhu(rdram, o + 0x92) + 1));
    }};
};

} // namespace

// Bit 2 is ORed in and the other bits are kept: 5 becomes 7, 2 stays 2 because the bit is already
// set, and 0xFFFFFFFD becomes 0xFFFFFFFF.
TEST(Group14_144, ObjectUpdateBit) {
    for (uint32_t before : {0x00000005u, 0x00000002u, 0xFFFFFFFDu}) {
        Harness h;
        h.rdram.write_words(0x8033D480, {before});
        h.call(func_802A4704, {{0x8033D480, 4}});
        EXPECT_EQ(h.rdram.word(0x8033D480), before | 2u);
    }
}

// Each row makes one call from a planted counter at +0x92, which selects the step: 0 starts the
// talk, 1 asks, 2 shows the text, 3 waits for an answer, 4 ends. A counter of 5 resets to 0.
TEST(Group14_144, TalkSteps) {
    struct Case {
        const char* name;
        int16_t counter;
        // flags is the routine's second argument. Bit 4 selects the choice text, bit 2 the dialog
        // text, and 0x10 ends the talk without waiting for the player to leave the dialog.
        uint32_t flags, player_action, can_talk, asked, choice;
        int16_t dialog_id;
        int16_t want_counter;
        bool flags_on, flags_off;
        Rows text_a, text_b, answers;
        uint32_t want_v0;
    };
    const uint32_t talking = 0x20001306, idle = 0x0C400201;
    // A start does not use up the frame: with asked at 2 the counter goes from 0 straight to 2,
    // with asked at 1 it stops at 1. An action of talking starts the talk even when can_talk is 0.
    // Flags 6 hold both text bits, and bit 4 wins. At counter 3, bit 4 answers with the choice
    // word, (4, 7), once it is nonzero; bit 2 answers (2, 3) once the dialog id is -1; with
    // neither bit the answer (0, 3) comes at once, whatever the id.
    const Case cases[] = {
        {"counter past the end", 5, 4, talking, 1, 2, 7, -1, 0, false, false, {}, {}, {}, 0},
        {"waits to talk", 0, 4, idle, 0, 2, 0, 0, 0, false, false, {}, {}, {}, 0},
        {"talks at once", 0, 4, idle, 1, 2, 0, 0, 2, true, false, {}, {}, {}, 0},
        {"already in the dialog", 0, 4, talking, 0, 1, 0, 0, 1, true, false, {}, {}, {}, 0},
        {"asking", 1, 4, talking, 0, 1, 0, 0, 1, false, false, {}, {}, {}, 0},
        {"asked", 1, 4, talking, 0, 2, 0, 0, 2, false, false, {}, {}, {}, 0},
        {"text by bit 4", 2, 6, talking, 0, 0, 0, 0, 3, false, false, {{77}}, {}, {}, 0},
        {"text by bit 2", 2, 2, talking, 0, 0, 0, 0, 3, false, false, {}, {{77}}, {}, 0},
        {"no text", 2, 0, talking, 0, 0, 0, 0, 3, false, false, {}, {}, {}, 0},
        {"choice made", 3, 4, talking, 0, 0, 7, 0, 4, false, false, {}, {}, {{4, 7}}, 0},
        {"no choice yet", 3, 4, talking, 0, 0, 0, 0, 3, false, false, {}, {}, {}, 0},
        {"dialog closed", 3, 2, talking, 0, 0, 0, -1, 4, false, false, {}, {}, {{2, 3}}, 0},
        {"dialog open", 3, 2, talking, 0, 0, 0, 5, 3, false, false, {}, {}, {}, 0},
        {"plain", 3, 0, talking, 0, 0, 0, 5, 4, false, false, {}, {}, {{0, 3}}, 0},
        {"still in the dialog", 4, 4, talking, 0, 0, 0, 0, 4, false, false, {}, {}, {}, 0},
        {"dialog over", 4, 4, idle, 0, 0, 0, 0, 0, false, true, {}, {}, {}, w(-3)},
        {"ended at once by bit 0x10", 4, 0x14, talking, 0, 0, 0, 0, 0, false, true, {}, {}, {}, w(-3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TalkFakes fakes;
        fakes.can_talk = c.can_talk;
        fakes.asked = c.asked;
        fakes.dialog_id = c.dialog_id;
        Harness h;
        // The stored answer is -3 in each row, so a return of -3 can only come from +0x90 with its
        // sign kept. Rows that do not end the talk return 0.
        talk_scene(h, c.player_action, c.counter, -3);
        h.rdram.write_words(choice, {c.choice});
        // The 9 should reach func_80257640 and the 77 whichever text routine the flags select.
        // Distinct numbers make swapped arguments show up.
        h.args({9, c.flags, 77}).sets({reg::v0}).call(func_802A4960, {object_pool, {camera_flags_b, 2}});
        EXPECT_EQ(h.v0(), c.want_v0);
        EXPECT_EQ(s16(h, O + 0x92), c.want_counter);
        const uint16_t want_camera = c.flags_on ? 0x0103 : c.flags_off ? 0x0101 : 0x0101;
        EXPECT_EQ(h.rdram.half(camera_flags_b), want_camera);
        EXPECT_EQ(h.rdram.half(O + 0x74), c.flags_on ? 0x0021u : 0x0001u);
        expect_args(fakes.text_a.calls(), c.text_a);
        expect_args(fakes.text_b.calls(), c.text_b);
        expect_args(fakes.answer.calls(), c.answers);
        // A talk that starts at counter 0 runs on into the asking step in the same call, so
        // flags_on also implies one ask. The row that is still waiting at counter 0 must not ask.
        if (c.counter == 1 || c.flags_on) {
            expect_args(fakes.ask.calls(), {{9}});
        } else {
            EXPECT_EQ(fakes.ask.calls().size(), 0u);
        }
        if (c.counter == 5) {
            EXPECT_TRUE(call_log().empty());
        }
    }
}

// A whole talk, frame by frame: the choice that func_802A48FC keeps is the answer at the end.
TEST(Group14_144, TalkRunsToItsAnswer) {
    // One harness and one set of fakes serve all four frames, so the counter, the answer and the
    // flags carry over from call to call, and the recorded calls add up.
    TalkFakes fakes;
    fakes.can_talk = 1;
    fakes.asked = 2;
    Harness h;
    talk_scene(h, 0x0C400201, 0, -3);
    h.rdram.write_words(choice, {7});
    // Frame 0 starts and asks (0 to 2), frame 1 shows the text (2 to 3), in frame 2 the answer
    // fake advances the counter (3 to 4), and frame 3 ends the talk and resets it.
    const int16_t want_counters[] = {2, 3, 4, 0};
    // The result stays 0 until the last frame. There it is 7, the choice the fake wrote over the
    // initial -3.
    const uint32_t want_v0[] = {0, 0, 0, 7};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        // The player's action has to change between calls: idle from talk_scene for frame 0,
        // talking for frames 1 and 2, then idle again, which lets counter 4 finish.
        if (frame == 3) h.rdram.write_words(player_state + 0x0C, {0x0C400201}); // the dialog is over
        else if (frame > 0) h.rdram.write_words(player_state + 0x0C, {0x20001306});
        h.args({9, 4, 77}).sets({reg::v0}).call(func_802A4960, {object_pool, {camera_flags_b, 2}});
        EXPECT_EQ(h.v0(), want_v0[frame]);
        EXPECT_EQ(s16(h, O + 0x92), want_counters[frame]);
        // Bit 0x02 stays on while the talk runs and goes off in the same call that returns the
        // answer.
        EXPECT_EQ(h.rdram.half(camera_flags_b), frame < 3 ? 0x0103u : 0x0101u);
    }
    // The lists cover the whole run, so they also prove that the text and the answer are each
    // requested once, not once a frame.
    expect_args(fakes.text_a.calls(), {{77}});
    expect_args(fakes.answer.calls(), {{4, 7}});
}

// Both words start with the talk bits set, so the clearing is visible: 0xFFFF loses 0x02 and
// becomes 0xFFFD, 0x0061 loses 0x20 and becomes 0x0041. The neighbouring bits must stay.
TEST(Group14_144, DialogFlagsAreClearedAtTheEnd) {
    TalkFakes fakes;
    Harness h;
    talk_scene(h, 0, 4, 12);
    h.rdram.write(camera_flags_b, {0xFF, 0xFF});
    put_s16(h, O + 0x74, 0x0061);
    h.args({9, 0, 77}).sets({reg::v0}).call(func_802A4960, {object_pool, {camera_flags_b, 2}});
    EXPECT_EQ(h.v0(), 12u);
    EXPECT_EQ(h.rdram.half(camera_flags_b), 0xFFFDu);
    EXPECT_EQ(h.rdram.half(O + 0x74), 0x0041u);
}

// In this routine the word at +0x90 has two uses: at counter 1 it counts the turning frames, and
// at counter 2 it takes the message's answer, which counter 3 returns when the talk ends.
TEST(Group14_144, TalkFacingThePlayer) {
    struct Case {
        const char* name;
        int16_t counter, answer;
        uint32_t flags, kind, player_action, asked, result;
        int16_t want_counter, want_answer;
        bool turns, asks;
        uint32_t want_v0;
    };
    const uint32_t talking = 0x20001306;
    // Flag bit 1 asks for the turn. A count of 31 becomes 32 and does not ask yet, while 32
    // becomes 33 and does; without the bit the ask comes at once and the count stays put. Only the
    // low half of a message result counts: 0xFFFF0005 stores 5, 0x00010000 is still pending, and
    // 0xFFFFFFFE stores -2. Counter 7 resets to 0, but 4 is left alone.
    const Case cases[] = {
        {"turning, count 31", 1, 31, 1, 162, talking, 2, 0, 1, 32, true, false, 0},
        {"turning, count 32", 1, 32, 1, 162, talking, 2, 0, 2, 33, true, true, 0},
        {"no turn", 1, 5, 0, 162, talking, 2, 0, 2, 5, false, true, 0},
        {"asked, not yet", 1, 40, 1, 162, talking, 1, 0, 1, 41, true, true, 0},
        {"message 161 answered", 2, 0, 0, 161, talking, 0, 0xFFFF0005, 3, 5, false, false, 0},
        {"message 161 pending", 2, 0, 0, 161, talking, 0, 0x00010000, 2, 0, false, false, 0},
        {"message answered", 2, 0, 0, 162, talking, 0, 0xFFFFFFFE, 3, -2, false, false, 0},
        {"ends", 3, 6, 0, 162, 0, 0, 0, 0, 6, false, false, 6},
        {"ends at once", 3, -6, 0x10, 162, talking, 0, 0, 0, -6, false, false, w(-6)},
        {"waits for the dialog", 3, 6, 0, 162, talking, 0, 0, 3, 6, false, false, 0},
        {"counter past the end", 7, 6, 1, 162, talking, 2, 1, 0, 6, false, false, 0},
        {"counter 4 is not past the end", 4, 6, 1, 162, talking, 2, 1, 4, 6, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TalkFakes fakes;
        fakes.asked = c.asked;
        // The angle comes back as a positive word with its top halfword bit set. The turn routine
        // must receive it sign-extended, as 0xFFFFC123.
        Fake<fn::func_8029E694> angle{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x0000C123); }};
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_8028FFC8> short_message{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.result); }};
        Fake<fn::func_8028FF04> message{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.result); }};
        Harness h;
        talk_scene(h, c.player_action, c.counter, c.answer);
        // The 2 is what the ask should receive. The 57 is passed on only by the longer message
        // call, so kind 161 must not show it.
        h.args({2, c.flags, c.kind, 57}).sets({reg::v0}).call(func_802A4BE4, {object_pool, {camera_flags_b, 2}});
        EXPECT_EQ(h.v0(), c.want_v0);
        EXPECT_EQ(s16(h, O + 0x92), c.want_counter);
        EXPECT_EQ(s16(h, O + 0x90), c.want_answer);
        if (c.turns) {
            expect_args(angle.calls(), {{O, player}});
            expect_args(turn.calls(), {{w(static_cast<int16_t>(0xC123)), 2048}});
        } else {
            EXPECT_EQ(turn.calls().size(), 0u);
        }
        if (c.asks) {
            expect_args(fakes.ask.calls(), {{2}});
        } else {
            EXPECT_EQ(fakes.ask.calls().size(), 0u);
        }
        // Kind 161 goes to its own routine, which takes two arguments, and the three-argument one
        // must then stay unused.
        if (c.counter == 2 && c.kind == 161) {
            expect_args(short_message.calls(), {{161, O}});
            EXPECT_EQ(message.calls().size(), 0u);
        } else if (c.counter == 2) {
            expect_args(message.calls(), {{162, O, 57}});
        }
    }
}

// The two inputs are complements, bit 0x800 alone and every bit but that one, so no other bit can
// decide the result. Without contact the planted 7 at +0x88 must survive.
TEST(Group14_144, ContactSetsTheWord) {
    for (uint32_t bits : {0x00000800u, 0xFFFFF7FFu}) {
        Fake<fn::func_802A05B4> after;
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x134, {bits});
        h.rdram.write_words(O + 0x88, {7});
        h.sets({reg::v0}).call(func_802A52F8, {object_pool});
        const bool contact = bits == 0x00000800u;
        EXPECT_EQ(h.v0(), contact ? 1u : 0u);
        EXPECT_EQ(s32(h, O + 0x88), contact ? 1 : 7);
        EXPECT_EQ(after.calls().size(), contact ? 1u : 0u);
    }
}

TEST(Group14_144, Pieces) {
    {
        // The inner block ends the life of these fakes before the second half installs its own for
        // func_8029EDCC.
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* c) { returns(c, child); }};
        Harness h;
        setup(h);
        h.call(func_802A5A44, {object_pool});
        expect_args(remove.calls(), {{O}});
        // Ten identical spawns are expected, each with the current object as parent.
        expect_args(spawn.calls(), Rows(10, {O, 170, 0x130000F8}));
        // The removal has to be logged ahead of the ten spawns. The separate call lists cannot
        // show that order, but the shared log can.
        EXPECT_EQ(call_log().front().callee, fn::func_802A0568);
    }
    Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* c) { returns(c, child); }};
    Fake<fn::func_802CA1E0> sound;
    Harness h;
    setup(h);
    h.rdram.write_f32(O + 0x30, 3.0f);
    put_s16(h, O + 0xCA, 0x1230);
    plant_sine(h, 0x1230, 0.1f);
    // The second table is indexed by the angle shifted right by 4: 0x1230 gives entry 0x123, which
    // is 0x48C bytes in. Its 0.3 ends up in +0xA8, the planted sine in +0xA0.
    h.rdram.plant_table<float>(0x80387000 + 4 * (0x1230 >> 4), {0.3f});
    h.rdram.write_f32(child + 0xA0, 0.0f);
    h.rdram.write_f32(child + 0xA4, 2.0f);
    h.rdram.write_f32(child + 0xA8, 0.0f);
    h.call(func_802A5ACC, {object_pool});
    expect_args(spawn.calls(), {{O, 170, 0x130000AC}});
    // The height is added to, not replaced: 2.0 plus 150 gives 152.
    EXPECT_EQ(h.rdram.f32(child + 0xA4), 152.0f);
    // (s x sine) x 90: 27.0000019 and 81.0 (s x (sine x 90) gives 27.0 and 81.0000076).
    EXPECT_EQ(h.rdram.f32(child + 0xA0), (3.0f * 0.1f) * 90.0f);
    EXPECT_EQ(h.rdram.f32(child + 0xA8), (3.0f * 0.3f) * 90.0f);
    expect_args(sound.calls(), {{0x50010081}});
}

// The body compares its heading before and after its two turn calls. A rise gives direction -1, a
// fall 1, and no change 0. While the direction holds, the size of the change adds up in +0xFC; a
// new direction restarts that sum at 0 and the timer at +0xF4.
TEST(Group14_144, TurningBody) {
    struct Case {
        const char* name;
        int32_t timer, parameter;
        int32_t f4, fc, dir, count, pause;
        int16_t after; // heading after the turns (before: 0x1000)
        float distance;
        int32_t want_f4, want_fc, want_dir, want_count, want_pause, want_action;
        bool piece, tick;
    };
    // A step of 0x100 takes 500 to 756. The sum must exceed 0x10000 for action 3, so 0xFF00 just
    // misses and 0xFF01 passes. At 4743 the sum reaches 4999 and nothing happens, while 5056
    // zeroes the count and draws a new pause of 75. A change of direction leaves the timer at 119,
    // a timer that runs out at 120. With pause 30, count 30 ticks and count 50 spawns a piece and
    // restarts at 1. The player is gone beyond 800, not at 800.
    const Case cases[] = {
        {"first frame", 0, 1, 5, 700, 1, 9, 30, 0x0F00, 100.0f, 119, 0, 1, 1, 30, 0, false, false},
        {"still", 5, 0, 50, 700, 1, 9, 30, 0x1000, 100.0f, 119, 0, 0, 10, 30, 0, false, false},
        {"keeps turning left", 5, 0, 50, 500, -1, 9, 30, 0x1100, 100.0f, 49, 756, -1, 10, 30, 0, false, false},
        {"turns back", 5, 0, 50, 500, 1, 9, 30, 0x1100, 100.0f, 119, 0, -1, 10, 30, 0, false, false},
        {"keeps turning right", 5, 0, 50, 500, 1, 9, 30, 0x0F00, 100.0f, 49, 756, 1, 10, 30, 0, false, false},
        {"starts turning right", 5, 0, 50, 500, 0, 9, 30, 0x0F00, 100.0f, 119, 0, 1, 10, 30, 0, false, false},
        {"turned over", 5, 0, 50, 0xFF01, -1, 9, 30, 0x1100, 100.0f, 49, 0x10001, -1, 0, 75, 3, false, false},
        {"just not over", 5, 0, 50, 0xFF00, -1, 9, 30, 0x1100, 100.0f, 49, 0x10000, -1, 0, 75, 0, false, false},
        {"long turn: a new pause", 5, 0, 50, 4800, -1, 9, 30, 0x1100, 100.0f, 49, 5056, -1, 0, 75, 0, false, false},
        {"turned to 4999: no pause yet", 5, 0, 50, 4743, -1, 9, 30, 0x1100, 100.0f, 49, 4999, -1, 10, 30, 0, false, false},
        {"starts turning left", 5, 0, 50, 500, 0, 9, 30, 0x1100, 100.0f, 119, 0, -1, 10, 30, 0, false, false},
        {"time out", 5, 0, 1, 500, -1, 9, 30, 0x1100, 100.0f, 120, 0, -1, 10, 30, 0, false, false},
        {"tick", 5, 0, 50, 500, -1, 30, 30, 0x1100, 100.0f, 49, 756, -1, 31, 30, 0, false, true},
        {"a piece", 5, 0, 50, 500, -1, 50, 30, 0x1100, 100.0f, 49, 756, -1, 1, 75, 0, true, false},
        {"player gone", 5, 0, 50, 500, -1, 9, 30, 0x1100, 800.5f, 49, 756, -1, 10, 30, 1, false, false},
        {"player at 800", 5, 0, 50, 500, -1, 9, 30, 0x1100, 800.0f, 49, 756, -1, 10, 30, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two entries match the two turn calls that are expected; a third call would read an empty
        // deque. Both hold the final heading, so the measured change is the whole step from
        // 0x1000.
        std::deque<int16_t> headings{c.after, c.after};
        Fake<fn::func_8029E714> turn{[&](uint8_t* rdram, velkor_context*) {
            sh(rdram, O + 0xCA, static_cast<uint16_t>(headings.front()));
            headings.pop_front();
        }};
        Randoms randoms({0.5f});
        Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* ctx) { returns(ctx, child); }};
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        h.rdram.write_words(O + 0x144, {w(c.parameter)});
        // The word is big-endian, so its low half 0x1000 lies at +0xCA, the halfword the turn fake
        // overwrites.
        h.rdram.write_words(O + 0xC8, {0x00001000});
        // Eight words fill +0xF4 to +0x110. The last one starts at 0, so a 1 found there
        // afterwards is this frame's tick.
        h.rdram.write_words(O + 0xF4, {w(c.f4), 0, w(c.fc), w(c.dir), w(c.count), w(c.pause), 0, 0});
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.call(func_802A6518, {object_pool});
        expect_args(turn.calls(), {{O, player, 16, 2048}, {O, player, 15, 1024}});
        EXPECT_EQ(s32(h, O + 0xF4), c.want_f4);
        EXPECT_EQ(s32(h, O + 0xFC), c.want_fc);
        EXPECT_EQ(s32(h, O + 0x100), c.want_dir);
        EXPECT_EQ(s32(h, O + 0x104), c.want_count);
        EXPECT_EQ(s32(h, O + 0x108), c.want_pause);
        EXPECT_EQ(s32(h, O + 0x110), c.tick ? 1 : 0);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        EXPECT_EQ(spawn.calls().size(), c.piece ? 1u : 0u);
    }
}

TEST(Group14_144, StillAndSized) {
    struct Case {
        int32_t parameter, timer;
        float distance;
        float want_scale;
        bool first, leaves;
    };
    // The scale is the parameter plus one, so 4 gives 5.0 and -1 gives 0.0. Only timer 0 makes the
    // first-frame call, and the object leaves beyond the planted 600.0, not at it.
    const Case cases[] = {{4, 0, 10.0f, 5.0f, true, false}, {-1, 1, 600.5f, 0.0f, false, true}, {0, 2, 600.0f, 1.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        Fake<fn::func_8029E96C> angles;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A184C> first;
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        h.rdram.write_words(O + 0x144, {w(c.parameter)});
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_f32(0x803378F0, 600.0f);
        h.call(func_802A6AD8, {object_pool});
        expect_args(angles.calls(), {{O, 0, 0, 0}});
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, c.want_scale);
        EXPECT_EQ(first.calls().size(), c.first ? 1u : 0u);
        EXPECT_EQ(s32(h, O + 0x14C), c.leaves ? 1 : 0);
    }
}

// The held object is drawn only in mode 1 and with a nonzero pointer at +0x6C of the object that
// 0x8032DF00 points to. Any other row must make no calls at all.
TEST(Group14_144, HeldObjectAtTheHand) {
    struct Case {
        uint32_t mode, held;
        bool draws;
    };
    const Case cases[] = {{1, child, true}, {2, child, false}, {0, child, false}, {1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.held);
        Fake<fn::func_8029DE80> matrix;
        Fake<fn::func_8029DCD4> place;
        Fake<fn::func_8029F188> copy;
        Harness h;
        setup(h);
        h.rdram.write_words(0x8032DF00, {parent});
        h.rdram.write_words(parent + 0x6C, {c.held});
        h.rdram.write_words(0x8032DEFC, {0x80302000});
        // The word sits at +0x34 from the pointer stored at 0x8032DEFC and must arrive unchanged
        // as the matrix call's third argument.
        h.rdram.write_words(0x80302034, {0x3F800000});
        h.args({c.mode, 0x80301000, 0x80301100}).sets({reg::v0}).call(func_802A719C, {object_pool});
        EXPECT_EQ(h.v0(), 0u);
        if (c.draws) {
            ASSERT_EQ(matrix.calls().size(), 1u);
            // The matrix buffer is a local of the routine, so its address is not fixed. It is
            // taken from the first call, checked against the stack pointer, and then expected
            // again in the placing call.
            const uint32_t buffer = matrix.calls()[0].a[0];
            EXPECT_EQ(matrix.calls()[0].a[1], 0x80301100u);
            EXPECT_EQ(matrix.calls()[0].a[2], 0x3F800000u);
            // The 64 bytes of a 4 by 4 float matrix must end no later than sp + 0x60; the + 1
            // turns the strict comparison into at most.
            EXPECT_LT(buffer + 64, matrix.calls()[0].sp + 0x60 + 1);
            // The buffer must also stay clear of the 16 bytes at the bottom of the frame, which
            // the calling convention reserves for the callee's arguments.
            EXPECT_GE(buffer, matrix.calls()[0].sp + 0x10);
            expect_args(place.calls(), {{buffer, child}});
            expect_args(copy.calls(), {{child}});
        } else {
            EXPECT_TRUE(call_log().empty());
        }
    }
}

TEST(Group14_144, HeightAboveThePlayer) {
    struct Case {
        float y, player_y, height;
        uint32_t want;
    };
    // The difference must be strictly greater than the height: 1200.5 against 1200 gives 1, an
    // exact 1200 gives 0. Negative values work the same way, since -50 lies 50 above -100 and 50
    // exceeds -10.
    const Case cases[] = {{1300.5f, 100.0f, 1200.0f, 1}, {1300.0f, 100.0f, 1200.0f, 0}, {-50.0f, -100.0f, -10.0f, 1}, {0.0f, 0.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        Harness h;
        setup(h);
        h.rdram.write_f32(O + 0xA4, c.y);
        h.rdram.write_f32(player + 0xA4, c.player_y);
        h.float_args(c.height).sets({reg::v0}).call(func_802A7384);
        EXPECT_EQ(h.v0(), c.want) << c.y << " " << c.player_y << " " << c.height;
    }
}

// The phase is the word at +0x150. Phase 0 clears the speed and both counters, phase 1 adds the
// shakes to +0xFC and counts frames in +0x104, and 2 or more is getting up, as the row with 5
// shows.
TEST(Group14_144, ThreePhaseReaction) {
    struct Case {
        const char* name;
        int32_t sub, timer, fc, count;
        uint32_t settled, shaken, turned, frame_hit, ended;
        int32_t want_sub, want_action, want_word, want_fc, want_count;
        float want_speed;
        uint32_t want_bits;
        Rows sounds, steps;
    };
    // Shaking free needs a sum above 10: 8 + 3 does it, 8 + 2 does not. It leaves the frame count
    // and the speed untouched, and clears bit 0x800, turning 0xFFFF into 0xF7FF. The turn is tried
    // only when the count before its step is above 20, so 21 tries and 20 does not. When the hit
    // frame and the animation's end are reported together, the hit wins and the action stays 7.
    const Case cases[] = {
        {"hit: first frame", 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 7, 9, 0, 0, 0.0f, 0xFFFF, {{0x501D8081}}, {}},
        {"hit: settled", 0, 3, 5, 5, 1, 0, 0, 0, 0, 1, 7, 9, 0, 0, 0.0f, 0xFFFF, {}, {{1, 0}}},
        {"stunned: shaken free", 1, 3, 8, 5, 0, 3, 0, 0, 0, 1, 2, 3, 11, 5, 9.0f, 0xF7FF, {}, {}},
        {"stunned: shaken", 1, 3, 8, 21, 0, 2, 1, 0, 0, 2, 7, 9, 10, 22, 3.0f, 0xFFFF, {}, {{9, 22}}},
        {"stunned: not turned", 1, 3, 8, 21, 0, 2, 0, 0, 0, 1, 7, 9, 10, 22, 3.0f, 0xFFFF, {}, {}},
        {"stunned: too soon", 1, 3, 8, 20, 0, 2, 1, 0, 0, 1, 7, 9, 10, 21, 3.0f, 0xFFFF, {}, {}},
        {"getting up: the hit frame", 2, 3, 8, 5, 0, 0, 0, 1, 1, 2, 7, 2, 8, 5, 9.0f, 0xFFFF, {{0x501EA081}}, {}},
        {"getting up: done", 2, 3, 8, 5, 0, 0, 0, 0, 1, 2, 1, 9, 8, 5, 9.0f, 0xF7FF, {}, {}},
        {"getting up", 5, 3, 8, 5, 0, 0, 0, 0, 0, 5, 7, 9, 8, 5, 9.0f, 0xFFFF, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A5288> settled{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.settled); }};
        Fake<fn::func_802A5248> step;
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A5358> shake{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.shaken); }};
        Fake<fn::func_802CA568> print;
        Fake<fn::func_8029E5EC> turn{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.turned); }};
        Fake<fn::func_802A0008> frame{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.frame_hit); }};
        Fake<fn::func_8029FF04> ended{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.ended); }};
        Harness h;
        setup(h);
        action(h, O, 7, c.timer);
        h.rdram.write_words(O + 0x150, {w(c.sub)});
        // The 9 is a marker no phase writes, so rows that expect 9 prove the word was left alone.
        h.rdram.write_words(O + 0x88, {9});
        h.rdram.write_words(O + 0xFC, {w(c.fc), 0, w(c.count), 9});
        h.rdram.write_words(O + 0x134, {0xFFFF});
        h.rdram.write_f32(O + 0xB8, 9.0f);
        h.call(func_802A7598, {object_pool});
        EXPECT_EQ(s32(h, O + 0x150), c.want_sub);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        EXPECT_EQ(s32(h, O + 0x88), c.want_word);
        EXPECT_EQ(s32(h, O + 0xFC), c.want_fc);
        EXPECT_EQ(s32(h, O + 0x104), c.want_count);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_speed);
        EXPECT_EQ(h.rdram.word(O + 0x134), c.want_bits);
        // Only the change to action 2 loads 35 here; otherwise the planted 9 must remain.
        EXPECT_EQ(s32(h, O + 0x108), c.want_action == 2 ? 35 : 9);
        expect_args(sound.calls(), c.sounds);
        expect_args(step.calls(), c.steps);
        if (c.sub == 1) {
            expect_args(animation.calls(), {{1}});
            expect_args(print.calls(), {{0x80337850, w(c.want_fc)}});
            // The sum in the condition repeats the routine's own test: once it passes 10 the
            // object is free and no turn is attempted.
            if (c.count > 20 && c.fc + static_cast<int32_t>(c.shaken) <= 10) {
                expect_args(turn.calls(), {{0, 1024}});
            } else {
                EXPECT_EQ(turn.calls().size(), 0u);
            }
        } else if (c.sub >= 2) {
            expect_args(animation.calls(), {{9}});
            expect_args(frame.calls(), {{31}});
        }
    }
}

TEST(Group14_144, StandAndFaceThePlayer) {
    struct Case {
        float distance, y;
        int32_t want_action;
        bool leaves;
    };
    // The near limit is 300.0; the player stands at y 0.
    const Case cases[] = {{299.5f, 0.0f, 2, false}, {300.0f, 0.0f, 5, false}, {299.5f, 1200.5f, 0, true}, {400.0f, 1200.0f, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " " << c.y);
        Fake<fn::func_8029F4B4> animation;
        // The result has its sign bits set, so the word stored at +0xC8 must read -0x8000 as a
        // full 32-bit value.
        Fake<fn::func_8029E530> turn{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFF8000); }};
        Fake<fn::func_80321BAC> music;
        Harness h;
        setup(h);
        action(h, O, 5, 0);
        h.rdram.write_f32(0x803378FC, 300.0f);
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_f32(O + 0xA4, c.y);
        h.rdram.write_f32(O + 0xB8, 4.0f);
        h.rdram.write_f32(O + 0xB0, 5.0f);
        // Both angle words carry extra high bits that must be dropped: 0x00017000 is passed as
        // 0x7000, and 0x0002F000 as the signed halfword -0x1000.
        h.rdram.write_words(O + 0xC8, {0x00017000});
        h.rdram.write_words(O + 0x160, {0x0002F000});
        h.call(func_802A7804, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xB8), 0.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), 0.0f);
        expect_args(animation.calls(), {{11}});
        expect_args(turn.calls(), {{0x7000, w(-0x1000), 512}});
        EXPECT_EQ(s32(h, O + 0xC8), -0x8000);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        expect_args(music.calls(), c.leaves ? Rows{{1046}} : Rows{});
    }
}
