// Sequence shot routines.
#include "camera_test_kit.h"

#include <cmath>

using namespace gvda;
using namespace gvda::testing::objects;
using namespace gvda::testing::cameras;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Tests read and write this as a halfword, so a call that may change it lists the range {flags_b,
// 2}.
constexpr uint32_t flags_b = 0x8033C84A;

// One call to func_8029A2F8, reduced to what differs between shots. The frame bounds are signed,
// so an open end can be written as -1, and the defaulted comparison lets whole vectors of rows be
// compared at once.
struct Row {
    uint32_t routine;
    int32_t first, last;
    bool operator==(const Row&) const = default;
};

// Records the shots that a sequence function registers for as long as the object is in scope.
// Declaring a new one per case keeps the rows of one case out of the next.
struct Shots {
    Fake<fn::func_8029A2F8> fake;
    // Returns the recorded calls in call order, so comparing the result with an expected vector
    // also checks the order of registration.
    std::vector<Row> rows() const {
        std::vector<Row> out;
        for (const auto& c : fake.calls()) {
            // The camera is the same for every row, so it is checked here instead of being stored.
            // EXPECT does not stop the loop, and a row with a wrong camera still appears in the
            // result.
            EXPECT_EQ(c.a[1], cam);
            // The recorded registers are unsigned, so the casts turn 0xFFFFFFFF back into the -1
            // used in the tables.
            out.push_back({c.a[0], static_cast<int32_t>(c.a[2]), static_cast<int32_t>(c.a[3])});
        }
        return out;
    }
};

// Stands in for the vector setter. With a pointer as the first argument, the MIPS calling
// convention passes the three floats as raw bits in a1 to a3, so copying the words to a0, a0 + 4
// and a0 + 8 stores them unchanged.
struct SetVector {
    Fake<fn::func_80378840> fake{[](uint8_t* rdram, velkor_context* c) {
        // Adding i to reg::a1 relies on a1, a2 and a3 being numbered one after the other.
        for (int i = 0; i < 3; ++i) sw(rdram, gpr(c, reg::a0) + 4 * i, gpr(c, reg::a1 + i));
    }};
};

// Lets a failed comparison print rows readably. The stream is switched back to decimal after the
// address, since the frame numbers would otherwise print in hex and -1 would show as ffffffff.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << std::hex << r.routine << std::dec << " (" << r.first << ", " << r.last << ")";
}

} // namespace

// Checks three sequence functions against their full lists of shots, then the position of the
// helper calls around those shots, and last the flag that func_80295418 sets.
TEST(Group14_142, SequenceTables) {
    struct Case {
        velkor_func_t* func;
        std::vector<Row> rows;
    };
    // Row order counts: func_802968A0 must register six shots, with the one starting at frame 18
    // in fourth place.
    const Case cases[] = {
        {func_80295418, {{0x80295310, 0, 0}, {0x802953DC, 0, -1}}},
        {func_802968A0, {{0x80296318, 0, 0}, {0x8029685C, 0, 0}, {0x802963B8, 0, -1}, {0x8029665C, 18, -1}, {0x8029652C, 0, -1}, {0x802966E4, 41, 41}}},
        {func_802983B4, {{0x802980DC, 0, 8}, {0x8029819C, 8, 8}, {0x80298218, 8, 28}, {0x80298254, 29, -1}, {0x80298290, 8, -1}}},
    };
    for (const Case& c : cases) {
        Shots shots;
        // Neither helper is checked in this loop. They are faked for all cases so that one loop
        // body serves each function, whichever helper it calls.
        Fake<fn::func_80290098> after;
        Fake<fn::func_8029051C> before;
        Harness h;
        h.args({cam}).call(c.func, {{flags_b, 2}});
        EXPECT_EQ(shots.rows(), c.rows);
    }
    {
        Shots shots;
        Fake<fn::func_8029051C> before;
        Harness h;
        h.args({cam}).call(func_802983B4);
        // Stops the test before the log is indexed if nothing was recorded.
        ASSERT_GE(call_log().size(), 1u);
        // func_8029051C has to run before the first shot is registered, so it must be entry 0 of
        // the log and not merely present in it.
        EXPECT_EQ(call_log()[0].callee, fn::func_8029051C);
        EXPECT_EQ(call_log()[0].a[0], cam);
    }
    {
        Shots shots;
        Fake<fn::func_80290098> after;
        Harness h;
        h.args({cam}).call(func_802968A0);
        ASSERT_EQ(after.calls().size(), 1u);
        // Here the helper belongs at the other end: func_80290098 comes after the last shot. The
        // size check above makes sure that the log is not empty when back() is used.
        EXPECT_EQ(call_log().back().callee, fn::func_80290098);
    }
    Shots shots;
    Harness h;
    h.args({cam}).call(func_80295418, {{flags_b, 2}});
    EXPECT_EQ(h.rdram.half(flags_b), 0x0001u);
}

