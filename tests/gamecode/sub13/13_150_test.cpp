// Action routines at 0x802B473C-0x802B5FEC.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
constexpr uint32_t obj = 0x8033D488 + 0x260 * 12;
uint32_t bits(float f) { return f32_to_bits(f); }
// Fills three words in a row: the action at +0x14C, the sub-step at +0x150 and the timer at
// +0x154. The default timer 5 keeps a test clear of the behaviour that belongs to a timer of 0.
void plant(Harness& h, uint32_t action, uint32_t sub, int32_t timer = 5) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(obj + 0x14C, {action, sub, static_cast<uint32_t>(timer)});
}
uint32_t action(Harness& h) { return h.rdram.word(obj + 0x14C); }
uint32_t sub(Harness& h) { return h.rdram.word(obj + 0x150); }
} // namespace

TEST(Group13_150, RandomChooser) {
    struct Case {
        // A flag other than 0, negative ones included, forces action 14 and is cleared. A flag of
        // 0 becomes 1 and lets the remaining fields decide.
        int16_t flag;
        // Bit 1 must be set for the distance to matter. 0xFFFFFFFD has every other bit and still
        // gives action 14.
        uint32_t flags;
        // Below 600 the draw picks 16 or 9, and 0.5 itself falls to 9. From 600 on, action 13
        // needs a draw below 0.5 and a reach strictly between 500 and 2000, otherwise the action
        // is 7.
        float distance, reach, r;
        uint32_t action;
        int16_t next_flag;
    };
    // Near below 600; far limit 2000.
    const Case cases[] = {
        {3, 2, 100, 1000, 0.25f, 14, 0},      {0, 0xFFFFFFFD, 100, 1000, 0.25f, 14, 1},
        {0, 2, 599, 1000, 0.25f, 16, 1},      {0, 2, 599, 1000, 0.5f, 9, 1},
        {0, 2, 600, 1000, 0.25f, 13, 1},      {0, 2, 600, 1000, 0.5f, 7, 1},
        {0, 2, 600, 500, 0.25f, 7, 1},        {0, 2, 600, 500.5f, 0.25f, 13, 1},
        {0, 2, 600, 2000, 0.25f, 7, 1},       {0, 2, 600, 1999, 0.25f, 13, 1},
        {-1, 2, 600, 1999, 0.25f, 14, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.r); });
        Harness h;
        plant(h, 3, 0);
        h.rdram.write_f32(0x80337AC0, 600.0f);
        h.rdram.write_f32(0x80337AC4, 2000.0f);
        write_s16(h, obj + 0x110, c.flag);
        h.rdram.write_words(obj + 0xF4, {c.flags});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(obj + 0xFC, c.reach);
        h.call(func_802B473C, {{obj + 0x14C, 4}, {obj + 0x110, 2}});
        // One draw is expected in all the cases, also where the flag alone settles the action.
        // Moving the draw into a branch would fail here.
        EXPECT_EQ(random.calls().size(), 1u);
        EXPECT_EQ(action(h), c.action) << c.flag << " " << c.distance << " " << c.reach << " " << c.r;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x110)), c.next_flag);
    }
}

TEST(Group13_150, ToggleChooser) {
    struct Case {
        int16_t flag, toggle;
        // Names the routine expected to run. Only flag 0 leads to one, and toggle then chooses
        // which. The flag becomes 1 afterwards.
        int routine; // 0 none, 1 func_802B4A1C, 2 func_802B48D4
        uint32_t action;
        int16_t next;
    };
    // The action stays 3 in the first two cases because the faked routines change nothing. Flag 1
    // gives action 14 and returns to 0, while flag 2 does nothing at all.
    const Case cases[] = {{0, 1, 1, 3, 1}, {0, 0, 2, 3, 1}, {1, 1, 0, 14, 0}, {2, 0, 0, 3, 2}};
    for (const Case& c : cases) {
        Fake<fn::func_802B4A1C> first;
        Fake<fn::func_802B48D4> second;
        Harness h;
        plant(h, 3, 0);
        write_s16(h, obj + 0x110, c.flag);
        write_s16(h, obj + 0x106, c.toggle);
        h.call(func_802B4A3C, {{obj + 0x14C, 4}, {obj + 0x110, 2}});
        EXPECT_EQ(first.calls().size(), c.routine == 1 ? 1u : 0u);
        EXPECT_EQ(second.calls().size(), c.routine == 2 ? 1u : 0u);
        EXPECT_EQ(action(h), c.action);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x110)), c.next);
    }
}

