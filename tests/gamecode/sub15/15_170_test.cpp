// Object routines: animated sub-states, proximity spawns, swinging angles.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// The word at this address and the one at primary_object are pointers, not objects: with_active
// stores obj and primary there, and the fields are then reached as offsets from the stored values.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
// The gaps between these addresses leave room for the field offsets used below. ColumnOfTen needs
// the most: 10 x 0x260 = 0x17C0 bytes from child, ending at 0x803157C0.
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t child = 0x80314000;

// Fills both pointer slots and the timer word at +0x154 of obj, and must run before the routine is
// called. The signed timer is stored as its 32-bit pattern and read back with the opposite cast.
Harness& with_active(Harness& h, int32_t timer) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(primary_object, {primary});
    h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(timer)});
    return h;
}

void position(Harness& h, uint32_t o, float x, float y, float z) {
    h.rdram.write_f32(o + 0xA0, x);
    h.rdram.write_f32(o + 0xA4, y);
    h.rdram.write_f32(o + 0xA8, z);
}

} // namespace

// One call per row: the sub-state at +0xF4 picks the branch, and the rows fix which of the flags,
// the animation end, the frame and the timer that branch listens to.
TEST(Group15_170, HoppingSubStates) {
    struct Case {
        const char* name;
        int32_t sub;
        int16_t frame;
        // Bit 0 of flags is what lands the object: 0xFFFE leaves sub-state 2 running although
        // every other low bit is set, while 1 moves it to 0.
        uint32_t flags, ended;
        int32_t timer;
        uint32_t entry; // 0: none
        // Expected +0xB8 and +0xB0 after the call. They start at 9 and 8, so a row with 9.0f or
        // 8.0f states that the routine left that field alone; "walks" expects a new speed but the
        // old vertical speed.
        float speed, vspeed;
        int32_t sub_after;
        int16_t frame_after;
        bool sound;
        bool starts = false; // the entry is not the animation running, so the call starts it
    };
    // The walk in sub-state 4 ends by a strict comparison: timer 60 stays in 4, timer 61 goes to 0
    // with speed 0. Its animation end is ignored, as "walks" passes ended = 1 and goes on.
    // Sub-state 5 runs the same entry at half the speed and shows no such limit, staying at timer
    // 99.
    const Case cases[] = {
        {"hop at frame 5", 1, 5, 0, 0, 0, 1, 20.0f, 40.0f, 1, 5, false},
        {"hop at frame 6", 1, 6, 0, 0, 0, 1, 9.0f, 8.0f, 1, 6, false},
        // The hop goes by the frame read before the call, which sets it one before the start.
        {"hop at frame 5 as the animation starts", 1, 5, 0, 0, 0, 1, 20.0f, 40.0f, 1, -1, false, true},
        {"hop ends", 1, 4, 0, 1, 0, 1, 9.0f, 8.0f, 2, 4, true},
        {"in the air", 2, 0, 0xFFFE, 1, 0, 2, 9.0f, 8.0f, 2, 0, false},
        {"lands", 2, 0, 1, 0, 0, 2, 0.0f, 0.0f, 0, 0, false},
        {"turn runs", 3, 0, 1, 0, 0, 3, 9.0f, 8.0f, 3, 0, false},
        {"turn ends", 3, 0, 0, 1, 0, 3, 9.0f, 8.0f, 0, 0, false},
        {"walks", 4, 7, 0, 1, 60, 4, 10.0f, 8.0f, 4, 7, false},
        {"walk ends after frame 60", 4, 7, 0, 0, 61, 4, 0.0f, 8.0f, 0, 0, false},
        {"slow walk", 5, 7, 0, 1, 99, 4, 5.0f, 8.0f, 5, 7, false},
        {"idle", 0, 5, 1, 1, 99, 0, 9.0f, 8.0f, 0, 5, false},
        {"other", 6, 5, 1, 1, 99, 0, 9.0f, 8.0f, 6, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The animation of entry a0 (a token at +0x3C); a new one starts at frame 0 - 1.
        auto token = [](uint32_t entry) { return 0x80330000 + 4 * entry; };
        // The fake has to keep state as a running animation would: a repeated request for the same
        // entry must not touch the frame, or the rows with frames 5, 6 and 7 would lose the value
        // they expect back.
        Fake<fn::func_8029F464> animation([&](uint8_t* rdram, velkor_context* ctx) {
            if (lw(rdram, obj + 0x3C) != token(gpr(ctx, reg::a0))) {
                sw(rdram, obj + 0x3C, token(gpr(ctx, reg::a0)));
                sh(rdram, obj + 0x40, static_cast<uint16_t>(-1));
            }
        });
        Fake<fn::func_8029FF04> end(gives(c.ended));
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        with_active(h, c.timer);
        // Sub-state, frame and token must be in memory before the call, because the routine and
        // the animation fake both read them.
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.sub)});
        half(h, obj + 0x40, c.frame);
        // Zero equals no token, so a row with starts set makes the fake see a change and write
        // frame -1. For the other rows the entry's own token is stored, for example 0x80330004 for
        // entry 1, and the frame survives.
        h.rdram.write_words(obj + 0x3C, {c.starts ? 0 : token(c.entry)});
        h.rdram.write_f32(obj + 0xB0, 8.0f);
        h.rdram.write_f32(obj + 0xB8, 9.0f);
        // Six bytes from +0x3C take in the token word and the halfword frame at +0x40, both
        // written by the animation fake.
        h.args({c.flags}).call(func_802EE268, {{obj + 0x3C, 6}, {obj + 0xB0, 4}, {obj + 0xB8, 4}, {obj + 0xF4, 4}});
        // This must stop the test on a mismatch, because the next check indexes the first recorded
        // call. Entry 0 demands that the animation routine is not called at all.
        ASSERT_EQ(animation.calls().size(), c.entry ? 1u : 0u);
        if (c.entry) {
            EXPECT_EQ(animation.calls()[0].a[0], c.entry);
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vspeed);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF4)), c.sub_after);
        // The halfword is read back as signed so that 0xFFFF compares equal to the -1 of the row
        // where the animation starts.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x40)), c.frame_after);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x306D2081u);
        }
    }
}

