// Character-state routines: animation, sounds, terrain class, collision and slope queries.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Each base address is at least 0x1000 bytes from the next, so the small offsets planted from one
// record cannot run into another. Keep that spacing when adding records; the tests below take
// 0x80324000 and 0x80325000 for their own use.
constexpr uint32_t r = 0x80300000; // the character state
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t buffer = 0x80320000;
constexpr uint32_t header = 0x80321000;
constexpr uint32_t floor_record = 0x80322000;
constexpr uint32_t area = 0x80323000;

} // namespace

// Requests animation 5 and compares v0 with the frame the object ends on. If 5 is already playing,
// its frame 33 is returned and the object's fields stay put. Otherwise the header's start frame 10
// is adjusted by the flags: 0x04 keeps 10, 0x02 gives 11 and no flag gives 9.
TEST(Group15_105, AnimationStart) {
    struct Case {
        int16_t current;
        int16_t flags;
        bool loaded;
        int16_t frame; // expected +0x40
    };
    // start frame 10; the object plays animation 5 at frame 33
    const Case cases[] = {{5, 0x04, false, 33}, {7, 0x04, false, 10}, {7, 0x02, true, 11}, {7, 0x00, false, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // The loader's answer in v0 decides whether the header words at +0x0C and +0x10 are
        // converted, so each case chooses it.
        Fake<fn::func_80279084> load([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.loaded ? 1 : 0); });
        Harness h;
        h.rdram.write_words(r + 0x88, {obj});
        h.rdram.write_words(r + 0xA0, {buffer});
        h.rdram.write_words(buffer + 8, {header});
        half(h, r + 0xB0, -12);
        half(h, header + 0x00, c.flags);
        half(h, header + 0x04, 10);
        // These start as offsets from the header. After a load that returns 1 they become physical
        // addresses: 0x80321000 + 0x100, masked with 0x1FFFFFFF, is 0x00321100. When the loader
        // returns 0 they must stay 0x100 and 0x200, because converting twice would add the header
        // address again.
        h.rdram.write_words(header + 0x0C, {0x100, 0x200});
        half(h, obj + 0x38, c.current);
        // 99 differs from the -12 planted at +0xB0, so a write to this field shows up when the
        // requested animation is already playing.
        half(h, obj + 0x3A, 99);
        half(h, obj + 0x40, 33);
        h.rdram.write_words(obj + 0x3C, {0x11111111});
        h.rdram.write_words(obj + 0x48, {0x22222222});
        h.sets({reg::v0}).args({r, 5}).call(func_802509B8, {{obj + 0x38, 0x14}, {header + 0x0C, 8}});
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), c.frame);
        ASSERT_EQ(load.calls().size(), 1u);
        EXPECT_EQ(load.calls()[0].a[0], buffer);
        EXPECT_EQ(load.calls()[0].a[1], 5u);
        EXPECT_EQ(h.rdram.word(header + 0x0C), c.loaded ? ((header + 0x100) & 0x1FFFFFFF) : 0x100u);
        EXPECT_EQ(h.rdram.word(header + 0x10), c.loaded ? ((header + 0x200) & 0x1FFFFFFF) : 0x200u);
        if (c.current == 5) {
            EXPECT_EQ(h.rdram.word(obj + 0x3C), 0x11111111u);
            EXPECT_EQ(h.rdram.half(obj + 0x3A), 99u);
            EXPECT_EQ(h.rdram.word(obj + 0x48), 0x22222222u);
            // The remaining checks describe a switch to a new animation, which this case does not
            // make.
            continue;
        }
        EXPECT_EQ(h.rdram.half(obj + 0x38), 5u);
        EXPECT_EQ(h.rdram.word(obj + 0x3C), header);
        EXPECT_EQ(h.rdram.word(obj + 0x48), 0u);
        // The half is read back unsigned, so -12 would compare as 0xFFF4 without the cast.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x3A)), -12);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x40)), c.frame);
    }
}

