// Grabbing child, wandering walker and rocking platform.
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The three records lie 0x400 apart, so the 0x260 bytes listed for each of them below cannot
// overlap, and a changed field can be traced to one record.
constexpr uint32_t object = 0x80300000;
constexpr uint32_t parent = 0x80300400;
constexpr uint32_t player = 0x80300800;

// Besides the three records, the list covers 0x8033B1B0 to 0x8033B1CF, which holds the two floats
// a throw writes at 0x8033B1BC and 0x8033B1C4, and the halfword that HideAndMark expects to become
// 1. The last test writes elsewhere and so passes its own list.
const std::initializer_list<Range> changes = {{object, 0x260}, {parent, 0x260}, {player, 0x260}, {0x8033B1B0, 0x20}, {0x8036125A, 2}};

struct ObjectKit {
    Harness h;
    // The code under test reaches its records through pointer words: 0x80361160 gives the current
    // object, 0x80361158 the player, and the object's word at 0x68 its parent. They must be in
    // place before a call, and a test may overwrite them after construction.
    ObjectKit() {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361158, {player});
        h.rdram.write_words(object + 0x68, {parent});
        h.rdram.write({parent + 0x74}, {1, 0}); // active by its high byte
    }
    void w(uint32_t at, int32_t v) { h.rdram.write_words(at, {static_cast<uint32_t>(v)}); }
    int32_t word(uint32_t at) { return static_cast<int32_t>(h.rdram.word(at)); }
};

// Reduces the shared call log to callee ids in the order they ran. The log is not emptied here, so
// a test clears it just before the call it wants to check.
std::vector<fn::Id> order() {
    std::vector<fn::Id> out;
    for (const auto& c : call_log()) out.push_back(c.callee);
    return out;
}

} // namespace

TEST(Group16_155, HideAndMark) {
    ObjectKit k;
    // Starts nonzero so that the clear to 0 can be seen.
    k.w(object + 0x10C, 77);
    Fake<fn::func_802A05B4> set9c;
    Fake<fn::func_8029F66C> invisible;
    call_log().clear();
    k.h.call(func_802A93F8, changes);
    EXPECT_EQ(order(), (std::vector<fn::Id>{fn::func_802A05B4, fn::func_8029F66C}));
    EXPECT_EQ(k.word(object + 0x10C), 0);
    EXPECT_EQ(k.h.rdram.half(0x8036125A), 1u);
}

TEST(Group16_155, TheStateEntryCountsWhileRunning) {
    // A counter of 0 means stopped and stays 0, while any nonzero value goes up by one: 5 becomes
    // 6 and -1 becomes 0. The negative case rules out a test for greater than zero.
    for (int32_t f : {0, 5, -1}) {
        ObjectKit k;
        k.w(object + 0xF8, f);
        k.w(object + 0x134, 0x800);
        Fake<fn::func_802A3E30> table;
        k.h.call(func_802A9498, changes);
        // Fatal on purpose, because the next line indexes the first recorded call and there would
        // be none to read.
        ASSERT_EQ(table.calls().size(), 1u);
        EXPECT_EQ(table.calls()[0].a[0], 0x80330140u);
        EXPECT_EQ(k.word(object + 0xF8), f == 0 ? 0 : f + 1);
        EXPECT_EQ(k.word(object + 0x134), 0);
    }
}

