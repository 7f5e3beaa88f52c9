// What the other subsystems' callers expect of the object routines, the matrix routines
// and the wall test.
#include "object_lists.h"

#include <array>
#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t cur = 0x80300000;

struct Current : Harness {
    Current() { rdram.write_words(current_object, {cur}); }
};

using M4 = std::array<std::array<double, 4>, 4>;

M4 multiply(const M4& a, const M4& b) {
    M4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// A rigid transform for row vectors: rotation by `turn` radians about axis `axis` (0 x, 1 y), then `t`.
M4 rigid(int axis, double turn, std::array<double, 3> t) {
    const double c = std::cos(turn), s = std::sin(turn);
    M4 m{};
    if (axis == 0) {
        m = {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
    } else {
        m = {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
    }
    for (int k = 0; k < 3; ++k) m[3][k] = t[k];
    return m;
}

M4 rigid_inverse(const M4& m) {
    M4 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) r[3][j] -= m[3][k] * r[k][j];
    }
    r[3][3] = 1.0;
    return r;
}

void plant(Harness& h, uint32_t at, const M4& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) h.rdram.write_f32(at + 16 * i + 4 * j, static_cast<float>(m[i][j]));
}

} // namespace

TEST(Contracts13, MatrixRelativeToARigidTransform) {
    constexpr uint32_t out = 0x80310000, a = 0x80310100, b = 0x80310200;
    const M4 world = rigid(0, M_PI / 4, {10.0, -5.0, 7.0});
    const M4 frame = rigid(1, M_PI / 6, {1.0, 2.0, 3.0});
    const M4 expected = multiply(world, rigid_inverse(frame));
    Harness h;
    plant(h, a, world);
    plant(h, b, frame);
    h.args({out, a, b}).call(func_8029DE80, {{out, 64}});
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(h.rdram.f32(out + 16 * i + 4 * j), expected[i][j], 1e-5) << i << j;
        }
    }
    EXPECT_EQ(h.rdram.f32(out + 60), 1.0f);
}

// The limiting count is planted at both addresses that the descriptions name for it.
TEST(Contracts13, BurstSpawnsItsCountOfChildrenWithTheParameterUnlessObjectsAreMany) {
    constexpr uint32_t record = 0x80320000;
    struct Row {
        int8_t count;
        int16_t objects;
        size_t spawned;
    };
    for (const Row& row : {Row{12, 100, 12}, Row{12, 151, 10}, Row{5, 200, 5}, Row{12, 211, 0}, Row{0, 0, 0},
                           Row{-3, 0, 0}}) {
        std::vector<uint32_t> children;
        Fake<fn::func_8029EDCC> spawn([&](uint8_t*, velkor_context* ctx) {
            children.push_back(0x80330000 + 0x400 * static_cast<uint32_t>(children.size()));
            returns(ctx, children.back());
        });
        Fake<fn::func_80383CB4> fraction([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.5f); });
        Fake<fn::func_80383BB0> random([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x1234); });
        Fake<fn::func_8029F3D0> scale;
        Current h;
        h.rdram.plant_table<int16_t>(0x80361168, {row.objects, row.objects});
        h.rdram.write(record, {0xFE, static_cast<uint8_t>(row.count), 0x6B, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        h.rdram.plant_table<float>(record + 0x0C, {1.0f, 1.0f});
        h.args({record}).call(func_802A32AC, {{0x80330000, 0x400 * 12}});
        ASSERT_EQ(spawn.calls().size(), row.spawned) << int(row.count) << " " << row.objects;
        for (size_t k = 0; k < children.size(); ++k) {
            EXPECT_EQ(spawn.calls()[k].a[0], cur);
            EXPECT_EQ(spawn.calls()[k].a[1], 0x6Bu);
            EXPECT_EQ(spawn.calls()[k].a[2], 0x130007DCu);
            EXPECT_EQ(h.rdram.word(children[k] + 0x144), 0xFFFFFFFEu);
        }
    }
}

namespace {

// Release: the object leaves processing (+0x74 = 0), as its service entry says.
void release(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }

} // namespace

