// Level transitions and music state.
#include "object_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Runs the pause, level-entry, music and transition routines against a simulated memory. A test
// plants fields at fixed addresses, calls one routine through Harness, then reads back memory, v0
// and the calls recorded by the Fake objects. A routine without a Fake, such as func_802495E0 in
// the level entry test, runs for real, so its side effects can be checked too. P is the base of
// the record that the transition routine takes as its first argument.
constexpr uint32_t P = 0x8033B170;
constexpr uint32_t kind = 0x8033B252, time_ = 0x8033B254, dest = 0x8033B256, arg = 0x8033B258;
constexpr uint32_t transition_flag = 0x8033BACC;
constexpr uint32_t hold = 0x8032D5F0;

} // namespace

TEST(Group14_112, PendingSoundIsStoppedOnce) {
    // 0xFFFF is the value for no pending sound. The first round stops 0x0123 and leaves 0xFFFF
    // behind; the second starts from 0xFFFF and must call nothing.
    for (uint16_t sound : {0x0123, 0xFFFF}) {
        Fake<fn::func_80321BAC> stop;
        Harness h;
        put_s16(h, 0x8032D60C, static_cast<int16_t>(sound));
        h.call(func_8024934C, {{0x8032D60C, 2}});
        EXPECT_EQ(h.rdram.half(0x8032D60C), 0xFFFFu);
        ASSERT_EQ(stop.calls().size(), sound == 0xFFFF ? 0u : 1u);
        if (sound != 0xFFFF) {
            EXPECT_EQ(stop.calls()[0].a[0], 0x0123u);
        }
    }
}

// Modes 0 and 3 are a pair on bit 0x40 of the halfword at 0x8033B26A: 0 turns 0x0001 into 0x0041
// and 3 turns it back. Both clear the byte at 0x8033B25E and return 0. Modes 1 and 2 set that byte
// to 1 and 0 and return the halfword at 0x8033B26C. Mode 4 changes neither field and still returns
// that halfword.
TEST(Group14_112, PauseModes) {
    struct Case {
        uint32_t mode;
        uint16_t want_cue;
        uint8_t want_active;
        uint16_t want_result;
    };
    for (const Case& c : {Case{0, 0x0041, 0, 0}, Case{1, 0x0001, 1, 0x8005}, Case{2, 0x0001, 0, 0x8005},
                          Case{3, 0x0001, 0, 0}, Case{4, 0x0001, 7, 0x8005}}) {
        Harness h;
        put_s16(h, 0x8033B26A, c.mode == 3 ? 0x0041 : 0x0001);
        h.rdram.write(0x8033B25E, {7});
        put_s16(h, 0x8033B26C, static_cast<int16_t>(0x8005));
        h.args({c.mode}).sets({reg::v0}).call(func_802495E0, {{0x8033B26A, 2}, {0x8033B25E, 1}, {0x8033B26C, 2}});
        EXPECT_EQ(h.rdram.half(0x8033B26A), c.want_cue) << c.mode;
        EXPECT_EQ(h.rdram.byte(0x8033B25E), c.want_active) << c.mode;
        // The top bit of 0x8005 is set, so a sign-extended read would return 0xFFFF8005 and fail
        // here.
        EXPECT_EQ(h.v0(), c.want_result) << c.mode; // zero-extended
    }
    Harness h;
    h.call(func_8024982C);
}

// The selector picks bits to OR into the flag word and a timer value. 0x100 is planted first, so
// an assignment would show: for selector 20, 0x100 | 0x14 gives 0x114. 19 and 23 lie just outside
// the span and must leave both fields alone.
TEST(Group14_112, CourseFlags) {
    struct Case {
        int16_t selector;
        uint32_t want_flags;
        uint16_t want_timer;
    };
    for (const Case& c : {Case{20, 0x114, 600}, Case{21, 0x118, 1200}, Case{22, 0x112, 600}, Case{23, 0x100, 7},
                          Case{19, 0x100, 7}}) {
        Harness h;
        put_s16(h, 0x8033BAC6, c.selector);
        h.rdram.write_words(P + 4, {0x100});
        put_s16(h, P + 0xB6, 7);
        h.args({P}).call(func_80249A10, {{P + 4, 4}, {P + 0xB6, 2}});
        EXPECT_EQ(h.rdram.word(P + 4), c.want_flags);
        EXPECT_EQ(h.rdram.half(P + 0xB6), c.want_timer);
    }
}

