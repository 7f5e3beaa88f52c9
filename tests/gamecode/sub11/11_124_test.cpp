// Animator update.
#include "scene_test_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::b;
using scene_test::plant_group;

namespace {

constexpr uint32_t animator = 0x80300000;
constexpr uint32_t objects = 0x80301000;
constexpr uint32_t tables = 0x80302000;
constexpr uint32_t entries = 0x80303000;
constexpr uint32_t data = 0x80304000;
constexpr Range writable{animator, 0x100};


// An animator of one entry (frames, kind) over the given objects, at a frame position.
struct Animator {
    Harness h;
    FatalTrap trap;
    // The fake also stores the selected object in the current-object word, as later steps of the
    // update may read it from there.
    Fake<fn::func_80186C84> select{[](uint8_t* rdram, velkor_context* ctx) { sw(rdram, 0x801A83E4, gpr(ctx, reg::a0)); }};
    struct Blend {
        std::array<float, 9> a, b;
        float t;
    };
    std::vector<Blend> blends;
    // Both frames are copied during the call, because they may lie in scratch memory that the next
    // blend overwrites. The blend factor arrives in a2 as raw float bits.
    Fake<fn::func_8017F564> blend{[this](uint8_t* rdram, velkor_context* ctx) {
        Blend x{};
        for (uint32_t i = 0; i < 9; ++i) {
            x.a[i] = lwc1(rdram, gpr(ctx, reg::a0) + 4 * i);
            x.b[i] = lwc1(rdram, gpr(ctx, reg::a1) + 4 * i);
        }
        x.t = bits_to_f32(gpr(ctx, reg::a2));
        blends.push_back(x);
    }};
    Fake<fn::func_8018B3A4> matrix;
    Animator(int32_t frames, int32_t kind, float position, std::vector<uint32_t> animated = {0x80310000}) {
        h.rdram.write_words(animator + 0x14, {objects, tables});
        h.rdram.write_f32(animator + 0x28, position);
        plant_group(h.rdram, objects, animated);
        plant_group(h.rdram, tables, {entries});
        h.rdram.write_words(entries, {static_cast<uint32_t>(frames), static_cast<uint32_t>(kind), data});
        // This 0.5 agrees with the halving that the halfword tests expect for the first three
        // angle values and the like: 10 becomes 5.
        h.rdram.write_f32(0x801B5E98, 0.5f);
    }
    // The last range covers two objects spaced 0x100 apart, from 0x80310000 up to 0x803101FF.
    void run() { h.args({animator}).call(func_8017F704, {writable, {0x801A83E4, 4}, {0x80310000, 0x200}}); }
};

// Kind-2 frames of nine floats: frame i holds 100 i + j.
void plant_float_frames(gvda::testing::Rdram& rdram, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        for (uint32_t j = 0; j < 9; ++j) {
            rdram.write_f32(data + 36 * static_cast<uint32_t>(i) + 4 * j, static_cast<float>(100 * i + static_cast<int32_t>(j)));
        }
    }
}

} // namespace