// The conditions are told apart by how many distance tests run: a row that fails on the 800
// radius, the height or the timer stops after one, and the 12000 radius is asked only once those
// have passed.
TEST(Group15_170, SpawnsWhileThePrimaryObjectKeepsAway) {
    struct Case {
        const char* name;
        int32_t timer;
        uint32_t near800, near12000;
        float primary_y;
        // A spawn needs a draw below two thirds: 0.66 passes and 0.6667 does not. The failing row
        // still expects two distance tests, so the draw does not save the second one.
        float draw;
        int32_t timer_after;
        size_t spawned;
        size_t tests;
    };
    // Timers 64, 128, 256 and 0 are multiples of 64 and reach the second test, while 65 does not.
    // Timer 256 is also stored back as 0, and the spawn still happens in that call. Height is a
    // strict comparison: the primary object at 100.5 blocks the spawn over an object at 100, and
    // at exactly 100 it does not.
    const Case cases[] = {
        {"spawns", 64, 0, 1, 50.0f, 0.66f, 64, 1, 2},
        {"timer 256 wraps and spawns", 256, 0, 1, 50.0f, 0.0f, 0, 1, 2},
        {"draw 2/3 or more", 0, 0, 1, 50.0f, 0.6667f, 0, 0, 2},
        {"too near", 0, 1, 1, 50.0f, 0.0f, 0, 0, 1},
        {"higher than the object", 0, 0, 1, 100.5f, 0.0f, 0, 0, 1},
        {"level with the object", 0, 0, 1, 100.0f, 0.0f, 0, 1, 2},
        {"between the 64 frames", 65, 0, 1, 50.0f, 0.0f, 65, 0, 1},
        {"beyond 12000", 128, 0, 0, 50.0f, 0.0f, 128, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tests = 0;
        // One fake answers both distance tests, so the radius in a3 has to choose the result; a
        // single fixed value could not express "outside 800 but inside 12000".
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) {
            const bool far_test = gpr(ctx, reg::a3) == 12000;
            ++tests;
            set_gpr(ctx, reg::v0, far_test ? c.near12000 : c.near800);
        });
        // The draw goes back in float register 0, where a MIPS routine returns a float.
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.draw); });
        Fake<fn::func_8029EDCC> make(gives(child));
        Harness h;
        with_active(h, c.timer);
        position(h, obj, 1.0f, 100.0f, 3.0f);
        // The primary object's height is taken from +0x24, not from the +0xA4 used for the active
        // object, so position() would not set the value compared here.
        h.rdram.write_f32(primary + 0x24, c.primary_y);
        h.rdram.write_words(obj + 0x144, {0x55});
        h.call(func_802EF0E8, {{obj + 0x154, 4}, {child + 0x144, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x154)), c.timer_after);
        ASSERT_EQ(within.calls().size(), c.tests);
        // The near radius must be asked first. In the "too near" row it ends the routine, and no
        // 12000 test may follow.
        EXPECT_EQ(within.calls()[0].a[3], 800u);
        // The first two floats travel in f12 and f14, and the third in a2 as raw bits, which is
        // why z is compared through f32_to_bits.
        EXPECT_EQ(within.calls()[0].f12, 1.0f);
        EXPECT_EQ(within.calls()[0].f14, 100.0f);
        EXPECT_EQ(within.calls()[0].a[2], f32_to_bits(3.0f));
        if (c.tests == 2) {
            EXPECT_EQ(within.calls()[1].a[3], 12000u);
        }
        ASSERT_EQ(make.calls().size(), c.spawned);
        if (c.spawned) {
            EXPECT_EQ(make.calls()[0].a[0], obj);
            EXPECT_EQ(make.calls()[0].a[1], 180u);
            EXPECT_EQ(make.calls()[0].a[2], 0x13003A58u);
            // The word at +0x144 is handed on to the new object; 0x55 is set on obj alone, so
            // finding it in the child proves the copy.
            EXPECT_EQ(h.rdram.word(child + 0x144), 0x55u);
        }
    }
}

