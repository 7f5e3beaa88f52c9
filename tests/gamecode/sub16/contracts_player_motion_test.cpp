// What the other subsystems' callers expect of the player's ground routines, the landing body,
// the arrival action and the handler of state 0x0386.
#include "sub16_support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub16;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t player = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
constexpr uint32_t body_state = 0x80330000;
constexpr uint32_t floor_surface = 0x80331000;
constexpr Range state_and_body[] = {{player, 0xC8}, {body, 0x260}, {body_state, 0x40}};

// Every callee slot answers v0 = 0, f0 = 0.0 while this lives; fakes made afterwards sit on top.
class QuietCallees {
public:
    QuietCallees() : saved_(callee_slots, callee_slots + fn::count) { std::fill_n(callee_slots, fn::count, &quiet); }
    ~QuietCallees() { std::copy(saved_.begin(), saved_.end(), callee_slots); }
    QuietCallees(const QuietCallees&) = delete;
    QuietCallees& operator=(const QuietCallees&) = delete;

private:
    static void quiet(uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, 0);
        set_f32(ctx, 0, 0.0f);
    }
    std::vector<velkor_func_t*> saved_;
};

struct Player : Harness {
    Player() {
        rdram.write_words(player + 0x68, {floor_surface});
        rdram.write_words(player + 0x88, {body});
        rdram.write_words(player + 0x98, {body_state});
        rdram.plant_table<float>(floor_surface + 0x1C, {0.0f, 1.0f, 0.0f});
    }
    void speed(float value) { rdram.write_f32(player + 0x54, value); }
    void run(velkor_func_t* routine) {
        call(routine, {state_and_body[0], state_and_body[1], state_and_body[2]});
    }
};

} // namespace

TEST(Contracts16, ArrivalActionOnlyForTheTablesNodeKinds) {
    for (int32_t kind : {1, 37, 0, 38}) {
        Fake<fn::func_80252CF4> change(one);
        Fake<fn::func_80249A10> after;
        Player h;
        h.args({player, static_cast<uint32_t>(kind), 0x55}).call(func_80249AB4);
        const bool in_table = kind >= 1 && kind <= 37;
        ASSERT_EQ(change.calls().size(), in_table ? 1u : 0u) << kind;
        if (in_table) {
            EXPECT_EQ(change.calls()[0].a[0], player);
        }
        if (kind == 1) {
            EXPECT_EQ(change.calls()[0].a[2], 0x55u); // kind 1 passes the warp argument on
        }
    }
}

// Speed 0, the floor and wall updates, then the ground step or the copy to the player's object.
TEST(Contracts16, StandingStepStaysOnItsFloor) {
    for (uint32_t pushed : {0u, 1u}) {
        QuietCallees quiet;
        Fake<fn::func_80251708> forward;
        Fake<fn::func_8025570C> floor_update([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, pushed); });
        Fake<fn::func_8025580C> wall_update;
        Fake<fn::func_80255D88> ground_step([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 3); });
        Fake<fn::func_80378800> copy_position;
        Fake<fn::func_8037897C> copy_angles;
        Player h;
        h.rdram.plant_table<int16_t>(player + 0x2E, {0x1234});
        h.args({player}).sets({reg::v0});
        h.run(func_80255A34);
        ASSERT_EQ(forward.calls().size(), 1u);
        EXPECT_EQ(forward.calls()[0].a[0], player);
        EXPECT_EQ(bits_to_f32(forward.calls()[0].a[1]), 0.0f);
        EXPECT_EQ(floor_update.calls().size(), 1u);
        EXPECT_EQ(wall_update.calls().size(), 1u);
        if (pushed != 0) {
            EXPECT_EQ(ground_step.calls().size(), 1u);
            EXPECT_EQ(h.v0(), 3u);
            EXPECT_TRUE(copy_position.calls().empty());
            continue;
        }
        EXPECT_TRUE(ground_step.calls().empty());
        ASSERT_EQ(copy_position.calls().size(), 1u);
        EXPECT_EQ(copy_position.calls()[0].a[1], player + 0x3C);
        ASSERT_EQ(copy_angles.calls().size(), 1u);
        EXPECT_EQ(copy_angles.calls()[0].a[2], 0x1234u);
    }
}

