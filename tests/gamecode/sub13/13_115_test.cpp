// Action group 0x0C0: object test and handlers 0x300022E1-0x300222C8.
#include "c0_handlers.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::c0;
using gvda::testing::Fake;

namespace {

// A free address for the object that the faked search returns. It is kept apart from held so that
// a picked object cannot be mistaken for one already carried.
constexpr uint32_t target = 0x80302000;

// The steering, movement and tilt services of the common step, all recorded.
struct Moving {
    Fake<fn::func_80270E40> turn;
    Fake<fn::func_80270FD8> tilt;
    Fake<fn::func_80270C94> forward;
    // Answers 0 throughout, so no case here depends on a collision result.
    Fake<fn::func_80270918> walls{zero};
    Fake<fn::func_80270A74> after;
    // A fixed answer that differs from the 700 put in beforehand, so a test can see that the
    // result was stored.
    Fake<fn::func_8037A860> ease{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x0123); }};
};

// func_80270B4C and func_80270918: staying in place.
struct Staying {
    Fake<fn::func_80270B4C> in_place;
    Fake<fn::func_80270918> walls{zero};
    // ASSERT_EQ needs a function that returns void, and a failure leaves just this helper; the
    // calling test goes on. The size checks guard the indexing below them.
    void expect_once() const {
        ASSERT_EQ(in_place.calls().size(), 1u);
        ASSERT_EQ(walls.calls().size(), 1u);
        EXPECT_EQ(in_place.calls()[0].a[0], m);
        EXPECT_EQ(walls.calls()[0].a[0], m);
    }
};

} // namespace

// The routine asks for an object, measures its direction and takes it if it lies within the sector
// ahead. The direction is faked, so each row sets the difference from the heading exactly.
TEST(Group13_115, ObjectTestPicksWithinTheSector) {
    struct Case {
        // Bit 0x2 must be set. The value 3 passes because it contains the bit; 5 does not, and the
        // search is then never started.
        uint32_t kinds;
        int16_t heading, angle;
        uint32_t picked;
    };
    // delta = (s16)(angle - heading); the sector is -0x2AAA .. 0x2AAA inclusive.
    const Case cases[] = {
        {0x2, 0x1000, 0x1000 + 0x2AAA, 1}, {0x2, 0x1000, 0x1000 - 0x2AAA, 1}, {0x2, 0x1000, 0x1000 + 0x2AAB, 0},
        {0x2, 0x1000, 0x1000 - 0x2AAB, 0}, {0x3, 0x7000, -0x7000, 1},          {0x2, 0x7000, 0x0000, 0},
        {0x5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8024CBFC> find([](uint8_t*, velkor_context* ctx) { returns(ctx, target); });
        Fake<fn::func_8037A9A8> atan([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(c.angle)); });
        // Holds the object at +0x80 when nothing is held: +0x80 must be set before the call.
        Fake<fn::func_8024C66C> take([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t p = gpr(ctx, reg::a0);
            if (lw(rdram, p + 0x7C) == 0) {
                sw(rdram, p + 0x7C, lw(rdram, p + 0x80));
            }
        });
        Player h;
        h.rdram.write_words(pelbo + 0x70, {c.kinds});
        h.rdram.plant_table<float>(m + 0x3C, {10.0f, 0.0f, 100.0f});
        h.rdram.plant_table<float>(target + 0xA0, {-20.0f, 5.0f, 140.0f});
        write_s16(h, m + 0x2E, c.heading);
        // Eight bytes from +0x7C cover the held object and the chosen one at +0x80; the third
        // write is the single byte at body + 0x0A.
        h.args({m}).sets({reg::v0}).call(func_8027267C, {{m + 0x7C, 8}, {body + 0x0A, 1}});
        EXPECT_EQ(h.v0(), c.picked) << c.kinds << " " << c.angle;
        if ((c.kinds & 0x2) == 0) {
            EXPECT_TRUE(find.calls().empty());
            continue;
        }
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], m);
        EXPECT_EQ(find.calls()[0].a[1], 2u);
        ASSERT_EQ(atan.calls().size(), 1u);
        // dz = 140 - 100 and dx = -20 - 10. The z difference goes first, and the height difference
        // of 5 is not passed on.
        EXPECT_EQ(atan.calls()[0].f12, 40.0f); // dz
        EXPECT_EQ(atan.calls()[0].f14, -30.0f); // dx
        EXPECT_EQ(h.rdram.word(m + 0x80), c.picked ? target : 0u);
        EXPECT_EQ(h.rdram.word(m + 0x7C), c.picked ? target : 0u);
        EXPECT_EQ(h.rdram.byte(body + 0x0A), c.picked);
        ASSERT_EQ(take.calls().size(), c.picked);
        if (c.picked) {
            EXPECT_EQ(take.calls()[0].a[0], m);
        }
    }
}