// The level passed as the second argument is the speed's magnitude, cut to a whole number and
// capped at 100: -37.9 becomes 37, 0.5 becomes 0 and 250 becomes 100.
TEST(Group15_105, SpeedSoundLevel) {
    for (const auto& [speed, level] : std::vector<std::pair<float, uint32_t>>{{-37.9f, 37}, {250.0f, 100}, {0.5f, 0}, {101.5f, 100}, {100.5f, 100}}) {
        Fake<fn::func_803218D8> set;
        Harness h;
        h.rdram.write_f32(r + 0x54, speed);
        h.args({r}).call(func_80251274);
        ASSERT_EQ(set.calls().size(), 1u);
        EXPECT_EQ(set.calls()[0].a[0], 1u);
        EXPECT_EQ(set.calls()[0].a[1], level) << speed;
    }
}

// A second sound of 0xFFFFFFFF means a single sound, sent to func_80251444; flag 0x04 then raises
// its id by 0x281000. With another second value, both ids go to func_80251120, marked 0x10000 and
// 0x20000. A second id of 0 adds a call to func_8025118C between those two, and the 0 is still
// passed on.
TEST(Group15_105, MovementSounds) {
    struct Case {
        uint32_t sound, second, flags;
        std::vector<std::pair<fn::Id, std::array<uint32_t, 3>>> calls;
    };
    const std::vector<Case> cases = {
        {0x04008081, 0xFFFFFFFF, 0x04, {{fn::func_80251444, {r, 0x04289081, 1}}}},
        {0x04008081, 0xFFFFFFFF, 0x00, {{fn::func_80251444, {r, 0x04008081, 1}}}},
        {0x24048081, 0x24100081, 0x00, {{fn::func_80251120, {r, 0x24048081, 0x10000}}, {fn::func_80251120, {r, 0x24100081, 0x20000}}}},
        {0x24048081, 0, 0x00,
         {{fn::func_80251120, {r, 0x24048081, 0x10000}}, {fn::func_8025118C, {r, 0, 0}}, {fn::func_80251120, {r, 0, 0x20000}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        // The checks below compare the log's size and index it from 0, so each case has to start
        // with it empty.
        gvda::testing::call_log().clear();
        Fake<fn::func_80251444> play;
        Fake<fn::func_80251120> once;
        Fake<fn::func_8025118C> voice;
        Harness h;
        h.rdram.write_words(r + 0x04, {c.flags});
        h.args({r, c.sound, c.second}).call(func_8025163C);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), c.calls.size());
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].callee, c.calls[i].first) << i;
            EXPECT_EQ(log[i].a[0], c.calls[i].second[0]);
            // For func_8025118C the record pointer is the one argument compared; the two zeros in
            // its table row are fillers.
            if (c.calls[i].first != fn::func_8025118C) {
                EXPECT_EQ(log[i].a[1], c.calls[i].second[1]);
                EXPECT_EQ(log[i].a[2], c.calls[i].second[2]);
            }
        }
    }
}

