// What other stretches rely on from this unit's object routines.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
constexpr uint32_t obj = 0x8033D488 + 0x260 * 44;
uint32_t bits(float f) { return f32_to_bits(f); }
} // namespace

// The shake at the current object's position: func_8027F9F0(a0, x, y, z).
TEST(Group13cContracts, ShakeAtObject) {
    for (uint32_t kind : {1u, 3u}) {
        Fake<fn::func_8027F9F0> shake;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.plant_table<float>(obj + 0xA0, {-4.5f, 8.25f, 16.0f});
        h.args({kind}).call(func_802A50FC);
        ASSERT_EQ(shake.calls().size(), 1u);
        EXPECT_EQ(shake.calls()[0].a, (std::array<uint32_t, 4>{kind, bits(-4.5f), bits(8.25f), bits(16.0f)}));
    }
}

// Flag resets and stores the callers read back.
TEST(Group13cContracts, StoresCallersReadBack) {
    Harness h;
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(0x8033D480, {0x0F});
    h.rdram.write(obj + 0x74, {0x00, 0x21});
    h.call(func_802A5498, {{0x8033D480, 4}, {obj + 0x74, 2}});
    EXPECT_EQ(h.rdram.word(0x8033D480), 0x05u);
    EXPECT_EQ(h.rdram.half(obj + 0x74), 0x01u);
    h.call(func_802C53CC, {{0x8032DF30, 4}});
    EXPECT_EQ(h.rdram.word(0x8032DF30), obj);
    h.call(func_802C6328, {{obj + 0xD8, 4}});
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD8)), -15360);
}

// The shake of mode 1 only when the object is nearer than the constant.
TEST(Group13cContracts, NearShake) {
    for (auto [distance, calls] : {std::pair{10.0f, 1u}, {2000.0f, 0u}}) {
        Fake<fn::func_802A50FC> shake;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_f32(0x80337C90, 1000.0f);
        h.rdram.write_f32(obj + 0x15C, distance);
        h.call(func_802BD8D0);
        ASSERT_EQ(shake.calls().size(), calls);
        if (calls != 0) {
            EXPECT_EQ(shake.calls()[0].a[0], 1u);
        }
    }
}

// The random offset lies in [-2000, -1000] or [1000, 2000) for any random number in [0, 1)
// (a random number of 0 gives -2000 by the steps).
TEST(Group13cContracts, RandomOffsetRange) {
    for (int i = 0; i < 16; ++i) {
        const float r = static_cast<float>(i) / 16.0f;
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, r); });
        Harness h;
        h.sets({reg::v0}).call(func_802DFE00);
        const int32_t v = static_cast<int32_t>(h.v0());
        EXPECT_TRUE((v >= -2000 && v <= -1000) || (v >= 1000 && v < 2000)) << r << " " << v;
    }
}

// The interaction description installed and a hit cleared.
TEST(Group13cContracts, PathObjectHitbox) {
    Fake<fn::func_802A34A4> install;
    Harness h;
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(obj + 0x134, {0x8001});
    h.call(func_802F0B7C, {{obj + 0x134, 4}});
    ASSERT_EQ(install.calls().size(), 1u);
    EXPECT_EQ(install.calls()[0].a[0], obj);
    EXPECT_EQ(install.calls()[0].a[1], 0x80332764u);
    EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
}
