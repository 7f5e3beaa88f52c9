// Player ground movement: walking speed, slope push, sliding and walk animation.
#include "game_test_kit.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t ps = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
constexpr uint32_t body_state = 0x8033B3B0;
// plant_floor stores this address at ps + 0x68, where the routines look up the floor they stand
// on.
constexpr uint32_t floor_surface = 0x80380000;
constexpr uint32_t sines = 0x80386000;
constexpr gvda::testing::Range player_area{ps, 0xC8};

// Body for the fake of func_8037A860: moves a0 toward a1 by at most a2 upward or a3 downward and
// never passes the target. From 0 toward 0x3000 with a step of 2048 it gives 2048; from 2000
// toward 640 with 1024 it gives 976. The arguments are read as signed, so negative angles work.
void approach(uint8_t*, velkor_context* c) {
    const int32_t cur = gpr_s(c, reg::a0), target = gpr_s(c, reg::a1);
    const int32_t up = gpr_s(c, reg::a2), down = gpr_s(c, reg::a3);
    set_gpr(c, reg::v0, static_cast<uint32_t>(cur < target ? std::min(cur + up, target) : std::max(cur - down, target)));
}

// Ignores the memory pointer, which is why callers may pass nullptr for it.
void answer(uint8_t*, velkor_context* c, uint32_t v) { set_gpr(c, reg::v0, v); }

// Writes the type as a big-endian halfword at the start of the surface and the normal from 0x1C
// on. The normal is stored as given, without scaling to length 1, so a test can choose a steepness
// freely.
void plant_floor(Harness& h, int16_t type, float nx, float ny, float nz) {
    h.rdram.write_words(ps + 0x68, {floor_surface});
    h.rdram.write(floor_surface, {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)});
    h.rdram.write_f32(floor_surface + 0x1C, nx);
    h.rdram.write_f32(floor_surface + 0x20, ny);
    h.rdram.write_f32(floor_surface + 0x24, nz);
}

// Sine and cosine of the four quarter angles.
void plant_quarters(Harness& h) {
    const float s[4] = {0, 1, 0, -1};
    for (uint32_t q = 0; q < 4; ++q) {
        h.rdram.write_f32(sines + 4 * (0x400 * q), s[q]);
        // The cosine of quarter q shares its slot with the sine of quarter q + 1, so both writes
        // must agree, hence s[(q + 1) % 4]. For q = 3 the slot is entry 4096, one past the sines
        // of a full turn.
        h.rdram.write_f32(sines + 4 * (0x400 * q + 1024), s[(q + 1) % 4]);
    }
}

void set_s16(Harness& h, uint32_t at, int16_t v) { h.rdram.write(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

} // namespace

// The flag 0x08 is tested before the speed, so it decides even at 30. Without it the limit is
// strict: 20.5 picks 0x01000882, exactly 20 picks 0x03000880.
TEST(Group16_119, StoppingStateChoice) {
    struct Case {
        uint32_t flags;
        float speed;
        uint32_t code;
    } cases[] = {{0x08, 30, 0x03000894}, {0, 20.5f, 0x01000882}, {0, 20.0f, 0x03000880}};
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Harness h;
        h.rdram.write_words(ps + 4, {c.flags});
        h.rdram.write_f32(ps + 0x54, c.speed);
        h.args({ps}).sets({reg::v0}).call(func_80264340);
        EXPECT_EQ(h.v0(), 1u);
        ASSERT_EQ(set.calls().size(), 1u);
        EXPECT_EQ(set.calls()[0].a[1], c.code);
        EXPECT_EQ(set.calls()[0].a[2], 0u);
    }
}

