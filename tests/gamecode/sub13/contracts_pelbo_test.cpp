// What the other subsystems' callers expect of the character routines, the frame
// display-list steps, the loaders and the time stamps.
#include "object_lists.h"

#include <array>
#include <string>
#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t pelbo = 0x8033B170; // the player state record
constexpr uint32_t body = 0x80300000;  // its object in these tests

// Links the state record to its object through +0x88. The animation tests plant their fields in
// body, and the routines, which are given just pelbo, reach them through this pointer.
struct Player : Harness {
    Player() { rdram.write_words(pelbo + 0x88, {body}); }
};

// The angle routine: v0 = the angle of (x = f12, y = f14) in 16-bit units.
void angle_of(uint8_t*, velkor_context* ctx) {
    // Gives the angle as a fraction of a full turn, measured from the f12 axis toward the f14
    // axis. For f12 = 0 and f14 = 1 it is 0.25, which becomes 16384 or 0x4000.
    const double turn = std::atan2(get_f32(ctx, 14), get_f32(ctx, 12)) / (2.0 * M_PI);
    // The cast to 16 bits wraps a half turn, 32768, to -32768, and the result is then
    // sign-extended to fill v0.
    returns(ctx, static_cast<uint32_t>(static_cast<int16_t>(std::lround(turn * 65536.0))));
}

} // namespace

// The next advance of the animation (counter +0x44 by the step +0x48, or the s16 frame
// +0x40 by one, backward under flag 0x02 of the animation record) must yield frame 12.
TEST(Contracts13, FrameIsSetSoThatTheNextAdvanceYieldsIt) {
    // The frame to be shown is 12, and the routine has to store a position one advance before it,
    // on the side that the direction of play calls for.
    constexpr uint32_t animation = 0x80310000;
    struct Row {
        int32_t step;
        bool backward;
        uint32_t counter;
        int16_t frame;
    };
    // The counter holds the frame in its upper 16 bits. A step of 0x8000 is half a frame, so
    // forward play needs 0xC0000 - 0x8000 = 0xB8000 and backward play 0xC8000. With a step of 0
    // the plain frame number is used: 11 going forward, 13 going backward.
    for (const Row& row : {Row{0x8000, false, (12u << 16) - 0x8000, 0}, Row{0x8000, true, (12u << 16) + 0x8000, 0},
                           Row{0, false, 0, 11}, Row{0, true, 0, 13}}) {
        Player h;
        h.rdram.write_words(body + 0x3C, {animation});
        h.rdram.plant_table<int16_t>(animation, {static_cast<int16_t>(row.backward ? 0x02 : 0)});
        h.rdram.write_words(body + 0x48, {static_cast<uint32_t>(row.step)});
        h.args({pelbo, 12}).call(func_80250C7C, {{body + 0x40, 8}});
        // A non-zero step selects the counter and a zero step the plain frame, so each row checks
        // just the field that its mode uses.
        if (row.step != 0) {
            EXPECT_EQ(h.rdram.word(body + 0x44), row.counter) << row.backward;
        } else {
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(body + 0x40)), row.frame) << row.backward;
        }
    }
}

// Asks whether the current advance reaches a given frame. The starting frame does not count as
// passed, while the frame the advance ends on does.
TEST(Contracts13, FramePassedInThisFrame) {
    constexpr uint32_t animation = 0x80310000;
    struct Row {
        int32_t step;
        uint32_t counter;
        int16_t shown, asked;
        bool passes;
    };
    // From 4.0 with a step of 1.0 only frame 5 is passed, not 4 or 6. With a step of 2.0 frame 6
    // is reached as well. With a step of 0 the shown frame 4 moves on by one, so 5 passes and 4
    // does not.
    for (const Row& row : {Row{0x10000, 4u << 16, 0, 5, true}, Row{0x10000, 4u << 16, 0, 4, false},
                           Row{0x10000, 4u << 16, 0, 6, false}, Row{0x20000, 4u << 16, 0, 6, true},
                           Row{0, 0, 4, 5, true}, Row{0, 0, 4, 4, false}}) {
        Player h;
        h.rdram.write_words(body + 0x3C, {animation});
        h.rdram.plant_table<int16_t>(body + 0x40, {row.shown});
        // Two words in a row: the counter at +0x44 and the step at +0x48.
        h.rdram.write_words(body + 0x44, {row.counter, static_cast<uint32_t>(row.step)});
        h.args({pelbo, static_cast<uint32_t>(row.asked)}).sets({reg::v0}).call(func_80250D38);
        EXPECT_EQ(h.v0() != 0, row.passes) << row.step << " " << row.asked;
    }
}

