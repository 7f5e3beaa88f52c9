// Event-flag objects and a talking object's state handlers.
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Drives the handlers of event-flag objects and of a talking object one frame at a time. ObjectKit
// stores the object's address in the global that holds the current object, and a test sets state,
// sub-state and timer before calling a handler. The results are read back from the object, from
// the region heights and from the event-flag halfword. Where order matters, the shared call log is
// cleared just before the call and then compared entry by entry.
constexpr uint32_t object = 0x80300000;
constexpr uint32_t regions = 0x80301000;
constexpr uint32_t flags = 0x80361256;

const std::initializer_list<Range> changes = {{object, 0x260}, {regions, 0x40}, {flags, 2}};

// The hide fake is a member, so func_8029F6BC is replaced in every test that builds this kit, and
// its calls show up in the shared log too.
struct ObjectKit {
    Harness h;
    // Sets bit 0x10 in the halfword at offset 2 of whichever object the global points to, leaving
    // the other bits as they were.
    Fake<fn::func_8029F6BC> hide{[](uint8_t* r, velkor_context*) {
        const uint32_t o = lw(r, 0x80361160);
        sh(r, o + 2, static_cast<uint16_t>(lhu(r, o + 2) | 0x10));
    }};
    ObjectKit() {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361184, {regions});
        // The height under test sits at + 0x24, with neighbours 12 bytes before and after it.
        // Their different values reveal a store that lands one entry off.
        set16(regions + 0x24, 1234);
        set16(regions + 0x18, 777);
        set16(regions + 0x30, 888);
    }
    void set16(uint32_t at, uint16_t v) { h.rdram.write({at}, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }
    // Three words in a row: state at 0x14C, sub-state at 0x150 and timer at 0x154.
    void state(int32_t s, int32_t sub, int32_t timer) { h.rdram.write_words(object + 0x14C, {static_cast<uint32_t>(s), static_cast<uint32_t>(sub), static_cast<uint32_t>(timer)}); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    // Heights are signed 16-bit values, hence the cast before comparing.
    int16_t height() { return static_cast<int16_t>(h.rdram.half(regions + 0x24)); }
};

} // namespace

TEST(Group16_153, TheFlagObjectHidesOnceTheFlagIsSet) {
    struct Case {
        uint16_t flags;
        int32_t timer;
        bool hides;
        int16_t height;
    };
    // Bit 0x0001 alone decides: 0xFFFE has the other fifteen bits set and still doesn't hide. The
    // height moves to 3000 on timer 0 only; on later frames the object is hidden again but the
    // region is left at 1234.
    for (const Case& c : {Case{0x0001, 0, true, 3000}, Case{0x0001, 1, true, 1234}, Case{0xFFFF, 0, true, 3000}, Case{0xFFFE, 0, false, 1234},
                          Case{0, 0, false, 1234}}) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.timer);
        ObjectKit k;
        k.set16(flags, c.flags);
        k.state(0, 0, c.timer);
        Fake<fn::func_803839CC> visibility;
        k.h.call(func_802A6CF4, changes);
        EXPECT_EQ(k.hide.calls().size(), c.hides ? 1u : 0u);
        // An object that isn't hidden gets the visibility call instead, so exactly one of the two
        // happens per frame.
        EXPECT_EQ(visibility.calls().size(), c.hides ? 0u : 1u);
        EXPECT_EQ(k.height(), c.height);
        EXPECT_EQ(k.h.rdram.half(regions + 0x18), 777u);
        EXPECT_EQ(k.h.rdram.half(regions + 0x30), 888u);
    }
}

