// Shrinking, rocking and hovering object behaviours.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t child = 0x80314000;

// Run this before the call under test: the functions take no argument and find the object through
// the pointer stored here. func_803145D4 also picks its state from the word at +0x14C.
Harness& with_active(Harness& h, int32_t action) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action)});
    return h;
}

int32_t word_of(Harness& h, uint32_t at) { return static_cast<int32_t>(h.rdram.word(at)); }

// func_802FA544: v toward the target by |step|; 1 once it reaches it.
void approach(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    const float target = bits_to_f32(gpr(ctx, reg::a1)), step = std::fabs(bits_to_f32(gpr(ctx, reg::a2)));
    float v = lwc1(rdram, at);
    bool reached;
    // A v already equal to the target takes the else branch, steps past it and is pulled back by
    // the clamp, so it reports 1 with its value unchanged.
    if (v < target) {
        v += step;
        reached = v >= target;
    } else {
        v -= step;
        reached = v <= target;
    }
    if (reached) {
        v = target;
    }
    swc1(rdram, at, v);
    set_gpr(ctx, reg::v0, reached ? 1 : 0);
}

// func_802FA830: the s32 angle at a1 turns toward the s16 target a2 (here by 0x10 a call).
void turn_step(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a1);
    const int32_t angle = lw_s(rdram, at);
    const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a2));
    // The difference is cut to 16 bits before its sign is tested, so the turn goes the short way
    // round. From 0, a target of -0x1000 gives -0x10 and 0x2000 gives 0x10. A difference of zero
    // is not positive and also gives -0x10.
    sw(rdram, at, static_cast<uint32_t>(angle + (static_cast<int16_t>(target - angle) > 0 ? 0x10 : -0x10)));
}

// Fakes of everything the swimmer calls, recording in the call log.
struct Swimmer {
    Fake<fn::func_802FA4C4> sight{gives(0x1000)};
    Fake<fn::func_802A11A8> gap;
    Fake<fn::func_802A2320> floor_check;
    Fake<fn::func_80314098> s0;
    Fake<fn::func_8031427C> s1;
    // Gives a usable object by default. SwimmerHitOfTheFirstKind declares a second fake of the
    // same function after its Swimmer, and the calls then go to that one.
    Fake<fn::func_8029EDCC> make{gives(child)};
    Fake<fn::func_8029F404> scale;
    Fake<fn::func_802FA544> step{approach};
    Fake<fn::func_80383BB0> random{gives(0x8000)};
    Fake<fn::func_8029EF64> effect;
    Fake<fn::func_802FA830> turn{turn_step};
    Fake<fn::func_802FA1F8> speed;
    Fake<fn::func_80323A50> root{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); }};
    Fake<fn::func_802F9770> climb{gives(0x0ABC)};
    Fake<fn::func_802FA6D4> pitch;
    Fake<fn::func_802FB938> table;
    Fake<fn::func_802A2348> move;
    // A gap of 0 passes both angle limits, so tests not about sight need no argument. SwimmerSight
    // passes a function that answers the two calls differently.
    explicit Swimmer(std::function<void(uint8_t*, velkor_context*)> gaps = gives(0)) : gap(std::move(gaps)) {}
};

} // namespace