// Limits planted: mode 6 0.9, classes 19/20/21/other 0.8/0.7/0.5/0.6.
TEST(Contracts13, SlopeTestByTerrainSixOrByTheFloorClass) {
    constexpr uint32_t area = 0x80320000, floor = 0x80321000;
    struct Row {
        uint16_t terrain;
        uint32_t floor_class;
        float normal_y;
        bool slope;
    };
    // A normal equal to the limit still counts as a slope, as in the rows with 0.8, 0.7, 0.5 and
    // 0.6. The last row has terrain 1 and a normal of 0.85: it is under the 0.9 of mode 6 but over
    // the 0.8 of class 19, so the floor class decides.
    const Row rows[] = {{6, 0, 0.85f, true},   {6, 0, 0.95f, false}, {0, 19, 0.8f, true},  {0, 19, 0.81f, false},
                        {0, 20, 0.7f, true},   {0, 20, 0.75f, false}, {0, 21, 0.5f, true}, {0, 21, 0.55f, false},
                        {0, 0, 0.6f, true},    {0, 0, 0.65f, false},  {1, 19, 0.85f, false}};
    for (const Row& row : rows) {
        Fake<fn::func_8025177C> floor_class([&](uint8_t*, velkor_context* ctx) { returns(ctx, row.floor_class); });
        Player h;
        // The limit for other classes, 0.6, comes before the 0.5 of class 21; the order in memory
        // is not the order of the classes.
        h.rdram.plant_table<float>(0x803365B0, {0.9f, 0.8f, 0.7f, 0.6f, 0.5f});
        h.rdram.write_words(pelbo + 0x90, {area});
        h.rdram.write_words(pelbo + 0x68, {floor});
        // The extra bits 0xF8 make sure that the routine looks only at the low three bits of the
        // terrain: mode 6 is planted as 0xFE.
        h.rdram.plant_table<uint16_t>(area + 0x02, {static_cast<uint16_t>(0xF8 | row.terrain)});
        h.rdram.write_f32(floor + 0x20, row.normal_y);
        h.args({pelbo}).sets({reg::v0}).call(func_80251CFC);
        EXPECT_EQ(h.v0(), row.slope ? 1u : 0u) << row.terrain << " " << row.floor_class << " " << row.normal_y;
    }
}

// The two recorded calls must see the list head still at its start, so both run before the closing
// commands are appended.
TEST(Contracts13, FrameEndAppendsTheFullSyncAndTheEndCommands) {
    constexpr uint32_t list = 0x80200000;
    std::vector<uint32_t> heads_at_calls;
    // Notes where the head pointer stands at the moment of the call; reading it after the routine
    // returned would show only the final value.
    auto head_now = [&](uint8_t* rdram, velkor_context*) { heads_at_calls.push_back(lw(rdram, 0x8033B06C)); };
    Fake<fn::func_8024784C> first(head_now);
    Fake<fn::func_8027F460> second(head_now);
    Fake<fn::func_80247B3C> third;
    Harness h;
    h.rdram.write_words(0x8033B06C, {list});
    h.rdram.write(0x8032D594, {1});
    h.call(func_80247D14, {{0x8033B06C, 4}, {list, 16}});
    EXPECT_EQ(heads_at_calls, (std::vector<uint32_t>{list, list}));
    EXPECT_EQ(h.rdram.word(list + 0), 0xE9000000u);
    EXPECT_EQ(h.rdram.word(list + 4), 0u);
    EXPECT_EQ(h.rdram.word(list + 8), 0xB8000000u);
    EXPECT_EQ(h.rdram.word(list + 12), 0u);
    // Two commands of 8 bytes each move the head on by 16.
    EXPECT_EQ(h.rdram.word(0x8033B06C), list + 16);
}

TEST(Contracts13, LevelStartResetsTheDisplayValues) {
    Fake<fn::func_8027A010> saved([](uint8_t*, velkor_context* ctx) { returns(ctx, 7); });
    Harness h;
    // The routine is called without arguments and finds the state record through this pointer.
    h.rdram.write_words(0x8032D93C, {pelbo});
    // 55 and 66 are marks that the reset has to replace. Both halfwords lie beyond the 0xC8 bytes
    // of the record, so the call names them as ranges of their own.
    h.rdram.plant_table<int16_t>(0x8033B262, {55});
    h.rdram.plant_table<int16_t>(0x8033B266, {66});
    h.rdram.plant_table<int16_t>(0x8032DDF4, {2});
    h.call(func_80254F44, {{pelbo, 0xC8}, {0x8033B262, 2}, {0x8033B266, 2}});
    EXPECT_EQ(h.rdram.half(0x8033B262), 0u);
    // The test asks only that the old value is gone and does not fix the new one.
    EXPECT_NE(h.rdram.half(0x8033B266), 66u);
    ASSERT_EQ(saved.calls().size(), 1u);
    // The file number was planted as 2, so the index handed on is 1.
    EXPECT_EQ(saved.calls()[0].a[0], 1u); // the current save file, counted from 0
}

// Without a wall the angle routine must not be called at all, since there is no normal to read.
TEST(Contracts13, WallBumpTakesItsYawFromTheWallNormal) {
    constexpr uint32_t wall = 0x80330000;
    for (uint32_t with_wall : {0u, 1u}) {
        Fake<fn::func_8037A9A8> angle(angle_of);
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80251708> push;
        Player h;
        h.rdram.write_words(pelbo + 0x60, {with_wall != 0 ? wall : 0});
        // A null wall pointer at +0x60 is the case of no wall.
        h.rdram.plant_table<float>(wall + 0x1C, {0.6f, 0.0f, 0.8f});
        h.rdram.plant_table<int16_t>(pelbo + 0x2E, {0x1000});
        h.args({pelbo, 1}).call(func_802552FC, {{pelbo + 0x2E, 2}});
        ASSERT_EQ(angle.calls().size(), with_wall);
        if (with_wall != 0) {
            // The z part of the normal goes in f12 and the x part in f14, so a yaw of 0 points
            // along +z. Swapping them would mirror the angle.
            EXPECT_EQ(angle.calls()[0].f12, 0.8f);
            EXPECT_EQ(angle.calls()[0].f14, 0.6f);
        }
    }
}