// The word at parent + 0x88 selects the action. Command 1 holds the player and stays set. Commands
// 2 and 3 store two floats, set bits in the player's status and reset the command to 0, so a throw
// happens once. Command 2 takes its floats from the arguments and its bits from a2 + 4, giving 0x1
// to 0x81; command 3 uses 10, 10 and 0x44, giving 0x45. Commands 0 and 4 change none of these.
TEST(Group16_155, TheGrabbingChildHoldsOrThrows) {
    struct Case {
        int32_t command;
        bool holds;
        uint32_t status;
        float first, second;
        int32_t command_after;
    };
    // a2 = 0x7C: a2 + 4 is 0x80 (not a2 | 4, nor the fixed 0x44)
    for (const Case& c : {Case{1, true, 0x1, -1.0f, -2.0f, 1}, Case{2, false, 0x81, 50.0f, 40.0f, 0}, Case{3, false, 0x45, 10.0f, 10.0f, 0},
                          Case{0, false, 0x1, -1.0f, -2.0f, 0}, Case{4, false, 0x1, -1.0f, -2.0f, 4}}) {
        SCOPED_TRACE(c.command);
        ObjectKit k;
        k.w(parent + 0x88, c.command);
        k.w(parent + 0xC8, 0x4321);
        k.w(player + 0x134, 0x1);
        // Neither -1 nor -2 is a value a throw would store here, so finding them afterwards proves
        // that nothing was written. They also differ from each other, which would expose swapped
        // addresses.
        k.h.rdram.write_f32(0x8033B1C4, -1.0f);
        k.h.rdram.write_f32(0x8033B1BC, -2.0f);
        Fake<fn::func_802A27B0> place;
        Fake<fn::func_802A0568> remove;
        k.h.args({0, 0, 0x7C}).float_args(50.0f, 40.0f).call(func_802A958C, changes);
        ASSERT_EQ(place.calls().size(), c.holds ? 1u : 0u);
        if (c.holds) {
            EXPECT_EQ(place.calls()[0].a[0], player);
            EXPECT_EQ(place.calls()[0].a[1], object);
        }
        EXPECT_EQ(k.h.rdram.word(player + 0x134), c.status);
        EXPECT_EQ(k.h.rdram.f32(0x8033B1C4), c.first);
        EXPECT_EQ(k.h.rdram.f32(0x8033B1BC), c.second);
        EXPECT_EQ(k.word(parent + 0x88), c.command_after);
        // The yaw is copied from the parent for each command, including the ones that do nothing
        // else.
        EXPECT_EQ(k.word(object + 0xC8), 0x4321);
        EXPECT_TRUE(remove.calls().empty());
    }
}

TEST(Group16_155, TheGrabbingChildGoesWithItsParent) {
    ObjectKit k;
    // Clears the high byte that the kit set, which makes the parent inactive; the child must then
    // remove itself and not the parent.
    k.h.rdram.write({parent + 0x74}, {0, 0});
    Fake<fn::func_802A0568> remove;
    k.h.args({0, 0, 64}).float_args(1.0f, 1.0f).call(func_802A958C, changes);
    ASSERT_EQ(remove.calls().size(), 1u);
    EXPECT_EQ(remove.calls()[0].a[0], object);
}

TEST(Group16_155, TheWalkersIdle) {
    for (uint32_t ended : {0u, 1u}) {
        ObjectKit k;
        // The input count and the speed start nonzero so that their reset shows.
        k.w(object + 0x100, 5);
        k.h.rdram.write_f32(object + 0xB8, 3.0f);
        Fake<fn::func_802A5288> anim{[&](uint8_t*, velkor_context* c) { sub16::returns_v0(c, ended); }};
        Fake<fn::func_80383CB4> random{[](uint8_t*, velkor_context* c) { set_f32(c, 0, 0.99f); }};
        k.h.call(func_802A9D08, changes);
        EXPECT_EQ(anim.calls()[0].a[0], 0u);
        // The sub-state takes the animation's answer, so idling goes on until the animation
        // reports its end. The countdown is drawn again in both cases, not just on the change to
        // walking.
        EXPECT_EQ(k.word(object + 0x150), static_cast<int32_t>(ended));
        EXPECT_EQ(k.word(object + 0xFC), 39); // trunc(0.99 * 30 + 10)
        EXPECT_EQ(k.word(object + 0x100), 0);
        EXPECT_EQ(k.h.rdram.f32(object + 0xB8), 0.0f);
    }
}