// Covers two functions that each move both camera points along a pair of paths. The first also
// registers a shot and calls func_8029053C with limits.
TEST(Group14_142, PathSequence) {
    Shots shots;
    Fake<fn::func_802882E4> path;
    Fake<fn::func_8029053C> look;
    Harness h;
    h.args({cam}).call(func_8029142C);
    EXPECT_EQ(shots.rows(), (std::vector<Row>{{0x80290E74, 0, 0}}));
    ASSERT_EQ(path.calls().size(), 2u);
    // The point at cam + 0x10 is moved before the one at cam + 0x04. Each has its own path table,
    // but both calls share the two variables at 0x8033CA50 and 0x8033CA54.
    EXPECT_EQ(path.calls()[0].a, (std::array<uint32_t, 4>{cam + 0x10, 0x8032F0E8, 0x8033CA50, 0x8033CA54}));
    EXPECT_EQ(path.calls()[1].a, (std::array<uint32_t, 4>{cam + 0x04, 0x8032F130, 0x8033CA50, 0x8033CA54}));
    ASSERT_EQ(look.calls().size(), 1u);
    // Negative limits arrive sign-extended in the unsigned registers, hence the casts of -8192.
    EXPECT_EQ(look.calls()[0].a, (std::array<uint32_t, 4>{cam, static_cast<uint32_t>(-8192), 8192, static_cast<uint32_t>(-8192)}));
    // A fifth argument does not fit in a0 to a3 and is passed on the stack, so it is read from the
    // stack words.
    EXPECT_EQ(look.calls()[0].stack_words<1>()[0], 8192u);

    // A second fake of the same function starts with an empty call list, so the two calls made
    // above do not count towards this check.
    Fake<fn::func_802882E4> two;
    h.args({cam}).call(func_802976BC);
    ASSERT_EQ(two.calls().size(), 2u);
    EXPECT_EQ(two.calls()[0].a, (std::array<uint32_t, 4>{cam + 0x10, 0x8032EEC0, 0x8033CA50, 0x8033CA54}));
    EXPECT_EQ(two.calls()[1].a, (std::array<uint32_t, 4>{cam + 0x04, 0x8032EF30, 0x8033CA50, 0x8033CA54}));
}

// The function picks one of two shots from the mode byte at cam and the value that func_80288718
// returns.
TEST(Group14_142, AlternativeOrPlainShot) {
    struct Case {
        uint8_t mode;
        uint32_t status;
        Row want;
        bool asks;
    };
    // Mode 11 with status 2 takes the shot at 0x80293B70 with an open end. Mode 11 with status 1
    // falls back to 0x80293BF4 for frame 0. Mode 10 takes the same fallback even though the status
    // would be 2, because it does not ask for it.
    for (const Case& c : {Case{11, 2, {0x80293B70, 0, -1}, true}, Case{11, 1, {0x80293BF4, 0, 0}, true}, Case{10, 2, {0x80293BF4, 0, 0}, false}}) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << c.status);
        Shots shots;
        // The status goes back through v0, the MIPS return register.
        Fake<fn::func_80288718> status{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.status); }};
        Harness h;
        h.rdram.write(cam, {c.mode});
        h.args({cam}).call(func_80293CB0, {{flags_b, 2}});
        EXPECT_EQ(shots.rows(), std::vector<Row>{c.want});
        // Counting the calls tells "asked and got another status" apart from "did not ask", which
        // the registered shot alone cannot show.
        ASSERT_EQ(status.calls().size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(status.calls()[0].a[0], 0u);
        }
        // Both flag bits are expected whichever shot was chosen.
        EXPECT_EQ(h.rdram.half(flags_b), 0x4001u);
    }
}

// Runs the same orbit shot with the subject exactly at the height limit and just above it.
TEST(Group14_142, OrbitSequenceWithAHeightTest) {
    // The comparison is strict: 100.0 against a limit of 100.0 does not call func_80293ED8, while
    // 100.5 does. Both values are exact in a float, so rounding cannot blur the edge.
    for (float y : {100.0f, 100.5f}) {
        SCOPED_TRACE(y);
        Shots shots;
        Fake<fn::func_80294428> orbit;
        Fake<fn::func_80288888> curve;
        Fake<fn::func_80293ED8> high;
        Harness h;
        follow(h, 0.0f, y, 0.0f);
        // The limit is read from memory, so the test must plant it before the call.
        h.rdram.write_f32(0x8033740C, 100.0f);
        h.args({cam}).call(func_80295930, {{flags_b, 2}});
        EXPECT_EQ(shots.rows(), (std::vector<Row>{{0x802958D4, 0, 0}}));
        ASSERT_EQ(orbit.calls().size(), 1u);
        // The distance follows a pointer argument, so it travels in an integer register and is
        // compared as the bits of 200.0.
        EXPECT_EQ(orbit.calls()[0].a, (std::array<uint32_t, 4>{cam, f32_to_bits(200.0f), 0x3000, 0}));
        EXPECT_EQ(orbit.calls()[0].stack_words<1>()[0], 0u);
        ASSERT_EQ(curve.calls().size(), 1u);
        EXPECT_EQ(curve.calls()[0].a[0], 1u);
        EXPECT_EQ(high.calls().size(), y > 100.0f ? 1u : 0u);
        EXPECT_EQ(h.rdram.half(flags_b), 1u);
    }
}

