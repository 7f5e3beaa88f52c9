// Effect objects: fading, ring spawning and parameter records.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// active_object and primary_object are addresses of pointer words, while obj is where the object
// itself sits. Routines that work on obj find it through the word at active_object, so that
// pointer has to be planted before the call. Results are read back from obj's fields, from fixed
// global words and from the argument registers the fakes recorded.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
constexpr uint32_t obj = 0x80310000;

// Returns the harness it was given, so the call can be chained. Timer 0 selects first-frame work
// in several tests below, so +0x154 must be set before the routine runs.
Harness& with_active(Harness& h, int32_t timer) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(timer)});
    return h;
}

} // namespace

TEST(Group15_138, EffectParameterRecord) {
    // The pairs fix the rule for the stored byte: 0 becomes 20, a count above 20 is kept, and the
    // others, negative ones included, become 4. So 20 itself gives 4 while 21 gives 21.
    const std::pair<int32_t, uint8_t> cases[] = {{5, 4}, {21, 21}, {0, 20}, {20, 4}, {1, 4}, {200, 200}, {-5, 4}};
    for (const auto& [count, stored] : cases) {
        Fake<fn::func_802A32AC> spawn;
        Harness h;
        h.args({static_cast<uint32_t>(count), 0x1A7, f32_to_bits(3.0f)}).call(func_802AAE8C, {{0x803301D0, 0x14}});
        EXPECT_EQ(h.rdram.byte(0x803301D1), stored) << count;
        // 0x1A7 does not fit in a byte, so the record keeps its low eight bits.
        EXPECT_EQ(h.rdram.byte(0x803301D3), 0xA7u);
        EXPECT_EQ(h.rdram.f32(0x803301DC), 3.0f);
        EXPECT_EQ(h.rdram.f32(0x803301E0), static_cast<float>(3.0 / 20.0));
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[0], 0x803301D0u);
    }
}

