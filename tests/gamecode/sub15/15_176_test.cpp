// Object routines: mode-indexed set-up tables, bobbing and spinning objects, an ambusher.
#include "game_test_kit.h"
#include "sub15_kit.h"
#include "sub15_object_kit.h"

#include <algorithm>
#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using namespace gvda::testing::sub15;

namespace {

// Guest addresses of three object blocks, at least 0x3000 bytes apart, so the 0x220 bytes listed
// for one never reach the next.
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t child = 0x80318000;
// Runs to offset 0x21F, past 0x218, the highest object field these tests read. A test whose
// routine also writes elsewhere lists that memory beside this range in h.call.
const Range object_bytes{obj, 0x220};

// Negative values wrap modulo 2^32, so -1 is planted as 0xFFFFFFFF.
uint32_t word(int32_t v) { return static_cast<uint32_t>(v); }
// Sine of i/4096 of a turn, narrowed to float once at the end because the checks compare floats
// exactly. Adding 1024, a quarter turn, gives the cosine: entry(0) is 0 and entry(1024) is 1.
float entry(uint32_t i) { return static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0)); }

// func_80277F50 over a test segment table: segment 7 at 0x80200000, 6 at 0x80280000.
void resolve(uint8_t*, velkor_context* ctx) {
    const uint32_t s = gpr(ctx, reg::a0);
    // The top byte picks the base, and any value but 7 lands on the second one. So 0x06000200
    // becomes 0x80280200 and 0x07016840 becomes 0x80216840.
    const uint32_t base = (s >> 24) == 7 ? 0x80200000 : 0x80280000;
    set_gpr(ctx, reg::v0, base + (s & 0xFFFFFF));
}

} // namespace

// Rows pair a state with the routines it must call. The approach call is expected when the half at
// 0x1AC is nonzero, -1 included, and the half at 0x1B0 is zero: states 0 and 5 fail the first
// condition, state 4 the second.
TEST(Group15_176, PlatformStatesAndBounce) {
    struct Case {
        const char* name;
        int32_t state;
        int16_t rolls, held, bounced;
        uint32_t named;
        float bounce, y_after;
        int16_t bounced_after;
        std::vector<Expected> calls;
    };
    // The f32 at 0x110 is stepped toward 0.0 by 0.5. The floats travel in integer registers, hence
    // their bit patterns.
    const Expected bounce{fn::func_802FA544, {obj + 0x110, bits(0.0f), bits(0.5f)}};
    // From height 10.0, states 2 and 3 end at 10.5, up by the 0.5 that one step leaves of 1.0.
    // State 1 is named by the primary object while the half at 0x1B2 is still zero, so it ends 8
    // lower, at 2.5, and sets that flag. State 2 is named too, but its flag is already set, so it
    // gets no second drop.
    const Case cases[] = {
        {"state 0, rolling", 0, 0, 0, 0, obj, 1.0f, 10.0f, 0, {{fn::func_8030522C}, {fn::func_80305904}}},
        {"state 1, stood on", 1, 1, 0, 0, obj, 1.0f, 2.5f, 1, {{fn::func_803053DC}, bounce}},
        {"state 2, bounced already", 2, 1, 0, 1, obj, 1.0f, 10.5f, 1, {{fn::func_80305474}, bounce}},
        {"state 3, not named", 3, -1, 0, 0, primary, 1.0f, 10.5f, 0, {{fn::func_8030586C}, bounce}},
        {"state 4, held", 4, 1, 2, 0, obj, 1.0f, 10.0f, 0, {{fn::func_803058A4}}},
        {"state 5", 5, 0, 0, 0, obj, 1.0f, 10.0f, 0, {{fn::func_80305904}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8030522C> s0;
        Fake<fn::func_803053DC> s1;
        Fake<fn::func_80305474> s2;
        Fake<fn::func_8030586C> s3;
        Fake<fn::func_803058A4> s4;
        Fake<fn::func_80305904> roll;
        // func_802FA544: v moves toward the target by the step, landing on it; v0 = 1 on landing.
        Fake<fn::func_802FA544> approach([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0);
            const float v = lwc1(rdram, at), target = bits_to_f32(gpr(ctx, reg::a1)), step = bits_to_f32(gpr(ctx, reg::a2));
            // A value equal to the target takes the second branch, where max returns the target,
            // so it counts as landed. Here 1.0 moving to 0.0 gives 0.5 and v0 = 0.
            const float moved = v < target ? std::min(v + step, target) : std::max(v - step, target);
            swc1(rdram, at, moved);
            set_gpr(ctx, reg::v0, moved == target ? 1 : 0);
        });
        // The log outlives the loop body, so calls left by the previous row would otherwise be
        // compared with this row's list.
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, 0);
        // This word holds the address of the object the primary one stands on; planting the
        // primary's own address means "not this object".
        h.rdram.write_words(primary + 0x214, {c.named});
        half(h, obj + 0x1AC, c.rolls);
        half(h, obj + 0x1B0, c.held);
        half(h, obj + 0x1B2, c.bounced);
        h.rdram.write_f32(obj + 0x110, c.bounce);
        h.rdram.write_f32(obj + 0xA4, 10.0f);
        h.call(func_80305A58, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x1B2)), c.bounced_after);
    }
}