// The result is the speed times the slope over 40, negated and cut to an integer: 10 · 2048 / 40 =
// 512 gives -512, seen as 0xFFFFFE00 in the register, and 10.5 · -100 / 40 = -26.25 gives 26.
TEST(Group16_119, HeadPitchFromTheSlope) {
    // The last: 1.2780899 · -2848 / 40 is -91.0 exactly; the slope over 40 first gives -90.99999.
    for (auto [slope, speed, expected] : {std::tuple{2048, 10.0f, 0xFFFFFE00u}, std::tuple{-100, 10.0f, 25u},
                                          std::tuple{-100, 10.5f, 26u}, std::tuple{-2848, 1.2780898809432983f, 91u}}) {
        Fake<fn::func_80252000> pitch([slope](uint8_t*, velkor_context* c) { answer(nullptr, c, static_cast<uint32_t>(slope)); });
        Harness h;
        h.rdram.write_f32(ps + 0x54, speed);
        h.args({ps}).sets({reg::v0}).call(func_80263E60);
        EXPECT_EQ(h.v0(), expected) << slope;
        EXPECT_EQ(pitch.calls()[0].a[1], 0u);
    }
}

namespace {

// Fakes shared by the walking and slope tests. They are built anew for each case, so the call
// counts start at zero. The two floor routines without a body are there to be counted.
struct GroundFakes {
    // This one needs working arithmetic, because the walking tests check the yaw it produces.
    Fake<fn::func_8037A860> step{approach};
    Fake<fn::func_80251CFC> slope;
    Fake<fn::func_8025177C> floor_class;
    Fake<fn::func_8025570C> current;
    Fake<fn::func_8025580C> belt;
    // The answers are captured by value, since the fakes are called long after the constructor's
    // parameters are gone.
    GroundFakes(uint32_t is_slope, uint32_t cls)
        : slope([is_slope](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, is_slope); }),
          floor_class([cls](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, cls); }) {}
};

} // namespace

// The intent is capped at 32, or 24 on type 9, and only then halved for tiredness 12.5: 40 becomes
// 32, then 16, so speed 20 slows to 19. Halving 40 directly would give 20, and a speed equal to
// its target accelerates. Above the target the speed falls by 1, unless the floor is steep.
TEST(Group16_119, WalkingSpeedTowardTheIntent) {
    struct Case {
        const char* what;
        int16_t floor_type;
        float intent, tiredness, speed, normal_y, step, expected;
    } cases[] = {
        {"type 9 aims at 24", 9, 40, 0, 30, 0.9f, 2, 29},
        {"tired: the target halved", 0, 40, 12.5f, 20, 0.9f, 2, 19},
        {"the top is 32", 0, 40, 0, 33, 0.9f, 2, 32},
        {"steep: the speed kept", 0, 10, 0, 20, 0.5f, 2, 20},
        {"from standing", 0, 40, 0, 0, 0.9f, 2, 0.5f},
        {"accelerating", 0, 40, 0, 21.5f, 0.9f, 2, 21.5f + 2.0f - 0.5f},
        {"capped at 48", 0, 40, 0, 31, 0.9f, 20, 48},
        {"at the target accelerates", 0, 21.5f, 0, 21.5f, 0.9f, 2, 23},
        {"at the normal limit slows down", 0, 10, 0, 20, 0.8f, 2, 19},
        {"tiredness 10 keeps the target", 0, 40, 10, 21.5f, 0.9f, 2, 23},
    };
    for (const Case& c : cases) {
        GroundFakes fakes(0, 0);
        Harness h;
        plant_quarters(h);
        plant_floor(h, c.floor_type, 0, c.normal_y, 0);
        // The gain when starting from speed 0.
        h.rdram.write_f32(0x80336AC8, 0.5f);
        // The gain while already moving, less a part that is 0.5 at speed 21.5: 21.5 + 2 - 0.5 =
        // 23. A step of 20 from 31 overshoots and shows the cap at 48.
        h.rdram.write_f32(0x80336ACC, c.step);
        // The smallest upward normal on which the speed still falls. The limit itself counts as
        // flat enough: at 0.8 speed 20 drops to 19, at 0.5 it stays.
        h.rdram.write_f32(0x80336AD0, 0.8f);
        h.rdram.write_f32(ps + 0x20, c.intent);
        h.rdram.write_f32(ps + 0xC0, c.tiredness);
        h.rdram.write_f32(ps + 0x54, c.speed);
        h.args({ps}).call(func_80265244, {player_area});
        EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x54), c.expected) << c.what;
        EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x5C), c.expected) << c.what; // yaw 0: all along z
    }
}