TEST(Group16_153, TheSwitchWaitsForThePlayer) {
    struct Case {
        float distance;
        uint32_t code;
        bool triggers;
    };
    // The distance limit is strict, 499.5 passing and 500.0 failing. The player's code is compared
    // as a whole word: 0x0080023D differs in the lowest bit and 0x0180023C in the top byte, and
    // neither triggers.
    for (const Case& c : {Case{499.5f, 0x0080023C, true}, Case{500.0f, 0x0080023C, false}, Case{10.0f, 0x0080023D, false},
                          Case{10.0f, 0x0180023C, false}}) {
        SCOPED_TRACE(::testing::Message() << c.distance << " " << std::hex << c.code);
        ObjectKit k;
        // Timer 7 is past the first frame, so the handling of a flag that is already set on timer
        // 0 stays out of this test.
        k.state(0, 0, 7);
        k.h.rdram.write_f32(object + 0x15C, c.distance);
        k.h.rdram.write_words(0x8033B17C, {c.code});
        Fake<fn::func_802A32AC> burst;
        Fake<fn::func_802AE0CC> fragments;
        Fake<fn::func_802CA1E0> sound;
        call_log().clear();
        k.h.call(func_802A6D64, changes);
        EXPECT_EQ(k.word(0x14C), c.triggers ? 1 : 0);
        EXPECT_EQ(k.height(), 1234);
        if (!c.triggers) {
            // Without a trigger nothing at all may be called, hiding included.
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        ASSERT_EQ(call_log().size(), 4u);
        EXPECT_EQ(call_log()[0].callee, fn::func_802A32AC);
        EXPECT_EQ(call_log()[0].a[0], 0x80330094u);
        EXPECT_EQ(call_log()[1].callee, fn::func_802AE0CC);
        // The third argument is a float, but after integer arguments it travels as raw bits in an
        // integer register.
        EXPECT_EQ(call_log()[1].a, (std::array<uint32_t, 4>{20, 138, f32_to_bits(0.3f), 3}));
        EXPECT_EQ(call_log()[2].callee, fn::func_802CA1E0);
        EXPECT_EQ(call_log()[2].a[0], 0x30008081u);
        EXPECT_EQ(call_log()[3].callee, fn::func_8029F6BC);
    }
}

TEST(Group16_153, TheSwitchLowersTheRegionFor50FramesThenSetsTheFlag) {
    struct Case {
        int32_t timer;
        bool lowers;
    };
    // Timers 0 to 49 each lower the region by 1, which takes 1234 to 1184 over the 50 frames. Case
    // 51 shows that the end is tested as 50 or more rather than as exactly 50.
    for (const Case& c : {Case{0, true}, Case{49, true}, Case{50, false}, Case{51, false}}) {
        SCOPED_TRACE(c.timer);
        ObjectKit k;
        k.state(1, 0, c.timer);
        k.set16(flags, 0x0100);
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_803220F0> music;
        k.h.call(func_802A6D64, changes);
        EXPECT_EQ(k.height(), c.lowers ? 1233 : 1234);
        ASSERT_EQ(sound.calls().size(), c.lowers ? 1u : 0u);
        if (c.lowers) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x41160001u);
        }
        EXPECT_EQ(music.calls().size(), c.lowers ? 0u : 1u);
        // The flag is added to what is there: 0x0100 becomes 0x0101, so other events keep their
        // bits.
        EXPECT_EQ(k.h.rdram.half(flags), c.lowers ? 0x0100u : 0x0101u);
        EXPECT_EQ(k.word(0x14C), c.lowers ? 1 : 2);
    }
}

// The player stands close with the triggering code, yet the state stays 0: a flag that is already
// set comes before the trigger. The height is set to 700 on timer 0 alone, while hiding happens on
// either timer.
TEST(Group16_153, ASwitchFlagSetBeforeItsFirstFrameHidesItAt700) {
    for (int32_t timer : {0, 3}) {
        ObjectKit k;
        k.set16(flags, 0x0001);
        k.state(0, 0, timer);
        k.h.rdram.write_f32(object + 0x15C, 10.0f);
        k.h.rdram.write_words(0x8033B17C, {0x0080023C});
        k.h.call(func_802A6D64, changes);
        EXPECT_EQ(k.height(), timer == 0 ? 700 : 1234);
        EXPECT_EQ(k.hide.calls().size(), 1u);
        EXPECT_EQ(k.word(0x14C), 0);
    }
}