TEST(Group14_112, EnteringTheChosenLevel) {
    Fake<fn::func_8027AE44> enter;
    Fake<fn::func_80249CD8> step;
    Harness h;
    // 0x9C ends up as a halfword at 0x8032DDF8 and 0x85 goes to func_8027AE44. Both have the top
    // bit set, so a signed read would give 0xFF9C and 0xFFFFFF85.
    h.rdram.write(0x8033B249, {0x9C, 0x85});
    put_s16(h, 0x8033B26A, 0x0041);
    h.call(func_8024A18C, {{0x8032DDF8, 2}, {0x8033B26A, 2}, {0x8033B25E, 1}, {0x8033B26C, 2}});
    EXPECT_EQ(h.rdram.half(0x8032DDF8), 0x9Cu);
    EXPECT_EQ(h.rdram.half(0x8033B26A), 0x0001u); // pause mode 3 ran
    EXPECT_EQ(enter.calls()[0].a[0], 0x85u); // the u8, zero-extended
    EXPECT_EQ(call_log().back().callee, fn::func_80249CD8);
}

// The answer is 1 when the levels match, the destination's music and sequence settings equal those
// of the current area, and the running sequence is the destination's. In level 9 with an unchanged
// area the running sequence alone decides.
TEST(Group14_112, DestinationKeepsTheMusic) {
    constexpr uint32_t node = 0x80300000, areas = 0x80310000, here = 0x80320000;
    struct Case {
        const char* name;
        // The level is compared without its top bit: 0x85 & 0x7F = 5, which matches level 5 in the
        // first row.
        uint8_t dest_level, dest_area;
        int16_t level, area;
        // The level 9 rows with an unchanged area plant 0x99 for both settings, unlike the current
        // 0x11 and 0x22. An answer of 1 there shows that the settings were not compared.
        uint16_t dest_music, dest_seq, running;
        uint32_t want;
    };
    // The current area's record: music 0x11, sequence 0x22.
    const Case cases[] = {
        {"same music", 0x85, 2, 5, 1, 0x11, 0x22, 0x22, 1},
        {"other level", 6, 2, 5, 1, 0x11, 0x22, 0x22, 0},
        {"other music setting", 5, 2, 5, 1, 0x12, 0x22, 0x22, 0},
        {"other sequence setting", 5, 2, 5, 1, 0x11, 0x23, 0x23, 0},
        {"other music running", 5, 2, 5, 1, 0x11, 0x22, 0x21, 0},
        {"level 9 same area", 9, 3, 9, 3, 0x99, 0x99, 0x48E, 0},
        {"level 9 same area, other tune", 9, 3, 9, 3, 0x99, 0x99, 0x40F, 1},
        {"level 9 other area", 9, 3, 9, 2, 0x11, 0x22, 0x22, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8027A9C8> find([](uint8_t*, velkor_context* ctx) { returns(ctx, node); });
        Fake<fn::func_80321D5C> sequence([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.running); });
        Harness h;
        h.rdram.write(node, {0x00, c.dest_level, c.dest_area});
        put_s16(h, 0x8032DDF8, c.level);
        put_s16(h, 0x8033BACA, c.area);
        h.rdram.write_words(0x8032DDC8, {areas});
        h.rdram.write_words(0x8032DDCC, {here});
        put_s16(h, here + 0x36, 0x11);
        put_s16(h, here + 0x38, 0x22);
        // Area records are 60 bytes apart, so area 2 has its settings at areas + 120 + 0x36 and +
        // 0x38. The current area is reached through its own pointer at 0x8032DDCC.
        put_s16(h, areas + 60 * c.dest_area + 0x36, static_cast<int16_t>(c.dest_music));
        put_s16(h, areas + 60 * c.dest_area + 0x38, static_cast<int16_t>(c.dest_seq));
        h.args({0xFFFFFFF3}).sets({reg::v0}).call(func_8024A584);
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(find.calls()[0].a[0], 0xFFFFFFF3u);
        EXPECT_EQ(sequence.calls().size(), 1u);
    }
}