// The turn uses the 16-bit difference, so it takes the short way round: from -0x7000 to 0x7000 the
// difference wraps to -0x2000, and the yaw goes down to -0x7800 instead of up through 0. A
// difference below the step, such as 0x0400, is closed in one call.
TEST(Group16_119, WalkingTurnsByAtMost2048) {
    struct Case {
        int16_t intended, yaw, after;
    } cases[] = {{0x3000, 0, 0x0800}, {0x0400, 0, 0x0400}, {-0x3000, 0, -0x0800}, {0x7000, -0x7000, -0x7800}};
    for (const Case& c : cases) {
        GroundFakes fakes(0, 0);
        Harness h;
        plant_floor(h, 0, 0, 1, 0);
        set_s16(h, ps + 0x24, c.intended);
        set_s16(h, ps + 0x2E, c.yaw);
        h.args({ps}).call(func_80265244, {player_area});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ps + 0x2E)), c.after) << c.intended;
    }
}

// The push is the class's factor times the steepness, added when facing downhill and subtracted
// otherwise. Facing downhill ends strictly before a quarter turn on both sides: 0x3FFF gives 10 +
// 2 = 12, 0x4000 gives 10 - 2 = 8. The two listed states take the factor of class 0 without asking
// for the floor class.
TEST(Group16_119, SlopePushOnTheForwardSpeed) {
    struct Case {
        const char* what;
        uint32_t is_slope, cls, code;
        int16_t downhill;
        float expected;
        bool asks_class;
    } cases[] = {
        {"not a slope", 0, 19, 0, 0, 10, false},
        {"facing downhill", 1, 19, 0, 0x3FFF, 12, true},
        {"facing uphill", 1, 19, 0, 0x4000, 8, true},
        {"class 20", 1, 20, 0, 0, 10.5f, true},
        {"class 21 has no push", 1, 21, 0, 0, 10, true},
        {"class 0", 1, 0, 0, 0, 13, true},
        {"state 0x00020464 uses class 0", 1, 19, 0x00020464, 0, 13, false},
        {"state 0x00020465 uses class 0", 1, 19, 0x00020465, 0, 13, false},
        {"facing downhill the other way", 1, 19, 0, -0x3FFF, 12, true},
        {"facing uphill the other way", 1, 19, 0, -0x4000, 8, true},
    };
    for (const Case& c : cases) {
        GroundFakes fakes(c.is_slope, c.cls);
        Harness h;
        plant_quarters(h);
        plant_floor(h, 0, 0.6f, 0, 0.8f); // horizontal steepness 1
        // The factors for classes 19, 20 and 0 in turn. All three differ, so the expected speed
        // tells which one was read; class 21 adds nothing.
        h.rdram.write_f32(0x80336AA8, 2.0f);
        h.rdram.write_f32(0x80336AAC, 0.5f);
        h.rdram.write_f32(0x80336AB0, 3.0f);
        h.rdram.write_words(ps + 0x0C, {c.code});
        set_s16(h, ps + 0x74, c.downhill);
        h.rdram.write_f32(ps + 0x54, 10.0f);
        // Planted so that the check below can see the vertical velocity being reset to 0.
        h.rdram.write_f32(ps + 0x4C, 7.0f);
        h.args({ps}).call(func_80264B54, {player_area});
        EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x54), c.expected) << c.what;
        EXPECT_EQ(fakes.floor_class.calls().size(), c.asks_class ? 1u : 0u) << c.what;
        EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x5C), c.expected) << c.what;
        EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x50), c.expected) << c.what;
        EXPECT_EQ(h.rdram.f32(ps + 0x4C), 0.0f) << c.what;
        // Both floor routines run once in every case, even when there is no slope to push.
        EXPECT_EQ(fakes.current.calls().size(), 1u);
        EXPECT_EQ(fakes.belt.calls().size(), 1u);
    }
}

