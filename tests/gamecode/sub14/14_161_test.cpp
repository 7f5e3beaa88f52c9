// Ground shadow builder.
#include "object_test_kit.h"

#include <cmath>
#include <deque>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Calls the ground shadow routines one at a time on planted memory, with fakes answering for the
// routines they call, and compares results, written memory and recorded calls with hand-worked
// values. The entry picks a builder by kind. The builders tested here take a vertex block and then
// a display list block from the pool, fill them through further calls, and return the list, or 0
// when the floor or a block is lacking. The slope builder first fills a 48-byte probe, which the
// vertex and plane routines take by value. Fakes have to exist before the call they answer.
constexpr uint32_t on_water = 0x803612B4, special = 0x803612B5, special_2 = 0x803612B0, floor_type = 0x803612B2;
// Scratch addresses chosen for the tests. They lie 0x100 apart, so the 48 bytes of a probe cannot
// run into the floor record.
constexpr uint32_t probe = 0x8030A000;
constexpr uint32_t record = 0x8030A100;
constexpr uint32_t surface_record = 0x8030A200;

// Writes the values to consecutive words, 4 bytes apart, from `at` upward. It serves both for
// input planes and for laying out an expected probe image.
void put_f32s(Harness& h, uint32_t at, std::initializer_list<float> values) {
    for (float v : values) {
        h.rdram.write_f32(at, v);
        at += 4;
    }
}

// func_80278F2C giving blocks from a list (0 = exhausted).
struct Pool {
    // Answers in the order of the takes. A 0 in the list makes that take fail, so {0x8030C000, 0}
    // gives vertices but no display list.
    std::deque<uint32_t> blocks;
    // The lambda keeps a pointer to this Pool, so the object has to stay where it was built for as
    // long as the fake is in use.
    Fake<fn::func_80278F2C> fake{[this](uint8_t*, velkor_context* c) {
        set_gpr(c, reg::v0, blocks.empty() ? 0 : blocks.front());
        // An empty list also answers 0. The guard is needed because front() and pop_front() on an
        // empty deque are undefined.
        if (!blocks.empty()) {
            blocks.pop_front();
        }
    }};
};

} // namespace

// Replaces the builders by fakes and reads from the call log which one the entry chose. Kinds 2
// and 99 are left to the next test, which lets their builders run.
TEST(Group14_161, EntryDispatchesByKind) {
    struct Case {
        int32_t kind;
        fn::Id want;
        // False for kinds 0 and 1, whose builders are chosen by the kind alone, so the second
        // stack word is not compared for them.
        bool kind_passed;
    };
    // The values sit on both sides of each choice: 9 and 13 around the group 10 to 12, and 98 and
    // 100 around 99. A kind without a builder of its own goes to func_802CF1F0, negative ones
    // included.
    const Case cases[] = {
        {0, fn::func_802CE9D0, false}, {1, fn::func_802CEAE8, false}, {3, fn::func_802CF1F0, true},
        {5, fn::func_802CF1F0, true},  {9, fn::func_802CF1F0, true},  {10, fn::func_802CF080, true},
        {11, fn::func_802CF080, true}, {12, fn::func_802CF080, true}, {13, fn::func_802CF1F0, true},
        {98, fn::func_802CF1F0, true}, {100, fn::func_802CF1F0, true}, {-1, fn::func_802CF1F0, true},
        {0x1FF, fn::func_802CF1F0, true}, // the low byte: -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Storing 0 through a3 reports that no surface was found, so the floor type plays no part
        // in the choice.
        Fake<fn::func_80381900> floor{[](uint8_t* rdram, velkor_context* ctx) { sw(rdram, gpr(ctx, reg::a3), 0); }};
        // One recognisable address for all builders: the entry has to hand the builder's result
        // back unchanged.
        const auto builder = [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80400000 - 0x40); };
        Fake<fn::func_802CE9D0> k0{builder};
        Fake<fn::func_802CEAE8> k1{builder};
        Fake<fn::func_802CF080> k10{builder};
        Fake<fn::func_802CF1F0> other{builder};
        Harness h;
        // The first two floats travel in f12 and f14, which leaves a0 and a1 unused, and the third
        // goes as raw bits in a2. The upper bits of a3 and of the first stack word are junk on
        // purpose: only the low half 0xFF9C (-100) and the low byte 0xC8 may count. The address
        // and size pairs given with the call cover the memory it is expected to change.
        h.float_args(1.5f, -2.5f)
            .args({0, 0, f32_to_bits(3.5f), 0x7FFF0000 | 0xFF9C})
            .stack_args({0x1C8, static_cast<uint32_t>(c.kind)})
            .sets({reg::v0})
            .call(func_802CF34C, {{on_water, 2}, {special_2, 1}});
        EXPECT_EQ(h.v0(), 0x80400000u - 0x40);
        // The floor search comes first and the builder second, so entry 1 of the log is the
        // builder.
        ASSERT_EQ(call_log().size(), 2u);
        const auto& b = call_log()[1];
        EXPECT_EQ(b.callee, c.want);
        EXPECT_EQ(b.f12, 1.5f);
        EXPECT_EQ(b.f14, -2.5f);
        EXPECT_EQ(b.a[2], f32_to_bits(3.5f));
        EXPECT_EQ(static_cast<int32_t>(b.a[3]), -100);
        EXPECT_EQ(b.stack[0], 0xC8u);
        if (c.kind_passed) {
            // The kind is cut to a signed byte before it is passed on: 0x1FF keeps 0xFF, which is
            // -1.
            EXPECT_EQ(static_cast<int32_t>(b.stack[1]), static_cast<int8_t>(c.kind));
        }
    }
}