// Positions count from 1 while frames count from 0. At 3.25 the whole part 3 gives i0 = 2 and i1 =
// 3, and the remainder 0.25 is the blend factor. At 10.0, the last frame of ten, i1 wraps to 0.
TEST(Group11_124, ThePositionPicksTwoFramesAndABlend) {
    struct Case {
        float position, stored;
        int32_t i0, i1;
        float t;
    };
    const Case cases[] = {
        {3.25f, 3.25f, 2, 3, 0.25f},
        {9.25f, 9.25f, 8, 9, 0.25f}, // the next frame N itself is not past N
        {10.5f, 1.0f, 0, 1, 0.0f}, // above N: back to 1.0
        {11.0f, 1.0f, 0, 1, 0.0f},
        {-0.5f, 10.0f, 9, 0, 0.0f},
        {10.0f, 10.0f, 9, 0, 0.0f},
        {0.0f, 0.0f, -1, 0, 0.0f}, // 0.0 is kept: the record before the data is frame i0
        {0.75f, 0.75f, -1, 0, 0.75f},
    };
    for (const Case& c : cases) {
        Animator a(10, 2, c.position);
        plant_float_frames(a.h.rdram, 11);
        // Positions below 1 give i0 = -1, whose record starts 36 bytes before data. Planting -100
        // there fits the 100 * i0 check.
        a.h.rdram.write_f32(data - 36, -100.0f);
        a.run();
        EXPECT_EQ(a.h.rdram.f32(animator + 0x28), c.stored);
        ASSERT_EQ(a.blends.size(), 1u);
        EXPECT_EQ(a.blends[0].a[0], static_cast<float>(100 * c.i0)) << c.position;
        EXPECT_EQ(a.blends[0].b[0], static_cast<float>(100 * c.i1)) << c.position;
        EXPECT_EQ(a.blends[0].t, c.t);
        EXPECT_EQ(a.select.calls()[0].a[0], 0x80310000u);
    }
}

TEST(Group11_124, AnAttachedAnimatorTakesItsPositionAndEntryFromItsTarget) {
    Animator a(10, 2, 0.0f);
    plant_float_frames(a.h.rdram, 11);
    constexpr uint32_t target = 0x80305000;
    // The word at +0x44 links the target, whose +0x20 selects entry 1. The expected position 4.5
    // equals 9.0 / 2.0, from the target's +0x28 and +0x24, and replaces the 0.0 passed to the
    // constructor.
    a.h.rdram.write_words(animator + 0x44, {target});
    a.h.rdram.write_words(target + 0x20, {1});
    a.h.rdram.write_f32(target + 0x24, 2.0f);
    a.h.rdram.write_f32(target + 0x28, 9.0f);
    // Entry 1 lies 12 bytes after entry 0. Its ten frames start one frame into the data, which is
    // why eleven are planted.
    a.h.rdram.write_words(entries + 12, {10, 2, data + 36}); // entry 1: the frames shifted by one
    a.run();
    EXPECT_EQ(a.h.rdram.f32(animator + 0x28), 4.5f);
    ASSERT_EQ(a.blends.size(), 1u);
    EXPECT_EQ(a.blends[0].a[0], 400.0f); // entry 1's frame 3 is frame 4 of the data
    EXPECT_EQ(a.blends[0].t, 0.5f);
}

TEST(Group11_124, TheRoutineRunsFirstAndAnInactiveEntryAppliesNothing) {
    Animator a(10, 0, 2.0f);
    a.h.rdram.write_words(animator + 0x48, {0x80200000});
    IndirectFake routine(0x80200000);
    a.run();
    ASSERT_EQ(routine.calls().size(), 1u);
    EXPECT_EQ(routine.calls()[0].a[0], animator);
    EXPECT_TRUE(a.select.calls().empty());
    EXPECT_EQ(a.h.rdram.f32(animator + 0x28), 2.0f);
    // With the kind now 2, which does blend, the null object list is the one reason left for
    // nothing to be applied.
    a.h.rdram.write_words(animator + 0x14, {0});
    a.h.rdram.write_words(entries + 4, {2});
    a.run();
    EXPECT_EQ(routine.calls().size(), 2u); // it runs before the list is looked at
    EXPECT_TRUE(a.blends.empty());
}