// Each call adds this frame's input to the count at 0x100 and compares the total: 10 + 1 = 11
// breaks free with state 3 and command 3, while 9 + 1 = 10 walks on. Walking lowers the countdown
// at 0xFC by one and adds 0x800 to the yaw.
TEST(Group16_155, TheWalkersWalk) {
    struct Case {
        int32_t inputs, input, left;
        uint32_t probe;
        int32_t sub_after, state_after, command_after, left_after;
        bool probes;
    };
    // The ground is probed only once the countdown was already negative: 0 drops to -1 without a
    // probe, so the third row ignores the probe result of 1, while -1 drops to -2 and probes. A
    // hit moves on to sub-state 2. Without a hit the walk still ends when the countdown passes
    // -16, so -15 to -16 continues and -16 to -17 stops.
    const Case cases[] = {
        {10, 1, 5, 0, 1, 3, 3, 5, false},   {9, 1, 5, 0, 1, 0, 0, 4, false},  {3, 0, 0, 1, 1, 0, 0, -1, false},
        {3, 0, -1, 0, 1, 0, 0, -2, true},   {3, 0, -1, 1, 2, 0, 0, -2, true}, {3, 0, -16, 0, 2, 0, 0, -17, true},
        {3, 0, -15, 0, 1, 0, 0, -16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inputs << " " << c.left << " " << c.probe);
        ObjectKit k;
        k.w(object + 0x150, 1);
        k.w(object + 0x100, c.inputs);
        k.w(object + 0xFC, c.left);
        k.w(object + 0xC8, 0x100);
        // Bit 0 is set beside 0x800 to show that breaking free clears 0x800 alone and keeps the
        // rest of the status.
        k.w(object + 0x134, 0x0801);
        Fake<fn::func_802A5358> input{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, static_cast<uint32_t>(c.input)); }};
        Fake<fn::func_802CA568> debug;
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802B14F4> ground{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.probe); }};
        k.h.call(func_802A9D08, changes);
        ASSERT_EQ(debug.calls().size(), 1u);
        EXPECT_EQ(debug.calls()[0].a[0], 0x80337864u);
        // The reported number is the total after this frame's input has been added, not the stored
        // count from before.
        EXPECT_EQ(debug.calls()[0].a[1], static_cast<uint32_t>(c.inputs + c.input));
        EXPECT_EQ(k.word(object + 0x150), c.sub_after);
        EXPECT_EQ(k.word(object + 0x14C), c.state_after);
        EXPECT_EQ(k.word(object + 0x88), c.command_after);
        EXPECT_EQ(k.word(object + 0xFC), c.left_after);
        EXPECT_EQ(k.word(object + 0x134), c.state_after == 3 ? 0x0001 : 0x0801);
        EXPECT_EQ(k.word(object + 0xC8), c.state_after == 3 ? 0x100 : 0x900);
        ASSERT_EQ(anim.calls().size(), c.state_after == 3 ? 0u : 1u); // the walk's animation 1
        for (const auto& call : anim.calls()) EXPECT_EQ(call.a[0], 1u);
        ASSERT_EQ(ground.calls().size(), c.probes ? 1u : 0u);
        if (c.probes) {
            EXPECT_EQ(ground.calls()[0].f12, 50.0f);
            EXPECT_EQ(ground.calls()[0].f14, 150.0f);
        }
    }
}

TEST(Group16_155, TheWalkersPauseEndsOnFrame18) {
    for (uint32_t at18 : {0u, 1u}) {
        ObjectKit k;
        // Sub-state 2 is the pause, handled by the same function as idling and walking. It leaves
        // with command 2, where breaking free leaves with command 3; both set state 3 and clear
        // status bit 0x800.
        k.w(object + 0x150, 2);
        k.w(object + 0x134, 0x0801);
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802A0008> frame{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, at18); }};
        Fake<fn::func_802CA1E0> sound;
        k.h.call(func_802A9D08, changes);
        EXPECT_EQ(anim.calls()[0].a[0], 3u);
        EXPECT_EQ(frame.calls()[0].a[0], 18u);
        EXPECT_EQ(sound.calls().size(), at18);
        if (at18) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x501EA081u);
        }
        EXPECT_EQ(k.word(object + 0x88), at18 ? 2 : 0);
        EXPECT_EQ(k.word(object + 0x14C), at18 ? 3 : 0);
        EXPECT_EQ(k.word(object + 0x134), at18 ? 0x0001 : 0x0801);
    }
}