TEST(Group16_153, TheHandlerTableRunsByState) {
    ObjectKit k;
    Fake<fn::func_802A3E30> table;
    k.h.call(func_802A7170, changes);
    ASSERT_EQ(table.calls().size(), 1u);
    // With func_802A3E30 faked no state handler runs; the test pins just the address of the table
    // passed to it.
    EXPECT_EQ(table.calls()[0].a[0], 0x803300ACu);
}

TEST(Group16_153, AppearingLoopsFourTimesThenTurnsToThePlayer) {
    struct Case {
        int32_t sub, timer, loops;
        bool ends;       // the animation reports its end
        uint32_t turned; // func_8029E5EC's answer
        int32_t sub_after, loops_after, state_after, kind_after;
    };
    // Timer 0 in sub-state 0 clears the old count of 9 before the animation's end is counted,
    // giving 0 or 1. Reaching 4 moves on to sub-state 1 in the same frame, whether the count was
    // just raised from 3 or already stood at 4. Sub-state 5 behaves like 2, so the last branch
    // also catches higher values. A kind of 0x77 means that the field was not written.
    const Case cases[] = {
        {0, 0, 9, false, 0, 0, 0, 5, 8},   {0, 0, 9, true, 0, 0, 1, 5, 8},    {0, 3, 2, true, 0, 0, 3, 5, 0x77},
        {0, 3, 3, true, 0, 1, 4, 5, 0x77}, {0, 3, 4, false, 0, 1, 4, 5, 0x77}, {1, 3, 4, false, 0, 1, 4, 5, 0x77},
        {1, 3, 4, true, 0, 2, 4, 5, 2},    {2, 3, 4, false, 0, 2, 4, 5, 0x77}, {2, 3, 4, false, 1, 2, 4, 2, 0x77},
        {5, 3, 4, false, 1, 5, 4, 2, 0x77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sub << " " << c.timer << " " << c.loops << " " << c.ends);
        ObjectKit k;
        k.state(5, c.sub, c.timer);
        k.h.rdram.write_words(object + 0x104, {static_cast<uint32_t>(c.loops)});
        k.h.rdram.write_words(object + 0x130, {0x77});
        k.h.rdram.write_words(object + 0x160, {0x00001234});
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A50FC> effect;
        Fake<fn::func_802AAE8C> pieces;
        Fake<fn::func_802A05D4> clear9c;
        Fake<fn::func_802A05B4> set9c;
        Fake<fn::func_802A5288> anim{[&](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, c.ends ? 1 : 0); }};
        Fake<fn::func_8029F4B4> set_anim;
        Fake<fn::func_8029E5EC> turn{[&](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, c.turned); }};
        k.h.call(func_802A78D8, changes);
        EXPECT_EQ(k.word(0x150), c.sub_after);
        EXPECT_EQ(k.word(0x104), c.loops_after);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.word(0x130), c.kind_after);
        // The opening effects need both sub-state 0 and timer 0; the rows with timer 3 must not
        // repeat them.
        const bool first = c.sub == 0 && c.timer == 0;
        ASSERT_EQ(sound.calls().size(), first ? 2u : 0u);
        if (first) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50168081u);
            EXPECT_EQ(sound.calls()[1].a[0], 0x91424081u);
            ASSERT_EQ(pieces.calls().size(), 1u);
            EXPECT_EQ(pieces.calls()[0].a[2], f32_to_bits(100.0f));
            EXPECT_EQ(effect.calls()[0].a[0], 1u);
        }
        EXPECT_EQ(clear9c.calls().size(), first ? 1u : 0u);
        EXPECT_EQ(set9c.calls().size(), c.sub == 1 && c.ends ? 1u : 0u);
        if (c.sub <= 1) {
            ASSERT_EQ(anim.calls().size(), 1u);
            EXPECT_EQ(anim.calls()[0].a[0], c.sub == 0 ? 2u : 10u);
        } else {
            ASSERT_EQ(set_anim.calls().size(), 1u);
            EXPECT_EQ(set_anim.calls()[0].a[0], 11u);
            ASSERT_EQ(turn.calls().size(), 1u);
            // The angle to turn to is taken from the word at 0x160, with 2048 passed as the step.
            EXPECT_EQ(turn.calls()[0].a[0], 0x1234u);
            EXPECT_EQ(turn.calls()[0].a[1], 2048u);
        }
    }
}