// A three-part handler: state 0 reaches, and when its animation ends the object test picks state 1
// for a miss or state 2 for a catch. Those two play their own animation and leave for the next
// action at its end.
TEST(Group13_115, ReachingForAnObject) {
    struct Case {
        uint16_t state;
        bool ended;
        uint32_t picked;       // what the object test answers
        bool heavy;            // the held object runs the script at 0x13000708
        uint32_t animation;
        uint16_t state_after;
        Made changes;
        size_t music;          // calls of func_80249310
    };
    // The first row answers 1 from the object test but stays in state 0, since the answer counts
    // only once the animation has ended. The same holds for the unfinished rows of states 1 and 2,
    // which change nothing.
    const Case cases[] = {
        {0, false, 1, false, 176, 0, {}, 0},
        {0, true, 0, false, 176, 1, {}, 0},
        {0, true, 1, false, 176, 2, {}, 0},
        {1, false, 0, false, 175, 1, {}, 0},
        {1, true, 0, false, 175, 1, {{0x300022C2, 0}}, 0},
        {2, false, 0, true, 174, 2, {}, 0},
        {2, true, 0, true, 174, 2, {{0x300024D6, 0}}, 1},
        {2, true, 0, false, 174, 2, {{0x300022C3, 1}}, 0},
    };
    for (const Case& c : cases) {
        Moving moving;
        Animation animation;
        animation.ended = c.ended;
        Changes changes;
        Fake<fn::func_80251120> sound;
        Fake<fn::func_8027267C> test([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.picked); });
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80401234); });
        Fake<fn::func_80249310> music;
        Player h;
        h.state(c.state);
        h.speed(6.5f);
        h.rdram.write_words(m + 0x7C, {held});
        // The two script addresses differ by just 4, so the handler has to compare the whole
        // pointer with the resolved address of 0x13000708.
        h.rdram.write_words(held + 0x20C, {c.heavy ? 0x80401234u : 0x80401238u});
        write_s16(h, body + 0x12, 700);
        h.handle(func_80272870);
        // A change at the animation's end drops its result: the new action runs on the next frame.
        EXPECT_EQ(h.v0(), 0u) << c.state << c.ended;
        EXPECT_EQ(h.state(), c.state_after);
        EXPECT_EQ(changes.made(), c.changes);
        EXPECT_EQ(music.calls().size(), c.music);
        EXPECT_EQ(animation.played(), std::vector<uint32_t>{c.animation});
        // Speeds below 7 gain 1 with no cap, so 6.5 passes the bound and ends at 7.5.
        EXPECT_EQ(h.speed(), 7.5f);
        ASSERT_EQ(moving.forward.calls().size(), 1u);
        // These are the bits of 16.0f, the strength for the movement of this handler.
        EXPECT_EQ(moving.forward.calls()[0].a[1], 0x41800000u);
        ASSERT_EQ(moving.ease.calls().size(), 1u);
        EXPECT_EQ(moving.ease.calls()[0].a, (std::array<uint32_t, 4>{700, 0, 512, 512}));
        EXPECT_EQ(h.rdram.half(body + 0x12), 0x0123u);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(a3(sound.calls()[0]), (std::array<uint32_t, 3>{m, 0x04338081, 0x10000}));
        if (c.state == 2 && c.ended) {
            // The script address is looked up once, at the end of state 2, whether or not the
            // object turns out to be the heavy one.
            ASSERT_EQ(resolve.calls().size(), 1u);
            EXPECT_EQ(resolve.calls()[0].a[0], 0x13000708u);
        }
        // The steering runs before the sound and the animation.
        const auto order = callees();
        ASSERT_GE(order.size(), 7u);
        EXPECT_EQ(order[0], fn::func_80270E40);
        EXPECT_EQ(order[4], fn::func_80270A74);
        EXPECT_EQ(order[5], fn::func_8037A860);
        EXPECT_EQ(order[6], fn::func_80251120);
    }
    // At 7.0 the speed is kept.
    Moving moving;
    Animation animation;
    Fake<fn::func_80251120> sound;
    Player h;
    // State 3 has no animation of its own. The handler then plays nothing but still runs its
    // movement and returns 0.
    h.state(3);
    h.speed(7.0f);
    h.handle(func_80272870);
    EXPECT_EQ(h.speed(), 7.0f);
    EXPECT_TRUE(animation.play.calls().empty());
    EXPECT_EQ(h.v0(), 0u);
}