// The class comes back in the upper half of v0. The floor type picks a column in the area's table
// row, except that 33 and 39 give 7 directly. A floor more than 10 below the reference gives 2
// instead: with reference 100, 89.9 is too low while 90.0 still uses the table. Level 22 skips
// that height rule.
TEST(Group15_105, TerrainClass) {
    struct Case {
        int16_t type;
        int16_t level;
        float floor_height;
        uint32_t result;
        // The default lets most rows leave the reference out; the rows with -100 override it.
        int16_t reference = 100;
    };
    // terrain row 2 of the table holds 10, 11, 12, 13, 14, -1; the reference height is 100
    const Case cases[] = {
        {19, 1, 100.0f, 13u << 16}, {121, 1, 100.0f, 12u << 16}, {55, 1, 100.0f, 11u << 16},
        {41, 1, 100.0f, 14u << 16}, {42, 1, 100.0f, 0xFFFF0000}, {22, 1, 100.0f, 10u << 16},
        {40, 1, 100.0f, 10u << 16}, {118, 1, 100.0f, 10u << 16}, {33, 1, 100.0f, 0x70000},
        {39, 1, 100.0f, 0x70000},   {19, 1, 89.9f, 0x20000},     {19, 22, 89.9f, 13u << 16},
        {19, 1, 90.0f, 13u << 16},
        // every type the class table names
        {46, 1, 100.0f, 13u << 16}, {54, 1, 100.0f, 13u << 16}, {115, 1, 100.0f, 13u << 16},
        {116, 1, 100.0f, 13u << 16}, {117, 1, 100.0f, 13u << 16}, {120, 1, 100.0f, 13u << 16},
        {20, 1, 100.0f, 12u << 16}, {53, 1, 100.0f, 12u << 16}, {21, 1, 100.0f, 11u << 16},
        {48, 1, 100.0f, 11u << 16}, {122, 1, 100.0f, 11u << 16}, {119, 1, 100.0f, 10u << 16},
        {32, 1, 100.0f, 10u << 16},
        // the reference height is signed: a floor at 0 is above -100 - 10
        {19, 1, 0.0f, 13u << 16, -100}, {19, 1, -110.5f, 0x20000, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Harness h;
        h.rdram.write_words(r + 0x68, {floor_record});
        h.rdram.write_words(r + 0x90, {area});
        half(h, area + 0x02, 0x0A); // row 10 & 7 = 2
        // Rows are six signed bytes, so row 2 begins at 2 * 6 = 12. The entries differ, which lets
        // the result identify the column read. The -1 must be sign-extended before the shift to
        // give 0xFFFF0000 and not 0x00FF0000.
        h.rdram.plant_table<int8_t>(0x8032DAA0 + 12, {10, 11, 12, 13, 14, -1});
        half(h, floor_record, c.type);
        half(h, 0x8032DDF8, c.level);
        h.rdram.write_f32(r + 0x70, c.floor_height);
        half(h, r + 0x76, c.reference);
        h.sets({reg::v0}).args({r}).call(func_802518A8);
        EXPECT_EQ(h.v0(), c.result);
    }
    // No floor record is planted at +0x68 here, and the result is a plain 0 instead of a class
    // from the table.
    Harness h;
    h.rdram.write_words(r + 0x90, {area});
    h.sets({reg::v0}).args({r}).call(func_802518A8);
    EXPECT_EQ(h.v0(), 0u);
}

// The function builds a query record on the point and two float arguments, hands it to the wall
// routine, then copies the moved position back. It returns the last wall hit: a count of 3 gives
// 0x80330000 + 0x30 * 2 = 0x80330060, and a count of 0 gives null although the position is still
// updated.
TEST(Group15_105, WallQueryOfAPoint) {
    constexpr uint32_t point = 0x80324000;
    for (const uint32_t count : {0u, 1u, 3u}) {
        SCOPED_TRACE(count);
        Fake<fn::func_80380E8C> walls([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t q = gpr(ctx, reg::a0);
            EXPECT_EQ(lwc1(rdram, q + 0x00), 1.0f);
            EXPECT_EQ(lwc1(rdram, q + 0x04), 2.0f);
            EXPECT_EQ(lwc1(rdram, q + 0x08), 3.0f);
            EXPECT_EQ(lwc1(rdram, q + 0x0C), 60.0f);
            EXPECT_EQ(lwc1(rdram, q + 0x10), 50.0f);
            // The point moved out of the walls on every axis.
            swc1(rdram, q + 0x00, lwc1(rdram, q + 0x00) - 0.5f);
            swc1(rdram, q + 0x04, lwc1(rdram, q + 0x04) + 1.0f);
            swc1(rdram, q + 0x08, lwc1(rdram, q + 0x08) + 0.25f);
            // All four slots are filled whatever the count, so choosing the wrong slot returns a
            // recognisable wrong address instead of 0.
            for (uint32_t i = 0; i < 4; ++i) {
                sw(rdram, q + 0x18 + 4 * i, 0x80330000 + 0x30 * i);
            }
            // The count is given both in the record and in v0. They agree here; the next test
            // makes them differ.
            sh(rdram, q + 0x16, static_cast<uint16_t>(count));
            set_gpr(ctx, reg::v0, count);
        });
        Harness h;
        h.rdram.plant_table<float>(point, {1.0f, 2.0f, 3.0f});
        // After a pointer argument, the MIPS o32 calling convention passes floats in integer
        // registers, so they go in as raw bits.
        h.sets({reg::v0}).args({point, f32_to_bits(60.0f), f32_to_bits(50.0f)}).call(func_80251A48, {{point, 12}});
        EXPECT_EQ(h.v0(), count == 0 ? 0u : 0x80330000 + 0x30 * (count - 1));
        EXPECT_EQ(h.rdram.f32(point + 0), 0.5f); // written back in every case
        EXPECT_EQ(h.rdram.f32(point + 4), 3.0f);
        EXPECT_EQ(h.rdram.f32(point + 8), 3.25f);
    }
}

// More walls can push than the query records: the last wall hit is the last one recorded.
TEST(Group15_105, WallQueryOfAPointTakesTheLastRecordedWall) {
    constexpr uint32_t point = 0x80324000;
    // The routine returns the number of walls that pushed, while the record's own count stops at
    // 4. Indexing with the returned 9 would read slot 8, beyond the recorded walls; the right
    // answer is slot 3, at 0x80330090.
    for (const uint32_t pushed : {4u, 5u, 9u}) {
        SCOPED_TRACE(pushed);
        Fake<fn::func_80380E8C> walls([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t q = gpr(ctx, reg::a0);
            for (uint32_t i = 0; i < 4; ++i) { // the first four walls are recorded
                sw(rdram, q + 0x18 + 4 * i, 0x80330000 + 0x30 * i);
            }
            sh(rdram, q + 0x16, 4);
            set_gpr(ctx, reg::v0, pushed);
        });
        Harness h;
        // Filling the stack before the call gives any word past the fourth slot a known value.
        // With 5 pushes, a read of slot 4 would then return 0x80339990 instead of something that
        // might pass by chance.
        for (uint32_t at = gvda::testing::stack_top - 0x200; at < gvda::testing::stack_top; at += 4) {
            h.rdram.write_words(at, {0x80339990}); // an earlier frame's words
        }
        h.rdram.plant_table<float>(point, {1.0f, 2.0f, 3.0f});
        h.sets({reg::v0}).args({point, f32_to_bits(60.0f), f32_to_bits(50.0f)}).call(func_80251A48, {{point, 12}});
        EXPECT_EQ(h.v0(), 0x80330000u + 0x30 * 3);
    }
}

// The result is 1 when the floor angle minus the facing, wrapped to signed 16 bits, lies strictly
// between -0x4000 and 0x4000. A quarter turn exactly gives 0 on both sides.
TEST(Group15_105, FacingAgainstTheFloorAngle) {
    struct Case {
        int16_t facing, floor_angle;
        // When this is nonzero, a negative speed turns the facing by 0x8000 before the comparison.
        // Facing 0 then matches a floor angle of 0x8000 but no longer matches 0x100. A speed of 0
        // counts as forward.
        uint32_t use_sign;
        float speed;
        uint32_t result;
    };
    const Case cases[] = {{0, 0x3FFF, 0, 1.0f, 1},  {0, 0x4000, 0, 1.0f, 0},        {0, -0x3FFF, 0, 1.0f, 1},
                          {0, -0x4000, 0, 1.0f, 0}, {0, static_cast<int16_t>(0x8000), 1, -1.0f, 1},
                          {0, static_cast<int16_t>(0x8000), 1, 1.0f, 0}, {0, 0x100, 1, -1.0f, 0},
                          {0, static_cast<int16_t>(0x8000), 1, 0.0f, 0},
                          // backward, but a1 is 0: the facing stays (a2 holds its sentinel, not 0)
                          {0, static_cast<int16_t>(0x8000), 0, -1.0f, 0},
                          // -0x7000 - 0x7000 wraps to 0x2000
                          {0x7000, -0x7000, 0, 1.0f, 1}};
    for (const Case& c : cases) {
        Harness h;
        half(h, r + 0x2E, c.facing);
        half(h, r + 0x74, c.floor_angle);
        h.rdram.write_f32(r + 0x54, c.speed);
        h.sets({reg::v0}).args({r, c.use_sign}).call(func_80251B54);
        EXPECT_EQ(h.v0(), c.result) << c.floor_angle;
    }
}

// Samples the floor 5 units ahead and behind along the facing plus the given angle, takes the
// height difference of smaller magnitude and turns it into an angle. In the tie, front gives 52 -
// 50 = +2 and back gives 50 - 52 = -2, so -2 is used.
TEST(Group15_105, SlopeFromTwoFloorHeights) {
    struct Case {
        float front, back, diff;
    };
    // y = 50: front 53 gives +3; back 48 gives +2 (smaller); ties take the back one.
    const Case cases[] = {{53.0f, 48.0f, 2.0f}, {51.0f, 40.0f, 1.0f}, {52.0f, 52.0f, -2.0f}};
    for (const Case& c : cases) {
        // Tells the front query, which must come first, from the back one. It is declared inside
        // the loop so that each case starts again at 0.
        int query = 0;
        Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), 0x80330000); // the surface found, into the caller's local
            set_f32(ctx, 0, query++ == 0 ? c.front : c.back);
        });
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xF000); });
        Harness h;
        // The sample offsets are read from the sine table in game memory, so it has to be planted
        // before the call.
        plant_sine(h);
        h.rdram.plant_table<float>(r + 0x3C, {100.0f, 50.0f, 200.0f});
        half(h, r + 0x2E, 0x3000);
        h.sets({reg::v0}).args({r, 0x1000}).call(func_80252000); // angle 0x4000: straight along +x
        // The angle routine's 0xF000 must be sign-extended from 16 bits, which makes it -0x1000.
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), -0x1000);
        ASSERT_EQ(floor.calls().size(), 2u);
        // At angle 0x4000 the whole 5-unit step falls on x: 100 + 5 = 105 here and 95 for the back
        // query. The height is raised by 100 above the character's 50.
        EXPECT_EQ(floor.calls()[0].f12, 105.0f);
        EXPECT_EQ(floor.calls()[0].f14, 150.0f);
        // The third float argument travels in a2 as raw bits. The tolerance allows for a cosine
        // that is not exactly 0 at a quarter turn.
        EXPECT_NEAR(bits_to_f32(floor.calls()[0].a[2]), 200.0f, 1e-4);
        EXPECT_EQ(floor.calls()[1].f12, 95.0f);
        for (const auto& call : floor.calls()) {
            EXPECT_GT(call.a[3], call.sp); // a local of the caller's frame
            EXPECT_LT(call.a[3], gvda::testing::stack_top);
        }
        EXPECT_EQ(angle.calls()[0].f12, 5.0f);
        EXPECT_EQ(angle.calls()[0].f14, c.diff);
    }
}