TEST(Group13_150, FallReset) {
    struct Case {
        float speed, y;
        bool reset;
    };
    // Home y 100: reset below -200 while falling.
    const Case cases[] = {{-1.0f, -200.5f, true}, {-1.0f, -200.0f, false}, {0.0f, -900.0f, false}, {-0.5f, -900.0f, true}};
    // Both limits are strict: -200 itself does not reset, and neither does speed 0 at height -900.
    for (const Case& c : cases) {
        Harness h;
        plant(h, 0, 0);
        h.rdram.write_f32(obj + 0xA0, 11.0f);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xA8, 22.0f);
        h.rdram.write_f32(obj + 0xB0, c.speed);
        h.rdram.write_f32(obj + 0xB8, 33.0f);
        h.rdram.write_f32(obj + 0x168, 100.0f);
        h.call(func_802B4AF4, {{obj + 0xA0, 12}, {obj + 0xB0, 4}, {obj + 0xB8, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.reset ? 0.0f : 11.0f);
        // The new height is 2100, which is 2000 above the home height planted at +0x168.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.reset ? 2100.0f : c.y);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.reset ? 0.0f : 22.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.reset ? 0.0f : c.speed);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.reset ? 0.0f : 33.0f);
    }
}

TEST(Group13_150, Jump) {
    struct Case {
        uint32_t sub;
        int32_t variant;
        uint32_t flags;
        // One value answers for three fakes: func_802B53F4, func_802B5444 and func_8029FF04. Which
        // of them is asked depends on the sub-step.
        uint32_t answer;
        float speed;
        uint32_t next_sub, action, next_flags;
        bool resets;
    };
    // The take-off speed is 70 only when variant 2 and bit 0x10000 come together; either one
    // missing gives 80. Landing clears that bit and keeps the rest, so 0x10002 becomes 2.
    const Case cases[] = {
        {0, 2, 0x10000, 1, 70.0f, 1, 5, 0x10000, false}, {0, 1, 0x10000, 1, 80.0f, 1, 5, 0x10000, false},
        {0, 2, 0x0, 1, 80.0f, 1, 5, 0, false},           {0, 2, 0x10000, 0, 9.0f, 0, 5, 0x10000, false},
        {1, 2, 0x10002, 1, 9.0f, 2, 5, 0x2, true},       {1, 1, 0x10002, 1, 9.0f, 2, 19, 0x2, false},
        {1, 1, 0x10002, 0, 9.0f, 1, 5, 0x10002, false},  {2, 1, 0, 1, 9.0f, 2, 0, 0, false},
        {7, 1, 0, 0, 9.0f, 7, 5, 0, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802B53F4> ready([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); });
        Fake<fn::func_802B5554> take_off;
        // The real routine is the one FallReset covers. Faked here, it changes nothing, so the
        // zero expected at +0xB8 after landing must come from the jump routine itself.
        Fake<fn::func_802B4AF4> reset;
        Fake<fn::func_802B5444> landed([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); });
        Fake<fn::func_802B4184> land;
        Fake<fn::func_8029FF04> ended([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); });
        Harness h;
        plant(h, 5, c.sub);
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.variant)});
        // Writes two words: the flags at +0xF4 and a marker 0x44 at +0xF8, which only a take-off
        // may clear.
        h.rdram.write_words(obj + 0xF4, {c.flags, 0x44});
        h.rdram.write_f32(obj + 0xB0, 9.0f);
        h.rdram.write_f32(obj + 0xB8, 12.0f);
        h.call(func_802B55CC, {{obj + 0xB0, 4}, {obj + 0xB8, 4}, {obj + 0xF4, 8}, {obj + 0x14C, 8}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.speed);
        EXPECT_EQ(sub(h), c.next_sub) << c.sub;
        EXPECT_EQ(action(h), c.action) << c.sub;
        EXPECT_EQ(h.rdram.word(obj + 0xF4), c.next_flags);
        EXPECT_EQ(reset.calls().size(), c.resets ? 1u : 0u);
        // Restates the rule for sub-step 0: nothing happens until the answer is nonzero, and then
        // the take-off call, the new speed and the cleared +0xF8 come together.
        const bool took_off = c.sub == 0 && c.answer != 0;
        EXPECT_EQ(take_off.calls().size(), took_off ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(obj + 0xF8), took_off ? 0u : 0x44u);
        const bool landed_now = c.sub == 1 && c.answer != 0;
        EXPECT_EQ(land.calls().size(), landed_now ? 1u : 0u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), landed_now ? 0.0f : 12.0f);
        // Sub-step 7 is handled like 2, so a value past the last step still asks whether the
        // animation has ended.
        EXPECT_EQ(ended.calls().size(), c.sub >= 2 ? 1u : 0u);
    }
}