// Checks the shared routine with its four arguments: the base address, the animation, the action
// to take at its end and a flag. The second part then checks what two thin handlers pass to it.
TEST(Group13_115, AnimationThenAction) {
    struct Case {
        bool ended;
        int32_t flag;
        int16_t value; // +0xAE
        uint32_t action;
        int16_t timer_after;
    };
    // At the end of the animation a value of 256 or more leads to the action passed in, and 255
    // replaces it with 0x300032C7. Flag 1 sets the timer at +0x26 to 30 on the normal way out,
    // while flag 0 leaves it at 7.
    const Case cases[] = {
        {false, 1, 300, 0, 7}, {true, 1, 300, 0x380022C1, 30}, {true, 0, 300, 0x380022C1, 7},
        {true, -1, 255, 0x300032C7, 7}, {true, 1, 256, 0x380022C1, 30},
    };
    for (const Case& c : cases) {
        Staying staying;
        Animation animation;
        animation.ended = c.ended;
        Changes changes;
        Player h;
        write_s16(h, m + 0xAE, c.value);
        write_s16(h, m + 0x26, 7);
        write_s16(h, body + 0x12, 99);
        h.args({m, 140, 0x380022C1, static_cast<uint32_t>(c.flag)});
        // Staying in place comes before the animation and its end test, so it also happens on the
        // update that changes the action. body + 0x12 is cleared from 99 even while the animation
        // is still running.
        h.call(func_80272A60, {{m + 0x26, 2}, {body + 0x12, 2}});
        staying.expect_once();
        EXPECT_EQ(animation.played(), std::vector<uint32_t>{140});
        const auto order = callees();
        ASSERT_GE(order.size(), 4u);
        EXPECT_EQ((std::vector<fn::Id>(order.begin(), order.begin() + 4)),
                  (std::vector<fn::Id>{fn::func_80270B4C, fn::func_80270918, fn::func_802509B8, fn::func_80250940}));
        EXPECT_EQ(h.rdram.half(body + 0x12), 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(m + 0x26)), c.timer_after) << c.flag;
        EXPECT_EQ(changes.made(), (c.action ? Made{{c.action, 0}} : Made{}));
    }
    // The two handlers pass their animation, 0x380022C0 and the action argument on, and return 0
    // whatever it did.
    for (auto [handler, animation] : {std::pair<velkor_func_t*, uint32_t>{func_80272B1C, 158}, {func_80272B64, 168}}) {
        for (uint32_t changed : {0u, 1u}) {
            Fake<fn::func_80272A60> routine([&](uint8_t*, velkor_context* ctx) { returns(ctx, changed); });
            Player h;
            // The word at +0x1C is the action argument. A negative pattern, -2, shows that all 32
            // bits reach the routine unchanged.
            h.rdram.write_words(m + 0x1C, {0xFFFFFFFE});
            h.handle(handler);
            ASSERT_EQ(routine.calls().size(), 1u);
            EXPECT_EQ(routine.calls()[0].a, (std::array<uint32_t, 4>{m, animation, 0x380022C0, 0xFFFFFFFE}));
            EXPECT_EQ(h.v0(), 0u) << changed;
        }
    }
}