TEST(Contracts13, EventCheckAnswersTheHandledEventAndBreaksOnTheDefeatedOne) {
    constexpr uint32_t table = 0x80320000;
    struct Row {
        uint32_t events, reset;
        uint32_t v0;
        bool breaks;
    };
    for (const Row& row : {Row{0, 0, 0, false}, Row{0x8000, 0, 1, false}, Row{0x8000 | 0x4000, 0, 0, true},
                           Row{0x4000, 1, 0, false}, Row{0x8001, 1, 1, false}}) {
        Fake<fn::func_802A34A4> apply;
        Fake<fn::func_802A37AC> effect;
        Fake<fn::func_802A1B8C> spawn;
        Fake<fn::func_802A0568> remove(release);
        Fake<fn::func_802CA144> reward;
        Current h;
        h.rdram.write_words(cur + 0x134, {row.events});
        h.rdram.write_words(cur + 0x198, {6});
        h.rdram.plant_table<uint16_t>(cur + 0x74, {0x0101});
        h.args({table, 0x12345678, row.reset}).sets({reg::v0}).call(func_802A4360,
                                                                     {{cur + 0x134, 4}, {cur + 0x198, 4}, {cur + 0x74, 2}});
        EXPECT_EQ(h.v0(), row.v0) << std::hex << row.events;
        EXPECT_EQ(h.rdram.word(cur + 0x134), 0u);
        ASSERT_EQ(apply.calls().size(), 1u);
        EXPECT_EQ(apply.calls()[0].a[0], cur);
        EXPECT_EQ(apply.calls()[0].a[1], table);
        EXPECT_EQ(h.rdram.word(cur + 0x198), row.reset != 0 ? 0u : 6u);
        EXPECT_EQ(effect.calls().size(), row.breaks ? 1u : 0u);
        EXPECT_EQ(h.rdram.half(cur + 0x74), row.breaks ? 0u : 0x0101u);
        ASSERT_EQ(spawn.calls().size(), row.breaks ? 1u : 0u);
        ASSERT_EQ(reward.calls().size(), row.breaks ? 1u : 0u);
        if (row.breaks) {
            EXPECT_EQ(spawn.calls()[0].a[0], cur);
            EXPECT_EQ(spawn.calls()[0].a[1], 6u);
            EXPECT_EQ(spawn.calls()[0].a[2], f32_to_bits(20.0f));
            EXPECT_EQ(reward.calls()[0].a[0], 0x12345678u);
        }
    }
}

TEST(Contracts13, BreakUpMakesItsEffectsReleasesAndRewardsByMode) {
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        Fake<fn::func_802AAE8C> burst;
        Fake<fn::func_802AE0CC> shards;
        Fake<fn::func_802A0568> remove(release);
        Fake<fn::func_802A1B8C> coins;
        Fake<fn::func_802A1B34> spread;
        Current h;
        h.rdram.write_words(cur + 0x198, {5});
        h.rdram.plant_table<uint16_t>(cur + 0x74, {0x0101});
        h.float_args(150.0f).args({0, mode}).call(func_802A4440, {{cur + 0x74, 2}});
        ASSERT_EQ(burst.calls().size(), 1u);
        EXPECT_EQ(burst.calls()[0].a[0], 0u);
        EXPECT_EQ(burst.calls()[0].a[1], 0u);
        EXPECT_EQ(burst.calls()[0].a[2], f32_to_bits(150.0f));
        ASSERT_EQ(shards.calls().size(), 1u);
        EXPECT_EQ(shards.calls()[0].a, (std::array<uint32_t, 4>{30, 138, f32_to_bits(3.0f), 4}));
        EXPECT_EQ(h.rdram.half(cur + 0x74), 0u);
        ASSERT_EQ(coins.calls().size(), mode == 1 ? 1u : 0u);
        ASSERT_EQ(spread.calls().size(), mode == 2 ? 1u : 0u);
        if (mode == 1) {
            EXPECT_EQ(coins.calls()[0].a[0], cur);
            EXPECT_EQ(coins.calls()[0].a[1], 5u);
            EXPECT_EQ(coins.calls()[0].a[2], f32_to_bits(20.0f));
        }
        if (mode == 2) {
            EXPECT_EQ(spread.calls()[0].a, (std::array<uint32_t, 4>{cur, 5, f32_to_bits(20.0f), 150}));
        }
    }
}