// Six placing functions share one harness, and memory carries over from call to call. Inserting or
// moving a call can therefore change what a later one reads.
TEST(Group14_142, PlacingShots) {
    SetVector set;
    Copy copy;
    Fake<fn::func_8029AB94> preset;
    Fake<fn::func_8027F8B8> shake;
    Harness h;
    // The points get distinct small values, so a vector copied from the wrong address is visible
    // in the result.
    put_vec(h, cam + 0x04, 1, 2, 3);
    put_vec(h, 0x8033CA64, 4, 5, 6);
    put_vec(h, 0x8033CA88, 7, 8, 9);
    put_vec(h, 0x8033CAF4, 10, 11, 12);
    put_vec(h, 0x8033CB18, 13, 14, 15);
    // Covers 0x8033CA60 up to 0x8033CBDF, which holds the three vectors at 0x8033CA64, 0x8033CB60
    // and 0x8033CB84.
    const gvda::testing::Range all{0x8033CA60, 0x180};

    h.args({cam}).call(func_80291654, {{cam, 0x20}});
    ASSERT_EQ(preset.calls().size(), 1u);
    EXPECT_EQ(preset.calls()[0].a[0], 13u);
    expect_vec(h, cam + 0x04, 350, 1034, -1216);
    expect_vec(h, cam + 0x10, -149, 1021, -1216);

    h.args({cam}).call(func_80293164, {all});
    expect_vec(h, 0x8033CB84, 38, 171, -248);
    expect_vec(h, 0x8033CB60, -57, 51, 187);
    h.args({cam}).call(func_80293220, {all, {0x8033C74C, 2}});
    EXPECT_EQ(h.rdram.half(0x8033C74C), 10240u);
    // Both vectors are overwritten with values that differ from those of the previous call in each
    // coordinate, so leftovers cannot pass.
    expect_vec(h, 0x8033CB84, 89, 373, -304);
    expect_vec(h, 0x8033CB60, 0, 127, 0);

    h.args({cam}).call(func_80294F58, {all});
    expect_vec(h, 0x8033CA64, 350, 1034, -1216);
    // func_80294F58 has just replaced this vector with 350, 1034, -1216. The next function copies
    // it to cam + 0x10, so the small values have to be put back first.
    put_vec(h, 0x8033CA64, 4, 5, 6);
    h.args({cam}).call(func_80299154, {{cam, 0x20}});
    expect_vec(h, cam + 0x10, 4, 5, 6);
    expect_vec(h, cam + 0x04, 7, 8, 9);
    h.args({cam}).call(func_8029576C, {{cam, 0x20}});
    expect_vec(h, cam + 0x10, 10, 11, 12);
    expect_vec(h, cam + 0x04, 13, 14, 15);
    // The fake has been in place since the start, so a count of one covers all six calls above and
    // not just the last.
    ASSERT_EQ(shake.calls().size(), 1u);
    EXPECT_EQ(shake.calls()[0].a[0], 3u);
}