TEST(Group15_181, ShrinksAway) {
    // The scales lie above, exactly at and below one step of 0.3. The first result is worked out
    // in float just as approach does it, so exact comparison holds.
    for (const auto& [scale, after, ends] : {std::tuple{0.5f, 0.5f - 0.3f, false}, std::tuple{0.3f, 0.0f, true},
                                             std::tuple{0.25f, 0.0f, true}}) {
        SCOPED_TRACE(scale);
        Fake<fn::func_802FA544> step(approach);
        Fake<fn::func_802A0568> end;
        Fake<fn::func_8029F430> apply;
        Harness h;
        with_active(h, 0);
        h.rdram.write_f32(obj + 0x2C, scale);
        // As unsigned, this word divided by 6 is 0x2AAAAAA9; as signed it is -6 and would give -1,
        // so the value tells the two divisions apart.
        h.rdram.write_words(0x8032D5D4, {0xFFFFFFFA});
        h.call(func_803131E8, {{obj + 0x2C, 4}, {obj + 0xF0, 4}});
        ASSERT_EQ(step.calls().size(), 1u);
        // The fourth entry is compared with itself, which leaves a3 out of the check while the
        // array is still compared as a whole.
        EXPECT_EQ(step.calls()[0].a, (std::array<uint32_t, 4>{obj + 0x2C, f32_to_bits(0.0f), f32_to_bits(0.3f),
                                                             step.calls()[0].a[3]}));
        EXPECT_EQ(h.rdram.f32(obj + 0x2C), after);
        ASSERT_EQ(end.calls().size(), ends ? 1u : 0u);
        if (ends) {
            EXPECT_EQ(end.calls()[0].a[0], obj);
        }
        ASSERT_EQ(apply.calls().size(), 1u);
        EXPECT_EQ(apply.calls()[0].f12, after);
        EXPECT_EQ(h.rdram.word(obj + 0xF0), 0xFFFFFFFAu / 6); // unsigned
    }
}