TEST(Group15_138, SizesFromTheSpawnParameters) {
    struct Case {
        int32_t timer;
        uint32_t parameters;
        float radius;
    };
    // At timer 0 the top byte of the parameters picks the radius: 0 gives the default 85.0, 0xFF
    // gives the float planted at 0x8033794C, and 7 gives 7 * 10 = 70.0.
    for (const Case c : {Case{0, 0x00001234, 85.0f}, Case{0, 0xFF000000, 432.0f}, Case{0, 0x07000000, 70.0f},
                         Case{1, 0x07000000, -1.0f}}) {
        Harness h;
        with_active(h, c.timer);
        h.rdram.write_words(obj + 0x188, {c.parameters});
        h.rdram.write_f32(0x8033794C, 432.0f);
        // -1.0 marks the two sizes as untouched: it must survive at timer 1 and be replaced at
        // timer 0. The word at +0x134 is cleared in both cases.
        h.rdram.write_f32(obj + 0x1F8, -1.0f);
        h.rdram.write_f32(obj + 0x1FC, -1.0f);
        h.rdram.write_words(obj + 0x134, {0xFFFF});
        h.call(func_802AAB54, {{obj + 0x1F8, 8}, {obj + 0x134, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0x1F8), c.radius);
        EXPECT_EQ(h.rdram.f32(obj + 0x1FC), c.timer == 0 ? 50.0f : -1.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
}

TEST(Group15_138, FadingObject) {
    // On later frames step is added to opacity. rising then selects the scale: (254 - opacity)
    // over the rising divisor, or opacity over the falling one, times the saved scale.
    struct Case {
        int32_t timer, variant, opacity, step, rising;
        float vy;
        int32_t opacity_after;
        float scale; // NaN: no scale set
        int deactivations;
        float vy_after;
        float saved = 2.0f;
        double rising_divisor = 254.0, falling_divisor = 127.0;
    };
    // D1 = 254.0 (rising), D2 = 127.0 (falling); saved scale 2.0, unless given
    const Case cases[] = {
        {0, 2, 0, 0, 0, 10.0f, 233, static_cast<float>(233.0 / 127.0 * 2.0), 0, 10.0f},
        {0, 3, 0, 0, 0, 150.0f, 241, static_cast<float>(13.0 / 254.0 * 2.0), 0, 100.0f},
        {5, 0, 0, 0, 0, 10.0f, 0, NAN, 0, 10.0f},
        {21, 0, 0, 0, 0, 10.0f, 0, NAN, 1, 10.0f},
        {20, 0, 0, 0, 0, 10.0f, 0, NAN, 0, 10.0f},
        {9, 0, 10, -9, 0, 10.0f, 1, static_cast<float>(1.0 / 127.0 * 2.0), 1, 10.0f},
        {9, 0, 10, -8, 0, 10.0f, 2, static_cast<float>(2.0 / 127.0 * 2.0), 0, 10.0f},
        // divided, then scaled: 0x3EEB056A and 0x3F38FDEF; the divisor over the saved scale first
        // gives 0x3EEB056B and 0x3F38FDF0
        {9, 0, 20, -3, 0, 10.0f, 17, static_cast<float>(17.0 / 111.10489119303996 * 3.0), 0, 10.0f, 3.0f, 254.0,
         111.10489119303996},
        {9, 0, 23, -3, 1, 10.0f, 20, static_cast<float>(234.0 / 971.4585627252034 * 3.0), 0, 10.0f, 3.0f,
         971.4585627252034, 127.0},
    };
    // At timer 0 the variant sets the start: 2 gives opacity 233 and falls, 3 gives 241 and rises,
    // hence 254 - 241 = 13. Later rows split on the planted opacity. With 0 no scale is set and
    // the object ends once the timer passes 20. Otherwise the step applies: 10 - 9 = 1 ends the
    // object, 10 - 8 = 2 keeps it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer * 100 + c.opacity);
        Fake<fn::func_802A1308> move;
        Fake<fn::func_802A25B4> step;
        Fake<fn::func_802A079C> drag;
        Fake<fn::func_802A0568> end;
        Fake<fn::func_8029F430> scale;
        Harness h;
        with_active(h, c.timer);
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.variant)});
        h.rdram.write_f32(obj + 0x2C, 2.0f);
        // +0x2C is 2.0 in every row while this field is 3.0 in the last two, whose expected scales
        // use 3.0. Later frames therefore scale by +0xF4.
        h.rdram.write_f32(obj + 0xF4, c.saved);
        h.rdram.write_words(obj + 0x17C, {static_cast<uint32_t>(c.opacity)});
        h.rdram.write_words(obj + 0xF8, {static_cast<uint32_t>(c.step), static_cast<uint32_t>(c.rising)});
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(obj + 0x12C, 0.75f);
        h.rdram.write_f64(0x80337950, c.rising_divisor);
        h.rdram.write_f64(0x80337958, c.falling_divisor);
        h.call(func_802AAC48, {{obj + 0xB0, 4}, {obj + 0xF4, 12}, {obj + 0x17C, 4}});
        EXPECT_EQ(move.calls().size(), c.timer == 0 ? 1u : 0u);
        EXPECT_EQ(drag.calls()[0].f12, 0.75f);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x17C)), c.opacity_after);
        // On the first frame 150.0 is cut to 100.0, while 10.0 passes unchanged.
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
        EXPECT_EQ(end.calls().size(), static_cast<size_t>(c.deactivations));
        for (const auto& call : end.calls()) {
            EXPECT_EQ(call.a[0], obj);
        }
        // NaN is unequal even to itself, so the "no scale" marker needs isnan; == would not
        // recognise it.
        if (std::isnan(c.scale)) {
            EXPECT_TRUE(scale.calls().empty());
        } else {
            ASSERT_EQ(scale.calls().size(), 1u);
            EXPECT_EQ(scale.calls()[0].f12, c.scale);
        }
    }
}