// Runs kinds 99 and 2 through their real builders and recognises each by the first routine it
// calls. Both are made to stop early, so no vertex fakes are needed.
TEST(Group14_161, EntrySlopeAndSquareKindsRunTheirBuilders) {
    Fake<fn::func_80381900> floor{[](uint8_t* rdram, velkor_context* ctx) { sw(rdram, gpr(ctx, reg::a3), 0); }};
    // Mode 0 ends the slope builder before it probes the floor.
    Fake<fn::func_802CE524> refuses{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); }};
    // A floor at -60000 is below the limit of -50000 planted further down, so the square builder
    // gives up.
    Fake<fn::func_803814B8> height{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -60000.0f); }};
    // One block is on offer, so that taking it by mistake would show up in the recorded calls.
    Pool pool{{0x8030C000}};
    Harness h;
    h.rdram.write_f64(0x803380F0, -50000.0);
    h.float_args(1.0f, 2.0f).args({0, 0, 0, 10}).stack_args({50, 99}).sets({reg::v0}).call(func_802CF34C, {{on_water, 2}, {special_2, 1}});
    EXPECT_EQ(h.v0(), 0u);
    ASSERT_EQ(refuses.calls().size(), 1u);
    EXPECT_EQ(refuses.calls()[0].a[0], 0u); // the entry passes 0 as the word
    EXPECT_EQ(refuses.calls()[0].a[1], 50u);
    h.float_args(1.0f, 2.0f).args({0, 0, 0, 10}).stack_args({50, 2}).sets({reg::v0}).call(func_802CF34C, {{on_water, 2}, {special_2, 1}});
    EXPECT_EQ(h.v0(), 0u);
    // A single height call for the two runs: the slope run stopped before any, and this one comes
    // from the square run.
    EXPECT_EQ(height.calls().size(), 1u);
    EXPECT_TRUE(pool.fake.calls().empty());
}

// Checks what the entry derives from the surface under the shadow. Type 46 raises `special`, type
// 10 does not, and without a surface the stored type stays at its old value, here 77.
TEST(Group14_161, EntryFloorFlags) {
    struct Case {
        bool found;
        int16_t type;
        uint8_t want_special;
        int16_t want_type;
    };
    for (const Case& c : {Case{true, 46, 1, 46}, Case{true, 10, 0, 10}, Case{false, 0, 0, 77}}) {
        SCOPED_TRACE(c.type);
        // The surface pointer goes back through a3; 0 stands for no surface. The case is captured
        // by reference, which is fine because it outlives the call.
        Fake<fn::func_80381900> floor{[&c](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), c.found ? surface_record : 0);
        }};
        // A fake without a body just records the call, which keeps kind 0 from building anything.
        Fake<fn::func_802CE9D0> k0;
        Harness h;
        // The type is the first halfword of the surface record.
        put_s16(h, surface_record, c.type);
        // Sets on_water and the adjacent `special` to 1, so that a flag left alone can be told
        // from one that was cleared.
        h.rdram.write(on_water, {1, 1});
        h.rdram.write(special_2, {1});
        put_s16(h, floor_type, 77);
        // The two ranges are neighbours: special_2 with floor_type at +2, then on_water with
        // `special` at +1.
        h.float_args(1.0f, 2.0f).args({0, 0, 0, 10}).stack_args({50, 0}).call(func_802CF34C, {{special_2, 4}, {on_water, 2}});
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 1.0f);
        EXPECT_EQ(floor.calls()[0].f14, 2.0f);
        EXPECT_EQ(h.rdram.byte(on_water), 0u);
        EXPECT_EQ(h.rdram.byte(special), c.want_special);
        EXPECT_EQ(h.rdram.byte(special_2), 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(floor_type)), c.want_type);
    }
}