TEST(Group16_155, TheCarryableFreeState) {
    // 0x07FF has each bit below 0x800 set, so a check for a nonzero status or for a wrong lower
    // bit would wrongly report a pick-up.
    for (uint32_t status : {0x0800u, 0x07FFu}) {
        ObjectKit k;
        k.w(object + 0x134, static_cast<int32_t>(status));
        Fake<fn::func_802A2320> walls;
        Fake<fn::func_802A3E30> table;
        Fake<fn::func_802A2348> motion;
        Fake<fn::func_802CA1E0> sound;
        call_log().clear();
        k.h.call(func_802AA02C, changes);
        EXPECT_EQ(table.calls()[0].a[0], 0x80330198u);
        // The argument is recorded as an unsigned register value, so it is cast back before
        // comparing with a negative number.
        EXPECT_EQ(static_cast<int32_t>(motion.calls()[0].a[0]), -30);
        const bool picked = status & 0x800;
        EXPECT_EQ(k.word(object + 0x14C), picked ? 1 : 0);
        EXPECT_EQ(k.word(object + 0x88), picked ? 1 : 0);
        ASSERT_EQ(sound.calls().size(), picked ? 1u : 0u);
        if (picked) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x501D8081u);
        }
        const std::vector<fn::Id> steps = {fn::func_802A2320, fn::func_802A3E30, fn::func_802A2348};
        const std::vector<fn::Id> ran = order();
        // Must come before the prefix is built, since begin() + 3 on a shorter vector is undefined
        // behaviour. Only the first three calls are compared because a pick-up adds the sound to
        // the log.
        ASSERT_GE(ran.size(), 3u);
        EXPECT_EQ(std::vector<fn::Id>(ran.begin(), ran.begin() + 3), steps);
    }
}

// Three checks run in turn: the player has to touch the object, the yaw difference has to be above
// 0x6000, and the player's state code at 0x8033B17C then selects 1, 2 or 0.
TEST(Group16_155, ThePlayerStateTest) {
    struct Case {
        uint32_t touch, difference, code, result;
    };
    // 0x6000 itself fails and 0x6001 passes. The neighbouring codes 0x03000886 and 0x03000887 give
    // 2 and 0, so a widened range check would be caught.
    const Case cases[] = {
        {0, 0x7000, 0x018008AA, 0}, {1, 0x6000, 0x018008AA, 0}, {1, 0x6001, 0x018008AA, 1}, {1, 0x7FFF, 0x00800380, 1},
        {1, 0x7FFF, 0x00800457, 1}, {1, 0x7FFF, 0x0080045A, 1}, {1, 0x7FFF, 0x018008AC, 2}, {1, 0x7FFF, 0x03000886, 2},
        {1, 0x7FFF, 0x03000887, 0}, {1, 0x7FFF, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.touch << " " << c.difference << " " << std::hex << c.code);
        ObjectKit k;
        k.w(object + 0xC8, 0x1000);
        k.w(player + 0xC8, 0x9000);
        k.h.rdram.write_words(0x8033B17C, {c.code});
        Fake<fn::func_802A1424> touch{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.touch); }};
        Fake<fn::func_802A11A8> diff{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.difference); }};
        // The argument is a number that matches no record, which shows that the touch check gets
        // the current object from memory and not from a0.
        k.h.args({0x12345678}).sets({reg::v0}).call(func_802AA280, changes);
        EXPECT_EQ(k.h.v0(), c.result);
        EXPECT_EQ(touch.calls()[0].a[0], object);
        EXPECT_EQ(touch.calls()[0].a[1], player);
        if (c.touch) {
            EXPECT_EQ(diff.calls()[0].a[0], 0x1000u);
            EXPECT_EQ(diff.calls()[0].a[1], 0x9000u);
        } else {
            // Without a touch the yaw difference must not even be asked for.
            EXPECT_TRUE(diff.calls().empty());
        }
    }
}

namespace {

// The fakes' lambda captures this, so a kit has to stay where it was built and must not be copied.
// It reads standing at call time, which lets a test choose the answer after construction.
struct RockKit : ObjectKit {
    uint32_t standing = 0;
    Fake<fn::func_802AA280> stands{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, standing); }};
    // The fake has to write memory as well as record the call: the code goes on to use the
    // amplitude and phase, and the expected 1600 and 1024 after a restart depend on them.
    Fake<fn::func_802AA3C8> reset{[](uint8_t* r, velkor_context*) {
        sw(r, object + 0xF8, 1600);
        sw(r, object + 0xF4, 0);
    }};
    Fake<fn::func_803839CC> visibility;
    Fake<fn::func_802CA1E0> sound;
    RockKit() {
        sub16::plant_sine_table(h);
        // Starts nonzero because each platform state tested here must leave this word at 0.
        w(object + 0x50, 0x1234);
    }
};

} // namespace