// The sign of the old angle changes the speed by 4, down for zero or more and up for negative. The
// new speed is added to the sum, and the new angle is that sum cut to an integer.
TEST(Group15_181, Rocks) {
    struct Case {
        int32_t angle;
        float speed, sum;
        float speed_after, sum_after;
        int32_t angle_after, change;
    };
    // Second row: -1 is negative, so the speed goes from 2 to 6, the sum from -12.75 to -6.75 and
    // the angle to -6, where rounding down would give -7. The change is new less old: -6 - (-1) =
    // -5.
    const Case cases[] = {
        {0, 1.0f, 100.25f, -3.0f, 97.25f, 97, 97},      // zero counts as not negative
        {-1, 2.0f, -12.75f, 6.0f, -6.75f, -6, -5},      // truncated toward zero
        {5, -1.0f, 5.0f, -5.0f, 0.0f, 0, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Harness h;
        with_active(h, 0);
        h.rdram.write_words(obj + 0xD8, {static_cast<uint32_t>(c.angle)});
        h.rdram.write_f32(obj + 0xF4, c.sum);
        h.rdram.write_f32(obj + 0xF8, c.speed);
        h.call(func_80313294, {{obj + 0xD8, 4}, {obj + 0xF4, 8}, {obj + 0x11C, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.speed_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.sum_after);
        EXPECT_EQ(word_of(h, obj + 0xD8), c.angle_after);
        EXPECT_EQ(word_of(h, obj + 0x11C), c.change);
    }
}

// In sight means a first gap below 4096 and a second below 8192. That shortens the reach at +0x200
// from 150 to 100; the mark also needs a nonzero flag and a distance below 250.
TEST(Group15_181, SwimmerSight) {
    struct Case {
        const char* name;
        uint32_t gap1, gap2;
        uint32_t flag;
        float distance;
        float reach;
        bool marked;
        size_t gap_calls;
    };
    // Rows sit on both sides of each limit, and a value equal to its limit fails. When the first
    // gap fails, the second is not asked for, hence the single gap call.
    const Case cases[] = {
        {"turned away", 4096, 0, 1, 10.0f, 150.0f, false, 1},
        {"pitched away", 4095, 8192, 1, 10.0f, 150.0f, false, 2},
        {"in sight, near, flagged", 4095, 8191, 1, 249.5f, 100.0f, true, 2},
        {"in sight, at 250", 4095, 8191, 1, 250.0f, 100.0f, false, 2},
        {"in sight, no flag", 0, 0, 0, 10.0f, 100.0f, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int n = 0;
        Swimmer s([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, n++ == 0 ? c.gap1 : c.gap2); });
        Harness h;
        with_active(h, 5);
        h.rdram.write_words(obj + 0x160, {0x2222});
        h.rdram.write_words(obj + 0xC8, {0x3333});
        h.rdram.write_words(obj + 0xC4, {0x4444});
        h.rdram.write_words(obj + 0xF0, {c.flag});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        // Bit 0x2000 starts set, so the unmarked cases show it being cleared, while bit 0 shows
        // that the rest of the word is kept.
        h.rdram.write_words(obj + 0x190, {0x2001});
        h.call(func_803145D4, {{obj + 0x190, 4}, {obj + 0x104, 4}, {obj + 0x200, 4}, {obj + 0xF4, 4}, {obj + 0xC4, 4},
                               {obj + 0x1B0, 2}, {obj + 0xE8, 4}, {obj + 0xA4, 4}});
        ASSERT_EQ(s.sight.calls().size(), 1u);
        EXPECT_EQ(s.sight.calls()[0].f12, 120.0f);
        EXPECT_EQ(s.sight.calls()[0].a[1], 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x104), 0x1000u);
        ASSERT_EQ(s.gap.calls().size(), c.gap_calls);
        EXPECT_EQ(s.gap.calls()[0].a[0], 0x2222u);
        EXPECT_EQ(s.gap.calls()[0].a[1], 0x3333u);
        if (c.gap_calls == 2) {
            EXPECT_EQ(s.gap.calls()[1].a[0], 0x1000u + 2048);
            EXPECT_EQ(s.gap.calls()[1].a[1], 0x4444u);
        }
        EXPECT_EQ(h.rdram.f32(obj + 0x200), c.reach);
        EXPECT_EQ(h.rdram.word(obj + 0x190), c.marked ? 0x2001u : 0x0001u);
    }
}

TEST(Group15_181, SwimmerStatesAndHeight) {
    struct Case {
        int32_t state;
        float y, floor;
        float y_after;
    };
    // The floor of 0 is raised to 150 and then acts as a lower limit for y: 100 is lifted to 150,
    // 150 stays, and 400 is left alone because the limit only pushes upward.
    for (const Case c : {Case{0, 100.0f, 0.0f, 150.0f}, Case{1, 150.0f, 0.0f, 150.0f}, Case{2, 400.0f, 0.0f, 400.0f}}) {
        SCOPED_TRACE(c.state);
        Swimmer s;
        Harness h;
        with_active(h, c.state);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xE8, c.floor);
        call_log().clear();
        h.call(func_803145D4, {{obj + 0x190, 4}, {obj + 0x104, 4}, {obj + 0x200, 4}, {obj + 0xF4, 4}, {obj + 0xC4, 4},
                               {obj + 0x1B0, 2}, {obj + 0xE8, 4}, {obj + 0xA4, 4}});
        EXPECT_EQ(s.s0.calls().size(), c.state == 0 ? 1u : 0u);
        EXPECT_EQ(s.s1.calls().size(), c.state == 1 ? 1u : 0u);
        ASSERT_EQ(s.table.calls().size(), 1u);
        EXPECT_EQ(s.table.calls()[0].a[0], 0x80332E3Cu);
        EXPECT_EQ(s.table.calls()[0].a[1], static_cast<uint32_t>(c.state));
        ASSERT_EQ(s.move.calls().size(), 1u);
        EXPECT_EQ(s.move.calls()[0].a[0], 78u);
        // The move call has to come last, after the state handler and the table call; anything
        // called later would fail here.
        EXPECT_EQ(call_log().back().callee, fn::func_802A2348);
        EXPECT_EQ(h.rdram.f32(obj + 0xE8), c.floor + 150.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
    }
}

TEST(Group15_181, SwimmerWithoutAHit) {
    Swimmer s;
    Harness h;
    with_active(h, 0);
    h.rdram.write_f32(obj + 0xB8, 3.0f);
    h.rdram.write_f32(obj + 0xB0, 4.0f);
    // Each of the low 16 bits outside the mask 0x78 is set, which shows that none of them counts
    // as a hit.
    h.rdram.write_words(obj + 0xEC, {0xFF87});
    half(h, obj + 0x1B0, 0x777);
    h.call(func_803145D4, {{obj + 0x190, 4}, {obj + 0x104, 4}, {obj + 0x200, 4}, {obj + 0xF4, 4}, {obj + 0xC4, 4},
                           {obj + 0x1B0, 2}, {obj + 0xE8, 4}, {obj + 0xA4, 4}});
    ASSERT_EQ(s.root.calls().size(), 1u);
    EXPECT_EQ(s.root.calls()[0].f12, 25.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xF4), 5.0f);
    EXPECT_EQ(h.rdram.word(obj + 0xC4), 0x0ABCu);
    // Without a hit there are two pitch calls, against one after a hit. Both take the value climb
    // returned, so +0xC4 is replaced before them.
    ASSERT_EQ(s.pitch.calls().size(), 2u);
    for (const auto& call : s.pitch.calls()) {
        EXPECT_EQ(call.a[0], 0x0ABCu);
        EXPECT_EQ(call.a[1], 400u);
    }
    EXPECT_EQ(h.rdram.half(obj + 0x1B0), 0u);
    EXPECT_TRUE(s.turn.calls().empty());
    EXPECT_TRUE(s.speed.calls().empty());
    EXPECT_TRUE(s.make.calls().empty());
}

// Bit 0x08 makes an object, loads the rate at +0x108 from +0xB0 and clears the sum at +0x10C.
// Decay and effects belong to the other hit bits.
TEST(Group15_181, SwimmerHitOfTheFirstKind) {
    // A result of 0 means no object was made: the scale call must be skipped, but the rest of the
    // hit still runs.
    for (const uint32_t made : {child, 0u}) {
        Swimmer s;
        Fake<fn::func_8029EDCC> make(gives(made));
        Harness h;
        with_active(h, 0);
        h.rdram.write_words(obj + 0xEC, {0x08});
        h.rdram.write_f32(obj + 0xB0, -7.5f);
        h.rdram.write_f32(obj + 0x10C, 3.0f);
        h.rdram.write_f32(obj + 0xF4, 12.0f);
        // Targets for the two turns. The negative one is read as signed and so arrives in a2 as
        // 0xFFFFF000.
        half(h, obj + 0x1AC, -0x1000);
        half(h, obj + 0x1AE, 0x2000);
        h.call(func_803145D4, {{obj + 0x190, 4}, {obj + 0x104, 4}, {obj + 0x200, 4}, {obj + 0x108, 8}, {obj + 0xE8, 4},
                               {obj + 0xA4, 4}, {obj + 0xC4, 8}});
        ASSERT_EQ(make.calls().size(), 1u);
        EXPECT_EQ(make.calls()[0].a, (std::array<uint32_t, 4>{obj, 167, 0x13002C14, make.calls()[0].a[3]}));
        ASSERT_EQ(s.scale.calls().size(), made ? 1u : 0u);
        if (made) {
            EXPECT_EQ(s.scale.calls()[0].a[0], child);
            EXPECT_EQ(s.scale.calls()[0].a[1], f32_to_bits(3.0f));
        }
        EXPECT_EQ(h.rdram.f32(obj + 0x108), -7.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0x10C), 0.0f);
        EXPECT_TRUE(s.effect.calls().empty());
        EXPECT_TRUE(s.step.calls().empty());
        ASSERT_EQ(s.turn.calls().size(), 2u);
        // The turn of +0xC4 comes before the one of +0xC8. 0.05 travels as its bit pattern in a3,
        // and three more arguments follow on the stack.
        EXPECT_EQ(s.turn.calls()[0].a, (std::array<uint32_t, 4>{obj + 0x1B0, obj + 0xC4, static_cast<uint32_t>(-0x1000),
                                                               f32_to_bits(0.05f)}));
        EXPECT_EQ(s.turn.calls()[1].a, (std::array<uint32_t, 4>{obj + 0x1B2, obj + 0xC8, 0x2000, f32_to_bits(0.05f)}));
        for (const auto& call : s.turn.calls()) {
            EXPECT_EQ(call.stack_words<3>(), (std::array<uint32_t, 3>{10, 50, 2000}));
        }
        ASSERT_EQ(s.speed.calls().size(), 1u);
        EXPECT_EQ(s.speed.calls()[0].f12, 12.0f);
        // The pitch step takes +0xC4 as the turn left it.
        EXPECT_EQ(h.rdram.word(obj + 0xC4), static_cast<uint32_t>(-0x10));
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x10u);
        ASSERT_EQ(s.pitch.calls().size(), 1u);
        EXPECT_EQ(s.pitch.calls()[0].a[0], static_cast<uint32_t>(-0x10));
    }
}