TEST(Group16_153, TheTalkEndsInABurstAndState8) {
    // 0x100 has a zero low byte and still ends the talk, so the answer has to be tested as a full
    // word.
    for (uint32_t ended : {0u, 1u, 0x100u}) {
        SCOPED_TRACE(ended);
        ObjectKit k;
        k.state(4, 0, 3);
        k.h.rdram.write_f32(0x80337900, -321.5f);
        Fake<fn::func_8029F4B4> set_anim;
        Fake<fn::func_802A4BE4> talk{[&](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, ended); }};
        Fake<fn::func_802CA144> child;
        Fake<fn::func_802A05B4> set9c;
        Fake<fn::func_802AAE8C> pieces;
        Fake<fn::func_802AE0CC> fragments;
        Fake<fn::func_802A50FC> effect;
        Fake<fn::func_802A5588> rise;
        call_log().clear();
        k.h.call(func_802A7A60, changes);
        ASSERT_EQ(set_anim.calls().size(), 1u);
        EXPECT_EQ(set_anim.calls()[0].a[0], 2u);
        ASSERT_EQ(talk.calls().size(), 1u);
        EXPECT_EQ(talk.calls()[0].a, (std::array<uint32_t, 4>{2, 2, 162, 116}));
        EXPECT_EQ(k.word(0x14C), ended ? 8 : 4);
        if (!ended) {
            // While the talk goes on, the animation and the talk itself are the two calls made.
            EXPECT_EQ(call_log().size(), 2u);
            continue;
        }
        std::vector<fn::Id> order;
        for (const auto& c : call_log()) order.push_back(c.callee);
        // The talk has to be asked before anything else is undone, and hiding comes after the
        // child is made but before the burst effects.
        EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_8029F4B4, fn::func_802A4BE4, fn::func_802CA144, fn::func_8029F6BC, fn::func_802A05B4,
                                              fn::func_802AAE8C, fn::func_802AE0CC, fn::func_802A50FC, fn::func_802A5588}));
        EXPECT_EQ(child.calls()[0].a[0], 0x5147C081u);
        EXPECT_EQ(pieces.calls()[0].a[2], f32_to_bits(200.0f));
        EXPECT_EQ(fragments.calls()[0].a, (std::array<uint32_t, 4>{20, 138, f32_to_bits(3.0f), 4}));
        EXPECT_EQ(effect.calls()[0].a[0], 1u);
        EXPECT_EQ(rise.calls()[0].f12, 2000.0f);
        // The value comes from memory at 0x80337900. The first two floats travel in f12 and f14,
        // the next two as bits in a2 and a3.
        EXPECT_EQ(rise.calls()[0].f14, -321.5f);
        EXPECT_EQ(rise.calls()[0].a[2], f32_to_bits(-4500.0f));
        EXPECT_EQ(rise.calls()[0].a[3], f32_to_bits(200.0f));
    }
}

TEST(Group16_153, Frame60Exactly) {
    // Timer 61 stays silent, so the music starts on equality with 60 and is not started again on
    // later frames.
    for (int32_t timer : {59, 60, 61, 0}) {
        ObjectKit k;
        k.state(3, 0, timer);
        Fake<fn::func_80321BAC> music;
        k.h.call(func_802A7B1C, changes);
        ASSERT_EQ(music.calls().size(), timer == 60 ? 1u : 0u);
        if (timer == 60) {
            EXPECT_EQ(music.calls()[0].a[0], 1046u);
        }
    }
}