TEST(Group15_138, MovingFragment) {
    // far is the value the distance fake returns, not a distance. In contact_after, 0 means that
    // the counter at +0x1B0 must keep its planted value.
    struct Case {
        const char* name;
        int32_t timer;
        uint32_t status;
        bool surface;
        float normal_y;
        float vy;
        int32_t contact_sounds;
        uint32_t far;
        std::vector<uint32_t> sounds;
        bool turned, ends, lands;
        int32_t contact_after;
    };
    // Several rows turn on status bits. Bit 0 together with 0x800 or 0x4000 ends the object, but
    // 0x4800 without bit 0 does not. 0x2000 raises the contact counter, and its sound plays when
    // the counter goes from 4 to 5 but not from 5 to 6.
    const std::vector<Case> cases = {
        {"first frame", 0, 0, false, 1.0f, 1.0f, 0, 0, {0x38300081}, false, false, false, 0},
        {"steep surface turns", 3, 0x2, true, 0.5f, 1.0f, 0, 0, {}, true, false, false, 0},
        {"flat surface", 3, 0x2, true, 0.9f, 1.0f, 0, 0, {}, false, false, false, 0},
        {"falling", 3, 0, false, 1.0f, -1.0f, 0, 0, {}, false, false, true, 0},
        {"landed in 0x800", 3, 0x801, false, 1.0f, 1.0f, 0, 0, {}, false, true, false, 0},
        {"landed in 0x4000", 3, 0x4001, false, 1.0f, 1.0f, 0, 0, {}, false, true, false, 0},
        {"0x4800 in the air", 3, 0x4800, false, 1.0f, 1.0f, 0, 0, {}, false, false, false, 0},
        // 0.7f widened is below the double 0.7
        {"a surface of 0.7f is steep", 3, 0x2, true, 0.7f, 1.0f, 0, 0, {}, true, false, false, 0},
        {"contact sound", 3, 0x2000, false, 1.0f, 1.0f, 4, 0, {0x30364081}, false, false, false, 5},
        {"contact sound spent", 3, 0x2000, false, 1.0f, 1.0f, 5, 0, {}, false, false, false, 6},
        {"far away", 3, 0, false, 1.0f, 1.0f, 0, 1, {}, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr uint32_t surface = 0x80320000;
        Fake<fn::func_802A2320> a;
        Fake<fn::func_802A452C> b;
        Fake<fn::func_802A2348> gravity;
        // The angle does not fit in 16 bits. Its low half, 0xC000, read as signed is -0x4000,
        // which is what the turn must receive.
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x1C000); });
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A05D4> land;
        Fake<fn::func_802A0568> end;
        Fake<fn::func_802A36A4> distance([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.far); });
        Fake<fn::func_802AB5C8> last;
        Harness h;
        with_active(h, c.timer);
        h.rdram.write_words(obj + 0xEC, {c.status});
        h.rdram.write_words(obj + 0x1C0, {c.surface ? surface : 0u});
        h.rdram.plant_table<float>(surface + 0x1C, {0.25f, c.normal_y, -0.5f});
        h.rdram.write_f64(0x80337968, 0.7);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_words(obj + 0x1B0, {static_cast<uint32_t>(c.contact_sounds)});
        h.rdram.write_f32(obj + 0x158, 9.0f);
        h.call(func_802AB860, {{obj + 0x150, 4}, {obj + 0x158, 4}, {obj + 0x1B0, 4}});
        EXPECT_EQ(gravity.calls()[0].a[0], static_cast<uint32_t>(-62));
        // Asserted before the loop because the loop indexes the recorded calls by the expected
        // count; a shorter list would be read past its end.
        ASSERT_EQ(sound.calls().size(), c.sounds.size());
        for (size_t i = 0; i < c.sounds.size(); ++i) {
            EXPECT_EQ(sound.calls()[i].a[0], c.sounds[i]);
        }
        ASSERT_EQ(turn.calls().size(), c.turned ? 1u : 0u);
        if (c.turned) {
            EXPECT_EQ(angle.calls()[0].f12, -0.5f);
            EXPECT_EQ(angle.calls()[0].f14, 0.25f);
            EXPECT_EQ(static_cast<int32_t>(turn.calls()[0].a[0]), -0x4000);
            EXPECT_EQ(turn.calls()[0].a[1], 1024u);
        }
        // Surface contact resets both fields whether or not it is steep: the 0.9 row does not turn
        // and still gets them.
        if (c.surface) {
            EXPECT_EQ(h.rdram.word(obj + 0x150), 1u);
            EXPECT_EQ(h.rdram.f32(obj + 0x158), 0.0f);
        }
        EXPECT_EQ(end.calls().size(), c.ends ? 1u : 0u);
        EXPECT_EQ(land.calls().size(), c.lands ? 1u : 0u);
        EXPECT_EQ(distance.calls()[0].a[0], 400u);
        EXPECT_EQ(distance.calls()[0].a[1], 20u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x1B0)), c.contact_after == 0 ? c.contact_sounds : c.contact_after);
        // Expected in the rows that end the object too, so ending it does not cut the routine
        // short.
        EXPECT_EQ(last.calls().size(), 1u);
    }
}

TEST(Group15_138, ShrinkingAtThePrimaryObject) {
    for (const int32_t timer : {0, 12, 13}) {
        SCOPED_TRACE(timer);
        // The fake overwrites +0xC8, so the later check for -0x4000 shows that the routine took
        // the old value before this call and wrote it back afterwards.
        Fake<fn::func_8029F6E0> place([](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0xC8, 0x7777); });
        Fake<fn::func_802A2644> step;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A0568> end;
        Harness h;
        with_active(h, timer);
        h.rdram.write_words(primary_object, {0x80330000});
        h.rdram.write_words(obj + 0xC8, {0x0001C000});
        h.rdram.write_f32(0x8033799C, 3.0f);
        h.rdram.write_f32(0x803379A0, 0.25f);
        h.rdram.write_f32(obj + 0xF4, 1.0f);
        h.rdram.write(0x8033D2C0, {0x00, 0x06});
        h.call(func_802AC3A8, {{obj + 0xC8, 4}, {obj + 0xF0, 8}});
        EXPECT_EQ(h.rdram.word(obj + 0xF0), 5u);
        // At timer 0 the start scale comes from 0x8033799C and replaces the planted 1.0. The scale
        // call gets the value before shrinking: 3.0 is passed on and 2.75 is stored for the next
        // frame.
        const float scale_before = timer == 0 ? 3.0f : 1.0f;
        EXPECT_EQ(scale.calls()[0].f12, scale_before);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), scale_before - 0.25f);
        if (timer == 0) {
            EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{0x80330000, 0, f32_to_bits(60.0f), f32_to_bits(100.0f)}));
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC8)), -0x4000); // restored as s16
        }
        // The limit is exclusive: 12 goes on, 13 ends.
        EXPECT_EQ(end.calls().size(), timer > 12 ? 1u : 0u);
    }
}