namespace {

struct ProbeFakes {
    // Defaults for a floor at 100 with no water in use. The lambdas read these fields at call
    // time, so a test may change them after construction but before the call.
    float floor = 100.0f, water = 0.0f;
    bool water_used = false;
    // One answer for each angle call on a slope, in order: the first is stored in the probe as it
    // is, the second is subtracted from a planted constant. A level plane uses up just the first.
    std::deque<float> angles{0.25f, 0.75f};
    // The routine has two results: the floor record through a3 and the height in f0.
    Fake<fn::func_803814B8> height{[this](uint8_t* rdram, velkor_context* c) {
        sw(rdram, gpr(c, reg::a3), record);
        set_f32(c, 0, floor);
    }};
    // Whether the water level counts is signalled by the on_water byte and not by the returned
    // height, so the fake sets the byte only on request.
    Fake<fn::func_802CD614> water_level{[this](uint8_t* rdram, velkor_context* c) {
        if (water_used) {
            sb(rdram, on_water, 1);
        }
        set_f32(c, 0, water);
    }};
    // Halving makes the faded opacity easy to tell from the input: 200 becomes 100.
    Fake<fn::func_802CD48C> fade{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, gpr(c, reg::a0) / 2); }};
    // The sum shows that both arguments arrived: scale 100 plus a height of 200 gives the 300
    // expected in the probe.
    Fake<fn::func_802CD388> size{[](uint8_t*, velkor_context* c) { set_f32(c, 0, get_f32(c, 12) + get_f32(c, 14)); }};
    Fake<fn::func_802CD328> angle{[this](uint8_t*, velkor_context* c) {
        set_f32(c, 0, angles.front());
        angles.pop_front();
    }};
};

// Plants the inputs of the probe routine: the floor plane nx, ny, nz, d at +0x10 of the record,
// the lowest accepted floor height, and the constant the second angle is taken from.
void probe_scene(Harness& h, float nx, float ny, float nz) {
    put_f32s(h, record + 0x10, {nx, ny, nz, -55.0f});
    h.rdram.write_f64(0x803380A0, -10000.0);
    h.rdram.write_f64(0x803380A8, 1.5);
    // The opacity byte at +0x2C starts as 0xEE, so a probe that leaves it unwritten still shows
    // that value.
    h.rdram.write_words(probe + 0x2C, {0xEE000000});
}

} // namespace

// Follows one tilted floor through the whole routine, checking the arguments of every helper and
// the resulting probe fields.
TEST(Group14_161, ProbeOnASlope) {
    ProbeFakes fakes;
    Harness h;
    probe_scene(h, 0.6f, 0.8f, 0.0f);
    // The probe pointer takes a0, so the three floats arrive as raw bits in a1 to a3. Of the stack
    // words only the low half (scale 100) and the low byte (opacity 0xC8) count.
    h.args({probe, f32_to_bits(10.0f), f32_to_bits(300.0f), f32_to_bits(30.0f)})
        .stack_args({0xFFFF0064, 0x1C8})
        .sets({reg::v0})
        .call(func_802CD6C4, {{probe, 48}});
    EXPECT_EQ(h.v0(), 0u);
    ASSERT_EQ(fakes.height.calls().size(), 1u);
    EXPECT_EQ(fakes.height.calls()[0].f12, 10.0f);
    EXPECT_EQ(fakes.height.calls()[0].f14, 300.0f);
    EXPECT_EQ(fakes.height.calls()[0].a[2], f32_to_bits(30.0f));
    EXPECT_TRUE(fakes.water_level.calls().empty()); // no water table
    // The expected image by offset: x, y, z, floor height at 0x0C, size at 0x10, the plane at 0x14
    // to 0x20, and the first angle at 0x24. Building it in memory lets the loop compare exact
    // bits.
    put_f32s(h, 0x8030B000, {10.0f, 300.0f, 30.0f, 100.0f, 300.0f, 0.6f, 0.8f, 0.0f, -55.0f, 0.25f});
    for (uint32_t k = 0; k < 40; k += 4) {
        EXPECT_EQ(h.rdram.word(probe + k), h.rdram.word(0x8030B000 + k)) << k;
    }
    ASSERT_EQ(fakes.fade.calls().size(), 1u);
    EXPECT_EQ(fakes.fade.calls()[0].a[0], 0xC8u);
    // The height above the floor: 300 - 100 = 200.
    EXPECT_EQ(fakes.fade.calls()[0].a[1], f32_to_bits(200.0f));
    EXPECT_EQ(h.rdram.byte(probe + 0x2C), 0x64u);
    ASSERT_EQ(fakes.size.calls().size(), 1u);
    EXPECT_EQ(fakes.size.calls()[0].f12, 100.0f);
    ASSERT_EQ(fakes.angle.calls().size(), 2u);
    EXPECT_EQ(fakes.angle.calls()[0].f12, 0.0f); // nz, nx
    EXPECT_EQ(fakes.angle.calls()[0].f14, 0.6f);
    EXPECT_EQ(fakes.angle.calls()[1].f12, std::sqrt(0.6f * 0.6f)); // sqrt(nx² + nz²), ny
    EXPECT_EQ(fakes.angle.calls()[1].f14, 0.8f);
    // The tilt at +0x28 is the constant minus the second angle, subtracted in double and then
    // stored as a single.
    EXPECT_EQ(h.rdram.f32(probe + 0x28), static_cast<float>(1.5 - 0.75));
}