TEST(Group11_124, MatrixFramesAreIndexedByTheWholePosition) {
    Animator a(10, 1, 2.75f, {0x80310000, 0x80310100});
    a.run();
    ASSERT_EQ(a.matrix.calls().size(), 2u);
    // Kind 1 uses the whole part directly: 2.75 gives index 2, and 2 * 64 bytes is 128. The
    // fraction is dropped, and each of the two objects gets its own matrix call.
    EXPECT_EQ(a.matrix.calls()[0].a[0], data + 128);
    EXPECT_EQ(a.select.calls()[1].a[0], 0x80310100u);
    // Kind 9: the first frame's matrix and its three floats to the scale setter.
    Animator nine(4, 9, 2.5f);
    Fake<fn::func_80189240> setter;
    // A kind-9 record is 76 bytes, a 64-byte matrix followed by three floats. Unlike kind 1 it
    // subtracts one, so 2.5 selects index 1, at data + 76.
    plant_vec3(nine.h.rdram, data + 76 + 0x40, 1, 2, 3);
    nine.run();
    EXPECT_EQ(nine.matrix.calls()[0].a[0], data + 76);
    ASSERT_EQ(setter.calls().size(), 1u);
    EXPECT_EQ(setter.calls()[0].f12, 1.0f);
    EXPECT_EQ(setter.calls()[0].f14, 2.0f);
    EXPECT_EQ(setter.calls()[0].a[2], b(3));
}