// Tests the start function with several pairs of course and selector, then the function that puts
// the saved point back and swings the angles.
TEST(Group14_142, CourseShot) {
    struct Case {
        uint8_t course;
        int16_t selector;
        bool turns;
        int32_t yaw, pitch;
    };
    // Both values of a pair have to match. Course 4 turns with selector 3 but not with 9, and
    // selector 3 does nothing for course 2. The yaw and pitch of the cases without a turn are not
    // compared.
    for (const Case& c : {Case{4, 3, true, 0, 0x4000}, Case{1, 9, true, -0x8000, 20480}, Case{5, 11, true, -0x8000, 2048},
                          Case{4, 9, false, 0, 0}, Case{2, 3, false, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << int(c.course) << " " << c.selector);
        Copy copy;
        Fake<fn::func_80292628> turn;
        Harness h;
        h.rdram.write(0x8032DD84, {c.course});
        put_s16(h, 0x8033BAC6, c.selector);
        put_vec(h, cam + 0x04, 1, 2, 3);
        h.args({cam}).call(func_802926DC, {{0x8033CB9C, 0x20}});
        ASSERT_EQ(turn.calls().size(), c.turns ? 1u : 0u);
        if (c.turns) {
            EXPECT_EQ(turn.calls()[0].a[0], cam);
            // The yaw must arrive sign-extended: -0x8000 is passed as 0xFFFF8000, and a plain
            // 0x8000 would fail here.
            EXPECT_EQ(static_cast<int32_t>(turn.calls()[0].a[1]), c.yaw);
            EXPECT_EQ(static_cast<int32_t>(turn.calls()[0].a[2]), c.pitch);
        }
        // The copy of the camera point and the 8192 below are expected in every case, with or
        // without a turn.
        expect_vec(h, 0x8033CBA8, 1, 2, 3);
        EXPECT_EQ(h.rdram.half(0x8033CB9C), 8192u);
    }
    Copy copy;
    Fake<fn::func_802909D0> swing;
    Harness h;
    // The copy now runs the other way, from the saved vector back to cam + 0x04.
    put_vec(h, 0x8033CBA8, 7, 8, 9);
    put_s16(h, 0x8033CBC0, 10);
    put_s16(h, 0x8033CBC2, -0x7FF0);
    h.args({cam}).call(func_80292EC4, {{cam, 0x20}, {0x8033CBC0, 4}});
    expect_vec(h, cam + 0x04, 7, 8, 9);
    ASSERT_EQ(swing.calls().size(), 1u);
    // The first angle drops by 29 per call and the second rises by 29: 10 becomes -19, and
    // -0x7FF0, or -32752, becomes -32723.
    EXPECT_EQ(static_cast<int32_t>(swing.calls()[0].a[1]), -19);
    EXPECT_EQ(static_cast<int32_t>(swing.calls()[0].a[2]), -0x7FF0 + 29);
}

// The object is found through the pointer at 0x8032DF30. The first part checks how the shot is
// placed around a point, the second how that point, the distance and the angles are set up.
TEST(Group14_142, AnchoredObjectShots) {
    constexpr uint32_t anchored = child;
    {
        Place place;
        Copy copy;
        Harness h;
        h.rdram.write_words(0x8032DF30, {anchored});
        put_vec(h, 0x8033CAAC, 100, 200, 300);
        h.rdram.write_f32(0x8033CAD8, 10.0f);
        put_s16(h, 0x8033CAE8, 0);
        put_s16(h, 0x8033CAEA, 0x4000);
        // With a sine of 1 for 0x4000 and a cosine of 1 for 0, the whole distance of 10 goes into
        // x.
        plant_sine(h, 0x4000, 1.0f);
        h.rdram.plant_table<float>(0x80387000, {1.0f}); // cos 0
        put_vec(h, anchored + 0xA0, 5, 6, 7);
        h.args({cam}).call(func_802934D8, {{cam, 0x20}, {0x8033CAAC, 12}});
        ASSERT_EQ(place.fake.calls().size(), 1u);
        EXPECT_EQ(place.fake.calls()[0].a, (std::array<uint32_t, 4>{0x8033CAAC, cam + 0x10, f32_to_bits(10.0f), 0}));
        EXPECT_EQ(place.fake.calls()[0].stack_words<1>()[0], 0x4000u);
        // Shows the order of the steps: the camera is placed around the old point, 100 + 10 = 110,
        // and the object's position replaces that point afterwards. Copying first would give 15
        // for x.
        expect_vec(h, cam + 0x10, 110, 200, 300);
        expect_vec(h, 0x8033CAAC, 5, 6, 7);
    }
    SetVector set;
    // Faking func_802934D8, which ran for real above, leaves the vector and angles as the setup
    // wrote them.
    Fake<fn::func_802934D8> place_shot;
    Fake<fn::func_802935E0> focus;
    Harness h;
    h.rdram.write_words(0x8032DF30, {anchored});
    // The angles are full words in the object but halfwords in the camera variables. The upper
    // halves are filled so that the checks below prove they are dropped.
    h.rdram.write_words(anchored + 0xC4, {0x00011111, 0x00012222, 0xFFFF3333});
    h.args({cam}).call(func_80293734, {{0x8033CA60, 0x100}});
    EXPECT_EQ(h.rdram.f32(0x8033CAD8), 430.0f);
    // The yaw is 8192 less than the object's: 0x12222 - 0x2000 = 0x10222, of which the halfword
    // keeps 0x0222.
    EXPECT_EQ(h.rdram.half(0x8033CAEA), static_cast<uint16_t>(0x12222 - 8192));
    EXPECT_EQ(h.rdram.half(0x8033CAE8), 3472u);
    expect_vec(h, 0x8033CA64, 0, 120, -800);
    EXPECT_EQ(h.rdram.half(0x8033CAC4), 0x1111u);
    EXPECT_EQ(h.rdram.half(0x8033CAC6), 0x2222u);
    EXPECT_EQ(h.rdram.half(0x8033CAC8), 0x3333u);
    ASSERT_EQ(place_shot.calls().size(), 1u);
    EXPECT_EQ(place_shot.calls()[0].a[0], cam);
    ASSERT_EQ(focus.calls().size(), 1u);
    EXPECT_EQ(call_log().back().callee, fn::func_802935E0);
}

// Here the fakes do not move any value. What is checked is which variable each function eases,
// towards which target and at what rate.
TEST(Group14_142, Easings) {
    Fake<fn::func_802894B4> angle;
    Fake<fn::func_802893F4> ease;
    Fake<fn::func_802899CC> step;
    Harness h;
    h.args({cam}).call(func_80293624);
    ASSERT_EQ(angle.calls().size(), 1u);
    // Putting the recorded a3 into the expected array leaves that register open while the other
    // three are compared in one go.
    EXPECT_EQ(angle.calls()[0].a, (std::array<uint32_t, 4>{0x8033CAE8, 1736, 30, angle.calls()[0].a[3]}));
    ASSERT_EQ(ease.calls().size(), 2u);
    EXPECT_EQ(ease.calls()[0].a[0], 0x8033CA6Cu);
    EXPECT_EQ(ease.calls()[0].a[1], f32_to_bits(-200.0f));
    EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(0.02f));
    EXPECT_EQ(ease.calls()[1].a[0], 0x8033CAD8u);
    EXPECT_EQ(ease.calls()[1].a[1], f32_to_bits(550.0f));

    struct Case {
        velkor_func_t* func;
        uint32_t at;
        float target, rate;
    };
    for (const Case& c : {Case{func_8029127C, 0x8033CAB0, 90.0f, 0.5f}, Case{func_8029A894, 0x8033C5A4, 60.0f, 1.0f},
                          Case{func_8029A968, 0x8033C5A4, 80.0f, 3.5f}}) {
        // This inner fake takes over from the one declared at the top and is renewed per case, so
        // one call each time is the right count.
        Fake<fn::func_802899CC> one;
        h.args({cam}).call(c.func);
        ASSERT_EQ(one.calls().size(), 1u);
        EXPECT_EQ(one.calls()[0].a[0], c.at);
        EXPECT_EQ(one.calls()[0].a[1], f32_to_bits(c.target));
        EXPECT_EQ(one.calls()[0].a[2], f32_to_bits(c.rate));
    }
    Fake<fn::func_802899CC> one;
    h.args({cam}).call(func_80291B18, {{0x8033CAAC, 4}});
    ASSERT_EQ(one.calls().size(), 1u);
    EXPECT_EQ(one.calls()[0].a[0], 0x8033CAB4u);
    EXPECT_EQ(one.calls()[0].a[1], f32_to_bits(-40.0f));
    EXPECT_EQ(one.calls()[0].a[2], f32_to_bits(2.0f));
    // This value is written by the function itself, whereas the variable at 0x8033CAB4 is merely
    // handed to the easing routine. That is why the listed range covers just 0x8033CAAC.
    EXPECT_EQ(h.rdram.f32(0x8033CAAC), 5.0f);
}