TEST(Group16_155, ThePlatformStartsRockingWhenThePlayerStandsOnIt) {
    // Both nonzero answers start the rocking; the difference between 1 and 2 matters only later,
    // once the timer has passed 30.
    for (uint32_t s : {0u, 1u, 2u}) {
        RockKit k;
        k.standing = s;
        k.w(object + 0xD0, 500);
        k.h.call(func_802AA3F4, changes);
        EXPECT_EQ(k.word(object + 0xD0), 0);
        EXPECT_EQ(k.word(object + 0x14C), s ? 1 : 0);
        EXPECT_EQ(k.reset.calls().size(), s ? 1u : 0u);
        EXPECT_EQ(k.visibility.calls().size(), 1u);
        EXPECT_EQ(k.word(object + 0x50), 0);
    }
}

// The pitch is minus the sine of the phase times the amplitude, computed before the amplitude
// drops by 8. A phase of 0x4000 is a quarter turn with sine 1, so 1600 gives -1600; 0xC000 has
// sine -1, so 1000 gives 1000. The phase grows by 1024 a frame, which makes a half cycle of 0x8000
// last 32 frames.
TEST(Group16_155, RockingDecaysAndTheSoundMarksEachHalfCycle) {
    struct Case {
        int32_t phase, amplitude, timer;
        int32_t pitch, amplitude_after, state_after;
        bool sound;
    };
    // Rocking stops only when the amplitude falls below 0: 7 drops to -1 and returns to state 0,
    // while 8 drops to 0 and keeps state 1. With timer 0 the pitch still uses the old amplitude of
    // 1000, and 1600 is stored afterwards.
    const Case cases[] = {
        {0x4000, 1600, 5, -1600, 1592, 1, false},
        {0xC000, 1000, 5, 1000, 992, 1, false},
        {0x8000, 1000, 5, 0, 992, 1, true},
        {0x10000, 1000, 5, 0, 992, 1, true},
        {0x4000, 7, 5, -7, -1, 0, false},
        {0x4000, 8, 5, -8, 0, 1, false},
        {0x4000, 1000, 0, -1000, 1600, 1, false},
        {0x2000, 1000, 5, -707, 992, 1, false},   // -0.7071 x 1000 truncates toward 0
        {0x4000, 1000, 30, -1000, 992, 1, false}, // 30 frames: not yet above 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.phase << std::dec << " " << c.amplitude << " " << c.timer);
        RockKit k;
        k.w(object + 0x14C, 1);
        k.w(object + 0x154, c.timer);
        k.w(object + 0xF4, c.phase);
        k.w(object + 0xF8, c.amplitude);
        k.h.call(func_802AA3F4, changes);
        EXPECT_EQ(k.word(object + 0xD0), c.pitch);
        EXPECT_EQ(k.word(object + 0xF8), c.amplitude_after);
        EXPECT_EQ(k.word(object + 0x14C), c.state_after);
        // The phase word is not wrapped at a full turn, so 0x10000 becomes 0x10400. With timer 0
        // it restarts from 0 before the step is added.
        EXPECT_EQ(k.word(object + 0xF4), (c.timer == 0 ? 0 : c.phase) + 1024);
        EXPECT_EQ(k.sound.calls().size(), c.sound || c.timer == 0 ? 1u : 0u);
        // No timer here exceeds 30, so the player's state must not be looked at yet.
        EXPECT_TRUE(k.stands.calls().empty());
    }
}

// With the timer above 30, answer 0 leaves timer and state alone, and answer 1 clears the timer
// and restarts the swing. Answer 2 tips the platform into state 2, but only if the player is more
// than 160 higher; at exactly 260 it acts like answer 1.
TEST(Group16_155, AfterThirtyFramesThePlayersStateKeepsOrTipsThePlatform) {
    struct Case {
        uint32_t standing;
        float player_y;
        int32_t state_after, timer_after;
        size_t sounds;
    };
    // the platform at height 100: the player must be above 260
    const Case cases[] = {
        // a cleared timer resets the phase to 0, which plays the rocking sound
        {0, 300.0f, 1, 31, 0}, {1, 300.0f, 1, 0, 1}, {2, 300.0f, 2, 31, 1},
        {2, 260.0f, 1, 0, 1},  {1, 100.0f, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.standing << " " << c.player_y);
        RockKit k;
        k.standing = c.standing;
        k.w(object + 0x14C, 1);
        k.w(object + 0x154, 31);
        k.w(object + 0xF4, 0x4000);
        k.w(object + 0xF8, 1000);
        k.h.rdram.write_f32(object + 0xA4, 100.0f);
        k.h.rdram.write_f32(player + 0xA4, c.player_y);
        k.h.call(func_802AA3F4, changes);
        EXPECT_EQ(k.word(object + 0x14C), c.state_after);
        EXPECT_EQ(k.word(object + 0x154), c.timer_after);
        EXPECT_EQ(k.sound.calls().size(), c.sounds);
        // A cleared timer brings the full amplitude back. Otherwise the usual decay applies, 1000
        // - 8 = 992, even on the frame that starts the tipping.
        EXPECT_EQ(k.word(object + 0xF8), c.timer_after == 0 ? 1600 : 992);
    }
}