TEST(Group13_150, TwoAnimations) {
    struct Case {
        uint32_t sub;
        int32_t timer, count;
        uint32_t ended;
        int32_t next_count;
        uint32_t next_sub, action, animation;
    };
    // In sub-step 0 a timer of 0 clears the count first, and an ended animation then adds one, so
    // 7 becomes 0 and then 1. The step advances once the count is above 0: from -1 it only reaches
    // 0 and stays.
    const Case cases[] = {{0, 0, 7, 0, 0, 0, 5, 23}, {0, 0, 7, 1, 1, 1, 5, 23}, {0, 3, 0, 0, 0, 0, 5, 23},
                          {0, 3, -1, 1, 0, 0, 5, 23}, {1, 3, 4, 1, 4, 1, 11, 24}, {1, 3, 4, 0, 4, 1, 5, 24},
                          {2, 3, 4, 1, 4, 2, 5, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_8029F4B4> animate;
        Fake<fn::func_8029FF04> ended([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.ended); });
        Harness h;
        plant(h, 5, c.sub, c.timer);
        h.rdram.write_words(obj + 0xF8, {static_cast<uint32_t>(c.count)});
        h.rdram.write_f32(obj + 0xB8, 12.0f);
        h.call(func_802B58BC, {{obj + 0xB8, 4}, {obj + 0xF8, 4}, {obj + 0x14C, 8}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF8)), c.next_count) << c.sub << " " << c.timer;
        EXPECT_EQ(sub(h), c.next_sub);
        EXPECT_EQ(action(h), c.action);
        // Sub-step 2 plays nothing and changes nothing but the speed, even when the fake reports
        // an end.
        ASSERT_EQ(animate.calls().size(), c.animation != 0 ? 1u : 0u);
        if (c.animation != 0) {
            EXPECT_EQ(animate.calls()[0].a[0], c.animation);
        }
    }
}