// Input bit 0x0004 leaves the state through one call, and the sound and the step are then skipped.
// With no input the sound is requested, the step runs and the answer is 0.
TEST(Contracts13, LyingStateOfHex54EExitsOrSoundsOnceAndSteps) {
    for (uint16_t input : {uint16_t{0}, uint16_t{4}}) {
        Fake<fn::func_8025F384> leave(one);
        Fake<fn::func_80251120> once;
        Fake<fn::func_8025F644> step;
        Player h;
        h.rdram.plant_table<uint16_t>(pelbo + 0x02, {input});
        h.args({pelbo}).sets({reg::v0}).call(func_8025FA64, {{pelbo + 0x1C, 4}});
        if (input != 0) {
            EXPECT_NE(h.v0(), 0u);
            EXPECT_EQ(leave.calls().size(), 1u);
            EXPECT_TRUE(step.calls().empty());
            // The remaining checks describe the case that stays in the state, so the exit case
            // ends here.
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(once.calls().size(), 1u);
        // The array comparison covers all four registers. The last one is compared with itself, so
        // its value is left open.
        EXPECT_EQ(once.calls()[0].a, (std::array<uint32_t, 4>{pelbo, 0x2408C081, 0x20000, once.calls()[0].a[3]}));
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(step.calls()[0].a[0], pelbo);
        EXPECT_EQ(step.calls()[0].a[1], 28u);
        EXPECT_EQ(step.calls()[0].a[2], 0x0800034Bu);
    }
}

// Planted factors: class 19 0.5, class 20 0.25; a1 = 2.0.
TEST(Contracts13, BrakingMovesTheSpeedTowardZeroByTheFloorClassAndReportsTheStop) {
    struct Row {
        uint32_t floor_class;
        float speed, after;
        bool stopped;
    };
    // The loss is the argument 2.0 times a factor of the class. Class 0 takes off 2 * 2.0 = 4, so
    // 10 becomes 6; class 19 takes off 0.5 * 2.0 = 1, class 20 0.25 * 2.0 = 0.5 and class 21 3 *
    // 2.0 = 6. A speed of 3 is less than the loss of 4 and stops at 0, and a speed of -10 rises to
    // -6.
    for (const Row& row : {Row{0, 10.0f, 6.0f, false}, Row{0, 3.0f, 0.0f, true}, Row{19, 10.0f, 9.0f, false},
                           Row{20, 10.0f, 9.5f, false}, Row{21, 10.0f, 4.0f, false}, Row{0, -10.0f, -6.0f, false}}) {
        Fake<fn::func_8025177C> floor_class([&](uint8_t*, velkor_context* ctx) { returns(ctx, row.floor_class); });
        // Moves the value toward the target by at most the step for its direction and stops there.
        // For 3 with a step of 4 and a target of 0, max(3 - 4, 0) gives exactly 0, which the stop
        // test relies on.
        Fake<fn::func_8037A8B4> approach([](uint8_t*, velkor_context* ctx) {
            const float value = get_f32(ctx, 12), target = get_f32(ctx, 14);
            const float up = bits_to_f32(gpr(ctx, reg::a2)), down = bits_to_f32(gpr(ctx, reg::a3));
            set_f32(ctx, 0, value < target ? std::min(value + up, target) : std::max(value - down, target));
        });
        Fake<fn::func_80264B54> apply;
        Player h;
        h.rdram.plant_table<float>(0x80336AC0, {0.5f, 0.25f});
        h.rdram.write_f32(pelbo + 0x54, row.speed);
        h.args({pelbo, f32_to_bits(2.0f)}).sets({reg::v0}).call(func_80265080, {{pelbo + 0x54, 4}});
        EXPECT_EQ(h.rdram.f32(pelbo + 0x54), row.after) << row.floor_class << " " << row.speed;
        EXPECT_EQ(h.v0(), row.stopped ? 1u : 0u);
        // The speed is applied in all rows, also in the one that reports the stop.
        ASSERT_EQ(apply.calls().size(), 1u);
        EXPECT_EQ(apply.calls()[0].a[0], pelbo);
    }
}

// A table of three entries {offset, size} after its count and base.
TEST(Contracts13, AnimationEntryIsLoadedOnlyWhenItDiffersFromTheLastOne) {
    // The bank holds the table address, the number of the entry loaded last and the buffer
    // address, in that order.
    constexpr uint32_t bank = 0x80310000, table = 0x80311000, buffer = 0x80320000;
    std::vector<std::array<uint32_t, 3>> loads;
    Fake<fn::func_80278504> load([&](uint8_t*, velkor_context* ctx) {
        loads.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
    });
    Harness h;
    // The last number starts as 0xFFFFFFFF, which matches no entry of the table, so the first
    // request is bound to load.
    h.rdram.write_words(bank, {table, 0xFFFFFFFF, buffer});
    // After the count 3 and the base 0x00400000 come the pairs of offset and size. Entry 1 has
    // offset 0x100 and size 0x80, so it is loaded from 0x00400100 up to 0x00400180; the end
    // address is not part of it.
    h.rdram.write_words(table, {3, 0x00400000, 0x000, 0x100, 0x100, 0x80, 0x180, 0x40});
    struct Step {
        uint32_t number, v0;
    };
    // All steps share one bank, so their order matters: the second request for entry 1 answers 0
    // because the first has just loaded it. Numbers 3 and 0xFFFF lie outside the entries 0 to 2
    // and load nothing.
    for (const Step& step : {Step{1, 1}, Step{1, 0}, Step{2, 1}, Step{0, 1}, Step{3, 0}, Step{0xFFFF, 0}}) {
        h.args({bank, step.number}).sets({reg::v0}).call(func_80279084, {{bank + 4, 4}});
        EXPECT_EQ(h.v0(), step.v0) << step.number;
    }
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0], (std::array<uint32_t, 3>{buffer, 0x00400100, 0x00400180}));
    EXPECT_EQ(loads[1], (std::array<uint32_t, 3>{buffer, 0x00400180, 0x004001C0}));
    EXPECT_EQ(loads[2], (std::array<uint32_t, 3>{buffer, 0x00400000, 0x00400100}));
}