// Covers the ways a probe ends. It returns 1 when the floor is too low or the normal does not
// point upward. Water in use replaces both the height and the plane, so it succeeds even where the
// floor would fail.
TEST(Group14_161, ProbeCases) {
    struct Case {
        const char* name;
        uint32_t water_table;
        bool water_used;
        float floor, nx, ny, nz;
        // Only the low byte counts, so 0x100 means opacity 0 and the fade step is skipped.
        uint32_t opacity;
        uint32_t want;
        float want_floor;
        // For a water level of 250 the plane is (0, 1, 0, -250), which is zero exactly at y = 250.
        std::array<float, 4> want_plane;
        float want_tilt;
        uint8_t want_opacity;
    };
    // The height limit is inclusive: -10000 passes and -10000.5 fails. A failed probe still holds
    // the floor height, while its opacity byte keeps the planted 0xEE.
    const Case cases[] = {
        {"water level used", 1, true, 100.0f, 0.6f, 0.8f, 0.0f, 200, 0, 250.0f, {0.0f, 1.0f, 0.0f, -250.0f}, 0.0f, 100},
        {"water without a floor", 1, true, -20000.0f, 0.0f, -1.0f, 0.0f, 200, 0, 250.0f, {0.0f, 1.0f, 0.0f, -250.0f}, 0.0f, 100},
        {"water table, water not used", 1, false, 100.0f, 0.0f, 1.0f, 0.0f, 200, 0, 100.0f, {0.0f, 1.0f, 0.0f, -55.0f}, 0.0f, 100},
        {"floor too low", 0, false, -10000.5f, 0.0f, 1.0f, 0.0f, 200, 1, -10000.5f, {}, 0.0f, 0xEE},
        {"floor at the lowest height", 0, false, -10000.0f, 0.0f, 1.0f, 0.0f, 200, 0, -10000.0f, {0.0f, 1.0f, 0.0f, -55.0f}, 0.0f, 100},
        {"a wall", 0, false, 100.0f, 1.0f, 0.0f, 0.0f, 200, 1, 100.0f, {}, 0.0f, 0xEE},
        {"a ceiling", 0, false, 100.0f, 0.0f, -1.0f, 0.0f, 200, 1, 100.0f, {}, 0.0f, 0xEE},
        {"no fade asked", 0, false, 100.0f, 0.0f, 1.0f, 0.0f, 0x100, 0, 100.0f, {0.0f, 1.0f, 0.0f, -55.0f}, 0.0f, 0xEE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeFakes fakes;
        fakes.floor = c.floor;
        fakes.water = 250.0f;
        fakes.water_used = c.water_used;
        Harness h;
        probe_scene(h, c.nx, c.ny, c.nz);
        // A nonzero word makes the routine ask for the water level. The value 1 is enough here
        // because the fake answers without reading a table.
        h.rdram.write_words(0x80361184, {c.water_table});
        h.args({probe, f32_to_bits(10.0f), f32_to_bits(300.0f), f32_to_bits(30.0f)})
            .stack_args({100, c.opacity})
            .sets({reg::v0})
            .call(func_802CD6C4, {{probe, 48}, {on_water, 1}});
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(fakes.water_level.calls().size(), c.water_table != 0 ? 1u : 0u);
        if (c.water_table != 0) {
            EXPECT_EQ(fakes.water_level.calls()[0].a[0], probe);
        }
        EXPECT_EQ(h.rdram.f32(probe + 0x0C), c.want_floor);
        EXPECT_EQ(h.rdram.byte(probe + 0x2C), c.want_opacity);
        if (c.want == 0) {
            for (uint32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(h.rdram.f32(probe + 0x14 + 4 * k), c.want_plane[k]) << k;
            }
            EXPECT_EQ(h.rdram.f32(probe + 0x28), c.want_tilt); // flat: r = 0
            // With nx and nz both 0 the second angle is skipped and the tilt is 0. This also holds
            // for the sloped floor under water, since the water plane has replaced it by then.
            EXPECT_EQ(fakes.angle.calls().size(), 1u);
        } else {
            // Failure is decided before the size is worked out.
            EXPECT_TRUE(fakes.size.calls().empty());
        }
    }
}

namespace {

// A probe by value: bytes 0-15 in a0-a3, 16-47 on the stack, then the point.
void by_value(Harness& h, std::array<float, 12> probe_words, std::initializer_list<float> point) {
    // The first four of the 12 words are left to the registers, so the stack begins with word 4,
    // the size.
    std::vector<uint32_t> stack;
    for (int k = 4; k < 12; ++k) {
        stack.push_back(f32_to_bits(probe_words[k]));
    }
    for (float p : point) {
        stack.push_back(f32_to_bits(p));
    }
    // A structure passed by value goes into the integer registers even though its fields are
    // floats.
    h.args({f32_to_bits(probe_words[0]), f32_to_bits(probe_words[1]), f32_to_bits(probe_words[2]),
            f32_to_bits(probe_words[3])});
    // Eight probe words and two or three point values make 10 or 11 stack words. With a two-value
    // point the last word is 0.
    h.stack_args({stack[0], stack[1], stack[2], stack[3], stack[4], stack[5], stack[6], stack[7], stack[8],
                  stack[9], stack.size() > 10 ? stack[10] : 0});
}

} // namespace

// The height solves the plane equation for y: -((nz z + nx x) + d) / ny. The second case gives
// -(0.5 x 10) / 0.5 = -10. The distance is the normal times the offset from the probe's floor
// point.
TEST(Group14_161, PlaneHeightAndDistance) {
    struct Case {
        std::array<float, 4> plane; // nx, ny, nz, d
        float x, z, want;
    };
    const Case heights[] = {
        {{0.0f, 1.0f, 0.0f, -100.0f}, 7.0f, 9.0f, 100.0f},
        {{0.5f, 0.5f, 0.0f, 0.0f}, 10.0f, 3.0f, -10.0f},
        {{0.0f, 0.5f, 0.25f, 4.0f}, 0.0f, 10.0f, -13.0f},
        // (nz z + nx x) + d first: nz z + (nx x + d) gives 0x42C5EFD4.
        {{0.34f, -0.38f, 0.21f, 64.1f}, 48.7f, -205.0f, bits_to_f32(0x42C5EFD6)},
    };
    for (const Case& c : heights) {
        Harness h;
        // The plane fills words 5 to 8 of the probe. The other words hold small distinct numbers,
        // so a read at a wrong offset changes the result.
        by_value(h, {1, 2, 3, 4, 5, c.plane[0], c.plane[1], c.plane[2], c.plane[3], 6, 7, 8}, {c.x, c.z});
        h.sets_float({0}).call(func_802CDB20);
        EXPECT_EQ(h.f0(), c.want);
    }
    struct Distance {
        float y;
        // Cut toward zero and then to 16 signed bits: -2.7 gives -2, and 70000 wraps to 4464.
        int32_t want;
    };
    // Probe point (10, _, 30) on the floor 100; normal (0, 1, 0): the distance is y - 100.
    for (const Distance& c : {Distance{102.7f, 2}, Distance{97.3f, -2}, Distance{70100.0f, 70000 - 65536}}) {
        SCOPED_TRACE(c.y);
        Harness h;
        // The point's x and z differ from the probe's, yet add nothing because the normal is
        // vertical.
        by_value(h, {10.0f, 0.0f, 30.0f, 100.0f, 5.0f, 0.0f, 1.0f, 0.0f, -100.0f, 0, 0, 0}, {55.0f, c.y, -40.0f});
        h.sets({reg::v0}).call(func_802CDE94);
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.want);
    }
    Harness h;
    // With ny = 0 the 100 units between the point and the floor drop out, which leaves the x and z
    // terms.
    by_value(h, {10.0f, 0.0f, 30.0f, 100.0f, 5.0f, 0.5f, 0.0f, 0.25f, 0.0f, 0, 0, 0}, {14.0f, 0.0f, 38.0f});
    h.sets({reg::v0}).call(func_802CDE94);
    EXPECT_EQ(h.v0(), 4u); // 0.5 x 4 + 0.25 x 8
    // Summed left to right: (nx dx + ny dy) + nz dz is 62.0 here, nx dx + (ny dy + nz dz) 61.999996 (truncated: 61).
    Harness o;
    // The offsets are -103.8, 174 and -62.8, so the terms are about -6.228, 33.06 and 35.168.
    // Their sum lies so close to 62 that the rounding order decides the integer.
    by_value(o, {10.0f, 0.0f, 30.0f, 100.0f, 5.0f, 0.06f, 0.19f, -0.56f, 0.0f, 0, 0, 0}, {-93.8f, 274.0f, -32.8f});
    o.sets({reg::v0}).call(func_802CDE94);
    EXPECT_EQ(o.v0(), 62u);
}