// The facing moves by 512 per call relative to the slide direction: toward it within a quarter
// turn, toward its opposite beyond. In the second case the speed is stored negative, since the
// body then slides backwards. The step stops at its goal, so 0x7F00 ends at 0x8000 and not past
// it. Exactly -0x4000 moves neither way, unlike 0x4000.
TEST(Group16_119, SlideFrameTurnsTheFacingWithTheSlide) {
    struct Case {
        int16_t yaw, direction;
        int16_t yaw_after;
        bool reversed;
    } cases[] = {
        {0x4000, 0, 0x3E00, false},   // exactly a quarter: toward 0
        {0x4001, 0, 0x4201, true},    // past it: toward half a turn
        {-0x4000, 0, -0x4000, false}, // stays
        {0x7F00, 0, -0x8000, true},
        {-0x0100, 0, 0, false},
        {-0x5000, 0, -0x5200, true},
        {0, 0, 0, false},
        {0x7FFF, 0, -0x8000, true},
        {-0x4001, 0, -0x4201, true},
        // the difference and the new facing wrap: 0x7000 + (0x2000 - 512)
        {-0x7000, 0x7000, -0x7200, false},
    };
    for (const Case& c : cases) {
        // Two answers handed out in call order: the downhill angle first, then the slide's
        // direction. Swapping the calls in the routine would swap the angles.
        std::vector<int16_t> angles = {0x4000, c.direction};
        Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(angles.front())));
            angles.erase(angles.begin());
        });
        Fake<fn::func_8025570C> current;
        Fake<fn::func_8025580C> belt;
        Harness h;
        plant_quarters(h);
        plant_floor(h, 0, 0.6f, 0, 0.8f);
        set_s16(h, ps + 0x2E, c.yaw);
        h.rdram.write_f32(ps + 0x58, 4.0f);
        h.rdram.write_f32(ps + 0x5C, 6.0f);
        // Acceleration 2.0 and decay 0.5 travel as raw bits in a1 and a2, behind the integer
        // pointer.
        h.args({ps, f32_to_bits(2.0f), f32_to_bits(0.5f)}).call(func_8026440C, {player_area});
        EXPECT_EQ(angle.calls()[0].f12, 0.8f); // downhill from (nz, nx)
        EXPECT_EQ(angle.calls()[0].f14, 0.6f);
        EXPECT_EQ(angle.calls()[1].f12, 3.0f); // then the slide's own direction (z, x)
        EXPECT_EQ(angle.calls()[1].f14, 3.0f);
        EXPECT_EQ(h.rdram.f32(ps + 0x58), 3.0f); // (4 + 2) * 0.5
        // The downhill angle 0x4000 has cosine 0, so z gains nothing and just decays: 6 · 0.5 = 3.
        EXPECT_EQ(h.rdram.f32(ps + 0x5C), 3.0f);
        EXPECT_EQ(h.rdram.f32(ps + 0x48), 3.0f);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ps + 0x38)), c.direction);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ps + 0x2E)), c.yaw_after) << c.yaw;
        const float speed = std::sqrt(18.0f);
        // The length of (3, 3) is the square root of 18; the facing chosen above decides its sign.
        EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x54), c.reversed ? -speed : speed) << c.yaw;
    }
}

// accel · steep · sin left to right: (4 + 4.46 · 0.5830952 · 0.983) · 0.5 is 0x4051CDFB; steep · sin
// first gives 0x4051CDFC. With the cosine 0.1852, z is (6 + 4.46 · 0.5830952 · 0.1852) · 0.5, 0x404F6987;
// steep · cos first gives 0x404F6988.
TEST(Group16_119, SlideAccelerationInTheWrittenOrder) {
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0x4000); });
    Fake<fn::func_8025570C> current;
    Fake<fn::func_8025580C> belt;
    Harness h;
    plant_quarters(h);
    // Must follow plant_quarters, which fills the same two entries with 1 and 0.
    h.rdram.write_f32(sines + 4 * 0x400, 0.983f);
    h.rdram.write_f32(sines + 4 * (0x400 + 1024), 0.1852f);
    // The steepness is the square root of 0.09 + 0.25, the 0.5830952 used above.
    plant_floor(h, 0, 0.3f, 0, 0.5f);
    set_s16(h, ps + 0x2E, 0x4000);
    h.rdram.write_f32(ps + 0x58, 4.0f);
    h.rdram.write_f32(ps + 0x5C, 6.0f);
    h.args({ps, f32_to_bits(4.46f), f32_to_bits(0.5f)}).call(func_8026440C, {player_area});
    // The other order is off by one unit in the last place, which only a comparison of the raw
    // words can notice.
    EXPECT_EQ(h.rdram.word(ps + 0x58), 0x4051CDFBu);
    EXPECT_EQ(h.rdram.word(ps + 0x5C), 0x404F6987u);
}