TEST(Contracts13, AudioTimeGoesToTheNextOfEightSlotsOfTheCurrentFrame) {
    // Record 1 of an array with 200 bytes per record; the index planted at 0x8032DF18 selects it.
    constexpr uint32_t frame = 0x8033C390 + 200;
    for (int16_t count : {int16_t{0}, int16_t{3}, int16_t{7}, int16_t{8}}) {
        // A 64-bit result comes back with its high word in v0 and its low word in v1, and it must
        // be stored in that order.
        Fake<fn::osGetTime_velkor> time([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, 0x00000012);
            set_gpr(ctx, reg::v1, 0x3456789A);
        });
        Harness h;
        h.rdram.plant_table<int16_t>(0x8032DF18, {1});
        h.rdram.plant_table<int16_t>(frame + 0x02, {count});
        h.call(func_8027E5CC, {{frame + 0x02, 2}, {frame + 0x88, 64}});
        // Counts 0 to 7 have a free slot. Count 7 uses the last one, at 0x88 + 56 = 0xC0, which
        // ends exactly at the record's 200 bytes. At 8 the time is not even read and the count
        // stays.
        if (count < 8) {
            const uint32_t slot = frame + 0x88 + 8 * static_cast<uint32_t>(count);
            EXPECT_EQ(h.rdram.word(slot), 0x00000012u);
            EXPECT_EQ(h.rdram.word(slot + 4), 0x3456789Au);
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(frame + 0x02)), count + 1);
        } else {
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(frame + 0x02)), 8);
            EXPECT_TRUE(time.calls().empty());
        }
    }
}

namespace {

// The callees of the group-4 step routines, answering as a quiet frame would (no end of
// animation, still airborne); the action change answers 1.
struct QuietSteps {
    // Answering 1 makes a change visible in v0, since a step whose action goes on answers 0.
    Fake<fn::func_80252CF4> change{one};
    Fake<fn::func_80251120> f01;
    Fake<fn::func_802586CC> f02;
    Fake<fn::func_802514AC> f03;
    Fake<fn::func_802559B0> f04;
    Fake<fn::func_802509B8> f05{[](uint8_t*, velkor_context* ctx) { returns(ctx, 10); }};
    Fake<fn::func_80250940> f06{zero};
    Fake<fn::func_8024983C> f07;
    Fake<fn::func_8031EB00> f08;
    Fake<fn::func_8027F590> f09;
    Fake<fn::func_80251708> f10;
    Fake<fn::func_80256B24> f11{zero};
    Fake<fn::func_80251444> f12;
    Fake<fn::func_8025118C> f13;
    // Computes a real square root from f12, so that distances worked out by the steps stay
    // consistent with the planted positions.
    Fake<fn::func_80323A50> f14{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); }};
    Fake<fn::func_8037A9A8> f15{angle_of};
};

} // namespace

// Both sides agree on v0 = 0 while the action goes on, and on the change's result when
// the input of bit 0x100 ends the first step.
TEST(Contracts13, GroupFourStepsAnswerZeroWhileTheActionGoesOn) {
    // The object that the steps find at +0x80 of the state record, with a position planted at
    // +0xA0.
    constexpr uint32_t target = 0x80304000;
    struct Row {
        const char* action;
        velkor_func_t* step;
        uint16_t change_input;
    };
    // A change_input of 0 means that the row has no input to end its step, and the loop below then
    // skips the changing case.
    const Row rows[] = {{"0x00021311", func_80258744, 0x0100}, {"0x00021314", func_8025883C, 0},
                        {"0x00001325", func_80259740, 0},      {"0x00020338", func_8025A858, 0},
                        {"0x00001934", func_8025A494, 0}};
    for (const Row& row : rows) {
        for (bool changing : {false, true}) {
            if (changing && row.change_input == 0) continue;
            // Built anew for each case, so the call counts start from zero.
            QuietSteps callees;
            Player h;
            h.rdram.write_words(pelbo + 0x80, {target});
            h.rdram.plant_table<float>(target + 0xA0, {30.0f, 0.0f, 40.0f});
            h.rdram.plant_table<uint16_t>(pelbo + 0x02, {changing ? row.change_input : uint16_t{0}});
            h.args({pelbo}).sets({reg::v0}).call(row.step, {{pelbo, 0xC8}});
            EXPECT_EQ(h.v0(), changing ? 1u : 0u) << row.action;
            EXPECT_EQ(callees.change.calls().size(), changing ? 1u : 0u) << row.action;
        }
    }
}