// An s16 in v0, sign-extended, from the slope that the slope routine gives.
TEST(Contracts16, SlopeTiltIsASignedHalfword) {
    Fake<fn::func_80252000> slope([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0x1000); });
    Player h;
    h.speed(20.0f);
    h.args({player}).sets({reg::v0}).call(func_80263E60);
    EXPECT_EQ(slope.calls().at(0).a[0], player);
    EXPECT_EQ(h.v0(), 0xFFFFF800u); // -(20 * 4096 / 40)
}

// The caller passes 4.0: the landing is over (non-zero) once the speed is under it off a slope.
TEST(Contracts16, LandingIsOverBelowTheGivenSpeed) {
    struct Row {
        float speed;
        uint32_t on_slope, over;
    };
    for (const Row& row : {Row{3.0f, 0, 1}, Row{5.0f, 0, 0}, Row{3.0f, 1, 0}}) {
        QuietCallees quiet;
        Fake<fn::func_80251CFC> slope([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, row.on_slope); });
        Fake<fn::func_80251708> stop;
        Player h;
        plant_sine_table(h);
        h.speed(row.speed);
        h.args({player, f32_to_bits(4.0f)}).sets({reg::v0});
        h.run(func_80264740);
        EXPECT_EQ(h.v0() != 0, row.over != 0) << row.speed << " " << row.on_slope;
        EXPECT_EQ(stop.calls().size(), row.over) << row.speed;
    }
}

// The floor's slope changes the speed by the class limit (0x80336AB0 for the common floor)
// times its steepness, then the velocity follows the facing.
TEST(Contracts16, FloorSlopeChangesTheSpeedThenTheVelocity) {
    struct Row {
        int16_t floor_yaw;
        float speed_after;
    };
    for (const Row& row : {Row{0x4000, 10.0f + 2.0f * 0.6f}, Row{static_cast<int16_t>(0xC000), 10.0f - 2.0f * 0.6f}}) {
        QuietCallees quiet;
        Fake<fn::func_80251CFC> slope(one);
        Player h;
        plant_sine_table(h);
        h.rdram.plant_table<float>(floor_surface + 0x1C, {0.6f, 0.8f, 0.0f});
        h.rdram.write_f32(0x80336AB0, 2.0f);
        h.rdram.plant_table<int16_t>(player + 0x74, {row.floor_yaw});
        h.rdram.plant_table<int16_t>(player + 0x2E, {0x4000}); // facing +x
        h.rdram.write_f32(player + 0x4C, 9.0f);
        h.speed(10.0f);
        h.args({player});
        h.run(func_80264B54);
        EXPECT_FLOAT_EQ(h.rdram.f32(player + 0x54), row.speed_after) << row.floor_yaw;
        EXPECT_FLOAT_EQ(h.rdram.f32(player + 0x48), row.speed_after);
        EXPECT_NEAR(h.rdram.f32(player + 0x50), 0.0f, 1e-5f);
        EXPECT_EQ(h.rdram.f32(player + 0x4C), 0.0f);
    }
}