TEST(Group13_150, Charge) {
    struct Case {
        uint32_t sub;
        // count is planted at +0xF8. Sub-step 1 counts ended animations until the charge stops,
        // and sub-step 2 counts them again until the action returns to 0.
        int32_t timer, count, variant;
        uint32_t answer;
        // The angle difference returned by the fake. 8192 still continues the charge, while 8193
        // sends it to sub-step 3.
        int32_t turn;
        uint32_t contacts;
        int32_t next_count;
        uint32_t next_sub, action;
        float speed;
    };
    // The charge goes through sub-steps 0, 1, 3 and 2 in that order, then back to action 0.
    // Sub-step 3 resets the count, so sub-step 2 starts from 0. That last wait ends at count 12
    // for variant 2 and at 32 for variant 1.
    const Case cases[] = {
        {0, 0, 9, 1, 0, 0, 0, 0, 0, 5, 0.0f},         {0, 3, 9, 1, 1, 0, 0, 0, 1, 5, 12.0f},
        {1, 3, 0, 1, 1, 9000, 0, 1, 1, 5, 50.0f},      // a second count is not tested yet
        {1, 3, 1, 1, 1, 8192, 0, 2, 1, 5, 50.0f},      {1, 3, 1, 1, 1, 8193, 0, 2, 3, 5, 50.0f},
        {1, 3, 5, 1, 1, 0, 0, 6, 3, 5, 50.0f},         {1, 3, 4, 1, 1, 0, 0, 5, 1, 5, 50.0f},
        {1, 3, 4, 1, 0, 9000, 0, 4, 1, 5, 50.0f},
        {2, 3, 11, 2, 1, 0, 0, 12, 2, 0, 0.0f},        {2, 3, 10, 2, 1, 0, 0, 11, 2, 5, 0.0f},
        {2, 3, 30, 1, 1, 0, 0, 31, 2, 5, 0.0f},        {2, 3, 31, 1, 1, 0, 0, 32, 2, 0, 0.0f},
        {2, 3, 31, 1, 0, 0, 0, 31, 2, 5, 0.0f},
        {3, 3, 9, 1, 1, 0, 0, 0, 2, 5, 12.0f},         {3, 3, 9, 1, 0, 0, 0, 0, 3, 5, 12.0f},
        {4, 3, 9, 1, 1, 0, 0x400, 9, 4, 10, 12.0f},    {0, 3, 9, 1, 0, 0, 0xFFFFFBFF, 0, 0, 5, 12.0f},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A5288> animate([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); });
        Fake<fn::func_802A11A8> difference([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(c.turn)); });
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_8029F4B4> play;
        Fake<fn::func_8029FF04> ended([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); });
        Fake<fn::func_8029FEA4> after;
        Fake<fn::func_8029EFFC> spawn;
        // Leaves the speed alone and only reports whether it is done, which is why the cases for
        // sub-step 3 still expect 12.
        Fake<fn::func_8029E3E8> brake([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); });
        Harness h;
        plant(h, 5, c.sub, c.timer);
        h.rdram.write_words(obj + 0xF8, {static_cast<uint32_t>(c.count)});
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.variant)});
        h.rdram.write_words(obj + 0x160, {0x4321});
        h.rdram.write_words(obj + 0xC8, {0x1234});
        // Only bit 0x400 gives action 10, and it does so in sub-step 4, where nothing else
        // happens. 0xFFFFFBFF has all the other bits and leaves the action at 5.
        h.rdram.write_words(obj + 0xEC, {c.contacts});
        h.rdram.write_f32(obj + 0xB8, 12.0f);
        h.call(func_802B5C40, {{obj + 0xB8, 4}, {obj + 0xF8, 4}, {obj + 0x14C, 8}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF8)), c.next_count) << c.sub << " " << c.count;
        EXPECT_EQ(sub(h), c.next_sub) << c.sub << " " << c.count << " " << c.turn;
        EXPECT_EQ(action(h), c.action) << c.sub << " " << c.count;
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed) << c.sub;
        if (c.sub == 0 || c.sub == 1) {
            ASSERT_EQ(animate.calls().size(), 1u);
            EXPECT_EQ(animate.calls()[0].a[0], c.sub == 0 ? 18u : 19u);
        }
        if (c.sub == 1) {
            ASSERT_EQ(turn.calls().size(), 1u);
            EXPECT_EQ(turn.calls()[0].a[0], 0x4321u);
            EXPECT_EQ(turn.calls()[0].a[1], 512u);
            // The difference is asked for only after an animation has ended and the new count is
            // above 1. A count going from 0 to 1 therefore ignores a turn of 9000. At a new count
            // of 6 the charge stops even with a turn of 0.
            ASSERT_EQ(difference.calls().size(), c.answer != 0 && c.count + 1 > 1 ? 1u : 0u);
            if (!difference.calls().empty()) {
                EXPECT_EQ(difference.calls()[0].a[0], 0x4321u);
                EXPECT_EQ(difference.calls()[0].a[1], 0x1234u);
            }
        }
        if (c.sub == 2) {
            ASSERT_EQ(play.calls().size(), 1u);
            EXPECT_EQ(play.calls()[0].a[0], 20u);
            EXPECT_EQ(after.calls().size(), 1u);
        }
        if (c.sub == 3) {
            ASSERT_EQ(play.calls().size(), 1u);
            EXPECT_EQ(play.calls()[0].a[0], 21u);
            ASSERT_EQ(spawn.calls().size(), 2u);
            for (uint32_t i = 0; i < 2; ++i) {
                // The two spawns mirror each other, at +100 and then -100. Negative offsets are
                // compared as their two's complement words.
                EXPECT_EQ(spawn.calls()[i].a, (std::array<uint32_t, 4>{0, i == 0 ? 100u : static_cast<uint32_t>(-100),
                                                                      static_cast<uint32_t>(-50), 0}));
                // The fifth to eighth arguments are on the stack, starting with the float 3.0 as
                // raw bits.
                EXPECT_EQ(spawn.calls()[i].stack_words<4>(), (std::array<uint32_t, 4>{bits(3.0f), obj, 150, 0x13002528}));
            }
            ASSERT_EQ(brake.calls().size(), 1u);
            // The routine passes the address of the speed and not its value, so the callee can
            // change it in place.
            EXPECT_EQ(a3(brake.calls()[0]), (std::array<uint32_t, 3>{obj + 0xB8, 0, bits(-1.0f)}));
            EXPECT_EQ(after.calls().size(), 1u);
            // func_8029FEA4 has to be the last call, after the spawns and the brake.
            EXPECT_EQ(callees().back(), fn::func_8029FEA4);
        }
    }
}