namespace {

// What the three group dispatchers call: their exit tests and one handler each.
struct GroupCallees {
    // The fakes read these two answers through this at the time of the call, so a test can set
    // them after construction. The struct must stay where it was built, since its lambdas hold its
    // address.
    uint32_t exit_answer = 0, handler_answer = 0;
    Fake<fn::func_80263784> exit0{[this](uint8_t*, velkor_context* ctx) { returns(ctx, exit_answer); }};
    Fake<fn::func_80269830> exit1{[this](uint8_t*, velkor_context* ctx) { returns(ctx, exit_answer); }};
    Fake<fn::func_8026FA18> exit2{[this](uint8_t*, velkor_context* ctx) { returns(ctx, exit_answer); }};
    Fake<fn::func_80255414> fall{zero};
    Fake<fn::func_80269FC0> before2;
    Fake<fn::func_80260CB4> handler0{[this](uint8_t*, velkor_context* ctx) { returns(ctx, handler_answer); }};
    Fake<fn::func_8026939C> handler1{[this](uint8_t*, velkor_context* ctx) { returns(ctx, handler_answer); }};
    Fake<fn::func_8026F158> handler2{[this](uint8_t*, velkor_context* ctx) { returns(ctx, handler_answer); }};
};

} // namespace

TEST(Contracts13, GroupDispatchersAskForAnotherRoundAfterAnExitOrAChange) {
    struct Row {
        const char* group;
        velkor_func_t* dispatcher;
        uint32_t action;
    };
    // Each action number leads its dispatcher to the one handler that GroupCallees fakes for that
    // group.
    const Row rows[] = {{"0", func_80263898, 0x0C400201}, {"1", func_80269954, 0x00000479}, {"2", func_8026FB04, 0x000004A8}};
    struct Case {
        uint32_t exit_answer, handler_answer;
        bool again;
    };
    for (const Row& row : rows) {
        // Either answer is enough to ask for another round. In the last case the handler's answer
        // is 0, so the non-zero result comes from the exit test alone.
        for (const Case& c : {Case{0, 0, false}, Case{0, 1, true}, Case{1, 0, true}}) {
            GroupCallees callees;
            callees.exit_answer = c.exit_answer;
            callees.handler_answer = c.handler_answer;
            Player h;
            h.rdram.write_words(pelbo + 0x0C, {row.action});
            h.args({pelbo}).sets({reg::v0}).call(row.dispatcher, {{pelbo + 0x08, 4}});
            EXPECT_EQ(h.v0() != 0, c.again) << row.group << " " << c.exit_answer << c.handler_answer;
        }
    }
}

TEST(Contracts13, StandingChecksOfTheCarryingGroupAnswerNonZeroOnlyAfterAChange) {
    constexpr uint32_t floor = 0x80330000, held = 0x80304000;
    struct Row {
        uint16_t input;
        bool changes;
    };
    // With no input bits the character keeps standing. Bits 0x0004 and 0x2000 each lead to exactly
    // one call of the change routine.
    for (const Row& row : {Row{0x0000, false}, Row{0x0004, true}, Row{0x2000, true}}) {
        Fake<fn::func_80252CF4> change(one);
        Fake<fn::func_80253178> change_with_cleanup(one);
        // Slide and jump would answer 1 if they were called, so a wrong turn in the row without
        // input would show up as a non-zero v0.
        Fake<fn::func_80255654> slide(one);
        Fake<fn::func_802530A0> jump(one);
        Player h;
        h.rdram.write_words(pelbo + 0x68, {floor});
        // A normal of 1.0 is a level floor, which keeps the slope checks out of the result.
        h.rdram.write_f32(floor + 0x20, 1.0f);
        h.rdram.write_words(pelbo + 0x7C, {held});
        h.rdram.plant_table<uint16_t>(pelbo + 0x02, {row.input});
        h.args({pelbo}).sets({reg::v0}).call(func_80260AAC, {{pelbo + 0x2E, 2}});
        EXPECT_EQ(h.v0() != 0, row.changes) << row.input;
        EXPECT_EQ(change.calls().size(), row.changes ? 1u : 0u);
    }
}

// The planted speed is the same in both runs, so the input bit alone makes the difference.
TEST(Contracts13, PunchCheckChangesOnlyOnBitHex2000) {
    for (uint16_t input : {uint16_t{0}, uint16_t{0x2000}}) {
        Fake<fn::func_80252CF4> change(one);
        Player h;
        h.rdram.plant_table<uint16_t>(pelbo + 0x02, {input});
        h.rdram.write_f32(pelbo + 0x54, 10.0f);
        h.args({pelbo}).sets({reg::v0}).call(func_8026A400);
        EXPECT_EQ(h.v0(), input != 0 ? 1u : 0u);
        EXPECT_EQ(change.calls().size(), input != 0 ? 1u : 0u);
    }
}