// The walking update turns the facing toward the stick by what the approach routine gives,
// updates the speed and applies the slope.
TEST(Contracts16, WalkingSpeedAndSteering) {
    QuietCallees quiet;
    Fake<fn::func_8037A860> approach([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0x0800); });
    Fake<fn::func_80264B54> slope;
    Player h;
    plant_sine_table(h);
    h.rdram.write_f32(0x80336ACC, 1.1f);
    h.rdram.write_f32(player + 0x20, 32.0f);
    h.rdram.plant_table<int16_t>(player + 0x24, {0x3000});
    h.rdram.plant_table<int16_t>(player + 0x2E, {0x1000});
    h.speed(4.3f);
    h.args({player});
    h.run(func_80265244);
    ASSERT_EQ(approach.calls().size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(approach.calls()[0].a[0]), 0x2000); // the turn still to go
    EXPECT_EQ(h.rdram.half(player + 0x2E), 0x2800u);
    EXPECT_FLOAT_EQ(h.rdram.f32(player + 0x54), 4.3f + 1.1f - 4.3f / 43.0f);
    ASSERT_EQ(slope.calls().size(), 1u);
    EXPECT_EQ(slope.calls()[0].a[0], player);
}

// The facing at entry (a1) is the reference of the body's lean: no turn since then, no roll.
TEST(Contracts16, WalkFinishLeansByTheTurnSinceTheGivenFacing) {
    for (int16_t entry_facing : {int16_t{0x2000}, int16_t{0x1A00}}) {
        Fake<fn::func_8037A860> approach([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, gpr(ctx, reg::a1)); });
        Player h;
        h.rdram.plant_table<int16_t>(body + 0x38, {72});
        h.rdram.plant_table<int16_t>(player + 0x2E, {0x2000});
        h.speed(6.0f);
        h.args({player, static_cast<uint32_t>(entry_facing)});
        h.run(func_80266038);
        ASSERT_EQ(approach.calls().size(), 2u);
        const int32_t roll_target = static_cast<int32_t>(approach.calls()[0].a[1]);
        if (entry_facing == 0x2000) {
            EXPECT_EQ(roll_target, 0);
        } else {
            EXPECT_LT(roll_target, 0) << "a left turn of 0x600 leans the other way";
        }
    }
}

// The landing body with the caller's arguments (65, 64, 0x08000234, 0x010008A1): the braking
// animation first, the second later, the end action after frame 12, the airborne action off
// the ground.
TEST(Contracts16, LandingBodyWithTheCallersArguments) {
    struct Row {
        int16_t timer;
        uint32_t on_ground, animation, action;
    };
    for (const Row& row : {Row{0, 1, 65, 0}, Row{6, 1, 64, 0}, Row{12, 1, 0, 0x08000234}, Row{0, 0, 65, 0x010008A1}}) {
        QuietCallees quiet;
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80255D88> ground_step([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, row.on_ground); });
        Fake<fn::func_80252CF4> change(one);
        Player h;
        h.rdram.plant_table<int16_t>(player + 0x1A, {row.timer});
        h.rdram.write_f32(player + 0xC0, 5.0f);
        h.args({player, 65, 64, 0x08000234}).stack_args({0x010008A1}).sets({reg::v0});
        h.run(func_80269640);
        ASSERT_EQ(animation.calls().size(), row.animation != 0 ? 1u : 0u) << row.timer;
        if (row.animation != 0) {
            EXPECT_EQ(animation.calls()[0].a[1], row.animation);
        }
        ASSERT_EQ(change.calls().size(), row.action != 0 ? 1u : 0u) << row.timer;
        if (row.action != 0) {
            EXPECT_EQ(change.calls()[0].a[1], row.action);
        }
        EXPECT_EQ(h.v0(), row.action != 0 && row.on_ground != 0 ? 1u : 0u) << row.timer;
    }
}

// The dispatcher returns the handler's v0: 0 while the state goes on, non-zero after a change.
TEST(Contracts16, HandlerOfState0386AnswersForTheDispatcher) {
    for (uint16_t input : {uint16_t{0}, uint16_t{0x0400}}) {
        QuietCallees quiet;
        Fake<fn::func_80252CF4> change(one);
        Player h;
        h.rdram.plant_table<uint16_t>(player + 0x02, {input});
        h.args({player}).sets({reg::v0});
        h.run(func_802759B4);
        EXPECT_EQ(h.v0(), input != 0 ? 1u : 0u) << input;
        EXPECT_EQ(change.calls().size(), input != 0 ? 1u : 0u);
    }
}