// Speed becomes 28 when the floor's x and z normal components are both zero, and otherwise keeps
// its 3. The sound, rumble and hide calls do not depend on that choice.
TEST(Group15_170, MoverOnFlatFloor) {
    constexpr uint32_t floor = 0x8038BE30;
    struct Case {
        const char* name;
        bool has_floor;
        float nx, nz;
        float speed;
    };
    // Negative zero counts as flat, so the components are compared as floats and not as bit
    // patterns. The "no floor" row has flat components too, which leaves the null floor pointer as
    // the one reason for its speed to stay at 3.
    const Case cases[] = {
        {"flat", true, 0.0f, 0.0f, 28.0f},
        {"flat with negative zero", true, -0.0f, 0.0f, 28.0f},
        {"sloped in x", true, 0.01f, 0.0f, 3.0f},
        {"sloped in z", true, 0.0f, -0.01f, 3.0f},
        {"no floor", false, 0.0f, 0.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The move changes x from 1 to 11, so any later call that used the position from before
        // the move would show 1 in its arguments.
        Fake<fn::func_802E4E90> move([](uint8_t* rdram, velkor_context*) { swc1(rdram, obj + 0xA0, 11.0f); });
        // The floor comes back through the pointer passed in a3, with 0 for none, while the float
        // result is a separate value. The routine therefore has to check the stored pointer before
        // it reads the normal.
        Fake<fn::func_803814B8> ground([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), c.has_floor ? floor : 0);
            set_f32(ctx, 0, -5.0f);
        });
        Fake<fn::func_802EEA24> collision;
        Fake<fn::func_8027F9F0> rumble;
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802E5360> hide;
        Harness h;
        with_active(h, 0);
        position(h, obj, 1.0f, 2.0f, 3.0f);
        h.rdram.write_f32(obj + 0xB8, 3.0f);
        h.rdram.write_f32(floor + 0x10, c.nx);
        // A y component of 1 makes the first row a level floor. It stays at 1 in the sloped rows
        // too, so x and z alone make the difference.
        h.rdram.write_f32(floor + 0x14, 1.0f);
        h.rdram.write_f32(floor + 0x18, c.nz);
        call_log().clear();
        h.call(func_802EF274, {{obj + 0xA0, 4}, {obj + 0xB8, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        // Six calls are expected in every row, the one without a floor included; the indexes below
        // rely on this count.
        ASSERT_EQ(call_log().size(), 6u);
        EXPECT_EQ(call_log()[0].callee, fn::func_802E4E90);
        EXPECT_EQ(call_log()[1].callee, fn::func_803814B8);
        // The ground query sees the moved x of 11 with the untouched y and z, so the move has to
        // come before it.
        EXPECT_EQ(call_log()[1].f12, 11.0f);
        EXPECT_EQ(call_log()[1].f14, 2.0f);
        EXPECT_EQ(call_log()[1].a[2], f32_to_bits(3.0f));
        EXPECT_EQ(call_log()[2].callee, fn::func_802EEA24);
        EXPECT_EQ(call_log()[3].callee, fn::func_8027F9F0);
        // With an integer as first argument, the three floats follow in a1 to a3 as bits instead
        // of in f12 and f14.
        EXPECT_EQ(call_log()[3].a, (std::array<uint32_t, 4>{4, f32_to_bits(11.0f), f32_to_bits(2.0f), f32_to_bits(3.0f)}));
        EXPECT_EQ(call_log()[4].callee, fn::func_802CA190);
        EXPECT_EQ(call_log()[4].a[0], 0x400A0001u);
        EXPECT_EQ(call_log()[5].callee, fn::func_802E5360);
        EXPECT_EQ(call_log()[5].a[0], obj);
        EXPECT_EQ(call_log()[5].a[1], 3000u);
    }
}

// Two set-up routines share the test. The first runs in its own block, so its Harness is gone
// before the second one is built.
TEST(Group15_170, SetUps) {
    {
        Harness h;
        with_active(h, 0);
        position(h, obj, 1.5f, 2.5f, 3.5f);
        // Nonzero values go into the fields the routine must clear, since a zero already there
        // would hide a missing write.
        h.rdram.write_f32(obj + 0xB8, 9.0f);
        h.rdram.write_words(obj + 0xC8, {0x1234});
        // The 0x14 bytes from +0x164 hold the saved position in three floats and the two constants
        // at +0x170 and +0x174.
        h.call(func_802EF34C, {{obj + 0xB8, 4}, {obj + 0xC8, 4}, {obj + 0xE4, 4}, {obj + 0x164, 0x14}});
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), 5.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0x170), 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x174), 2.0f);
        // The current position is saved at +0x164 to +0x16C in the order x, y, z.
        EXPECT_EQ(h.rdram.f32(obj + 0x164), 1.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0x168), 2.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0x16C), 3.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0u);
    }
    Harness h;
    with_active(h, 0);
    position(h, obj, 1.5f, 2.5f, 3.5f);
    h.rdram.write_words(obj + 0xF4, {7, 8});
    h.call(func_802EF820, {{obj + 0xF4, 8}, {obj + 0x168, 4}});
    // This routine saves the height alone, in the same slot that holds y in the saved position
    // above; the sub-state word and the one after it go back to 0.
    EXPECT_EQ(h.rdram.f32(obj + 0x168), 2.5f);
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 0u);
    EXPECT_EQ(h.rdram.word(obj + 0xF8), 0u);
}