// Framebuffer 0 at 0x80100000 is shown (s16 index 1); lines of 640 bytes.
TEST(Contracts13, ResetHoldClearsOneBandPerCallThenWaits) {
    constexpr uint32_t fb = 0x80100000, line = 640, bytes = 640 * 240;
    struct Row {
        uint8_t holding;
        int8_t step;
        bool clears;
    };
    // Steps 3 and 14 clear and move on, step 15 is past the end and changes nothing, and without
    // the hold flag step 3 clears nothing either.
    for (const Row& row : {Row{1, 3, true}, Row{1, 14, true}, Row{1, 15, false}, Row{0, 3, false}}) {
        Fake<fn::func_80322F40_velkor> audio;
        Fake<fn::osRecvMesg_velkor> wait;
        Harness h;
        // The buffers are planted as physical addresses, whereas the test looks at the first one
        // through its mapped address 0x80100000.
        h.rdram.write_words(0x8033B050, {0x00100000, 0x00140000, 0x00180000});
        h.rdram.plant_table<int16_t>(0x8032D5D8, {1});
        h.rdram.write(0x8032D584, {row.holding});
        h.rdram.write(0x8032D588, {static_cast<uint8_t>(row.step)});
        // Filled with ones, so that cleared memory can be told from memory left alone.
        const std::vector<uint8_t> filled(bytes, 0xFF);
        h.rdram.write(fb, filled);
        h.call(func_80247DB4, {{fb, bytes}, {0x8032D588, 1}});
        const uint32_t band = fb + line * static_cast<uint32_t>(row.step);
        EXPECT_EQ(h.rdram.word(band), row.clears ? 0u : 0xFFFFFFFFu) << int(row.step);
        // The next line must still be filled, which shows that one call does not clear ahead. This
        // is checked only for steps below 14.
        if (row.step < 14) {
            EXPECT_EQ(h.rdram.word(band + line), 0xFFFFFFFFu);
        }
        EXPECT_EQ(h.rdram.byte(0x8032D588), row.clears ? row.step + 1 : row.step);
        // The wait takes place in all rows, whether or not anything was cleared.
        ASSERT_FALSE(wait.calls().empty());
        EXPECT_EQ(wait.calls()[0].a[0], 0x8033B010u);
    }
}

// One frame of the collection sequence per row: sub-state +0x18, counter +0x1A,
// argument +0x1C; the answer word at 0x803314A0; the end of the animation; the next
// sequence from its routine; the selector a1.
TEST(Contracts13, CollectionSequenceByItsSubState) {
    struct Row {
        uint16_t state, timer;
        uint32_t argument, answer;
        bool animation_ended;
        uint32_t next, selector;
        uint16_t state_after, timer_after;
        bool spawns, sounds, warps, saves;
        uint32_t action, action_argument;
    };
    // In sub-state 0 the counter runs: 0 spawns, 41 sounds, and 79 goes to sub-state 1 if the
    // argument is 1 or warps if it is 0. Sub-state 1 waits for a non-zero answer, saves on 1 but
    // not on 2, and goes to 2. Sub-state 2 waits for the animation to end and then picks the
    // action from the next sequence or the selector. An action of 0 means that no change is
    // expected.
    const Row rows[] = {
        {0, 0, 0, 0, false, 0, 0, 0, 1, true, false, false, false, 0, 0},
        {0, 41, 0, 0, false, 0, 0, 0, 42, false, true, false, false, 0, 0},
        {0, 79, 1, 0, false, 0, 0, 1, 80, false, false, false, false, 0, 0},
        {0, 79, 0, 0, false, 0, 0, 0, 80, false, false, true, false, 0, 0},
        {1, 80, 1, 0, false, 0, 0, 1, 80, false, false, false, false, 0, 0},
        {1, 80, 1, 1, false, 0, 0, 2, 80, false, false, false, true, 0, 0},
        {1, 80, 1, 2, false, 0, 0, 2, 80, false, false, false, false, 0, 0},
        {2, 80, 1, 0, false, 0, 0, 2, 80, false, false, false, false, 0, 0},
        {2, 80, 1, 0, true, 5, 0, 2, 80, false, false, false, false, 0x20001305, 5},
        {2, 80, 1, 0, true, 0, 0, 2, 80, false, false, false, false, 0x0C400201, 0},
        {2, 80, 1, 0, true, 0, 1, 2, 80, false, false, false, false, 0x380022C0, 0},
    };
    for (const Row& row : rows) {
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_80248D78> music_a;
        Fake<fn::func_80322078> music_b;
        Fake<fn::func_803219AC> music_c;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802A4704> f1;
        Fake<fn::func_802D8D48> f2;
        Fake<fn::func_8024A9CC> warp;
        Fake<fn::func_80279840> save;
        Fake<fn::func_80250940> ended([&](uint8_t*, velkor_context* ctx) { returns(ctx, row.animation_ended ? 1 : 0); });
        Fake<fn::func_802A4728> f3;
        Fake<fn::func_80248DC0> f4;
        Fake<fn::func_802572B0> next([&](uint8_t*, velkor_context* ctx) { returns(ctx, row.next); });
        Fake<fn::func_80252CF4> change(one);
        Player h;
        // Sub-state and counter are neighbouring halfwords, so one table fills both.
        h.rdram.plant_table<uint16_t>(pelbo + 0x18, {row.state, row.timer});
        h.rdram.write_words(pelbo + 0x1C, {row.argument});
        h.rdram.write_words(0x803314A0, {row.answer});
        h.rdram.plant_table<int16_t>(0x8032DDF4, {3});
        h.args({pelbo, row.selector}).call(func_80258184, {{pelbo + 0x18, 4}});
        const std::string at = std::to_string(row.state) + "/" + std::to_string(row.timer);
        EXPECT_EQ(h.rdram.half(pelbo + 0x18), row.state_after) << at;
        EXPECT_EQ(h.rdram.half(pelbo + 0x1A), row.timer_after) << at;
        ASSERT_EQ(spawn.calls().size(), row.spawns ? 1u : 0u) << at;
        if (row.spawns) {
            EXPECT_EQ(spawn.calls()[0].a[1], 122u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13003868u);
        }
        ASSERT_EQ(sound.calls().size(), row.sounds ? 1u : 0u) << at;
        if (row.sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x240C8081u);
        }
        ASSERT_EQ(warp.calls().size(), row.warps ? 1u : 0u) << at;
        if (row.warps) {
            EXPECT_EQ(warp.calls()[0].a[1], 17u);
        }
        ASSERT_EQ(save.calls().size(), row.saves ? 1u : 0u) << at;
        if (row.saves) {
            // File 3, planted above, is passed as index 2, counted from 0.
            EXPECT_EQ(save.calls()[0].a[0], 2u);
        }
        ASSERT_EQ(change.calls().size(), row.action != 0 ? 1u : 0u) << at;
        if (row.action != 0) {
            EXPECT_EQ(change.calls()[0].a[1], row.action) << at;
            EXPECT_EQ(change.calls()[0].a[2], row.action_argument) << at;
        }
    }
}

