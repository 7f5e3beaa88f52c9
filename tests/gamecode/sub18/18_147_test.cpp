// Held-object release launch and contact-triggered removal.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {
// Each test plants raw fields in emulated memory by offset from obj, runs one translated routine
// with this 0x260-byte range, and reads the same fields back. The launch test checks arithmetic
// against constants planted in memory, while the contact test swaps the callees for fakes and
// checks which are called and in what order.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
} // namespace

TEST(Group18_147, LaunchedWhenLetGo) {
    struct Case {
        uint32_t held;
        float distance, d;
    };
    // The 600 and 900 rows expect the same d, which pins a cap of 600 on the distance used in the
    // launch sums. The first row is still held, so only the offsets and +0x14C are checked.
    for (const Case& c : {Case{0x80209000, 100.0f, 0.0f}, Case{0, 100.0f, 100.0f}, Case{0, 600.0f, 600.0f}, Case{0, 900.0f, 600.0f}}) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, third);
        word(h, third + 0x6C, static_cast<int32_t>(c.held));
        word(h, third + 0xC8, 0x1000);
        word(h, obj + 0xEC, 3);
        // The carry offsets are replaced (the third holds a pattern with a low byte).
        h.rdram.write_words(obj + 0x138, {0x40A00000, 0x40A00000, 0x3F800001});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80338B60, 1.25f);
        h.rdram.write_f32(0x80338B64, 0.03f);
        h.call(func_80304E28, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0x138), 80.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x13C), -50.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x140), 0.0f);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.held ? 0 : 1);
        if (c.held) {
            continue;
        }
        // Worked for distance 900: 4096 + 500 - 1.25 * 600 = 3846.
        EXPECT_EQ(s32_at(h, obj + 0xC8), trunc_w(static_cast<float>(0x1000 + 500) - 1.25f * c.d));
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 40.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.03f * c.d + 8.0f);
        EXPECT_EQ(h.rdram.word(obj + 0xEC), 0u);
    }
    // The heading truncates toward zero when it comes out negative.
    Harness h;
    plant_objects(h);
    word(h, obj + 0x68, third);
    word(h, third + 0xC8, -1000);
    h.rdram.write_f32(obj + 0x15C, 1.0f);
    h.rdram.write_f32(0x80338B60, 0.5f);
    h.call(func_80304E28, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xC8), -500); // -500.5
}

TEST(Group18_147, ContactBursts) {
    for (uint32_t status : {0x1u, 0x2u, 0x8u, 0x4u, 0x0u}) {
        Fake<fn::func_802A2320> move;
        Fake<fn::func_802A32AC> effect;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802A2348> physics;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(status));
        h.call(func_80304F74, {whole_obj});
        // Mask 0xB covers bits 0, 1 and 3, so status 0x4 alone must not burst.
        const bool bursts = (status & 0xB) != 0;
        ASSERT_EQ(effect.calls().size(), bursts ? 1u : 0u);
        if (bursts) {
            EXPECT_EQ(effect.calls()[0].a[0], 0x803329B8u);
            EXPECT_EQ(remove.calls()[0].a[0], obj);
        }
        EXPECT_EQ(physics.calls()[0].a[0], 78u);
        // The physics step must be the last callee, even on a frame that has already removed the
        // object.
        EXPECT_EQ(callee_order().back(), fn::func_802A2348);
    }
}