TEST(Group15_138, RingOfEight) {
    constexpr uint32_t children = 0x80320000;
    int made = 0;
    // Hands out consecutive blocks of 0x260 bytes, so the children share no fields and can be
    // checked separately after the call.
    Fake<fn::func_8029EDCC> make([&](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, children + 0x260 * static_cast<uint32_t>(made++));
    });
    Harness h;
    h.rdram.write_words(active_object, {obj});
    h.call(func_802AC864, {{children, 0x260 * 8}});
    ASSERT_EQ(make.calls().size(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        // The fourth register is compared with itself: the array needs four entries, but the test
        // fixes just the first three.
        EXPECT_EQ(make.calls()[i].a, (std::array<uint32_t, 4>{obj, 139, 0x13000A78, make.calls()[i].a[3]}));
        // A full turn is 0x10000, so eight steps of 0x2000 go round once and the last child gets
        // 0xE000.
        EXPECT_EQ(h.rdram.word(children + 0x260 * i + 0xC8), 0x2000 * i);
    }
}

TEST(Group15_138, EffectSounds) {
    struct Case {
        int32_t timer;
        uint32_t model_match;
        std::vector<uint32_t> sounds;
        uint32_t flags;
    };
    // At timer 0 a match takes the second table word, 0xB, and no match the first, 0xA. At timer
    // 70 a match takes the fourth, 0xD, and timer 5 is silent. Timer 0 also sets bit 0x20 in the
    // flags and keeps bit 0, so 0x01 becomes 0x21.
    for (const Case& c : std::vector<Case>{{0, 1, {0xB}, 0x21}, {0, 0, {0xA}, 0x21}, {70, 1, {0xD}, 0x01}, {5, 0, {}, 0x01}}) {
        SCOPED_TRACE(c.timer);
        Fake<fn::func_802A4F04> model([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.model_match); });
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        with_active(h, c.timer);
        h.rdram.write_words(0x80330288, {0xA, 0xB, 0xC, 0xD});
        h.rdram.write_words(0x8033D480, {0x01});
        h.call(func_802AC9D0, {{0x8033D480, 4}});
        EXPECT_EQ(model.calls()[0].a[0], 31u);
        ASSERT_EQ(sound.calls().size(), c.sounds.size());
        for (size_t i = 0; i < c.sounds.size(); ++i) {
            EXPECT_EQ(sound.calls()[i].a[0], c.sounds[i]);
        }
        EXPECT_EQ(h.rdram.word(0x8033D480), c.flags);
    }
}

TEST(Group15_138, SmallRoutines) {
    Fake<fn::func_802A34A4> set_up;
    Fake<fn::func_802A3E30> dispatch;
    Fake<fn::func_8029F694> flag;
    Fake<fn::func_8029F4B4> animation;
    // Captured by reference, so setting it to 1 further down changes what the same fake returns on
    // the next call.
    uint32_t ended = 0;
    Fake<fn::func_8029FF04> end([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, ended); });
    Harness h;
    h.rdram.write_words(active_object, {obj});
    h.call(func_802AA948);
    EXPECT_EQ(set_up.calls()[0].a[0], obj);
    EXPECT_EQ(set_up.calls()[0].a[1], 0x803301C0u);
    h.call(func_802AD34C);
    EXPECT_EQ(dispatch.calls()[0].a[0], 0x80330298u);
    h.rdram.write_words(obj + 0x14C, {4});
    h.call(func_802AD7F4, {{obj + 0x14C, 4}});
    EXPECT_EQ(flag.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(obj + 0x14C), 0u);
    // Memory carries over between calls on this one harness, and the previous routine cleared the
    // word, so 4 is planted again to make "unchanged" visible.
    h.rdram.write_words(obj + 0x14C, {4});
    h.args({6}).call(func_802AC910, {{obj + 0x14C, 4}});
    EXPECT_EQ(animation.calls()[0].a[0], 6u);
    EXPECT_EQ(h.rdram.word(obj + 0x14C), 4u);
    ended = 1;
    h.args({6}).call(func_802AC910, {{obj + 0x14C, 4}});
    EXPECT_EQ(h.rdram.word(obj + 0x14C), 0u);
    h.rdram.write_words(obj + 0x188, {0x12AB34CD});
    h.call(func_802ABEE4, {{obj + 0xF4, 4}});
    // Bits 8 to 15 of 0x12AB34CD, widened to a full word.
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x34u);
}