// Counts how often the animation comes back to frame 0 and leaves after six times. Sound, shake
// and staying in place happen on each update, whatever the count.
TEST(Group13_115, HitInPlace) {
    struct Case {
        int16_t frame;
        uint16_t timer;
        int16_t value;
        uint16_t timer_after;
        uint32_t flags_after;
        uint32_t action;
    };
    // Frame 0 adds one to the timer and sets flag 0x40, giving 0x42 from 0x02. The limit is tested
    // after that, so timer 5 becomes 6 and leaves in the same update, while timer 5 on frame 1
    // waits. The value at +0xAE then chooses the action with the same bound of 256.
    const Case cases[] = {
        {0, 4, 300, 5, 0x42, 0},          {0, 5, 300, 6, 0x42, 0x380022C0}, {1, 5, 300, 5, 0x02, 0},
        {1, 6, 255, 6, 0x02, 0x300032C7}, {1, 6, 256, 6, 0x02, 0x380022C0},
    };
    for (const Case& c : cases) {
        Staying staying;
        Animation animation;
        animation.frame = [&](uint32_t) { return c.frame; };
        Changes changes;
        Fake<fn::func_80251120> once;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_8027F590> shake;
        Player h;
        h.flags(0x02);
        h.timer(c.timer);
        write_s16(h, m + 0xAE, c.value);
        write_s16(h, m + 0x26, 3);
        write_s16(h, body + 0x12, 99);
        h.handle(func_80272BAC);
        EXPECT_EQ(h.timer(), c.timer_after) << c.frame << " " << c.timer;
        EXPECT_EQ(h.rdram.word(m + 0x04), c.flags_after);
        EXPECT_EQ(changes.made(), (c.action ? Made{{c.action, 0}} : Made{}));
        // Both ways out set this timer to 30, the one for 255 included; without a change it keeps
        // its 3.
        EXPECT_EQ(h.rdram.half(m + 0x26), c.action ? 30u : 3u);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(animation.played(), std::vector<uint32_t>{122});
        staying.expect_once();
        EXPECT_EQ(h.rdram.half(body + 0x12), 0u);
        ASSERT_EQ(once.calls().size(), 1u);
        EXPECT_EQ(a3(once.calls()[0]), (std::array<uint32_t, 3>{m, 0x2410C081, 0x10000}));
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x14160001u);
        EXPECT_EQ(sound.calls()[0].a[1], pelbo + 0x54);
        ASSERT_EQ(shake.calls().size(), 1u);
        EXPECT_EQ(shake.calls()[0].a[0], 10u);
        const auto order = callees();
        const std::vector<fn::Id> first = {fn::func_80251120, fn::func_8031EB00, fn::func_8027F590, fn::func_802509B8};
        ASSERT_GE(order.size(), 6u);
        EXPECT_EQ(std::vector<fn::Id>(order.begin(), order.begin() + 4), first);
        // Staying in place comes last here, after any action change, the reverse of the order in
        // func_80272A60.
        EXPECT_EQ((std::vector<fn::Id>(order.end() - 2, order.end())),
                  (std::vector<fn::Id>{fn::func_80270B4C, fn::func_80270918}));
    }
}