// (300 + 2) · 0.5 = 151 goes past the limit of 100. The stored speed and the velocity keep 151,
// while the slide component is cut, so the limit takes effect from the next frame's start value.
TEST(Group16_119, SlideFrameLimitsTheComponentsButNotTheSpeed) {
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0x4000); });
    Fake<fn::func_8025570C> current;
    Fake<fn::func_8025580C> belt;
    Harness h;
    plant_quarters(h);
    plant_floor(h, 0, 0.6f, 0, 0.8f);
    set_s16(h, ps + 0x2E, 0x4000);
    h.rdram.write_f32(ps + 0x58, 300.0f);
    h.rdram.write_f32(ps + 0x5C, 0.0f);
    h.args({ps, f32_to_bits(2.0f), f32_to_bits(0.5f)}).call(func_8026440C, {player_area});
    EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x54), 151.0f);
    EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x58), 100.0f);
    EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x48), 151.0f); // the velocity was set before the limit
}

// The intended yaw relative to the slide, scaled by intent / 32, is split in two. The part along
// the slide changes the decay; the part across it turns the slide without changing its length.
// Each class brings its own acceleration: 8 for class 20, 10 for 19, 5 for 21 and 7 for 0. Pushing
// against a slide at speed 50 weakens the forward part to 0.75, which does not happen at -50.
TEST(Group16_119, SlideSteeringAndFriction) {
    struct Case {
        const char* what;
        uint32_t cls;
        int16_t intended;
        float speed_before, fx, fz;
        float accel, decay;
        float fx_after, fz_after;
        // 32 is full intent, a factor of 1; 22.8 gives 0.7125.
        float magnitude = 32.0f;
        // Zero means that no exact value is checked, so a row can't ask for exact zero bits.
        uint32_t fx_bits = 0, decay_bits = 0; // when given, the exact steered x and decay
    } cases[] = {
        {"straight on, class 20", 20, 0, 5, 0, 10, 8, 0.9f + 0.1f, 0, 10},
        {"against the slide", 19, -0x8000, 50, 0, 10, 10, 0.2f - 0.4f * 0.75f, 0, 10},
        {"against, moving backwards", 21, -0x8000, -50, 0, 10, 5, 0.7f - 0.3f, 0, 10},
        {"across: steered at the same speed", 0, 0x4000, 5, 0, 10, 7, 0.6f, 1.0049875f, 9.949372f},
        // the steer of z, 0.1 · s · x · intent left to right; x · intent first gives 0x3F9F171B
        {"across at part intent", 0, 0x4000, 5, 0, 17.4f, 7, 0.6f, 1.2428929f, 17.355553f, 22.8f, 0x3F9F171D},
        // the decay 0.2 + 0.4 · c · intent left to right; c · intent first gives 0xBC6147A0
        {"against at part intent", 19, -0x8000, 50, 0, 10, 10, -0.01375f, 0, 10, 22.8f, 0, 0xBC6147B0},
        // at 0x1230: 0.1 · s · z · intent and 0.1 · s · x · intent left to right give the x 0x41615320;
        // s · z, z · intent, s · x or x · intent first give 0x4161531F or 0x4161531E
        {"at an angle, part intent", 0, 0x1230, 5, 13.55f, 12.46f, 7, 0.6f + 0.2f * 0.7985f * 0.7125f, 14.082794f,
         11.854496f, 22.8f, 0x41615320},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8025177C> floor_class([&](uint8_t*, velkor_context* ctx) { answer(nullptr, ctx, c.cls); });
        // The fake leaves the slide components alone, so the steered values can still be read
        // afterwards. It stores speed 1.0, which the stop test then reads.
        Fake<fn::func_8026440C> slide([](uint8_t* r, velkor_context*) { swc1(r, ps + 0x54, 1.0f); });
        Fake<fn::func_80251CFC> slope([](uint8_t*, velkor_context* ctx) { answer(nullptr, ctx, 0); });
        Fake<fn::func_80251708> stop_speed;
        Harness h;
        plant_quarters(h);
        // Pairs of factor and base for the decay: first class 19, then 20, 0 and 21, with the two
        // steering factors last. Class 20 straight on gives 0.9 + 0.1 · 1 = 1. The next two writes
        // replace the first pair with 0.4 and 0.2.
        h.rdram.plant_table<float>(0x80336A80, {0.5f, 0.3f, 0.1f, 0.9f, 0.2f, 0.6f, 0.3f, 0.7f, 0.1f, 0.1f});
        h.rdram.write_f32(0x80336A80, 0.4f);
        h.rdram.write_f32(0x80336A84, 0.2f);
        // 0x1230 is no quarter angle, so its table entries, index 0x123 and 1024 further, are
        // planted by hand.
        h.rdram.write_f32(sines + 4 * 0x123, 0.602f);          // sine at 0x1230
        h.rdram.write_f32(sines + 4 * (0x123 + 1024), 0.7985f); // cosine at 0x1230
        set_s16(h, ps + 0x24, c.intended);
        set_s16(h, ps + 0x38, 0);
        h.rdram.write_f32(ps + 0x20, c.magnitude);
        h.rdram.write_f32(ps + 0x54, c.speed_before);
        h.rdram.write_f32(ps + 0x58, c.fx);
        h.rdram.write_f32(ps + 0x5C, c.fz);
        h.args({ps, f32_to_bits(2.0f)}).sets({reg::v0}).call(func_80264740, {player_area});
        ASSERT_EQ(slide.calls().size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(bits_to_f32(slide.calls()[0].a[1]), c.accel) << c.what;
        EXPECT_FLOAT_EQ(bits_to_f32(slide.calls()[0].a[2]), c.decay) << c.what;
        // Steering across works in sequence: x becomes 0 + 0.1 · 10 = 1, then z uses that new x
        // and becomes 10 - 0.1 · 1 = 9.9. Scaling back to length 10 gives 1.00499 and 9.94937;
        // using the old x for z would give other numbers.
        EXPECT_NEAR(h.rdram.f32(ps + 0x58), c.fx_after, 1e-5) << c.what;
        EXPECT_NEAR(h.rdram.f32(ps + 0x5C), c.fz_after, 1e-5) << c.what;
        if (c.fx_bits != 0) {
            EXPECT_EQ(h.rdram.word(ps + 0x58), c.fx_bits) << c.what;
        }
        if (c.decay_bits != 0) {
            EXPECT_EQ(slide.calls()[0].a[2], c.decay_bits) << c.what;
        }
        EXPECT_EQ(h.v0(), 1u) << c.what; // 1.0 is below the stop speed 2.0
        ASSERT_EQ(stop_speed.calls().size(), 1u);
        EXPECT_EQ(bits_to_f32(stop_speed.calls()[0].a[1]), 0.0f);
    }
}

// Stopping needs both a floor that is no slope and a speed below the limit. The first pair is slow
// enough at 1.0 but on a slope; the second is level, and -2.5 counts by its size, 2.5, which is
// above 2.0.
TEST(Group16_119, SlideGoesOnOnASlopeOrAboveTheStopSpeed) {
    for (auto [is_slope, after] : {std::pair{1u, 1.0f}, std::pair{0u, -2.5f}}) {
        Fake<fn::func_8025177C> floor_class([](uint8_t*, velkor_context* c) { answer(nullptr, c, 0); });
        Fake<fn::func_8026440C> slide([after](uint8_t* r, velkor_context*) { swc1(r, ps + 0x54, after); });
        Fake<fn::func_80251CFC> slope([is_slope](uint8_t*, velkor_context* c) { answer(nullptr, c, is_slope); });
        Fake<fn::func_80251708> stop_speed;
        Harness h;
        plant_quarters(h);
        h.args({ps, f32_to_bits(2.0f)}).sets({reg::v0}).call(func_80264740, {player_area});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_TRUE(stop_speed.calls().empty());
    }
}

TEST(Group16_119, WalkAnimationByGait) {
    struct Case {
        int16_t gait;
        float intent, speed;
        int16_t gait_after;
        uint32_t animation, step, frame1, frame2;
    } cases[] = {
        {0, 5, 0, 0, 24, 5 << 16, 12, 62},   {0, 4, 7, 1, 22, 7 << 16, 12, 62},
        {1, 12, 0, 2, 23, 6 << 16, 10, 49},  {2, 9, 0, 2, 23, 0x48000, 10, 49},
        {2, 7, 0, 1, 22, 7 << 16, 12, 62},   {1, 2.5f, 0, 0, 24, 0x28000, 12, 62},
        {0, 1, 0.5f, 0, 24, 2 << 16, 12, 62}, {1, 4, 0, 1, 22, 4 << 16, 12, 62},
        {2, 10, 0, 2, 23, 5 << 16, 10, 49},  {1, 10, 0, 1, 22, 10 << 16, 12, 62},
        // the gait keeps at each limit: 6, 3, 11 and 8
        {0, 6, 0, 0, 24, 6 << 16, 12, 62},   {1, 3, 0, 1, 22, 3 << 16, 12, 62},
        {1, 11, 0, 1, 22, 11 << 16, 12, 62}, {2, 8, 0, 2, 23, 4 << 16, 10, 49},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80250B04> start;
        Fake<fn::func_80263EE4> steps;
        Harness h;
        set_s16(h, ps + 0x1A, c.gait);
        h.rdram.write_f32(ps + 0x20, c.intent);
        h.rdram.write_f32(ps + 0x54, c.speed);
        h.args({ps}).call(func_80265B1C, {player_area});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ps + 0x1A)), c.gait_after) << c.gait << " " << c.intent;
        // One start per call even when the gait changes: the new gait is settled first, so its
        // animation, step and frames are used at once.
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], ps);
        EXPECT_EQ(start.calls()[0].a[1], c.animation) << c.gait << " " << c.intent;
        EXPECT_EQ(start.calls()[0].a[2], c.step) << c.gait << " " << c.intent;
        ASSERT_EQ(steps.calls().size(), 1u);
        EXPECT_EQ(steps.calls()[0].a[0], ps);
        EXPECT_EQ(steps.calls()[0].a[1], c.frame1);
        EXPECT_EQ(steps.calls()[0].a[2], c.frame2);
    }
}