// Traced through the cases: heights 500 and 100 differ by 400, and 400 x -0.5 is -200. A
// difference of 200 x -0.25 gives -50, which is held at -100. Differences of 100 and 101 with
// factor -1 sit on the limit and just past it.
TEST(Group14_142, AboveTheSubject) {
    struct Case {
        float subject_y, camera_y, factor, want;
    };
    // |dy| x factor, never above -100.
    for (const Case& c : {Case{500.0f, 100.0f, -0.5f, -200.0f}, Case{100.0f, 300.0f, -0.25f, -100.0f}, Case{0.0f, 100.0f, -1.0f, -100.0f},
                          Case{0.0f, 101.0f, -1.0f, -101.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.subject_y << " " << c.camera_y);
        Fake<fn::func_8028CBF0> back;
        Harness h;
        follow(h, 1.0f, c.subject_y, 2.0f);
        h.rdram.write_f32(cam + 0x14, c.camera_y);
        // The factor is a constant in memory, and planting it lets each case choose its own.
        h.rdram.write_f32(0x803373C0, c.factor);
        h.args({cam}).call(func_80290C9C);
        ASSERT_EQ(back.calls().size(), 1u);
        const auto& b = back.calls()[0];
        EXPECT_EQ(b.a[0], cam + 0x04);
        EXPECT_EQ(b.a[1], target + 0x04);
        EXPECT_EQ(b.a[3], target + 0x10);
        // The offset is passed by address, so its three floats are read from memory after the
        // call. No other routine runs in between that could reuse the space.
        EXPECT_EQ(lwc1(h.rdram.data(), b.a[2]), 0.0f);
        EXPECT_EQ(lwc1(h.rdram.data(), b.a[2] + 4), c.want);
        EXPECT_EQ(lwc1(h.rdram.data(), b.a[2] + 8), 0.0f);
    }
}

// Both functions use the object pointer at 0x8032DF24. The first adds heights to the camera point,
// the second must also cope with a null pointer.
TEST(Group14_142, LinkedObjectShots) {
    constexpr uint32_t link = child;
    {
        Fake<fn::func_802882E4> path;
        Harness h;
        h.rdram.write_words(0x8032DF24, {link});
        h.rdram.write_f32(link + 0xA4, 30.0f);
        h.rdram.write_f32(0x8033CAD4, 12.5f);
        h.rdram.write_f32(cam + 0x14, 100.0f);
        h.args({cam}).call(func_80291208, {{cam, 0x20}});
        ASSERT_EQ(path.calls().size(), 1u);
        EXPECT_EQ(path.calls()[0].a, (std::array<uint32_t, 4>{cam + 0x10, 0x8032F048, 0x8033CA50, 0x8033CA54}));
        // The height is a sum of three planted values: 100 + 30 + 12.5. The path routine is faked,
        // so it does not replace the 100 first.
        EXPECT_EQ(h.rdram.f32(cam + 0x14), 142.5f);
    }
    // With a null pointer the easing must not be called at all, since there is no object to look
    // at.
    for (uint32_t present : {0u, link}) {
        SCOPED_TRACE(present);
        Fake<fn::func_80287E28> position{[](uint8_t* rdram, velkor_context* c) {
            const uint32_t v = gpr(c, reg::a0);
            swc1(rdram, v, 1.0f);
            swc1(rdram, v + 4, 2.0f);
            swc1(rdram, v + 8, 3.0f);
        }};
        Fake<fn::func_80289610> ease;
        Harness h;
        h.rdram.write_words(0x8032DF24, {present});
        h.rdram.write_f32(link + 0x1FC, 40.0f);
        h.rdram.write_f32(0x803373E8, 0.3f);
        h.args({cam}).call(func_80293AE8);
        ASSERT_EQ(ease.calls().size(), present ? 1u : 0u);
        if (present) {
            EXPECT_EQ(position.calls()[0].a[1], link);
            const auto& e = ease.calls()[0];
            EXPECT_EQ(e.a[0], cam + 0x04);
            // The position routine yields a height of 2, and the 40 at link + 0x1FC is added on
            // top before the vector is passed on.
            EXPECT_EQ(lwc1(h.rdram.data(), e.a[1] + 4), 42.0f);
            EXPECT_EQ(e.a[2], f32_to_bits(0.1f));
            EXPECT_EQ(e.a[3], f32_to_bits(0.1f));
            EXPECT_EQ(e.stack_words<1>()[0], f32_to_bits(0.3f));
        }
    }
}

// The camera takes x and z straight from the subject, while its height covers half the way to 125
// above it. For a subject at 75 and a camera at 100 the goal is 200, so the height becomes 150.
TEST(Group14_142, FollowTheSubject) {
    struct Case {
        float subject_y, camera_y;
        uint32_t height; // y + ((subject y + 125) - y) x 0.5, in that order
    };
    // 27.71 over 50.49 gives 0x42CB3332; subject y + (125 - y) would give 0x42CB3333.
    for (const Case& c : {Case{75.0f, 100.0f, f32_to_bits(150.0f)}, Case{27.71f, 50.49f, 0x42CB3332}}) {
        Copy copy;
        Fake<fn::func_80289610> ease;
        Harness h;
        follow(h, 10.0f, c.subject_y, 30.0f);
        h.rdram.write_f32(cam + 0x14, c.camera_y);
        h.rdram.write_f32(0x803373F4, 0.7f);
        h.args({cam}).call(func_80293DD4, {{cam, 0x20}});
        expect_vec(h, cam + 0x04, 10.0f, bits_to_f32(c.height), 30.0f);
        ASSERT_EQ(ease.calls().size(), 1u);
        // The second point is eased towards the subject itself, without the 125 added to the
        // camera's height.
        EXPECT_EQ(ease.calls()[0].a, (std::array<uint32_t, 4>{cam + 0x10, target + 4, f32_to_bits(0.05f), f32_to_bits(0.4f)}));
        EXPECT_EQ(ease.calls()[0].stack_words<1>()[0], f32_to_bits(0.7f));
    }
}

// Follows one frame of the circling shot through its helpers: centre the orbit on the subject,
// ease the offset, compute a point from them, ease the camera to that point, then finish.
TEST(Group14_142, CircleTheSubject) {
    Copy copy;
    Fake<fn::func_802893F4> ease;
    Fake<fn::func_802899CC> step;
    Fake<fn::func_802896F8> record;
    Fake<fn::func_8028CBF0> back;
    Fake<fn::func_80289610> ease3;
    Fake<fn::func_8028C9CC> finish;
    Harness h;
    follow(h, 10.0f, 20.0f, 30.0f);
    put_vec(h, cam + 0x10, 1, 2, 3);
    h.args({cam}).call(func_80298290, {{0x8033CA60, 0x40}});
    // The orbit centre takes its x and z from the subject, and those two are the coordinates
    // compared here.
    EXPECT_EQ(h.rdram.f32(0x8033CA88), 10.0f);
    EXPECT_EQ(h.rdram.f32(0x8033CA90), 30.0f);
    ASSERT_EQ(ease.calls().size(), 1u);
    EXPECT_EQ(ease.calls()[0].a[0], 0x8033CA64u);
    EXPECT_EQ(ease.calls()[0].a[1], f32_to_bits(0.0f));
    EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(0.1f));
    ASSERT_EQ(step.calls().size(), 1u);
    EXPECT_EQ(step.calls()[0].a[0], 0x8033CA6Cu);
    EXPECT_EQ(step.calls()[0].a[1], f32_to_bits(125.0f));
    EXPECT_EQ(step.calls()[0].a[2], f32_to_bits(50.0f));
    ASSERT_EQ(record.calls().size(), 1u);
    EXPECT_EQ(record.calls()[0].a, (std::array<uint32_t, 4>{0x8033CA60, target, 16, 16}));
    EXPECT_EQ(record.calls()[0].stack_words<1>()[0], 16u);
    ASSERT_EQ(back.calls().size(), 1u);
    // The address of the computed point is not fixed, so it is taken from the call that fills it.
    // Finding the same address in the easing call below proves that the result is passed on.
    const uint32_t local = back.calls()[0].a[0];
    EXPECT_EQ(back.calls()[0].a[1], 0x8033CA88u);
    EXPECT_EQ(back.calls()[0].a[2], 0x8033CA64u);
    EXPECT_EQ(back.calls()[0].a[3], 0x8033CA7Cu);
    ASSERT_EQ(ease3.calls().size(), 1u);
    EXPECT_EQ(ease3.calls()[0].a, (std::array<uint32_t, 4>{cam + 0x10, local, f32_to_bits(0.15f), f32_to_bits(0.05f)}));
    ASSERT_EQ(finish.calls().size(), 1u);
    EXPECT_EQ(finish.calls()[0].a, (std::array<uint32_t, 4>{cam, 0, f32_to_bits(125.0f), 0}));
    EXPECT_EQ(finish.calls()[0].stack_words<1>()[0], 0u);
    // func_8028C9CC has to see the camera after all other steps, so it must be the last call in
    // the log.
    EXPECT_EQ(call_log().back().callee, fn::func_8028C9CC);
}