// Starting a transition stores kind, time and destination, triggers the fade, sound and music fade
// that the kind calls for, and returns the time. Kinds 7 and 20 have no time or destination of
// their own and keep the planted 77 and 99; 23 and 24 replace just the time.
TEST(Group14_112, TransitionStarts) {
    struct Case {
        int16_t kind;
        // The stored kind can differ from the requested one: 18 becomes 20 here because the byte
        // at P + 0xAD is not planted.
        int16_t want_time, want_dest, want_kind;
        uint32_t fade_type, fade_length;
        uint8_t colour;
        uint32_t sound;
        bool music_fade;
    };
    // The held object's own destination: bits 16-23 of +0x188 = 0x37; keeps-music answers 1.
    const Case cases[] = {
        {1, 30, 242, 1, 1, 30, 255, 0x701EFF81, true},  {2, 30, 0x37, 2, 1, 30, 255, 0, true},
        {3, 20, 0x37, 3, 11, 20, 0, 0, false},          {4, 20, 0x37, 4, 9, 20, 0, 0, false},
        {5, 20, 0x37, 5, 1, 20, 255, 0, false},         {17, 32, 240, 17, 17, 32, 0, 0, true},
        {18, 48, 241, 20, 19, 48, 0, 0x70188081, true}, {19, 20, 243, 19, 11, 20, 0, 0, true},
        {21, 60, 240, 21, 1, 60, 0, 0, false},          {22, 20, 240, 22, 9, 20, 0, 0, false},
        {25, 20, 240, 25, 9, 20, 0, 0, false},          {23, 30, 99, 23, 1, 30, 0, 0, true},
        {24, 20, 99, 24, 1, 20, 0, 0, false},           {7, 77, 99, 7, 0, 0, 0, 0, true},
        {20, 77, 99, 20, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Fake<fn::func_8027B1A0> fade;
        Fake<fn::func_8031EB00> sound;
        // Answering 1 suppresses the music fade for kinds 3, 4 and 5. Kind 2 has the same
        // destination, 0x37, and fades the music all the same.
        Fake<fn::func_8024A584> keeps([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Fake<fn::func_8027A9C8> find([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80300000); });
        Fake<fn::func_8024922C> music;
        Harness h;
        h.rdram.write_words(P + 0x1C, {0xABCD});
        h.rdram.write_words(P + 0x80, {child});
        h.rdram.write_words(child + 0x188, {0x12375678});
        put_s16(h, time_, 77);
        put_s16(h, dest, 99);
        put_s16(h, transition_flag, 1);
        h.args({P, static_cast<uint32_t>(c.kind)}).sets({reg::v0}).call(func_8024A9CC, {{kind, 12}, {transition_flag, 2}, {P + 0x26, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(kind)), c.want_kind);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(time_)), c.want_time);
        EXPECT_EQ(h.v0(), static_cast<uint32_t>(c.want_time));
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(dest)), c.want_dest);
        EXPECT_EQ(h.rdram.half(P + 0x26), 0xFFFFu);
        EXPECT_EQ(h.rdram.word(arg), c.kind == 3 ? 0xABCDu : 0u);
        const bool clears = c.kind == 17 || c.kind == 21 || c.kind == 22 || c.kind == 25;
        EXPECT_EQ(h.rdram.half(transition_flag), clears ? 0u : 1u);
        ASSERT_EQ(fade.calls().size(), c.fade_type ? 1u : 0u);
        if (c.fade_type) {
            const auto& f = fade.calls()[0];
            EXPECT_EQ(f.a, (std::array<uint32_t, 4>{c.fade_type, c.fade_length, c.colour, c.colour}));
            // The three colour components share one value; the last is the fifth argument, so it
            // arrives on the stack.
            EXPECT_EQ(f.stack[0], c.colour);
        }
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], c.sound);
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
        }
        if (c.kind >= 3 && c.kind <= 5) {
            EXPECT_EQ(keeps.calls()[0].a[0], 0x37u);
        }
        ASSERT_EQ(music.calls().size(), c.music_fade ? 1u : 0u);
        if (c.music_fade) {
            // The division comes before the multiplication, in whole numbers: for a time of 77,
            // 231 / 2 = 115 and 115 * 8 - 2 = 918.
            EXPECT_EQ(music.calls()[0].a[0], static_cast<uint32_t>((c.want_time * 3 / 2) * 8 - 2));
        }
    }
}