// A child is made when the primary object is in range and less than 1000 above, nothing has been
// dropped yet and the countdown is zero. The distance call is expected in every row, even where a
// later condition refuses the drop.
TEST(Group15_176, Ambusher) {
    struct Case {
        const char* name;
        uint32_t spawn_word;
        float distance, primary_y;
        int32_t dropped, countdown;
        uint32_t made;
        int32_t dropped_after, countdown_after;
        bool spawns, placed;
    };
    // A high half of 2 gives a range of 300: 299.5 is inside, 300.0 is not. 0x0002FFFF still
    // refuses 300.5, although it would be almost 3 if the low half counted as a fraction. In
    // height, 999.5 passes and 1000.0 does not. A countdown of 3 drops to 2 and ends the run
    // there.
    const Case cases[] = {
        {"drops", 0x00020000, 299.5f, 999.5f, 0, 0, child, 1, 37, true, true},
        {"at the range", 0x00020000, 300.0f, 0.0f, 0, 0, child, 0, 0, false, false},
        {"range from the high half only", 0x0002FFFF, 300.5f, 0.0f, 0, 0, child, 0, 0, false, false},
        {"1000 above", 0x00000000, 0.0f, 1000.0f, 0, 0, child, 0, 0, false, false},
        {"dropped already", 0, 0.0f, 0.0f, 1, 0, child, 1, 0, false, false},
        {"counting down", 0, 0.0f, 0.0f, 0, 3, child, 0, 2, false, false},
        {"no child made", 0, 0.0f, 0.0f, 0, 0, 0, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029E27C> distance([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.distance); });
        Fake<fn::func_8029EF64> spawn(gives(c.made));
        // Distinct from child, so the position checks can tell which of the two made objects was
        // placed.
        Fake<fn::func_8029EDCC> companion(gives(0x80319000));
        Fake<fn::func_802FA964> wait(gives(37));
        call_log().clear();
        Harness h;
        plant_sine(h);
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0x188, {c.spawn_word});
        h.rdram.write_words(obj + 0xF4, {word(c.dropped), word(c.countdown)});
        h.rdram.write_f32(obj + 0xA4, 0.0f);
        h.rdram.write_f32(primary + 0xA0, 100.0f);
        h.rdram.write_f32(primary + 0xA4, c.primary_y);
        h.rdram.write_f32(primary + 0xA8, -200.0f);
        // The angle is the low half: 0x2000 >> 4 is sine index 0x200, an eighth of a turn. The 1
        // in the high half must be dropped.
        h.rdram.write_words(primary + 0xC8, {0x00012000});
        h.rdram.write_f32(0x8033B1C4, 2.5f);
        h.call(func_80306084, {object_bytes, {child, 0x200}});
        std::vector<Expected> calls = {{fn::func_8029E27C, {obj, primary}}};
        // Two separate flags are needed because a spawn can return 0. The spawn call is then still
        // made, but the companion and the wait are skipped, and the dropped flag and countdown
        // stay 0.
        if (c.spawns) {
            calls.push_back({fn::func_8029EF64, {0, 0, 2000, 0}, {}, {obj, 84, 0x13004BA8}});
        }
        if (c.placed) {
            calls.push_back({fn::func_8029EDCC, {child, 85, 0x13004BD4}});
            calls.push_back({fn::func_802FA964, {0, 50}});
        }
        expect_calls(calls);
        EXPECT_EQ(word_s(h, obj + 0xF4), c.dropped_after);
        EXPECT_EQ(word_s(h, obj + 0xF8), c.countdown_after);
        if (c.placed) {
            // The lead distance is 2.5 * 28 + 100 = 170. With sine and cosine both about 0.7071,
            // the child lands near x = 220.2 and z = -79.8.
            const float e = 2.5f * 28.0f + 100.0f;
            EXPECT_EQ(word_s(h, child + 0x14C), 1);
            EXPECT_EQ(h.rdram.f32(child + 0xA0), 100.0f + e * entry(0x200));
            EXPECT_EQ(h.rdram.f32(child + 0xA8), -200.0f + e * entry(0x200 + 1024));
        }
    }
}