// Angles are 16 bits wide and wrap. For a = 0x7000 and b = -0x7000 the choices are -0x3000 and
// -0xB000, which wraps to 0x5000. The latter is 0x2000 away from a and the former 0x6000, so
// 0x5000 is expected.
TEST(Group14_142, QuarterTurnOrbit) {
    struct Case {
        int16_t a, b;
        int16_t want;
    };
    // The camera at yaw a from the home, the subject at b: the orbit goes to b + or - 0x4000,
    // whichever is nearer to a.
    for (const Case& c : {Case{0x1000, 0x0000, 0x4000}, Case{-0x1000, 0x0000, -0x4000}, Case{0x7000, -0x7000, 0x5000},
                          Case{0x4000, 0x0000, 0x4000}, Case{0x0000, 0x0000, -0x4000}}) { // a tie turns to b - 0x4000
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b);
        Copy copy;
        // Holds one yaw for each of the two expected calls, camera first and subject second.
        // Swapping the calls in the function would swap the angles.
        std::deque<int16_t> yaws{c.a, c.b};
        Fake<fn::func_8028AAD8> yaw{[&yaws](uint8_t*, velkor_context* ctx) {
            // Going through int32_t sign-extends the angle as a real s16 result would be: -0x1000
            // becomes 0xFFFFF000.
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(yaws.front())));
            yaws.pop_front();
        }};
        Fake<fn::func_8037A788> place;
        Harness h;
        follow(h, 0, 0, 0);
        h.rdram.write_words(0x8032DF24, {child});
        put_vec(h, child + 0x164, 4, 5, 6);
        put_s16(h, flags_b, 0x0003);
        h.args({cam}).call(func_8029410C, {{0x8033CA88, 12}, {flags_b, 2}});
        expect_vec(h, 0x8033CA88, 4, 5, 6);
        ASSERT_EQ(yaw.calls().size(), 2u);
        EXPECT_EQ(yaw.calls()[0].a[1], cam + 0x10);
        EXPECT_EQ(yaw.calls()[1].a[1], target + 4);
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{0x8033CA88, cam + 0x10, f32_to_bits(400.0f), 4096}));
        EXPECT_EQ(static_cast<int32_t>(place.calls()[0].stack_words<1>()[0]), c.want);
        // Bit 0 is cleared and bit 1 survives, which is why the halfword starts as 3 and not as 1.
        EXPECT_EQ(h.rdram.half(flags_b), 0x0002u);
    }
}