// A fall of 11 or more chooses 0x476, or 0x477 when +0x7C is nonzero, and returns what the action
// setter returns. A shorter fall clears the byte at +0x2B and returns 1; a steep floor then leads
// to the slide without an action, and otherwise the state at +0x10 helps choose the action.
TEST(Group15_105, EndOfAFall) {
    struct Case {
        float fall;
        uint32_t held;
        uint32_t steep;
        uint8_t landing, stop;
        // For previous 0x04000472, flag 0x08 is considered before speed, so speed 30 with the flag
        // gives 0x03000894. Without the flag, 20.5 gives 0x01000882 but exactly 20 falls back to
        // 0x03000880, the same action an unrecognised previous value gets.
        uint32_t previous, flags;
        float speed;
        uint32_t action; // 0: none
        bool slide;
    };
    const Case cases[] = {
        {11.0f, 0, 0, 1, 0, 0, 0, 0, 0x476, false},
        {12.0f, 0x80340000, 0, 1, 0, 0, 0, 0, 0x477, false},
        {5.0f, 0, 1, 1, 0, 0, 0, 0, 0, true},
        {5.0f, 0, 0, 0, 0, 0x04000470, 0, 0, 0x03000880, false},
        {5.0f, 0, 0, 1, 1, 0x04000470, 0, 0, 0x03000880, false},
        {5.0f, 0, 0, 1, 0, 0x04000471, 0, 0, 0x03000881, false},
        {5.0f, 0, 0, 1, 0, 0x0C000233, 0, 0, 0x03000881, false},
        {5.0f, 0, 0, 1, 0, 0x04000472, 0x08, 30.0f, 0x03000894, false},
        {5.0f, 0, 0, 1, 0, 0x04000472, 0, 20.5f, 0x01000882, false},
        {5.0f, 0, 0, 1, 0, 0x04000472, 0, 20.0f, 0x03000880, false},
        {5.0f, 0, 0, 1, 0, 0x12345678, 0, 0, 0x03000880, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Returning 7 separates the two paths: a hard landing passes this value through, while a
        // shorter fall replaces it with 1.
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 7); });
        Fake<fn::func_80251E24> steep([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.steep); });
        Fake<fn::func_8025229C> slide;
        Harness h;
        h.rdram.write_f32(r + 0xC0, c.fall);
        h.rdram.write_words(r + 0x7C, {c.held});
        h.rdram.write(r + 0x2B, {c.landing});
        h.rdram.write(r + 0xB4, {c.stop});
        h.rdram.write_words(r + 0x10, {c.previous});
        h.rdram.write_words(r + 0x04, {c.flags});
        h.rdram.write_f32(r + 0x54, c.speed);
        h.sets({reg::v0}).args({r}).call(func_80252E5C, {{r + 0x2B, 1}});
        const bool hard = c.fall >= 11.0f;
        EXPECT_EQ(h.v0(), hard ? 7u : 1u);
        // The hard path leaves this byte as it was; the other path clears it, even when it goes on
        // to slide.
        EXPECT_EQ(h.rdram.byte(r + 0x2B), hard ? c.landing : 0u);
        ASSERT_EQ(slide.calls().size(), c.slide ? 1u : 0u);
        if (c.slide) {
            EXPECT_EQ(slide.calls()[0].a[0], r);
        }
        if (!hard) {
            ASSERT_EQ(steep.calls().size(), 1u);
            EXPECT_EQ(steep.calls()[0].a[0], r);
        }
        if (c.action == 0) {
            EXPECT_TRUE(set_action.calls().empty());
            continue;
        }
        ASSERT_EQ(set_action.calls().size(), 1u);
        EXPECT_EQ(set_action.calls()[0].a[0], r);
        EXPECT_EQ(set_action.calls()[0].a[1], c.action);
        EXPECT_EQ(set_action.calls()[0].a[2], 0u);
    }
}