TEST(Contracts13, SpinEffectHighAboveTheFloorOfTheClimbableObject) {
    constexpr uint32_t used = 0x80304000;
    struct Row {
        uint32_t script;
        int16_t level;
        float height;
        bool effect;
    };
    // At level 0 the height must be more than 100: 101 gives the effect and 100 does not. At level
    // 8 a height of 200 is too low and 251 is enough. The last row is very high, but its object
    // has another script and so gives no effect.
    for (const Row& row : {Row{0x80220000, 0, 101.0f, true}, Row{0x80220000, 0, 100.0f, false},
                           Row{0x80220000, 8, 200.0f, false}, Row{0x80220000, 8, 251.0f, true},
                           Row{0x80221111, 0, 500.0f, false}}) {
        // Only the one address that names the script resolves to 0x80220000; any other gives 0 and
        // could not match a planted script.
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) {
            returns(ctx, gpr(ctx, reg::a0) == 0x13002AA4 ? 0x80220000 : 0);
        });
        Player h;
        h.rdram.write_words(pelbo + 0x80, {used});
        h.rdram.write_words(used + 0x20C, {row.script});
        h.rdram.plant_table<int16_t>(0x8032DDF8, {row.level});
        h.rdram.write_f32(pelbo + 0x40, row.height);
        // With the floor at 0 the planted height is also the height above the floor.
        h.rdram.write_f32(pelbo + 0x70, 0.0f);
        h.args({pelbo}).call(func_8025DD70, {{pelbo + 0x08, 4}});
        EXPECT_EQ(h.rdram.word(pelbo + 0x08) != 0, row.effect) << row.level << " " << row.height;
    }
}

// Frame 0 of an animation whose index table names the values 8, 4 and 20 (times 0.25:
// 2, 1, 5); at angle 0 the displacement is unturned.
TEST(Contracts13, AnimationDisplacementAndItsFlags) {
    constexpr uint32_t obj = 0x80304000, animation = 0x80310000, index = 0x80311000, values = 0x80312000;
    constexpr uint32_t out = 0x80313000;
    for (int16_t flags : {int16_t{0x48}, int16_t{0x50}, int16_t{0x58}}) {
        Fake<fn::func_8037C844> frame([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0)); });
        // Each index pair is a count and a start. A frame below the count gives start + frame, and
        // a later one stays on the last value. The cursor then moves on by 4 bytes, so three calls
        // in a row read three different pairs.
        Fake<fn::func_8037C7D8> pick([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t cursor = gpr(ctx, reg::a1), pair = lw(rdram, cursor);
            const uint16_t count = lhu(rdram, pair), start = lhu(rdram, pair + 2);
            const int16_t f = static_cast<int16_t>(gpr(ctx, reg::a0));
            returns(ctx, f < count ? start + f : start + count - 1);
            sw(rdram, cursor, pair + 4);
        });
        Harness h;
        // The turn by the angle reads its sines from memory, so the table has to be there even for
        // angle 0.
        plant_sine_table(h);
        h.rdram.write_words(obj + 0x3C, {animation});
        h.rdram.plant_table<int16_t>(animation, {flags});
        h.rdram.write_words(animation + 0x0C, {index, values});
        // Three pairs of count 1 with starts 0, 1 and 2, so frame 0 picks the values 8, 4 and 20.
        h.rdram.plant_table<uint16_t>(index, {1, 0, 1, 1, 1, 2});
        h.rdram.plant_table<int16_t>(values, {8, 4, 20});
        h.args({obj, 0, out}).sets({reg::v0}).call(func_80250E54, {{out, 6}});
        // The routine answers with the flags of the animation record, while the displacement goes
        // to the output address.
        EXPECT_EQ(static_cast<int16_t>(h.v0()), flags);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(out + 0)), 2);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(out + 2)), 1);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(out + 4)), 5);
    }
}