// Small functions that store a value, set a flag or choose a preset. Fields are filled with other
// values first, so that a write of zero or a kept bit can be seen.
TEST(Group14_142, Setters) {
    {
        Fake<fn::func_8028AAD8> yaw{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0xFFFF9000); }};
        Harness h;
        put_s16(h, flags_b, 1);
        h.args({cam}).call(func_80290B54, {{flags_b, 2}, {0x8033C620, 2}});
        // The new bit is added to the 1 already there, so an assignment in place of an OR would
        // fail.
        EXPECT_EQ(h.rdram.half(flags_b), 0x8001u);
        EXPECT_EQ(h.rdram.half(0x8033C620), 0x9000u);
        EXPECT_EQ(yaw.calls()[0].a[0], cam + 0x04);
        EXPECT_EQ(yaw.calls()[0].a[1], cam + 0x10);
    }
    // The blocks below share this harness. cam + 0x30 is set to 5 again before each function that
    // must clear it.
    Harness h;
    struct Preset {
        velkor_func_t* func;
        uint32_t preset;
    };
    for (const Preset& p : {Preset{func_80292A20, 9}, Preset{func_802954EC, 10}}) {
        Fake<fn::func_8029AB94> preset;
        h.args({cam}).call(p.func);
        ASSERT_EQ(preset.calls().size(), 1u);
        EXPECT_EQ(preset.calls()[0].a[0], p.preset);
    }
    {
        Fake<fn::func_8029AB94> preset;
        h.rdram.write(cam + 0x30, {5});
        h.args({cam}).call(func_80291924, {{cam + 0x30, 1}, {0x8033CA5C, 2}});
        EXPECT_EQ(preset.calls()[0].a[0], 1u);
        EXPECT_EQ(h.rdram.byte(cam + 0x30), 0u);
        EXPECT_EQ(h.rdram.half(0x8033CA5C), 0x8000u);
    }
    {
        Fake<fn::func_8029AB94> preset;
        h.args({cam}).call(func_80297748, {{0x8033C5A4, 4}});
        EXPECT_EQ(h.rdram.f32(0x8033C5A4), 8.0f);
        EXPECT_EQ(preset.calls()[0].a[0], 12u);
    }
    h.args({cam}).call(func_8029184C, {{0x8033C5A4, 4}});
    EXPECT_EQ(h.rdram.f32(0x8033C5A4), 37.0f);
    h.args({0x1FE}).call(func_8029AB94, {{0x8033C5A0, 1}});
    // The preset is stored as a byte, so 0x1FE leaves 0xFE. The fakes of func_8029AB94 above have
    // gone out of scope, and the real function runs here.
    EXPECT_EQ(h.rdram.byte(0x8033C5A0), 0xFEu);
    {
        Fake<fn::func_802908E8> end;
        h.rdram.write(cam + 0x30, {5});
        h.rdram.write_f32(0x8033CAB4, 45.0f);
        h.args({cam}).call(func_802943D4, {{cam + 0x30, 1}, {0x8033CA5C, 2}, {0x8033C5A4, 4}});
        EXPECT_EQ(end.calls()[0].a[0], cam);
        EXPECT_EQ(h.rdram.half(0x8033CA5C), 0x8000u);
        EXPECT_EQ(h.rdram.byte(cam + 0x30), 0u);
        // The field held 37 from an earlier call, so 45 must have been copied from 0x8033CAB4.
        EXPECT_EQ(h.rdram.f32(0x8033C5A4), 45.0f);
    }
    {
        Fake<fn::func_802A4774> leave;
        h.rdram.write(cam + 0x30, {5});
        put_s16(h, flags_b, 1);
        h.args({cam}).call(func_80295FD8, {{cam + 0x30, 1}, {flags_b, 2}});
        EXPECT_EQ(h.rdram.half(flags_b), 0x4001u);
        EXPECT_EQ(h.rdram.byte(cam + 0x30), 0u);
        EXPECT_EQ(leave.calls()[0].a[0], 6u);
    }
}