namespace {

// Replaces everything the slope builder calls except the pool, so that a test can steer each exit
// through `mode`, `probe_result` and the list of blocks.
struct SlopeFakes {
    uint32_t mode = 1, probe_result = 0;
    Fake<fn::func_802CE524> kind{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, mode); }};
    Fake<fn::func_802CD6C4> fill{[this](uint8_t* rdram, velkor_context* c) {
        // Gives every probe word its own pattern, 0x01010101 x (offset + 1). A by-value copy can
        // then be checked word by word: offset 8 holds 0x09090909.
        for (uint32_t k = 0; k < 48; k += 4) {
            sw(rdram, gpr(c, reg::a0) + k, 0x01010101u * (k + 1));
        }
        set_gpr(c, reg::v0, probe_result);
    }};
    Fake<fn::func_802CE690> prepare;
    Fake<fn::func_802CDF3C> vertex;
    Fake<fn::func_802CE128> commands;
};

} // namespace

// Runs the slope builder to each of its exits. The number of blocks taken shows how far it came,
// and the vertex calls show that the probe is copied in full.
TEST(Group14_161, SlopeShadow) {
    struct Case {
        const char* name;
        uint32_t mode, probe_result;
        std::deque<uint32_t> blocks;
        uint32_t want;
        size_t want_takes;
        // Mode 2 hands the opacity to the probe, while mode 1 passes 0, which the probe routine
        // treats as no fading.
        uint32_t want_fill_opacity;
    };
    // When the list block is refused, two takes have been made: the vertex block is requested
    // first and stays taken.
    const Case cases[] = {
        {"probe with fading", 2, 0, {0x8030C000, 0x8030C100}, 0x8030C100, 2, 0x33},
        {"probe without fading", 1, 0, {0x8030C000, 0x8030C100}, 0x8030C100, 2, 0},
        {"no shadow", 0, 0, {0x8030C000, 0x8030C100}, 0, 0, 0},
        {"unknown mode", 3, 0, {0x8030C000, 0x8030C100}, 0, 0, 0},
        {"no floor", 2, 1, {0x8030C000, 0x8030C100}, 0, 0, 0x33},
        {"no vertices", 2, 0, {0}, 0, 1, 0x33},
        {"no display list", 2, 0, {0x8030C000, 0}, 0, 2, 0x33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlopeFakes fakes;
        fakes.mode = c.mode;
        fakes.probe_result = c.probe_result;
        Pool pool{c.blocks};
        Harness h;
        // The opacity 0x133 has to be cut to 0x33, while 0x77 goes to the mode routine as a whole
        // word.
        h.float_args(1.5f, 2.5f).args({0, 0, f32_to_bits(3.5f), 0xFFFFFF9C}).stack_args({0x133, 0x77}).sets({reg::v0}).call(func_802CE79C);
        EXPECT_EQ(h.v0(), c.want);
        ASSERT_EQ(fakes.kind.calls().size(), 1u);
        EXPECT_EQ(fakes.kind.calls()[0].a[0], 0x77u);
        EXPECT_EQ(fakes.kind.calls()[0].a[1], 0x33u);
        // The probe lies in the builder's own stack frame, so its address is learned from the
        // first call and expected again in the later ones.
        const uint32_t local = fakes.kind.calls()[0].a[2];
        const bool probes = c.mode == 1 || c.mode == 2;
        ASSERT_EQ(fakes.fill.calls().size(), probes ? 1u : 0u);
        if (probes) {
            const auto& f = fakes.fill.calls()[0];
            EXPECT_EQ(f.a, (std::array<uint32_t, 4>{local, f32_to_bits(1.5f), f32_to_bits(2.5f), f32_to_bits(3.5f)}));
            EXPECT_EQ(static_cast<int32_t>(f.stack[0]), -100);
            EXPECT_EQ(f.stack[1], c.want_fill_opacity);
        }
        ASSERT_EQ(pool.fake.calls().size(), c.want_takes);
        if (c.want_takes >= 1) {
            // 9 vertices of 16 bytes each.
            EXPECT_EQ(pool.fake.calls()[0].a[0], 144u);
        }
        if (c.want_takes >= 2) {
            // 5 display list commands of 8 bytes each.
            EXPECT_EQ(pool.fake.calls()[1].a[0], 40u);
        }
        if (c.want == 0) {
            EXPECT_TRUE(fakes.vertex.calls().empty());
            continue;
        }
        ASSERT_EQ(fakes.prepare.calls().size(), 1u);
        EXPECT_EQ(fakes.prepare.calls()[0].a[0], local);
        ASSERT_EQ(fakes.vertex.calls().size(), 9u);
        for (uint32_t i = 0; i < 9; ++i) {
            const auto& v = fakes.vertex.calls()[i];
            EXPECT_EQ(v.a[0], 0x8030C000u);
            EXPECT_EQ(v.a[1], i);
            // The by-value probe starts in a2 and a3 with offsets 0 and 4; the other ten words
            // follow on the stack from offset 8.
            EXPECT_EQ(v.a[2], 0x01010101u * 1);
            EXPECT_EQ(v.a[3], 0x01010101u * 5);
            for (uint32_t k = 0; k < 10; ++k) {
                EXPECT_EQ(v.stack[k], 0x01010101u * (4 * k + 9)) << k;
            }
            EXPECT_EQ(v.stack[10], 0u); // the trailing word at sp+0x38
        }
        ASSERT_EQ(fakes.commands.calls().size(), 1u);
        // The third argument is 0 for this nine-vertex grid and 1 for the four-vertex shadows
        // further down.
        EXPECT_EQ(fakes.commands.calls()[0].a, (std::array<uint32_t, 4>{0x8030C100, 0x8030C000, 0, 10}));
        EXPECT_EQ(call_log().back().callee, fn::func_802CE128);
    }
}

// The flags need level 15 and floor type 0 together. Selector 1 then raises both, 2 raises only
// `special`, and 3 raises none.
TEST(Group14_161, SlopeShadowLevel15) {
    struct Case {
        int16_t level, type;
        int8_t selector;
        uint8_t want_special, want_special_2;
    };
    const Case cases[] = {{15, 0, 1, 1, 1}, {15, 0, 2, 1, 0}, {15, 0, 3, 0, 0}, {15, 10, 1, 0, 0}, {14, 0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.level << " " << c.type << " " << int(c.selector));
        SlopeFakes fakes;
        // Mode 0 stops the builder after the flags, so neither a probe nor a pool has to be set
        // up.
        fakes.mode = 0;
        Harness h;
        put_s16(h, 0x8032DDF8, c.level);
        put_s16(h, floor_type, c.type);
        h.rdram.write(0x803612F0, {static_cast<uint8_t>(c.selector)});
        h.float_args(0, 0).args({0, 0, 0, 0}).stack_args({0, 0}).call(func_802CE79C, {{special_2, 8}});
        EXPECT_EQ(h.rdram.byte(special), c.want_special);
        EXPECT_EQ(h.rdram.byte(special_2), c.want_special_2);
    }
}

// The builder places four corners at half the scale around the centre, at the floor's height
// relative to the shadow's own position.
TEST(Group14_161, SquareShadow) {
    struct Case {
        const char* name;
        // A signed 16-bit value: 0xFFFD is -3. Integer division cuts toward zero, so -3 gives a
        // half of -1 and 7 gives 3.
        uint32_t scale;
        float floor;
        std::deque<uint32_t> blocks;
        uint32_t want;
        float half;
    };
    const Case cases[] = {
        {"scale 40", 40, 20.0f, {0x8030C000, 0x8030C100}, 0x8030C100, 20.0f},
        {"scale -3 halves toward zero", 0xFFFD, 20.0f, {0x8030C000, 0x8030C100}, 0x8030C100, -1.0f},
        {"scale 7", 7, 20.0f, {0x8030C000, 0x8030C100}, 0x8030C100, 3.0f},
        {"floor at the lowest height", 40, -50000.0f, {0x8030C000, 0x8030C100}, 0x8030C100, 20.0f},
        {"no floor", 40, -50000.5f, {0x8030C000, 0x8030C100}, 0, 0.0f},
        {"no display list", 40, 20.0f, {0x8030C000, 0}, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_803814B8> height{[&c](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); }};
        Fake<fn::func_802CD9EC> vertex;
        Fake<fn::func_802CE128> commands;
        Pool pool{c.blocks};
        Harness h;
        h.rdram.write_f64(0x803380F0, -50000.0);
        h.float_args(5.0f, 100.0f).args({0, 0, f32_to_bits(6.0f), c.scale}).stack_args({0x1AA}).sets({reg::v0}).call(func_802CEC04);
        EXPECT_EQ(h.v0(), c.want);
        ASSERT_EQ(height.calls().size(), 1u);
        EXPECT_EQ(height.calls()[0].f12, 5.0f);
        EXPECT_EQ(height.calls()[0].f14, 100.0f);
        EXPECT_EQ(height.calls()[0].a[2], f32_to_bits(6.0f));
        if (c.want == 0) {
            EXPECT_TRUE(vertex.calls().empty());
            // Without a floor nothing is taken. Without a list both takes were made, and the
            // vertex block is not used.
            EXPECT_EQ(pool.fake.calls().size(), c.floor < -50000.0f ? 0u : 2u);
            continue;
        }
        ASSERT_EQ(vertex.calls().size(), 4u);
        // x changes fastest here, in contrast to the rectangle test, where z does. The index
        // passed with a corner depends on this order.
        const float corners[4][2] = {{-c.half, -c.half}, {c.half, -c.half}, {-c.half, c.half}, {c.half, c.half}};
        for (uint32_t k = 0; k < 4; ++k) {
            const auto& v = vertex.calls()[k];
            // The vertex height is floor minus y, for example 20 - 100 = -80.
            EXPECT_EQ(v.a, (std::array<uint32_t, 4>{0x8030C000, k, f32_to_bits(corners[k][0]), f32_to_bits(c.floor - 100.0f)}));
            EXPECT_EQ(v.stack_words<3>(), (std::array<uint32_t, 3>{f32_to_bits(corners[k][1]), 0xAA, 1}));
        }
        ASSERT_EQ(commands.calls().size(), 1u);
        EXPECT_EQ(commands.calls()[0].a, (std::array<uint32_t, 4>{0x8030C100, 0x8030C000, 1, 10}));
    }
}

// The rectangle takes its two half sizes and a height from the caller and asks for no floor. Its
// corners pass through a turning routine first.
TEST(Group14_161, RectangleShadow) {
    // Shifting the outputs by +1000 and -1000 separates turned corners from raw ones, so a vertex
    // built from the unturned values would fail.
    Fake<fn::func_802CD280> turn{[](uint8_t* rdram, velkor_context* c) {
        swc1(rdram, gpr(c, reg::a0), bits_to_f32(gpr(c, reg::a2)) + 1000.0f);
        swc1(rdram, gpr(c, reg::a1), bits_to_f32(gpr(c, reg::a3)) - 1000.0f);
    }};
    Fake<fn::func_802CD9EC> vertex;
    Fake<fn::func_802CE128> commands;
    Pool pool{{0x8030C000, 0x8030C100}};
    Harness h;
    h.float_args(2.0f, 3.0f).args({0, 0, f32_to_bits(-7.0f), 0x1FF}).sets({reg::v0}).call(func_802CEDC0);
    EXPECT_EQ(h.v0(), 0x8030C100u);
    // The first float, 2, is the half size in z and the second, 3, the half size in x.
    const float corners[4][2] = {{-3, -2}, {-3, 2}, {3, -2}, {3, 2}};
    ASSERT_EQ(turn.calls().size(), 4u);
    ASSERT_EQ(vertex.calls().size(), 4u);
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(turn.calls()[k].a[2], f32_to_bits(corners[k][0]));
        EXPECT_EQ(turn.calls()[k].a[3], f32_to_bits(corners[k][1]));
        const auto& v = vertex.calls()[k];
        EXPECT_EQ(v.a, (std::array<uint32_t, 4>{0x8030C000, k, f32_to_bits(corners[k][0] + 1000.0f), f32_to_bits(-7.0f)}));
        EXPECT_EQ(v.stack_words<3>(), (std::array<uint32_t, 3>{f32_to_bits(corners[k][1] - 1000.0f), 0xFF, 1}));
    }
    ASSERT_EQ(commands.calls().size(), 1u);
    EXPECT_EQ(commands.calls()[0].a, (std::array<uint32_t, 4>{0x8030C100, 0x8030C000, 1, 20}));

    // From here this pool answers in place of the first one, and its second take fails.
    Pool dry{{0x8030C000, 0}};
    h.float_args(2.0f, 3.0f).args({0, 0, 0, 0}).sets({reg::v0}).call(func_802CEDC0);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(dry.fake.calls().size(), 2u); // the first block stays taken
}