// A facing whose sine and cosine differ: x takes the sine, z the cosine of the primary object's u16 angle.
TEST(Group15_176, AmbusherDropsAlongTheFacing) {
    Fake<fn::func_8029E27C> distance([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 10.0f); });
    Fake<fn::func_8029EF64> spawn(gives(child));
    Fake<fn::func_8029EDCC> companion(gives(0x80319000));
    Fake<fn::func_802FA964> wait(gives(37));
    Harness h;
    plant_sine(h);
    place_objects(h, obj, primary);
    h.rdram.write_words(obj + 0x188, {0});
    // Flag and countdown are clear and the primary object is near and level, so the drop goes
    // ahead and placement alone is under test.
    h.rdram.write_words(obj + 0xF4, {0, 0});
    h.rdram.write_f32(obj + 0xA4, 0.0f);
    h.rdram.write_f32(primary + 0xA0, 100.0f);
    h.rdram.write_f32(primary + 0xA4, 0.0f);
    h.rdram.write_f32(primary + 0xA8, -200.0f);
    // 0x1000 >> 4 is index 0x100, or 22.5 degrees, with a sine near 0.383 and a cosine near 0.924.
    // At the 45 degrees used in Ambusher, swapped axes would go unnoticed. The large high half
    // must not affect the index.
    h.rdram.write_words(primary + 0xC8, {0x7FFF1000});
    h.rdram.write_f32(0x8033B1C4, 3.3f);
    h.call(func_80306084, {object_bytes, {child, 0x200}});
    // 3.3f has no exact binary form, so the float product and sum are formed in this order to
    // match exactly. The result is about 192.4, which puts the child near x = 173.6 and z = -22.2.
    const float e = 3.3f * 28.0f + 100.0f;
    EXPECT_EQ(h.rdram.f32(child + 0xA0), 100.0f + e * entry(0x100));
    EXPECT_EQ(h.rdram.f32(child + 0xA8), -200.0f + e * entry(0x100 + 1024));
}

// State 0 calls one routine and leaves 0xDC alone. The other listed states call func_802A2320
// first, then their own routine, and rewrite 0xDC; state 4 has no routine of its own but still
// does the rest.
TEST(Group15_176, FlattenedObjectStates) {
    struct Case {
        int32_t state;
        std::vector<Expected> calls;
    };
    const Case cases[] = {
        {0, {{fn::func_803066D8}}},
        {1, {{fn::func_802A2320}, {fn::func_80306304}}},
        {2, {{fn::func_802A2320}, {fn::func_80306364}}},
        {3, {{fn::func_802A2320}, {fn::func_8030668C}}},
        {4, {{fn::func_802A2320}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Fake<fn::func_803066D8> s0;
        Fake<fn::func_802A2320> flags;
        Fake<fn::func_80306304> s1;
        Fake<fn::func_80306364> s2;
        Fake<fn::func_8030668C> s3;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, 0);
        h.rdram.write_f32(obj + 0x30, 0.625f);
        // 3.0 differs from the 25.0 expected later, which is 40 times the 0.625 at 0x30, so a
        // missing write and an unwanted one both show.
        h.rdram.write_f32(obj + 0xDC, 3.0f);
        h.call(func_803067E8, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), c.state == 0 ? 3.0f : 25.0f);
    }
}

