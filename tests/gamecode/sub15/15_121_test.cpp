// Follow-ups of the mode record: surface tests, angles between points, shakes and the camera-button requests.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

uint32_t fb(float v) { return f32_to_bits(v); }
uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
// S holds the surface, A and B are points, P is the subject's record and M the mode record. They
// lie far enough apart that the fields written by these tests do not overlap.
constexpr uint32_t S = 0x80200000, A = 0x80201000, B = 0x80201100, P = 0x80202000, M = 0x80203000;
// speed and decay are adjacent halves, so one range of four bytes from speed covers both; amp and
// phase lie apart from them.
constexpr uint32_t amp = 0x8033C6EC, phase = 0x8033C736, speed = 0x8033C738, decay = 0x8033C73A;
constexpr uint32_t controller = 0x80204000;

// Writes three corners of x, y, z as signed halves from S + 0x0A to S + 0x1B. The order of the
// corners matters, because it decides which side of the surface counts as above.
void triangle(Harness& h, std::array<int16_t, 9> v) {
    for (uint32_t i = 0; i < 9; ++i) {
        half(h, S + 0x0A + 2 * i, v[i]);
    }
}
void point(Harness& h, uint32_t at, float x, float y, float z) { h.rdram.write_words(at, {fb(x), fb(y), fb(z)}); }

// func_8037A69C that reports fixed values.
auto measured(float d, int16_t pitch, int16_t yaw) {
    // The values are captured by copy, since the returned function runs after measured has ended.
    // It writes through the output pointers of the callee: distance at a2, pitch at a3, and yaw
    // through the fifth argument, found on the stack at sp + 0x10.
    return [=](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a2), d);
        sh(rdram, gpr(ctx, reg::a3), static_cast<uint16_t>(pitch));
        sh(rdram, lw(rdram, gpr(ctx, reg::sp) + 0x10), static_cast<uint16_t>(yaw));
    };
}

} // namespace