// Two handlers that trigger func_8024A9CC at a set frame but read the frame from different places.
// The rows make the drawn frame and the animation's answers disagree, so reading the wrong one
// changes the number of warps.
TEST(Group13_115, FallingAsleepAndWaking) {
    struct Case {
        velkor_func_t* handler;
        uint16_t state;
        bool ended;
        int16_t drawn_frame;          // the drawn object's frame
        std::vector<int16_t> answers; // what the animation calls answer, in order
        std::vector<uint32_t> played;
        uint8_t byte05;
        uint16_t state_after;
        size_t warps;
    };
    // func_80272CBC in state 1 goes by the drawn frame: 30 warps although the animation answers 0,
    // and 29 does not although it answers 30. func_80272DC0 plays 167 twice and goes by the second
    // answer: 34 then 35 warps, 35 then 34 does not. State 2 plays nothing and keeps its state
    // even when the animation has ended.
    const Case cases[] = {
        {func_80272CBC, 0, false, 30, {30}, {165}, 2, 0, 0},  {func_80272CBC, 0, true, 30, {30}, {165}, 2, 1, 0},
        {func_80272CBC, 1, false, 30, {0}, {166}, 8, 1, 1},   {func_80272CBC, 1, false, 29, {30}, {166}, 8, 1, 0},
        {func_80272CBC, 2, true, 30, {30}, {}, 0x77, 2, 0},   {func_80272DC0, 0, false, 0, {34, 35}, {167, 167}, 8, 0, 1},
        {func_80272DC0, 0, false, 35, {35, 34}, {167, 167}, 8, 0, 0},
    };
    for (const Case& c : cases) {
        Staying staying;
        Animation animation;
        animation.ended = c.ended;
        // The call number picks the answer, and the last one repeats for further calls, so a row
        // may list fewer answers than there are calls.
        animation.frame = [&](uint32_t n) { return c.answers[std::min<size_t>(n, c.answers.size() - 1)]; };
        Fake<fn::func_80251120> once;
        Fake<fn::func_8024A9CC> warp;
        Player h;
        h.state(c.state);
        // A marker that neither handler writes. Finding 0x77 afterwards proves that state 2 leaves
        // the byte alone.
        h.rdram.write(body + 0x05, {0x77});
        write_s16(h, pelbo + 0x40, c.drawn_frame);
        h.handle(c.handler);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(animation.played(), c.played);
        EXPECT_EQ(h.rdram.byte(body + 0x05), c.byte05);
        EXPECT_EQ(h.state(), c.state_after);
        ASSERT_EQ(warp.calls().size(), c.warps) << c.state << " " << c.drawn_frame;
        if (c.warps != 0) {
            EXPECT_EQ(warp.calls()[0].a[0], m);
            EXPECT_EQ(warp.calls()[0].a[1], 18u);
        }
        // Holds for all rows, including state 2, where no animation is played.
        staying.expect_once();
        const auto order = callees();
        if (c.handler == func_80272CBC) {
            ASSERT_EQ(once.calls().size(), 1u);
            EXPECT_EQ(a3(once.calls()[0]), (std::array<uint32_t, 3>{m, 0x2423F081, 0x10000}));
            // The state's animation, then the sound and the stay in place.
            ASSERT_GE(order.size(), 3u);
            EXPECT_EQ((std::vector<fn::Id>(order.end() - 3, order.end())),
                      (std::vector<fn::Id>{fn::func_80251120, fn::func_80270B4C, fn::func_80270918}));
        } else {
            // Here staying in place comes first and the animation follows, the opposite of
            // func_80272CBC.
            ASSERT_GE(order.size(), 3u);
            EXPECT_EQ((std::vector<fn::Id>(order.begin(), order.begin() + 3)),
                      (std::vector<fn::Id>{fn::func_80270B4C, fn::func_80270918, fn::func_802509B8}));
        }
    }
}