// One run resolves three segmented addresses, keeps all three results in the object, and writes a
// mode-chosen halfword at two of them.
TEST(Group15_176, PatchesLoadedData) {
    struct Case {
        int32_t parameter;
        int16_t k;
        uint32_t block;
        uint16_t value;
    };
    // The parameter's low bit picks the source word: 3 takes the second and 2 the first again, so
    // neither a plain index nor a nonzero test would do. Independently, k picks the halfword, as
    // with k = 2 and 0xF333.
    const Case cases[] = {{0, 0, 0x80200100, 0x1111}, {3, 2, 0x80280200, 0xF333}, {2, 1, 0x80200100, 0x2222}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        Fake<fn::func_80277F50> segment(resolve);
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0x144, {word(c.parameter)});
        half(h, 0x80361258, c.k);
        h.rdram.write_words(0x80332A8C, {0x07000100, 0x06000200});
        h.rdram.plant_table<uint16_t>(0x80332A94, {0x1111, 0x2222, 0xF333});
        h.rdram.write_words(0x80361488, {0xABCD});
        // Words are big-endian, so the two patched bytes are the upper half: with k = 2,
        // 0x99998888 becomes 0xF3338888. The lower half must survive.
        h.rdram.write_words(0x80216840, {0x99998888});
        h.rdram.write_words(0x80216904, {0x77776666});
        h.call(func_80306F48, {object_bytes, {0x80216840, 2}, {0x80216904, 2}, {0x80361488, 4}});
        expect_calls({{fn::func_80277F50, {c.parameter & 1 ? 0x06000200u : 0x07000100u}},
                      {fn::func_80277F50, {0x07016840}},
                      {fn::func_80277F50, {0x07016904}}});
        EXPECT_EQ(h.rdram.word(obj + 0x218), c.block);
        EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x80216840u);
        EXPECT_EQ(h.rdram.word(obj + 0xF8), 0x80216904u);
        EXPECT_EQ(h.rdram.word(0x80216840), (static_cast<uint32_t>(c.value) << 16) | 0x8888u);
        EXPECT_EQ(h.rdram.word(0x80216904), (static_cast<uint32_t>(c.value) << 16) | 0x6666u);
        EXPECT_EQ(h.rdram.word(0x80361488), 0u);
    }
}

TEST(Group15_176, ColumnSetUp) {
    // Mode 3 is the one that moves the object. 2 and 4 lie on either side of it, so a threshold in
    // place of an equality test would fail.
    for (const int16_t k : {3, 2, 4}) {
        SCOPED_TRACE(k);
        Fake<fn::func_80277F50> segment(resolve);
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0x144, {2});
        half(h, 0x80361258, k);
        // Parameter 2 takes the third word, the one in segment 6, so a wrong index also yields a
        // wrong base.
        h.rdram.write_words(0x80332AB8, {0x07000000, 0x07000010, 0x06000020});
        h.rdram.write_f32(obj + 0xA4, -100.5f);
        h.call(func_80307930, {object_bytes});
        expect_calls({{fn::func_80277F50, {0x06000020}}});
        EXPECT_EQ(h.rdram.word(obj + 0x218), 0x80280020u);
        // -100.5 + 330 = 229.5 is stored here in each mode; mode 3 also puts the object at that
        // height.
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), 229.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), k == 3 ? 229.5f : -100.5f);
    }
}