// Functions that mostly forward to one callee with fixed arguments. The two state loops test both
// sides of a condition.
TEST(Group14_142, Wrappers) {
    Harness h;
    {
        Fake<fn::func_80320EC4> music;
        h.args({cam}).call(func_80290BD8);
        ASSERT_EQ(music.calls().size(), 1u);
        EXPECT_EQ(music.calls()[0].a[0], 0u);
        EXPECT_EQ(music.calls()[0].a[1], 60u);
    }
    {
        Fake<fn::func_80290ABC> follow_it;
        h.rdram.write_words(0x8032DF60, {target});
        h.args({cam}).call(func_80292324);
        ASSERT_EQ(follow_it.calls().size(), 1u);
        // The subject is not an argument of the wrapper: it is loaded from the pointer at
        // 0x8032DF60.
        EXPECT_EQ(follow_it.calls()[0].a, (std::array<uint32_t, 4>{cam, target, 0, 0}));
        EXPECT_EQ(follow_it.calls()[0].stack_words<1>()[0], 512u);
    }
    {
        Fake<fn::func_80294428> orbit;
        h.args({cam}).call(func_80294EA8);
        EXPECT_EQ(orbit.calls()[0].a, (std::array<uint32_t, 4>{cam, f32_to_bits(400.0f), 6144, 0}));
        EXPECT_EQ(orbit.calls()[0].stack_words<1>()[0], 1024u);
    }
    // The orbit is called in both states, while the follow-up call appears at 159 but not yet at
    // 158.
    for (uint8_t state : {158, 159}) {
        Fake<fn::func_80294428> orbit;
        Fake<fn::func_80294AE8> next;
        h.rdram.write(cam + 0x30, {state});
        h.args({cam}).call(func_80294F94);
        EXPECT_EQ(orbit.calls()[0].a, (std::array<uint32_t, 4>{cam, f32_to_bits(400.0f), 10240, 512}));
        EXPECT_EQ(orbit.calls()[0].stack_words<1>()[0], 0u);
        EXPECT_EQ(next.calls().size(), state == 159 ? 1u : 0u);
    }
    // The shake belongs to state 157, and 156 shows that the state before it stays quiet.
    for (uint8_t state : {156, 157}) {
        Fake<fn::func_8028AEF0> shake;
        h.rdram.write(cam + 0x30, {state});
        h.args({cam}).call(func_8029669C);
        ASSERT_EQ(shake.calls().size(), state == 157 ? 1u : 0u);
        if (state == 157) {
            EXPECT_EQ(shake.calls()[0].a, (std::array<uint32_t, 4>{2048, 64, 2048, shake.calls()[0].a[3]}));
        }
    }
    {
        Fake<fn::func_80288888> curve;
        h.args({cam}).call(func_802977C8);
        EXPECT_EQ(curve.calls()[0].a[0], 0u);
    }
    struct Pass {
        velkor_func_t* func;
        fn::Id callee;
    };
    for (const Pass& p : {Pass{func_80297820, fn::func_8028B920}, Pass{func_80297B58, fn::func_802900E0}, Pass{func_80297C14, fn::func_802900E0}}) {
        Fake<fn::func_8028B920> a;
        Fake<fn::func_802900E0> b;
        h.args({cam}).call(p.func);
        // Both possible callees are faked, so a log of one entry also shows that the other was
        // left alone.
        ASSERT_EQ(call_log().size(), 1u);
        EXPECT_EQ(call_log()[0].callee, p.callee);
        EXPECT_EQ(call_log()[0].a[0], cam);
    }
}