// The rate at +0x108 steps toward 0 by 4, and the size of what remains is added to the sum at
// +0x10C. A sum above 1 leaves one effect and loses 1.
TEST(Group15_181, SwimmerHitLeavesEffects) {
    struct Case {
        float rate, sum;
        // The draw is an angle with 0x10000 to the full circle; x and z are its cosine and sine
        // times 150. 0x2000 is 45 degrees, so 106.07 is cut to 106.
        uint16_t draw;
        float rate_after, sum_after;
        bool effect;
        int32_t x, z;
        uint32_t hit = 0x10;
    };
    // First row: -6 steps to -2, and 0.5 + 2 = 2.5 is above 1, so one effect leaves 1.5. From -4.5
    // the sum ends at exactly 1.0 and leaves none. 3.0 is within one step of 0, so nothing is
    // added.
    const Case cases[] = {
        {-6.0f, 0.5f, 0x8000, -2.0f, 1.5f, true, -150, 0},
        {-6.0f, 0.5f, 0x8000, -2.0f, 1.5f, true, -150, 0, 0x20}, // any bit of 0x78 is a hit
        {-6.0f, 0.5f, 0x8000, -2.0f, 1.5f, true, -150, 0, 0x40},
        {-6.0f, 0.5f, 0x2000, -2.0f, 1.5f, true, 106, 106},
        {-6.0f, 0.5f, 0xA000, -2.0f, 1.5f, true, -106, -106}, // truncated toward zero
        {-4.5f, 0.5f, 0, -0.5f, 1.0f, false, 0, 0},
        {3.0f, 0.5f, 0, 0.0f, 0.5f, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " hit " << c.hit);
        Swimmer s;
        Fake<fn::func_80383BB0> random(gives(c.draw));
        Harness h;
        with_active(h, 0);
        plant_sine(h);
        h.rdram.write_words(obj + 0xEC, {c.hit});
        h.rdram.write_f32(obj + 0x108, c.rate);
        h.rdram.write_f32(obj + 0x10C, c.sum);
        h.call(func_803145D4, {{obj + 0x190, 4}, {obj + 0x104, 4}, {obj + 0x200, 4}, {obj + 0x108, 8}, {obj + 0xE8, 4},
                               {obj + 0xA4, 4}, {obj + 0xC4, 8}});
        ASSERT_EQ(s.step.calls().size(), 1u);
        EXPECT_EQ(s.step.calls()[0].a[0], obj + 0x108);
        EXPECT_EQ(s.step.calls()[0].a[1], f32_to_bits(0.0f));
        EXPECT_EQ(s.step.calls()[0].a[2], f32_to_bits(4.0f));
        EXPECT_EQ(h.rdram.f32(obj + 0x108), c.rate_after);
        EXPECT_EQ(h.rdram.f32(obj + 0x10C), c.sum_after);
        ASSERT_EQ(s.effect.calls().size(), c.effect ? 1u : 0u);
        if (c.effect) {
            EXPECT_EQ(s.effect.calls()[0].a, (std::array<uint32_t, 4>{0, static_cast<uint32_t>(c.x), 100, static_cast<uint32_t>(c.z)}));
            EXPECT_EQ(s.effect.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{obj, 164, 0x13000444}));
        }
        EXPECT_TRUE(s.make.calls().empty());
        EXPECT_EQ(s.turn.calls().size(), 2u);
    }
}