TEST(Contracts13, ConversationAnswersNonZeroWhenItHasEnded) {
    constexpr uint32_t flag = 0x803040F4;
    struct Row {
        uint32_t flag_before, sequence_state;
        int16_t dialog_result;
        uint32_t v0, flag_after;
    };
    // The dialog result counts only while the flag is set and the sequence state is 2. A result of
    // 3 is then returned and clears the flag, while a result of 0 keeps the conversation open. In
    // the other two rows the same 3 is ignored and the flag stays as it was.
    for (const Row& row : {Row{1, 2, 0, 0, 1}, Row{1, 2, 3, 3, 0}, Row{1, 1, 3, 0, 1}, Row{0, 2, 3, 0, 0}}) {
        Fake<fn::func_802E5208> near(zero);
        Fake<fn::func_80257640> sequence([&](uint8_t*, velkor_context* ctx) { returns(ctx, row.sequence_state); });
        Fake<fn::func_8028FF04> dialog([&](uint8_t*, velkor_context* ctx) {
            returns(ctx, static_cast<uint32_t>(static_cast<int32_t>(row.dialog_result)));
        });
        Harness h;
        h.rdram.write_words(current_object, {0x80304000});
        h.rdram.write_words(flag, {row.flag_before});
        h.args({flag, 0x2A, f32_to_bits(300.0f), 5}).sets({reg::v0}).call(func_802E5948, {{flag, 4}});
        EXPECT_EQ(h.v0(), row.v0) << row.flag_before << " " << row.sequence_state << " " << row.dialog_result;
        EXPECT_EQ(h.rdram.word(flag), row.flag_after);
    }
}

// Limits planted: mode 6 0.9, classes 19/20/other 0.8/0.7/0.6; class 21 has none.
TEST(Contracts13, FallIsHandledOnAFloorTooSteepToStandOn) {
    constexpr uint32_t area = 0x80320000, floor = 0x80321000;
    struct Row {
        uint16_t terrain;
        uint32_t floor_class;
        float normal_y;
        bool handled;
    };
    // A normal equal to the limit is handled, as with class 19 at 0.8. Class 21 at 0.5 is steeper
    // than all the limits and is still not handled, because it has none.
    const Row rows[] = {{6, 0, 0.85f, true}, {0, 19, 0.8f, true}, {0, 19, 0.85f, false}, {0, 20, 0.65f, true},
                        {0, 0, 0.6f, true},  {0, 0, 0.95f, false}, {0, 21, 0.5f, false}};
    for (const Row& row : rows) {
        Fake<fn::func_8025177C> floor_class([&](uint8_t*, velkor_context* ctx) { returns(ctx, row.floor_class); });
        Player h;
        // Four limits in the order mode 6, class 19, class 20, other.
        h.rdram.plant_table<float>(0x803365A0, {0.9f, 0.8f, 0.7f, 0.6f});
        h.rdram.write_words(pelbo + 0x90, {area});
        h.rdram.write_words(pelbo + 0x68, {floor});
        h.rdram.plant_table<uint16_t>(area + 0x02, {row.terrain});
        h.rdram.write_f32(floor + 0x20, row.normal_y);
        h.args({pelbo}).sets({reg::v0}).call(func_80251BD4);
        EXPECT_EQ(h.v0() != 0, row.handled) << row.terrain << " " << row.floor_class << " " << row.normal_y;
    }
}

// Surface at 500 (+0x76); the jump out needs bit 0x0002, a place at most 80 below it, no
// downward pitch and the stick pulled back below -60.
TEST(Contracts13, JumpOutOfTheWaterAnswersTheChange) {
    constexpr uint32_t pad = 0x80320000;
    struct Row {
        uint16_t input;
        float y, stick;
        int16_t pitch;
        uint32_t held;
        uint32_t action;
    };
    // The first two rows jump: 500 - 430 = 70 is within the 80 allowed, and an object held at
    // +0x7C changes which action is chosen. Each later row breaks one condition: no input bit, a
    // depth of 100, a stick at -50, and a pitch of -1.
    const Row rows[] = {{0x0002, 430.0f, -70.0f, 0, 0, 0x01000889},      {0x0002, 430.0f, -70.0f, 0x100, 0x80304000, 0x010008A3},
                        {0x0000, 430.0f, -70.0f, 0, 0, 0},               {0x0002, 400.0f, -70.0f, 0, 0, 0},
                        {0x0002, 430.0f, -50.0f, 0, 0, 0},               {0x0002, 430.0f, -70.0f, -1, 0, 0}};
    for (const Row& row : rows) {
        Fake<fn::func_8037897C> clear;
        Fake<fn::func_80252CF4> change(one);
        Player h;
        h.rdram.write_words(pelbo + 0x9C, {pad});
        h.rdram.write_f32(pad + 0x08, row.stick);
        h.rdram.plant_table<uint16_t>(pelbo + 0x02, {row.input});
        h.rdram.write_f32(pelbo + 0x40, row.y);
        // The surface height is a 16-bit integer while the position is a float, so the routine has
        // to convert before it compares them.
        h.rdram.plant_table<int16_t>(pelbo + 0x76, {500});
        h.rdram.plant_table<int16_t>(pelbo + 0x2C, {row.pitch});
        h.rdram.write_words(pelbo + 0x7C, {row.held});
        h.args({pelbo}).sets({reg::v0}).call(func_8027197C, {{pelbo + 0x32, 6}, {pelbo + 0x4C, 4}});
        EXPECT_EQ(h.v0(), row.action != 0 ? 1u : 0u) << row.input << " " << row.y << " " << row.stick;
        ASSERT_EQ(change.calls().size(), row.action != 0 ? 1u : 0u);
        if (row.action != 0) {
            EXPECT_EQ(change.calls()[0].a[1], row.action);
            // A jump also sets the float at +0x4C to 62; the rows without a jump do not check it.
            EXPECT_EQ(h.rdram.f32(pelbo + 0x4C), 62.0f);
        }
    }
}