// +0xD4 swings around its base with the sine times 8192 and +0xD0 around its own with the cosine
// times 2048. The flag turns the sine term's sign: at timer 16, 100 + 8192 = 8292 becomes 100 -
// 8192 = -8092, while +0xD0 stays -50.
TEST(Group15_170, SwingWithTheTimer) {
    struct Case {
        int32_t timer, flag;
        int32_t d4, d0;
        // Timer 64 completes the turn: it is stored back as 0 and the sound plays, whereas timer 0
        // gives the same angles in silence.
        int32_t timer_after;
        bool sound;
    };
    // a = t x 1024: t = 16 is a quarter turn (sin 1, cos 0); t = 64 the same angle as t = 0.
    // Bases 100 (+0xF4) and -50 (+0xF8); -0.5 + 100 etc. truncate toward zero.
    const Case cases[] = {
        {0, 0, 100, 1998, 0, false},
        {16, 0, 8292, -50, 16, false},
        {16, 1, -8092, -50, 16, false},
        {32, 1, 100, -2098, 32, false},
        {64, 0, 100, 1998, 0, true},
        {40, 0, -5692, -1498, 40, false}, // negative values truncate toward zero
        {63, 0, 100 + static_cast<int32_t>(-0.09801714f * 8192.0f), 0, 63, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        with_active(h, c.timer);
        // The sine table has to be in memory before the call, and the expected values below are
        // read from it as well.
        plant_sine(h);
        h.rdram.write_words(obj + 0xF4, {100, static_cast<uint32_t>(-50)});
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.flag)});
        h.call(func_802EF66C, {{obj + 0xD0, 8}, {obj + 0x154, 4}});
        // The 16-bit cast performs the wrap: 64 x 1024 = 65536 becomes 0.
        const uint16_t a = static_cast<uint16_t>(c.timer * 1024);
        // Dropping four bits turns the angle into one of 4096 table entries of four bytes. The
        // cosine reads 0x1000 bytes further on, which is 1024 entries or a quarter turn: timer 16
        // gives entry 1024, sine 1 and cosine 0.
        const float s = h.rdram.f32(0x80386000 + 4 * (a >> 4)), co = h.rdram.f32(0x80387000 + 4 * (a >> 4));
        const float swing = s * 8192.0f;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD4)),
                  static_cast<int32_t>(c.flag ? 100.0f - swing : 100.0f + swing));
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD0)), static_cast<int32_t>(co * 2048.0f + -50.0f));
        // Timer 63 is checked against the formula alone; the literal results are compared for the
        // other rows.
        if (c.timer != 63) {
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD4)), c.d4);
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD0)), c.d0);
        }
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x154)), c.timer_after);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30750081u);
        }
    }
}