// The caller enters the state code that v0 gives: the bounce off the object at +0x78 backward
// or forward, on the ground or in the air.
TEST(Contracts16, BounceOffAnObjectGivesTheStateToEnter) {
    constexpr uint32_t object = body + 3 * 0x260;
    struct Row {
        uint32_t action;
        bool reversed;
        uint32_t code;
    };
    for (const Row& row : {Row{0x0C400201, false, 0x00020465}, Row{0x0C400201, true, 0x00020464},
                           Row{0x01000882, false, 0x010208B1}, Row{0x01000882, true, 0x010208B0}}) {
        Fake<fn::func_80255238> fill([](uint8_t* r, velkor_context* ctx) {
            const uint32_t record = gpr(ctx, reg::a0);
            const float speed = bits_to_f32(gpr(ctx, reg::a3));
            const double heading = static_cast<int16_t>(lw(r, gpr(ctx, reg::sp) + 16)) * (2 * M_PI / 65536);
            sw(r, record + 0x08, gpr(ctx, reg::a1));
            sw(r, record + 0x0C, gpr(ctx, reg::a2));
            swc1(r, record + 0x10, static_cast<float>(speed * std::sin(heading)));
            swc1(r, record + 0x14, static_cast<float>(speed * std::cos(heading)));
        });
        Fake<fn::func_802550C0> exchange([&](uint8_t* r, velkor_context* ctx) {
            if (!row.reversed) return;
            const uint32_t character = gpr(ctx, reg::a0);
            swc1(r, character + 0x10, -lwc1(r, character + 0x10));
            swc1(r, character + 0x14, -lwc1(r, character + 0x14));
        });
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) {
            const double a = std::atan2(get_f32(ctx, 14), get_f32(ctx, 12)) * (65536 / (2 * M_PI));
            returns_v0(ctx, static_cast<uint32_t>(static_cast<int32_t>(std::lround(a))) & 0xFFFF);
        });
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
        Player h;
        h.rdram.write_words(player + 0x0C, {row.action});
        h.rdram.write_words(player + 0x78, {object});
        h.rdram.plant_table<int16_t>(player + 0x2E, {0});
        h.speed(10.0f);
        h.rdram.write_f32(object + 0x1F8, 50.0f); // its radius
        h.args({player}).sets({reg::v0});
        h.call(func_8024CE08, {state_and_body[0], {object, 0x260}});
        EXPECT_EQ(h.v0(), row.code) << std::hex << row.action << " " << row.reversed;
    }
}

// The patch compares the answer with 2: v0 is the answer of the step routine it calls.
TEST(Contracts16, SlideStepAnswersWhatItsStepRoutineGives) {
    constexpr uint32_t ceiling = 0x80332000;
    for (uint32_t answer : {0u, 2u}) {
        QuietCallees quiet;
        Fake<fn::func_8025EB50> step([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, answer); });
        Player h;
        plant_sine_table(h);
        h.rdram.write_words(player + 0x64, {ceiling});
        h.rdram.plant_table<float>(ceiling + 0x1C, {0.0f, 1.0f, 0.0f});
        h.speed(2.0f);
        h.args({player}).sets({reg::v0});
        h.run(func_8025ECFC);
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(step.calls()[0].a[0], player);
        EXPECT_EQ(h.v0(), answer);
    }
}

// The follow-up of the air motion works on the record in a0: its vertical velocity.
TEST(Contracts16, AirMotionFollowUpChangesTheGivenRecordsVerticalVelocity) {
    QuietCallees quiet;
    Player h;
    h.rdram.write_words(player + 0x0C, {0x01000882});
    h.rdram.write_f32(player + 0x4C, 10.0f);
    h.args({player});
    h.call(func_8025661C, {{player + 0x4C, 4}});
    EXPECT_LT(h.rdram.f32(player + 0x4C), 10.0f);
}