// The answer is 1 if on at least one axis the widest difference between corners is strictly below
// that axis's limit. An extent cannot be negative, so a limit of -1 never answers yes and leaves
// its axis out.
TEST(Group15_121, SurfaceExtentBelowLimit) {
    // x differences 40, 60, 100 (the widest between the third and the first corner), y 200, 300, 100, z 0, 30, 30.
    struct Case {
        float x, y, z;
        uint32_t v0;
    };
    // For y the widest difference is 300: a limit of 150 gives 0 although one pair of corners is
    // just 100 apart, 300 still gives 0, and 300.5 gives 1. In the row 50, 150, 31 z alone is
    // enough.
    for (const Case& c : std::vector<Case>{{-1.0f, 150.0f, -1.0f, 0},
                                           {-1.0f, 300.0f, -1.0f, 0},
                                           {-1.0f, 300.5f, -1.0f, 1},
                                           {100.0f, -1.0f, -1.0f, 0},
                                           {101.0f, -1.0f, -1.0f, 1},
                                           {-1.0f, -1.0f, 31.0f, 1},
                                           {-1.0f, -1.0f, 30.0f, 0},
                                           {50.0f, 150.0f, 31.0f, 1},
                                           {-1.0f, -1.0f, -1.0f, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.z);
        Harness h;
        triangle(h, {0, 0, 0, 40, 200, 0, 100, -100, 30});
        h.sets({reg::v0}).args({S, fb(c.x), fb(c.y), fb(c.z)}).call(func_8028A0F4);
        EXPECT_EQ(h.v0(), c.v0);
    }
}

TEST(Group15_121, PointAboveSurface) {
    // The plane x + y + z = 100 wound so that its face points away from the origin.
    struct Case {
        float x, y, z;
        uint32_t v0;
    };
    // A point on the plane does not count as above: 100, 0, 0 gives 0 and half a unit more in z
    // gives 1. In the last row the coordinates add up to slightly over 100, but near 1e8 floats
    // are 8 apart, so the small z term survives only when it is added last.
    for (const Case& c : std::vector<Case>{{0, 0, 0, 0},
                                           {40, 40, 40, 1},
                                           {100, 0, 0.5f, 1},
                                           {100, 0, -0.5f, 0},
                                           {100, 0, 0, 0},
                                           {101, 0, 0, 1},
                                           {0, 101, 0, 1},
                                           {0, 0, 101, 1},
                                           {0, 99, 0, 0},
                                           // x and y terms of 1e8 and -1e8 cancel first; summed on the
                                           // right the z term of -2.44 is lost in their rounding
                                           {-9900, 10000, 0.000244140625f, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.z);
        Harness h;
        triangle(h, {100, 0, 0, 0, 100, 0, 0, 0, 100});
        point(h, A, c.x, c.y, c.z);
        h.sets({reg::v0}).args({A, S}).call(func_8028A4EC);
        EXPECT_EQ(h.v0(), c.v0);
        // The subject's position against the same surface.
        Harness k;
        triangle(k, {100, 0, 0, 0, 100, 0, 0, 0, 100});
        // The subject is found through a pointer and its position starts at offset 4. The pattern
        // in its first word would spoil the result if the position were read from offset 0.
        // Nothing is written at M, so the answer cannot come from there.
        k.rdram.write_words(0x8032DF60, {P});
        k.rdram.write_words(P, {0x11111111});
        point(k, P + 4, c.x, c.y, c.z);
        k.sets({reg::v0}).args({M, S}).call(func_8028A7EC);
        EXPECT_EQ(k.v0(), c.v0);
    }
}

// The answer is 1 if there is no surface, if its kind equals the skip value, or if the points
// tested lie above it. With a spread of 0 the point is B itself; otherwise two points are placed
// around A, at the distance and pitch of B and with the yaw shifted by the spread to either side.
TEST(Group15_121, RangeBehindSurface) {
    struct Case {
        const char* name;
        bool surface;
        int16_t kind, skip, spread;
        float first_y, second_y;  // heights of the points func_8037A788 gives (B itself for spread 0)
        uint32_t v0;
        size_t places;
    };
    // A skip of -1 skips nothing, not even kind -1: that row must still place two points. The last
    // row must give 0 although its second point is above, so one point below decides, and the
    // second is placed even after the first has failed.
    const std::vector<Case> cases = {
        {"no surface", false, 3, -1, 0, 10, 10, 1, 0},
        {"skipped kind", true, 7, 7, 0x100, -10, -10, 1, 0},
        {"B above", true, 7, -1, 0, 10, 0, 1, 0},
        {"B below", true, 7, 8, 0, -10, 0, 0, 0},
        {"both sides above", true, -1, -1, 0x300, 10, 20, 1, 2},
        {"one side below", true, 7, 6, 0x300, 10, -20, 0, 2},
        {"other side below", true, 7, 6, -0x300, -10, 20, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8037A69C> measure(measured(500.0f, 0x100, 0x2000));
        size_t n = 0;
        Fake<fn::func_8037A788> place([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t out = gpr(ctx, reg::a1);
            swc1(rdram, out, 5.0f);
            // The height depends on the order of the calls, first the yaw plus the spread and then
            // minus it.
            swc1(rdram, out + 4, n++ == 0 ? c.first_y : c.second_y);
            swc1(rdram, out + 8, 5.0f);
        });
        Harness h;
        triangle(h, {0, 0, 0, 0, 0, 100, 100, 0, 0});  // the plane y = 0, facing up
        half(h, S, c.kind);
        point(h, A, 1.0f, 2.0f, 3.0f);
        point(h, B, 5.0f, c.first_y, 5.0f);
        h.stack_args({sx(c.skip)});
        h.sets({reg::v0}).args({A, B, c.surface ? S : 0, sx(c.spread)}).call(func_8028A6BC);
        EXPECT_EQ(h.v0(), c.v0);
        ASSERT_EQ(place.calls().size(), c.places);
        // The measurement is made once and serves both placements, and is left out when no point
        // has to be placed.
        ASSERT_EQ(measure.calls().size(), c.places ? 1u : 0u);
        if (c.places) {
            EXPECT_EQ(measure.calls()[0].a[0], A);
            EXPECT_EQ(measure.calls()[0].a[1], B);
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_EQ(place.calls()[i].a[0], A);
                // Both placements use the same buffer, so the first point has to be tested before
                // the second call overwrites it.
                EXPECT_EQ(place.calls()[i].a[1], place.calls()[0].a[1]);
                EXPECT_EQ(place.calls()[i].a[2], fb(500.0f));
                EXPECT_EQ(place.calls()[i].a[3], 0x100u);
            }
            // With yaw 0x2000 and spread 0x300 the calls get 0x2300 and then 0x1D00; a negative
            // spread swaps them.
            EXPECT_EQ(place.calls()[0].stack[0], sx(0x2000 + c.spread));
            EXPECT_EQ(place.calls()[1].stack[0], sx(0x2000 - c.spread));
        }
    }
}

// Passes the difference B minus A in z as the first argument and in x as the second: 8.25 + 2.0 is
// 10.25 and 4.0 - 1.5 is 2.5. The heights differ widely and play no part. The low half 0xC000 of
// the angle returns sign-extended.
TEST(Group15_121, Heading) {
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x0001C000); });
    Harness h;
    point(h, A, 1.5f, 100.0f, -2.0f);
    point(h, B, 4.0f, -50.0f, 8.25f);
    h.sets({reg::v0}).args({A, B}).call(func_8028AAD8);
    ASSERT_EQ(angle.calls().size(), 1u);
    EXPECT_EQ(f32_to_bits(angle.calls()[0].f12), fb(10.25f));
    EXPECT_EQ(f32_to_bits(angle.calls()[0].f14), fb(2.5f));
    EXPECT_EQ(h.v0(), 0xFFFFC000u);
}