TEST(Group11_124, HalfwordFramesAreDecodedAndScaled) {
    Animator a(4, 3, 1.5f);
    for (uint32_t i = 0; i < 18; ++i) {
        // Nine halfwords form a frame, written high byte first. The second frame is negative to
        // check sign extension, and its odd values check that halving keeps the fraction: -9
        // becomes -4.5.
        const int16_t v = static_cast<int16_t>(i < 9 ? i * 2 : -static_cast<int32_t>(i));
        a.h.rdram.write(data + 2 * i, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
    a.run();
    ASSERT_EQ(a.blends.size(), 1u);
    // The first six values are halved and the last three are not: halfword 5 holds 10 and gives 5,
    // while halfword 6 holds 12 and stays 12.
    EXPECT_EQ(a.blends[0].a, (std::array<float, 9>{0, 1, 2, 3, 4, 5, 12, 14, 16}));
    EXPECT_EQ(a.blends[0].b, (std::array<float, 9>{-4.5f, -5, -5.5f, -6, -6.5f, -7, -15, -16, -17}));
}

TEST(Group11_124, OwnTriplesJoinTheFrameData) {
    struct Case {
        int32_t kind;
        uint32_t frame_bytes;
        std::array<float, 9> a;
    };
    // Own scale (1, 2, 3), own position (4, 5, 6), own angles (7, 8, 9); data halfwords 10, 20, ...
    const Case cases[] = {
        {6, 6, {1, 2, 3, 5, 10, 15, 4, 5, 6}},
        {7, 6, {1, 2, 3, 7, 8, 9, 10, 20, 30}},
        {8, 12, {1, 2, 3, 5, 10, 15, 40, 50, 60}},
    };
    for (const Case& c : cases) {
        Animator a(4, c.kind, 1.0f);
        Fake<fn::func_80188030> scale([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t to = gpr(ctx, reg::a0);
            swc1(rdram, to, 1);
            swc1(rdram, to + 4, 2);
            swc1(rdram, to + 8, 3);
        });
        Fake<fn::func_80187480> position([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t to = gpr(ctx, reg::a0);
            swc1(rdram, to, 4);
            swc1(rdram, to + 4, 5);
            swc1(rdram, to + 8, 6);
        });
        Fake<fn::func_80187608> angles([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t to = gpr(ctx, reg::a0);
            swc1(rdram, to, 7);
            swc1(rdram, to + 4, 8);
            swc1(rdram, to + 8, 9);
        });
        // Twelve halfwords are enough for two frames of the largest kind, 8, and the highest
        // value, 120, still fits in the low byte.
        for (uint32_t i = 0; i < 12; ++i) {
            a.h.rdram.write(data + 2 * i, {0, static_cast<uint8_t>(10 * (i + 1))});
        }
        a.run();
        ASSERT_EQ(a.blends.size(), 1u);
        EXPECT_EQ(a.blends[0].a, c.a) << c.kind;
        EXPECT_EQ(scale.calls().size(), 2u); // once for each frame
        // Frame 1 starts at halfword 3 for kind 6, 40 / 2 = 20, and at halfword 6 for kind 8, 70 /
        // 2 = 35. Kind 7 takes this slot from the object's own angles.
        EXPECT_EQ(a.blends[0].b[3], c.kind == 7 ? 7.0f : (c.kind == 6 ? 20.0f : 35.0f));
    }
}

TEST(Group11_124, AFixedMatrixFromThreeTriples) {
    Animator a(4, 4, 2.0f);
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_8019429C> first;
    Fake<fn::func_80194360> second;
    Fake<fn::func_80194424> third;
    a.run();
    // The matrix address is chosen by the code under test, so it is taken from the first call and
    // then compared with the later ones.
    const uint32_t m = identity.calls()[0].a[0];
    EXPECT_EQ(first.calls()[0].a[0], m);
    // The triples are read from the start of the data, 12 bytes apart, although the position is
    // 2.0.
    EXPECT_EQ(first.calls()[0].a[1], data);
    EXPECT_EQ(second.calls()[0].a[1], data + 12);
    EXPECT_EQ(third.calls()[0].a[1], data + 24);
    EXPECT_EQ(a.matrix.calls()[0].a[0], m);
}

TEST(Group11_124, PairsAndUnknownKinds) {
    Animator a(4, 5, 2.5f, {0x80310000, 0x80310100});
    Fake<fn::func_8017F544> pair;
    a.run();
    // Kind 5 makes one call for both objects and passes the position with its fraction. A third
    // object is fatal.
    ASSERT_EQ(pair.calls().size(), 1u);
    EXPECT_EQ(pair.calls()[0].a[1], 0x80310000u);
    EXPECT_EQ(pair.calls()[0].a[2], 0x80310100u);
    EXPECT_EQ(pair.calls()[0].f12, 2.5f);
    Animator three(4, 5, 2.5f, {0x80310000, 0x80310100, 0x80310200});
    EXPECT_FATAL(three.run(), 0x801B5C48);
    // 10 lies between the handled kinds 9 and 11, 12 is just above them, and -1 is below zero.
    for (const int32_t kind : {10, 12, -1}) {
        Animator bad(4, kind, 2.0f);
        EXPECT_FATAL(bad.run(), 0x801B5C64);
    }
}

TEST(Group11_124, Kind11PlacesOnlyCameras) {
    for (const uint32_t kind : {0x200u, 0x4u}) {
        Animator a(4, 11, 2.0f);
        // The object's own kind at +0x0C decides here: 0x200 gets the values, 0x4 is left
        // untouched.
        a.h.rdram.write_words(0x8031000C, {kind});
        const int16_t v[12] = {100, -200, 300, 4, 5, -6, 7, 8, 9, 10, 11, 12};
        for (uint32_t i = 0; i < 12; ++i) {
            // A record is six halfwords, 12 bytes, so position 2.0 selects index 1 at data + 12.
            // The last six values fill the next record, and reading that one by mistake would give
            // 7, 8, 9.
            a.h.rdram.write(data + 12 + 2 * i, {static_cast<uint8_t>(v[i] >> 8), static_cast<uint8_t>(v[i])});
        }
        a.run();
        if (kind == 0x200) {
            EXPECT_EQ(vec3_at(a.h.rdram, 0x80310014), (std::array<float, 3>{100, -200, 300}));
            // The second triple is stored unscaled at +0x34, unlike the halved angles of kinds 3,
            // 6 and 8.
            EXPECT_EQ(vec3_at(a.h.rdram, 0x80310034), (std::array<float, 3>{4, 5, -6}));
        } else {
            EXPECT_EQ(vec3_at(a.h.rdram, 0x80310014), (std::array<float, 3>{0, 0, 0}));
        }
    }
}