TEST(Group15_176, Bobber) {
    struct Case {
        const char* name;
        int16_t k;
        int32_t timer, next;
        float direction;
        uint32_t clamped;
        float vy_after, direction_after;
        int32_t timer_after, next_after;
        bool switches;
    };
    // Vertical speed is the mode's table entry times the direction. Mode 1 gives -1.0 * -5 = 5,
    // then a clamp result of 1 turns the direction to 1.0. Mode 2 stands still at timer 4, moves
    // from 5, and switches at 31 against 30 but not at 30. The switching frame still has 7.0, from
    // the old direction. At frame 5, a clamp result of 2 leaves the direction alone.
    const Case cases[] = {
        {"mode 0 up", 0, 99, 0, 1.0f, 0, 3.0f, 1.0f, 99, 0, false},
        {"mode 1 down, at a bound", 1, 99, 0, -1.0f, 1, 5.0f, 1.0f, 99, 0, false},
        {"mode 2 switches", 2, 31, 30, 1.0f, 0, 7.0f, -1.0f, 0, 90, true},
        {"mode 2, first frames", 2, 4, 30, 1.0f, 0, 0.0f, 1.0f, 4, 30, false},
        {"mode 2, frame 5", 2, 5, 30, -1.0f, 2, -7.0f, -1.0f, 5, 30, false},
        {"mode 2, at the switching time", 2, 30, 30, 1.0f, 0, 7.0f, 1.0f, 30, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80383D1C> sign(gives(0xFFFFFFFF));
        Fake<fn::func_802FA9D8> next(gives(90));
        Fake<fn::func_802A2644> move;
        Fake<fn::func_802FA2BC> clamp(gives(c.clamped));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 0, 0, c.timer);
        half(h, 0x80361258, c.k);
        // The speeds are signed bytes. Read as unsigned, -5 would be 251 and the mode 1 row would
        // fail.
        h.rdram.write(0x80332AE0, {3, static_cast<uint8_t>(-5), 7});
        h.rdram.write_f32(obj + 0xF4, c.direction);
        h.rdram.write_f32(obj + 0xF8, 640.0f);
        h.rdram.write_words(obj + 0xFC, {word(c.next)});
        h.rdram.write_f32(obj + 0x168, -64.0f);
        h.call(func_80307B58, {object_bytes});
        std::vector<Expected> calls;
        if (c.switches) {
            calls.push_back({fn::func_80383D1C});
            calls.push_back({fn::func_802FA9D8, {30, 30, 6}});
        }
        // The move comes before the clamp, so that the bounds apply to the new height.
        calls.push_back({fn::func_802A2644});
        calls.push_back({fn::func_802FA2BC, {obj + 0xA4, bits(-64.0f), bits(640.0f)}});
        expect_calls(calls);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.direction_after);
        EXPECT_EQ(word_s(h, obj + 0x154), c.timer_after);
        EXPECT_EQ(word_s(h, obj + 0xFC), c.next_after);
    }
}

TEST(Group15_176, Spinner) {
    struct Case {
        const char* name;
        int16_t k;
        int32_t timer, next, direction;
        int32_t speed_after, direction_after, timer_after, next_after;
        bool switches;
    };
    // Modes 0 and 1 ignore the direction: -1 still gives 300 and -200. Mode 2 multiplies by it,
    // holds still through timer 5 and spins from 6, one frame later than Bobber. At 61 against 60
    // it switches, keeping 500 from the old direction for that frame.
    const Case cases[] = {
        {"mode 0", 0, 3, 0, -1, 300, -1, 3, 0, false},
        {"mode 1", 1, 3, 0, -1, -200, -1, 3, 0, false},
        {"mode 2 switches", 2, 61, 60, 1, 500, -1, 0, 90, true},
        {"mode 2, frame 5 held", 2, 5, 60, -1, 0, -1, 5, 60, false},
        {"mode 2, frame 6 spins back", 2, 6, 60, -1, -500, -1, 6, 60, false},
        {"mode 2, at the switching time", 2, 60, 60, 1, 500, 1, 60, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80383D1C> sign(gives(0xFFFFFFFF));
        Fake<fn::func_802FA9D8> next(gives(90));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 0, 0, c.timer);
        half(h, 0x80361258, c.k);
        h.rdram.plant_table<int16_t>(0x80332AF8, {300, -200, 500});
        h.rdram.write_words(obj + 0xF4, {word(c.direction), word(c.next)});
        h.rdram.write_words(obj + 0xD0, {0x0000FF00});
        h.call(func_80307EA4, {object_bytes});
        if (c.switches) {
            expect_calls({{fn::func_80383D1C}, {fn::func_802FA9D8, {30, 30, 4}}});
        } else {
            expect_calls({});
        }
        EXPECT_EQ(word_s(h, obj + 0x114), c.speed_after);
        EXPECT_EQ(word_s(h, obj + 0xF4), c.direction_after);
        EXPECT_EQ(word_s(h, obj + 0x154), c.timer_after);
        EXPECT_EQ(word_s(h, obj + 0xF8), c.next_after);
        // The angle is kept as a full word: 0xFF00 + 300 is 0x1002C, not wrapped to 16 bits.
        EXPECT_EQ(word_s(h, obj + 0xD0), 0xFF00 + c.speed_after);
    }
}