TEST(Group15_121, SecondShakeStart) {
    struct Case {
        int16_t running, amplitude;
        bool starts;
    };
    // A new shake starts just when its size without sign exceeds that of the running one, so 150
    // replaces 100 but not -200, and an equal one is refused. A refused request must leave speed
    // and decay at 11 and 22 too, or the running shake would change its course.
    for (const Case& c : std::vector<Case>{{100, 150, true}, {100, -150, true}, {100, 100, false}, {100, -100, false},
                                           {-200, 150, false}, {-200, 201, true}, {0, 1, true}, {0, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << c.running << " " << c.amplitude);
        Harness h;
        half(h, amp, c.running);
        half(h, speed, 11);
        half(h, decay, 22);
        h.args({sx(c.amplitude), sx(-8), 0x4000}).call(func_8028AF4C, {{amp, 2}, {speed, 4}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(amp)), c.starts ? c.amplitude : c.running);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(decay)), c.starts ? -8 : 22);
        EXPECT_EQ(h.rdram.half(speed), c.starts ? 0x4000u : 11u);
        // The half right after the amplitude must stay 0, which shows that the amplitude is stored
        // as a half and not as a word.
        EXPECT_EQ(h.rdram.half(0x8033C6EE), 0u);
    }
}

// The amplitude is first weakened for the given point, and the shake starts if something is left
// of it; decay and speed go through unchanged.
TEST(Group15_121, SecondShakeFromPoint) {
    for (const int16_t strength : {int16_t{0}, int16_t{77}, int16_t{-5}}) {
        SCOPED_TRACE(strength);
        Fake<fn::func_8037A69C> measure(measured(10.0f, 0, 0));
        // Bit 16 is set on purpose: for strength 0 the register is 0x00010000, and the caller must
        // look at the low half alone to see a zero and start nothing.
        Fake<fn::func_80289D20> weaken(gives(sx(strength) | 0x00010000));
        Fake<fn::func_8028AF4C> start;
        Harness h;
        // The point's coordinates are the fifth to seventh arguments and therefore lie on the
        // stack.
        h.stack_args({fb(10.0f), fb(-20.0f), fb(30.5f)});
        h.args({sx(512), sx(-16), 0x3000, fb(2500.0f)}).call(func_8028B11C);
        ASSERT_EQ(measure.calls().size(), 1u);
        EXPECT_EQ(measure.calls()[0].a[0], 0x8033C6BCu);
        // The address of the point handed to the measurement is not prescribed; the words found
        // there must be the coordinates.
        const uint32_t local = measure.calls()[0].a[1];
        EXPECT_EQ(h.rdram.word(local), fb(10.0f));
        EXPECT_EQ(h.rdram.word(local + 4), fb(-20.0f));
        EXPECT_EQ(h.rdram.word(local + 8), fb(30.5f));
        ASSERT_EQ(weaken.calls().size(), 1u);
        EXPECT_EQ(weaken.calls()[0].a[0], sx(512));
        EXPECT_EQ(weaken.calls()[0].a[1], fb(2500.0f));
        EXPECT_EQ(weaken.calls()[0].a[2], fb(10.0f));
        EXPECT_EQ(weaken.calls()[0].a[3], fb(-20.0f));
        EXPECT_EQ(weaken.calls()[0].stack[0], fb(30.5f));
        ASSERT_EQ(start.calls().size(), strength != 0 ? 1u : 0u);
        if (strength != 0) {
            EXPECT_EQ(start.calls()[0].a[0], sx(strength));
            EXPECT_EQ(start.calls()[0].a[1], sx(-16));
            EXPECT_EQ(start.calls()[0].a[2], 0x3000u);
        }
    }
}