// Both floor routines of the end of a fall work on the player record given.
TEST(Group15_105, EndOfAFallTestsAndSlidesTheRecordGiven) {
    Fake<fn::func_80251E24> steep([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
    Fake<fn::func_8025229C> slide;
    Harness h;
    // A fall of 5 is under the limit of 11, so control reaches the steepness check, whose 1 leads
    // to the slide.
    h.rdram.write_f32(r + 0xC0, 5.0f);
    h.sets({reg::v0}).args({r}).call(func_80252E5C, {{r + 0x2B, 1}});
    ASSERT_EQ(steep.calls().size(), 1u);
    EXPECT_EQ(steep.calls()[0].a[0], r);
    ASSERT_EQ(slide.calls().size(), 1u);
    EXPECT_EQ(slide.calls()[0].a[0], r);
}

// The low four bits are tried in the order 0x2, 0x4, 0x1, 0x8. Each row drops the bit that won
// before: 0xF, 0xD, 0x9, 0x8. In 0xFFF0 none of them is set, so no action is started and the
// result is 0.
TEST(Group15_105, ActionByInputFlags) {
    const std::pair<uint16_t, uint32_t> cases[] = {{0x000F, 0x030008A0}, {0x000D, 0x010008A1}, {0x0009, 0x442},
                                                   {0x0008, 0x51},       {0xFFF0, 0}};
    for (const auto& [input, action] : cases) {
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Harness h;
        half(h, r + 0x02, static_cast<int16_t>(input));
        h.sets({reg::v0}).args({r}).call(func_80253300);
        EXPECT_EQ(h.v0(), action != 0 ? 1u : 0u);
        ASSERT_EQ(set_action.calls().size(), action != 0 ? 1u : 0u);
        if (action != 0) {
            EXPECT_EQ(set_action.calls()[0].a[0], r);
            EXPECT_EQ(set_action.calls()[0].a[1], action);
            EXPECT_EQ(set_action.calls()[0].a[2], 0u);
        }
    }
}

// The value at +0xC0 is subtracted from the object's height, 10 - 2.5 = 7.5, and also from the
// matrix entry at +0x34 when the object has a matrix, 20 - 2.5 = 17.5. A null matrix pointer must
// skip the second step.
TEST(Group15_105, LoweringByTheFallHeight) {
    constexpr uint32_t matrix = 0x80325000;
    for (const uint32_t m : {matrix, 0u}) {
        Harness h;
        h.rdram.write_words(r + 0x88, {obj});
        h.rdram.write_words(obj + 0x50, {m});
        h.rdram.write_f32(r + 0xC0, 2.5f);
        h.rdram.write_f32(obj + 0x24, 10.0f);
        // Planted in both runs, so the null run can show that this memory stays at 20.
        h.rdram.write_f32(matrix + 0x34, 20.0f);
        h.args({r}).call(func_80254390, {{obj + 0x24, 4}, {matrix + 0x34, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0x24), 7.5f);
        EXPECT_EQ(h.rdram.f32(matrix + 0x34), m != 0 ? 17.5f : 20.0f);
    }
    // No state is planted and no result is compared; this shows that the call returns.
    Harness h;
    h.call(func_802550B0);
}

// Types 36, 37, 39 and 45 add a push to the vector at +0x48 and return 1; 38 and 0 leave it alone
// and return 0.
TEST(Group15_105, PushSurfaces) {
    for (const int16_t type : {36, 37, 39, 45, 38, 0}) {
        SCOPED_TRACE(type);
        Harness h;
        plant_sine(h);
        h.rdram.write_words(r + 0x68, {floor_record});
        half(h, floor_record, type);
        half(h, floor_record + 2, 0x0240); // direction 0x40 << 8 = 0x4000, speed index 2
        // Index 2 selects speed 8. At direction 0x4000 all of it goes to x, 1 + 8 = 9, and z stays
        // at about 3.
        h.rdram.plant_table<int16_t>(0x8032DAF0, {1, 2, 8});
        h.rdram.plant_table<float>(r + 0x48, {1.0f, 0.0f, 3.0f});
        const bool push = type == 36 || type == 37 || type == 39 || type == 45;
        h.sets({reg::v0}).args({r}).call(func_8025570C, {{r + 0x48, 12}});
        EXPECT_EQ(h.v0(), push ? 1u : 0u);
        EXPECT_EQ(h.rdram.f32(r + 0x48), push ? 9.0f : 1.0f);
        EXPECT_NEAR(h.rdram.f32(r + 0x50), 3.0f, 1e-5);
    }
}

// Clears the vertical speed at +0x4C and sets the height at +0x40 to the floor height at +0x70, so
// 12 becomes 4. The fakes do no copying, so the object's own position and angles are checked
// through the arguments of the calls.
TEST(Group15_105, SettleOnTheFloor) {
    Fake<fn::func_80251708> speed;
    Fake<fn::func_80378800> copy;
    Fake<fn::func_8037897C> angles;
    Harness h;
    h.rdram.write_words(r + 0x88, {obj});
    h.rdram.write_f32(r + 0x4C, -9.0f);
    h.rdram.write_f32(r + 0x40, 12.0f);
    h.rdram.write_f32(r + 0x70, 4.0f);
    half(h, r + 0x2E, -0x2000);
    h.args({r}).call(func_802559B0, {{r + 0x40, 0x10}});
    EXPECT_EQ(h.rdram.f32(r + 0x4C), 0.0f);
    EXPECT_EQ(h.rdram.f32(r + 0x40), 4.0f);
    const auto& log = gvda::testing::call_log();
    // The order matters here: the speed call with 0, then the position copy to the object, then
    // its angles. The facing -0x2000 arrives sign-extended, as 0xFFFFE000.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].a[0], r);
    EXPECT_EQ(log[0].a[1], 0u);
    EXPECT_EQ(log[1].a[0], obj + 0x20);
    EXPECT_EQ(log[1].a[1], r + 0x3C);
    EXPECT_EQ(log[2].a, (std::array<uint32_t, 4>{obj + 0x1A, 0, static_cast<uint32_t>(-0x2000), 0}));
}