TEST(Group13_150, FlagsNearbyObject) {
    constexpr uint32_t found = 0x8033D488 + 0x260 * 40;
    struct Case {
        uint32_t object;
        float distance;
        uint32_t result;
    };
    // The limit is strict, so 800 fails. With a null object a distance of 10 must not count, so
    // the pointer has to be tested as well.
    const Case cases[] = {{found, 799.5f, 1}, {found, 800.0f, 0}, {0, 10.0f, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_8029F9EC> find([&](uint8_t* rdram, velkor_context* ctx) {
            // The routine under test gets two results: the object in the return register, and the
            // distance through the pointer in a1.
            swc1(rdram, gpr(ctx, reg::a1), c.distance);
            returns(ctx, c.object);
        });
        Harness h;
        plant(h, 0, 0);
        h.rdram.write_words(found + 0x134, {0x11});
        h.sets({reg::v0}).call(func_802B5F6C, {{found + 0x134, 4}});
        EXPECT_EQ(h.v0(), c.result);
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], 0x130037ECu);
        // Together with the next check this places the pointer inside the stack in use: below its
        // top and not below the stack pointer at the time of the call.
        EXPECT_LT(find.calls()[0].a[1], gvda::testing::stack_top);
        EXPECT_GE(find.calls()[0].a[1], find.calls()[0].sp);
        // The new bit is added to the bits already there: 0x11 becomes 0x200011.
        EXPECT_EQ(h.rdram.word(found + 0x134), c.result == 1 ? 0x200011u : 0x11u);
    }
}

TEST(Group13_150, WalkAndHits) {
    struct Case {
        uint32_t sub;
        int32_t timer;
        uint32_t contacts, answer, flagged;
        int32_t hits;
        uint32_t next_sub, action;
        int32_t next_hits, count;
    };
    // Sub-step 0 waits for bit 1 of the contacts, and 0xFFFFFFFD shows that no other bit will do.
    // A flagged object costs one hit in either sub-step: 2 becomes 1 and gives action 12, while 1
    // becomes 0 and gives action 4. A count that is already negative, -3 to -4, also gives 4.
    const Case cases[] = {
        {0, 1, 2, 0, 0, 3, 1, 5, 3, 0},   {0, 2, 0xFFFFFFFD, 0, 0, 3, 0, 5, 3, 7},
        {1, 5, 0, 1, 0, 3, 1, 0, 3, 7},   {1, 5, 0, 0, 0, 3, 1, 5, 3, 7},
        {1, 5, 0, 0, 1, 2, 1, 12, 1, 7},  {1, 5, 0, 1, 1, 1, 1, 4, 0, 7},
        {0, 5, 0, 0, 1, -3, 0, 4, -4, 7},
        {0, 1, 2, 1, 0, 3, 1, 5, 3, 0},   // walking: an animation that would end is not asked
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029F4B4> play;
        Fake<fn::func_802B41FC> walk;
        Fake<fn::func_802A5288> animate([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); });
        // The real func_802B5F6C is covered by FlagsNearbyObject. When it reports an object in the
        // same frame as the animation ends, its action wins: that case expects 4 and not 0.
        Fake<fn::func_802B5F6C> flag([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flagged); });
        Harness h;
        plant(h, 5, c.sub, c.timer);
        // The marker 7 becomes 0 only when the walk ends, so it separates that case from all the
        // others.
        h.rdram.write_words(obj + 0xF8, {7});
        h.rdram.write_words(obj + 0xEC, {c.contacts});
        h.rdram.write_words(obj + 0x184, {static_cast<uint32_t>(c.hits)});
        h.rdram.write_f32(obj + 0xB8, 12.0f);
        h.call(func_802B5FEC, {{obj + 0xB8, 4}, {obj + 0xF8, 4}, {obj + 0x14C, 8}, {obj + 0x184, 4}});
        EXPECT_EQ(sub(h), c.next_sub);
        EXPECT_EQ(action(h), c.action) << c.sub << " " << c.hits;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x184)), c.next_hits);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF8)), c.count);
        if (c.sub == 0) {
            ASSERT_EQ(play.calls().size(), 1u);
            EXPECT_EQ(play.calls()[0].a[0], 2u);
            ASSERT_EQ(walk.calls().size(), 1u);
            // The callee gets the address of the counter at +0xF8, not its value.
            EXPECT_EQ(walk.calls()[0].a[0], obj + 0xF8);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), (c.contacts & 2) != 0 ? 0.0f : 12.0f);
        } else {
            ASSERT_EQ(animate.calls().size(), 1u);
            EXPECT_EQ(animate.calls()[0].a[0], 0u);
        }
        // The check for a flagged object runs once in both sub-steps, whether or not the step
        // itself changed the action.
        EXPECT_EQ(flag.calls().size(), 1u);
    }
}