// The result is 1280 minus the rounded (factor x counter) / (rate x 65536), reduced modulo 1280
// only when above 1280. With 900 and a rate of 90 / 65536 that is 1280 - 10 = 1270.
TEST(Group14_161, TextureScroll) {
    struct Case {
        int32_t index;
        uint16_t counter;
        double factor;
        float rate;
        uint32_t want;
    };
    const Case cases[] = {
        {0, 0, 1.0, 1.0f / 65536.0f, 1280},     // rounded 0
        {1, 1280, 1.0, 1.0f / 65536.0f, 0},     // exactly 1280 is not reduced
        {1, 1281, 1.0, 1.0f / 65536.0f, 1279},  // 1281 mod 1280 = 1
        {2, 2561, 1.0, 1.0f / 65536.0f, 1279},
        {0, 5, 0.5, 1.0f / 65536.0f, 1277},     // 2.5 rounds up
        {0, 3, 0.5, 1.0f / 65536.0f, 1278},     // 1.5
        {0, 900, 1.0, 90.0f / 65536.0f, 1270},  // 10
        {0, 5, 0.49999999, 1.0f / 65536.0f, 1277}, // 2.49999995 rounds to 2.5 in single first
        // (factor x 5) / 3 in double is 2.49999988079071, single 2.4999998: 2 (factor x (5 / 3) is one double step
        // higher and rounds to 2.5 in single: 3).
        {0, 5, 0x1.7ffffecccccccp+0, 3.0f / 65536.0f, 1278},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << " " << c.counter << " " << c.factor);
        Harness h;
        h.rdram.write_f64(0x80338140, c.factor);
        // The counters are 16 bytes apart, so index 2 reads 0x803612E0.
        put_s16(h, 0x803612C0 + 16 * c.index, static_cast<int16_t>(c.counter));
        // The index is the low byte alone; the extra 0x100 must have no effect.
        h.args({static_cast<uint32_t>(0x100 | c.index), f32_to_bits(c.rate)}).sets({reg::v0}).call(func_802CF5B0);
        EXPECT_EQ(h.v0(), c.want);
    }
}