// One step places B again at the same distance and pitch from A with a shaken yaw, then advances
// the phase by the speed and fades the amplitude toward 0 by the decay. An amplitude of 0 ends the
// step before any call.
TEST(Group15_121, SecondShakeStep) {
    struct Case {
        const char* name;
        int16_t amplitude;
        float sine;
        int16_t yaw, shaken;
        uint32_t still;  // v0 of func_8028976C
    };
    // The sine times the amplitude is added to the yaw in float, and the sum is truncated toward
    // zero: 0x10 with -3 · 0.5 is 14.5 and gives 14, where truncating the product first would give
    // 15. Likewise 333 · -0.5 is -166.5 and gives -166.
    for (const Case& c : std::vector<Case>{{"off", 0, 0.5f, 0, 0, 1},
                                           {"negative, truncated toward zero", 333, -0.5f, 0, -166, 1},
                                           {"positive on a yaw", 300, 0.25f, -0x100, -0x100 + 75, 0},
                                           {"negative amplitude", -3, 0.5f, 0x10, 14, 1}}) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8037A69C> measure(measured(300.0f, 0x80, c.yaw));
        Fake<fn::func_8037A788> place;
        // Adds the step to the u16 phase (a step of -32768 is not used here).
        Fake<fn::func_8028B1D0> advance([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0);
            sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) + gpr(ctx, reg::a1)));
        });
        Fake<fn::func_8028976C> fade(gives(c.still));
        Harness h;
        half(h, amp, c.amplitude);
        half(h, phase, 0x1230);
        half(h, speed, -0x300);
        half(h, decay, 9);
        // The table index is the phase without its low four bits: 0x1230 gives entry 0x123, at
        // four bytes per float.
        h.rdram.plant_table<float>(0x80386000 + 4 * 0x123, {c.sine});
        h.args({A, B}).call(func_8028B32C, {{phase, 2}});
        if (c.amplitude == 0) {
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        ASSERT_EQ(measure.calls().size(), 1u);
        EXPECT_EQ(measure.calls()[0].a[0], A);
        EXPECT_EQ(measure.calls()[0].a[1], B);
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a[0], A);
        EXPECT_EQ(place.calls()[0].a[1], B);
        EXPECT_EQ(place.calls()[0].a[2], fb(300.0f));
        EXPECT_EQ(place.calls()[0].a[3], 0x80u);
        EXPECT_EQ(place.calls()[0].stack[0], sx(c.shaken));
        ASSERT_EQ(advance.calls().size(), 1u);
        EXPECT_EQ(advance.calls()[0].a[0], phase);
        EXPECT_EQ(advance.calls()[0].a[1], sx(-0x300));
        ASSERT_EQ(fade.calls().size(), 1u);
        EXPECT_EQ(fade.calls()[0].a[0], amp);
        EXPECT_EQ(fade.calls()[0].a[1], 0u);
        EXPECT_EQ(fade.calls()[0].a[2], 9u);
        // Once the fade reports arrival the phase goes back to 0, so the next shake begins at the
        // start of the table. Until then the advanced phase stays: 0x1230 - 0x300 is 0x0F30.
        EXPECT_EQ(h.rdram.half(phase), c.still ? 0x0F30u : 0u);
    }
}