// Ten objects come from one call, starting at height 4600 and 460 apart downward.
TEST(Group15_170, ColumnOfTen) {
    uint32_t next = child;
    Fake<fn::func_8029EDCC> make([&](uint8_t*, velkor_context* ctx) {
        // The current address is returned first and then advanced, so the children lie 0x260 apart
        // and the loop below can find child i at child + 0x260 * i.
        set_gpr(ctx, reg::v0, next);
        next += 0x260;
    });
    Harness h;
    with_active(h, 0);
    h.call(func_802EFE64, {{child, 10 * 0x260}});
    ASSERT_EQ(make.calls().size(), 10u);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(make.calls()[i].a[0], obj);
        EXPECT_EQ(make.calls()[i].a[1], 225u);
        EXPECT_EQ(make.calls()[i].a[2], 0x13003B98u);
        EXPECT_EQ(h.rdram.f32(child + 0x260 * i + 0xA4), static_cast<float>(4600 - 460 * static_cast<int32_t>(i)));
    }
    // The last height is repeated as a plain number, independent of the loop's formula: 4600 - 9 x
    // 460 = 460, so the column stops one step above 0.
    EXPECT_EQ(h.rdram.f32(child + 0x260 * 9 + 0xA4), 460.0f);
}

// Mode 0x83 shares its low bits with 3 and must still request the sound, so the whole byte is
// compared and not a masked part of it.
TEST(Group15_170, SoundUnlessTheCameraModeIs3) {
    for (const uint8_t mode : {uint8_t{3}, uint8_t{2}, uint8_t{0x83}}) {
        Fake<fn::func_8031EB00> request;
        Harness h;
        h.rdram.write_words(0x8033CBD0, {0x80340000});
        // The word at 0x8033CBD0 leads to this block, whose first byte is the mode. The three
        // bytes after it are 3 in every run, so a read of the wrong byte would silence modes 2 and
        // 0x83.
        h.rdram.write(0x80340000, {mode, 3, 3, 3});
        h.call(func_802F0950);
        ASSERT_EQ(request.calls().size(), mode == 3 ? 0u : 1u);
        if (mode != 3) {
            EXPECT_EQ(request.calls()[0].a[0], 0x60104001u);
            EXPECT_EQ(request.calls()[0].a[1], 0x803331F0u);
        }
    }
}