// Each frame lowers the speed by 128 and then adds it to the pitch. From -0x3F00 with speed -128
// the speed becomes -256 and the pitch lands exactly on -0x4000, which does not finish the fall.
// With speed -200 it becomes -328 and overshoots, so the pitch is held at -0x4000, the speed is
// zeroed and state 3 begins.
TEST(Group16_155, TippingOverAQuarterTurn) {
    struct Case {
        int32_t pitch, speed;
        int32_t pitch_after, speed_after, state_after;
        bool done;
    };
    for (const Case& c : {Case{0, 0, -128, -128, 2, false}, Case{-0x3F00, -128, -0x4000, -256, 2, false}, Case{-0x3F00, -200, -0x4000, 0, 3, true}}) {
        SCOPED_TRACE(c.pitch);
        RockKit k;
        k.w(object + 0x14C, 2);
        k.w(object + 0xD0, c.pitch);
        k.w(object + 0x114, c.speed);
        Fake<fn::func_802A05B4> set9c;
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_802A50FC> effect;
        k.h.call(func_802AA3F4, changes);
        EXPECT_EQ(model.calls()[0].a[0], 58u);
        EXPECT_EQ(set9c.calls().size(), 1u);
        EXPECT_EQ(k.word(object + 0xD0), c.pitch_after);
        EXPECT_EQ(k.word(object + 0x114), c.speed_after);
        EXPECT_EQ(k.word(object + 0x14C), c.state_after);
        ASSERT_EQ(effect.calls().size(), c.done ? 1u : 0u);
        for (const auto& call : effect.calls()) EXPECT_EQ(call.a[0], 1u); // effect kind 1
        EXPECT_EQ(k.sound.calls().size(), c.done ? 1u : 0u);
        EXPECT_EQ(k.visibility.calls().size(), 1u);
        EXPECT_EQ(k.word(object + 0x50), 0);
    }
    RockKit k;
    // State 3 is the fallen platform: visibility is still updated and the word at 0x50 still
    // cleared.
    k.w(object + 0x14C, 3);
    k.h.call(func_802AA3F4, changes);
    EXPECT_EQ(k.visibility.calls().size(), 1u);
    EXPECT_EQ(k.word(object + 0x50), 0);
}

TEST(Group16_155, TheGrabbingChildReadsItsParentAgainAfterTheHold) {
    // A callee may change the current object; the yaw and the removal then follow the new one's parent.
    constexpr uint32_t other = 0x80301000, other_parent = 0x80301400;
    ObjectKit k;
    k.w(parent + 0x88, 1);
    k.w(parent + 0xC8, 0x1111);
    // The high byte is 0 and the low byte 1, so this parent counts as inactive although the
    // halfword is not zero.
    k.h.rdram.write({parent + 0x74}, {0, 1});
    k.w(other + 0x68, static_cast<int32_t>(other_parent));
    k.w(other_parent + 0xC8, 0x2222);
    // Switches the current object in the middle of the call, so a pointer kept from before the
    // hold would give the wrong yaw and remove the wrong object.
    Fake<fn::func_802A27B0> hold{[](uint8_t* r, velkor_context*) { sw(r, 0x80361160, other); }};
    Fake<fn::func_802A0568> remove;
    // Lists the second object and the pointer word that the fake overwrites, neither of which is
    // in the shared list.
    k.h.call(func_802A958C, {{object, 0x260}, {other, 0x260}, {0x80361160, 4}});
    ASSERT_EQ(hold.calls().size(), 1u);
    EXPECT_EQ(k.h.rdram.word(other + 0xC8), 0x2222u);
    ASSERT_EQ(remove.calls().size(), 1u);
    EXPECT_EQ(remove.calls()[0].a[0], other);
}