// Animations 72 and 114 tilt the body; another one, such as 5, returns both angles to 0. The pitch
// aims at 170 times the speed, held between 0 and 5461: speed 5 gives 850, and 40 would give 6800.
// The roll aims at minus the speed times the yaw difference over 12: 40 · 0x0600 / 12 = 5120 gives
// -5120. Both move by at most 1024 a call.
TEST(Group16_119, BodyTiltWhileRunning) {
    struct Case {
        int16_t animation;
        float speed;
        int16_t yaw, reference;
        std::array<int16_t, 2> before, after; // pitch, roll
    } cases[] = {
        {72, 40, 0x0600, 0, {0, 0}, {1024, -1024}},
        {114, 40, 0x0600, 0, {5000, -5000}, {5461, -5120}},
        {72, 5, -0x0600, 0, {0, 2000}, {850, 976}}, // roll 640 approached by 1024
        {72, -3, 0, 0, {100, 0}, {0, 0}}, // pitch not below 0
        {5, 40, 0x0600, 0, {300, 300}, {0, 0}},
        // 1.0121837 · -1067 / 12 is -90.0 exactly; -1067 / 12 first gives -89.99999, a roll of 89
        {72, 1.012183666229248f, -1067, 0, {0, 0}, {172, 90}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8037A860> step(approach);
        Harness h;
        h.rdram.write_words(ps + 0x88, {body});
        h.rdram.write_words(ps + 0x98, {body_state});
        set_s16(h, body + 0x38, c.animation);
        h.rdram.write_f32(ps + 0x54, c.speed);
        set_s16(h, ps + 0x2E, c.yaw);
        set_s16(h, body_state + 0x0C, c.before[0]);
        set_s16(h, body_state + 0x10, c.before[1]);
        // The cast keeps the sign, so a negative reference would reach the register sign-extended.
        h.args({ps, static_cast<uint32_t>(c.reference)}).call(func_80266038, {{body_state, 0x28}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(body_state + 0x0C)), c.after[0]) << c.animation << " " << c.speed;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(body_state + 0x10)), c.after[1]) << c.animation << " " << c.speed;
    }
}