TEST(Group15_121, ButtonAndEventSounds) {
    struct Side {
        uint16_t pressed;
        size_t calls;
    };
    // Bits 0x0001 and 0x0002 give one call each, so 3 gives two, and the other bits give none, as
    // 0xFFFC shows.
    for (const Side& c : std::vector<Side>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {0xFFFC, 0}, {0x0011, 1}}) {
        Fake<fn::func_8028B8EC> buzz;
        Harness h;
        h.rdram.write_words(0x8032D5E4, {controller});
        half(h, controller + 0x12, static_cast<int16_t>(c.pressed));
        // The half at 0x10 has both bits set in all rows, yet the row with 0 at 0x12 expects no
        // call, so reading the wrong half would fail there.
        half(h, controller + 0x10, 3);
        h.args({M}).call(func_8028B804);
        EXPECT_EQ(buzz.calls().size(), c.calls) << c.pressed;
    }
    {
        Fake<fn::func_8031EB00> queue;
        Harness h;
        h.call(func_8028B850);
        ASSERT_EQ(queue.calls().size(), 1u);
        EXPECT_EQ(queue.calls()[0].a[0], 0x70060081u);
        EXPECT_EQ(queue.calls()[0].a[1], 0x803331F0u);
    }
    struct Event {
        uint16_t before, after;
        size_t calls;
    };
    // Bits 0x0002 and 0x0004, which the first request raises when it goes on or off, give one
    // sound each and are then cleared, so that an event is not heard twice. The others stay for
    // other readers: 0x80FF becomes 0x80F9 after two sounds.
    for (const Event& c : std::vector<Event>{{0x0006, 0, 2}, {0x0002, 0, 1}, {0x0004, 0, 1}, {0x00F9, 0x00F9, 0},
                                             {0x80FF, 0x80F9, 2}}) {
        Fake<fn::func_8028B920> sound;
        Harness h;
        half(h, 0x8033C68C, static_cast<int16_t>(c.before));
        h.args({M}).call(func_8028B954, {{0x8033C68C, 2}});
        EXPECT_EQ(h.rdram.half(0x8033C68C), c.after);
        EXPECT_EQ(sound.calls().size(), c.calls) << c.before;
    }
}

TEST(Group15_121, SequenceTrigger) {
    // The word must be exactly 1: 0x101 has a low byte of 1 and is still refused, so the whole
    // word is compared. A refusal returns 0 and makes no call.
    for (const uint32_t word : {1u, 2u, 0u, 0x101u}) {
        Fake<fn::func_8028FE58> ask;
        Harness h;
        h.rdram.write_words(0x8033CBD0, {M});
        h.rdram.write_words(M + 0x20, {word});
        h.sets({reg::v0}).args({2}).call(func_8028BD34);
        EXPECT_EQ(h.v0(), word == 1 ? 1u : 0u);
        ASSERT_EQ(ask.calls().size(), word == 1 ? 1u : 0u);
        if (word == 1) {
            EXPECT_EQ(ask.calls()[0].a[0], 171u);
        }
    }
}