TEST(Group14_112, TransitionEdgeCases) {
    Fake<fn::func_8027B1A0> fade;
    Fake<fn::func_8024922C> music;
    Fake<fn::func_8031EB00> sound;
    {
        // A pending transition changes nothing.
        Harness h;
        put_s16(h, kind, 4);
        put_s16(h, time_, -20);
        put_s16(h, P + 0x26, 5);
        h.args({P, 1}).sets({reg::v0}).call(func_8024A9CC);
        EXPECT_EQ(h.v0(), static_cast<uint32_t>(-20)); // the s16 time, sign-extended
        EXPECT_EQ(h.rdram.half(P + 0x26), 5u);
        EXPECT_TRUE(call_log().empty());
    }
    {
        // Music fade lengths: 20 frames give 238, 30 give 358; the hold flag stops it.
        Harness h;
        h.args({P, 23}).call(func_8024A9CC, {{kind, 12}, {P + 0x26, 2}});
        EXPECT_EQ(music.calls().back().a[0], 358u);
        // The previous call stored 23 here. A non-zero kind counts as pending and would end the
        // next call early, so it has to be cleared.
        put_s16(h, kind, 0);
        put_s16(h, time_, 20);
        h.args({P, 9}).call(func_8024A9CC, {{kind, 12}, {P + 0x26, 2}});
        EXPECT_EQ(music.calls().back().a[0], 238u);
        const size_t fades = music.calls().size();
        put_s16(h, kind, 0);
        h.rdram.write_words(hold, {1});
        h.args({P, 23}).call(func_8024A9CC, {{kind, 12}, {P + 0x26, 2}});
        EXPECT_EQ(music.calls().size(), fades);
    }
    {
        // A kind without a time keeps the earlier one, read signed: -3 gives (-9 / 2) * 8 - 2 = -34.
        Harness h;
        put_s16(h, time_, -3);
        h.args({P, 7}).sets({reg::v0}).call(func_8024A9CC, {{kind, 12}, {P + 0x26, 2}});
        EXPECT_EQ(h.v0(), static_cast<uint32_t>(-3));
        // The division truncates toward zero, -9 / 2 = -4. Rounding down instead would give -5 and
        // a fade length of -42.
        EXPECT_EQ(music.calls().back().a[0], static_cast<uint32_t>(-34));
    }
    // Kind 19 looks up destination 243. If the lookup returns 0, the byte at P + 0xAD decides:
    // non-zero changes the destination to 241, zero keeps 243 and changes the kind to 20. A
    // non-zero lookup leaves both as they were, even with that byte at zero.
    struct Case {
        uint32_t found;
        uint8_t ad;
        int16_t want_dest, want_kind;
    };
    for (const Case& c : {Case{0, 1, 241, 19}, Case{0, 0, 243, 20}, Case{1, 0, 243, 19}}) {
        Fake<fn::func_8027A9C8> find([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.found); });
        Harness h;
        h.rdram.write(P + 0xAD, {c.ad});
        h.args({P, 19}).call(func_8024A9CC, {{kind, 12}, {P + 0x26, 2}});
        EXPECT_EQ(find.calls()[0].a[0], 243u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(dest)), c.want_dest);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(kind)), c.want_kind);
    }
    for (uint8_t ad : {0, 1}) {
        Harness h;
        h.rdram.write(P + 0xAD, {ad});
        h.args({P, 18}).call(func_8024A9CC, {{kind, 12}, {P + 0x26, 2}});
        EXPECT_EQ(h.rdram.half(kind), ad ? 18u : 20u);
    }
    {
        Harness h;
        // With this pointer at 0x8032D7CC, kind 24 takes 60 frames instead of the 20 in the table
        // above, and the fade length follows.
        h.rdram.write_words(0x8032DDD0, {0x8032D7CC});
        h.args({P, 24}).sets({reg::v0}).call(func_8024A9CC, {{kind, 12}, {P + 0x26, 2}});
        EXPECT_EQ(h.v0(), 60u);
        EXPECT_EQ(fade.calls().back().a[1], 60u);
    }
}