TEST(Group15_121, CameraButtons) {
    // Names the callees so that their order can be compared as one list; offset stands for
    // func_802852F4, which is called when zooming in.
    enum Sound { up, down, down_again, side, offset };
    // In flags 0x0002 means zoomed out, 0x0004 turned right and 0x0008 turned left. Up clears
    // 0x0002, or zooms in if it is not set, with a negative zoom when the zero distance exceeds
    // the base. Down sets it and zooms to 1100, and a second down adds 0x1000. A side button
    // opposite to the current turn just clears that turn's flag. Mode 13 ignores down and the
    // sides.
    struct Case {
        const char* name;
        uint16_t pressed;
        uint8_t mode;
        uint16_t flags;
        int16_t turn;
        float zero;
        uint16_t flags_after;
        float zoom_after;
        int16_t turn_after;
        std::vector<Sound> calls;
    };
    // base distance 700.0; the pending zoom starts at 5.0.
    const std::vector<Case> cases = {
        {"nothing", 0, 1, 0x0100, 0, 0, 0x0100, 5.0f, 0, {}},
        {"up leaves the zoomed-out state", 0x0008, 1, 0x0102, 0, 0, 0x0100, 5.0f, 0, {up}},
        {"up zooms in", 0x0008, 1, 0x0100, 0, 699.0f, 0x0100, 700.0f, 0, {offset}},
        {"up zooms in past the zero distance", 0x0008, 13, 0x0000, 0, 701.0f, 0x0000, -700.0f, 0, {offset}},
        {"up zooms in at the zero distance", 0x0008, 13, 0x0000, 0, 700.0f, 0x0000, 700.0f, 0, {offset}},
        {"down zooms out", 0x0004, 1, 0x0100, 0, 0, 0x0102, 1100.0f, 0, {down}},
        {"down when zoomed out", 0x0004, 1, 0x0002, 0, 0, 0x1002, 1100.0f, 0, {down_again}},
        {"down in mode 13", 0x0004, 13, 0x0000, 0, 0, 0x0000, 5.0f, 0, {}},
        {"right turns", 0x0001, 1, 0x0000, 0, 0, 0x0004, 5.0f, -0x1000, {side}},
        {"right while turning", 0x0001, 1, 0x0004, 0x200, 0, 0x0004, 5.0f, -0x1000, {}},
        {"right after left", 0x0001, 1, 0x0008, 0x800, 0, 0x0000, 5.0f, 0x800, {}},
        {"left turns", 0x0002, 1, 0x0000, 0, 0, 0x0008, 5.0f, 0x1000, {side}},
        {"left after right", 0x0002, 1, 0x0004, -0x800, 0, 0x0000, 5.0f, -0x800, {}},
        {"right after left keeps the other bits", 0x0001, 1, 0x0179, 0x800, 0, 0x0171, 5.0f, 0x800, {}},
        {"left after right keeps the other bits", 0x0002, 1, 0x0175, -0x800, 0, 0x0171, 5.0f, -0x800, {}},
        {"both sides", 0x0003, 1, 0x0000, 0, 0, 0x0000, 5.0f, -0x1000, {side}},
        {"sides in mode 13", 0x0003, 13, 0x0000, 0, 0, 0x0000, 5.0f, 0, {}},
        {"up and down", 0x000C, 1, 0x0002, 0, 0, 0x0002, 1100.0f, 0, {up, down}},
    };
    // Up is handled before down and right before left. Up and down together from 0x0002 first
    // clear and then set the flag, so the calls are up, down and not down_again. With both sides
    // pressed, right sets its flag and the turn of -0x1000, then left clears the flag and leaves
    // the turn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8028B850> s_up;
        Fake<fn::func_8028B884> s_down;
        Fake<fn::func_8028B784> s_again;
        Fake<fn::func_8028B8B8> s_side;
        Fake<fn::func_802852F4> keep;
        Harness h;
        h.rdram.write_words(0x8032D5E4, {controller});
        half(h, controller + 0x12, static_cast<int16_t>(c.pressed));
        h.rdram.write(M, {c.mode});
        half(h, 0x8033C848, static_cast<int16_t>(c.flags));
        half(h, 0x8033C768, c.turn);
        h.rdram.write_f32(0x8032DF4C, 700.0f);
        h.rdram.write_f32(0x8033C76C, c.zero);
        h.rdram.write_f32(0x8033C764, 5.0f);
        h.args({M}).call(func_8028BD98, {{0x8033C848, 2}, {0x8033C764, 4}, {0x8033C768, 2}});
        EXPECT_EQ(h.rdram.half(0x8033C848), c.flags_after);
        EXPECT_EQ(h.rdram.f32(0x8033C764), c.zoom_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C768)), c.turn_after);
        std::vector<Sound> seen;
        // The shared log keeps the calls of all fakes in order, which the separate call lists
        // could not show.
        for (const auto& call : call_log()) {
            seen.push_back(call.callee == fn::func_8028B850   ? up
                           : call.callee == fn::func_8028B884 ? down
                           : call.callee == fn::func_8028B784 ? down_again
                           : call.callee == fn::func_8028B8B8 ? side
                                                              : offset);
        }
        EXPECT_EQ(seen, c.calls);
        if (!keep.calls().empty()) {
            EXPECT_EQ(keep.calls()[0].a[0], M);
        }
    }
}
