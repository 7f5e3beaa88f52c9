// Roaming object with held, thrown and landing states.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

#include <algorithm>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Tests an object that roams on its own in state 0, is held by its owner in state 1 and flies in
// state 2 until it lands and roams again. The word at +0x68 names the owner, which may be the
// object itself; a separate owner keeps a count at its +0xF4 that goes down when the object is
// removed or hits something in flight. One call is made per case, and the status bits at +0xEC
// stand for what the faked physics would have reported.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

} // namespace

// Strays are removed strictly beyond the limit, so 1000.5 goes and 1000.0 stays. The object that
// owns itself stays even at 9000. v0 = 0 tells the caller that the object was removed.
TEST(Group18_142, GuardRemovesStrays) {
    struct Case {
        uint32_t owner;
        float distance;
        uint32_t v0;
    };
    for (const Case& c : {Case{third, 1000.5f, 0}, Case{third, 1000.0f, 1}, Case{obj, 9000.0f, 1}}) {
        Fake<fn::func_802A0568> remove;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, static_cast<int32_t>(c.owner));
        word(h, third + 0xF4, 3);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80338AE0, 1000.0f);
        h.sets({reg::v0}).call(func_80302358, {{third + 0xF4, 4}});
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(s32_at(h, third + 0xF4), c.v0 ? 3 : 2);
        ASSERT_EQ(remove.calls().size(), c.v0 ? 0u : 1u);
        if (!c.v0) {
            EXPECT_EQ(remove.calls()[0].a[0], obj);
        }
    }
}

TEST(Group18_142, Roams) {
    struct Case {
        uint32_t status, flags;
        uint32_t arrived;
        // turning is planted at +0x100 and wait at +0xF4. While turning is set and the still
        // callee answers 1, the wait stands at 5 and no turn toward the target is made.
        int32_t turning, wait;
        uint32_t at_wall;
        uint32_t hit;
        uint32_t speed_call; // 1 = speeding up, 2 = slowing, 0 = none
        int32_t heading_after, target_after, wait_after, turning_after;
        bool turned;
    };
    // heading 0x1000, D4 0x3000, target 0x2000
    const Case cases[] = {
        {0x1, 0x8, 0, 0, 5, 0, 0, 1, 0x1000, 0x2000, 4, 0, true},
        {0x2, 0x0, 1, 0, 0, 0, 0, 2, 0x3000, 0x3000 + 0x2000, 150, 0, true},
        {0x1, 0x0, 0, 1, 5, 0, 0, 2, 0x1000, 0x2000, 5, 1, false},
        {0x1, 0x8, 0, 0, 5, 1, 0, 1, 0x1000, 0x2000, 5, 1, false},
        {0x0, 0x0, 0, 0, 5, 0, 1, 0, 0x1000, 0x2000, 5, 0, false},
    };
    // Bit 0x8 of the flags selects speeding up, and a clear bit slows down. Bits 0x1 and 0x2 of
    // the status both allow this ground work; with neither set, as in the last row, no speed or
    // turn call is made.
    for (const Case& c : cases) {
        Fake<fn::func_802A2320> status;
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802FA5D0> speed(returns(c.arrived));
        Fake<fn::func_802FB0CC> still(returns(1));
        Fake<fn::func_802FB01C> wall(returns(c.at_wall));
        Fake<fn::func_80383D1C> side(returns(1));
        Fake<fn::func_802FA964> range(returns(150));
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802A3268> mirror(returns(0x7777));
        Fake<fn::func_802A2348> physics;
        Fake<fn::func_802FB518> hit(returns(c.hit));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, obj);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x8C, static_cast<int32_t>(c.flags));
        word(h, obj + 0x100, c.turning);
        word(h, obj + 0xF4, c.wait);
        word(h, obj + 0xC8, 0x1000);
        word(h, obj + 0xD4, 0x3000);
        word(h, obj + 0xF8, 0x2000);
        word(h, obj + 0x14C, 0);
        // These are +0xB0 = 8 and +0xB8 = 4. A hit scales them by the constants planted below: 8 x
        // -1 = -8 for the vertical speed and 4 x 0.5 = 2 for the forward speed.
        floats(h, obj + 0xB0, {8.0f, 0.0f, 4.0f});
        h.rdram.write_f32(0x80338AE4, 0.25f);
        h.rdram.write_f32(0x80338AE8, 0.5f);
        h.rdram.write_f32(0x80338AEC, -1.0f);
        h.call(func_803023E4, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), -17.0f);
        EXPECT_EQ(anim.calls()[0].a[0], 0u);
        ASSERT_EQ(speed.calls().size(), c.speed_call ? 1u : 0u);
        if (c.speed_call == 1) {
            EXPECT_EQ(speed.calls()[0].f12, 1.0f);
            EXPECT_EQ(speed.calls()[0].f14, 0.25f);
        } else if (c.speed_call == 2) {
            EXPECT_EQ(speed.calls()[0].f12, 0.0f);
            EXPECT_EQ(speed.calls()[0].f14, 1.0f);
        }
        EXPECT_EQ(s32_at(h, obj + 0xC8), c.heading_after);
        // The new target is built on the heading after it has taken the value of +0xD4, so the
        // second row gives 0x3000 + 0x2000 = 0x5000; the old heading would give 0x3000.
        EXPECT_EQ(s32_at(h, obj + 0xF8), c.target_after);
        EXPECT_EQ(s32_at(h, obj + 0xF4), c.wait_after);
        EXPECT_EQ(s32_at(h, obj + 0x100), c.turning_after);
        if (c.turning != 0 && (c.status & 3) != 0) {
            ASSERT_EQ(still.calls().size(), 1u);
            EXPECT_EQ(still.calls()[0].a[0], 0x2000u);
            EXPECT_EQ(still.calls()[0].a[1], 128u);
        }
        ASSERT_EQ(range.calls().size(), c.wait_after == 150 ? 1u : 0u); // a new wait of 100 to 199 frames
        if (!range.calls().empty()) {
            EXPECT_EQ(range.calls()[0].a[0], 100u);
            EXPECT_EQ(range.calls()[0].a[1], 100u);
        }
        ASSERT_EQ(turn.calls().size(), c.turned ? 1u : 0u);
        if (c.turned) {
            EXPECT_EQ(turn.calls()[0].a[0], static_cast<uint32_t>(c.target_after));
            EXPECT_EQ(turn.calls()[0].a[1], 128u);
        }
        EXPECT_EQ(physics.calls()[0].a[0], static_cast<uint32_t>(-78));
        EXPECT_EQ(hit.calls()[0].a, (std::array<uint32_t, 4>{0x80332954, 3, 0x80332964, hit.calls()[0].a[3]}));
        if (c.hit) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 2.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), -8.0f);
            EXPECT_EQ(h.rdram.word(obj + 0xEC), 0u);
            EXPECT_EQ(h.rdram.word(obj + 0x130), 0x200000u);
        } else {
            EXPECT_EQ(h.rdram.word(obj + 0x130), 256u);
        }
        // Slowing to a full stop sets the 0x8 bit again, so that the next call can speed up.
        if (c.flags == 0 && c.arrived) {
            EXPECT_EQ(h.rdram.word(obj + 0x8C), 0x8u);
        }
    }
    // In the air a wall turns it.
    Fake<fn::func_802A2320> status;
    Fake<fn::func_8029F4B4> anim;
    Fake<fn::func_802A3268> mirror(returns(0x7777));
    Fake<fn::func_802A2348> physics;
    Fake<fn::func_802FB518> hit(returns(0));
    Harness h;
    plant_objects(h);
    word(h, obj + 0x68, obj);
    // Status 0x200 has neither ground bit, so the speed and turn callees are not reached and need
    // no fakes here.
    word(h, obj + 0xEC, 0x200);
    h.call(func_803023E4, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xC8), 0x7777);
}

// The owner's +0x6C decides: while it is nonzero the object stays held, and 0 sends it into state
// 2. The offsets at +0x138 to +0x140 are written in both cases.
TEST(Group18_142, HeldThenThrown) {
    for (uint32_t held : {0x80209000u, 0u}) {
        Fake<fn::func_8029F4B4> anim;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, third);
        word(h, third + 0x6C, static_cast<int32_t>(held));
        word(h, third + 0xD4, 0x5000);
        word(h, third + 0xC8, 0x1000);
        h.rdram.write_f32(third + 0xB8, 8.0f);
        word(h, obj + 0x14C, 1);
        word(h, obj + 0xEC, 3);
        // The angle is the owner's +0xD4 less its heading, 0x5000 - 0x1000 = 0x4000. The planted
        // cosine of 0.25 keeps the owner's share visible: 8 x 0.25 + 10 = 12.
        sine_at(h, 0x4000, 1.0f, 0.25f);
        h.call(func_8030267C, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), 15.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x138), -50.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x13C), 35.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x140), -100.0f);
        EXPECT_EQ(s32_at(h, obj + 0x14C), held ? 1 : 2);
        if (!held) {
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x5000);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 8.0f * 0.25f + 10.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 30.0f);
            EXPECT_EQ(h.rdram.word(obj + 0xEC), 0u);
        }
    }
}

// Landing returns the object to state 0 without touching the owner's count. A hit in flight lowers
// that count from 3 to 2 but does not change the state here.
TEST(Group18_142, ThrownUntilItLands) {
    struct Case {
        uint32_t status, owner, hit;
        int32_t state, owner_count;
        bool landed;
    };
    for (const Case& c : {Case{0x1, third, 0, 0, 3, true}, Case{0x200, third, 1, 2, 2, false}, Case{0x0, obj, 1, 2, 3, false}}) {
        Fake<fn::func_802A2320> status;
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_8029F59C> table;
        Fake<fn::func_802A3268> mirror(returns(0x7777));
        Fake<fn::func_802A2348> physics;
        Fake<fn::func_802FB938> hit(returns(c.hit));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, static_cast<int32_t>(c.owner));
        word(h, third + 0xF4, 3);
        word(h, obj + 0xF4, 9); // a self-owned object does not count itself down
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x14C, 2);
        word(h, obj + 0xD0, 0x100);
        h.call(func_803027AC, {whole_obj, {third + 0xF4, 4}});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(s32_at(h, third + 0xF4), c.owner_count);
        EXPECT_EQ(s32_at(h, obj + 0xF4), 9);
        if (c.landed) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50591081u);
            EXPECT_EQ(model.calls()[0].a[0], 86u);
            EXPECT_EQ(table.calls()[0].a, (std::array<uint32_t, 4>{obj, 0x05016EAC, 0, table.calls()[0].a[3]}));
            // The sound, the second appearance, then its animation table.
            const std::vector<uint32_t> order = callee_order();
            const auto at = std::find(order.begin(), order.end(), fn::func_802CA1E0);
            // Stops the test if the sound was not found or fewer than three calls remain, since at
            // + 3 would otherwise run past the end of the list.
            ASSERT_GE(std::distance(at, order.end()), 3);
            EXPECT_EQ(std::vector<uint32_t>(at, at + 3),
                      (std::vector<uint32_t>{fn::func_802CA1E0, fn::func_802A04C0, fn::func_8029F59C}));
            EXPECT_EQ(h.rdram.f32(obj + 0xDC), -17.0f);
            EXPECT_EQ(s32_at(h, obj + 0xD0), 0);
        } else {
            EXPECT_EQ(h.rdram.f32(obj + 0xDC), 15.0f);
            // In flight the pitch drops by 0x2000 a call, from 0x100 to -0x1F00; landing sets it
            // to 0 instead.
            EXPECT_EQ(s32_at(h, obj + 0xD0), 0x100 - 0x2000);
            EXPECT_EQ(s32_at(h, obj + 0xC8), c.status & 0x200 ? 0x7777 : 0);
        }
        EXPECT_EQ(hit.calls()[0].a[0], 0x80332954u);
        // The callee is given the state after landing, 0, so the state is changed before this
        // call.
        EXPECT_EQ(hit.calls()[0].a[1], static_cast<uint32_t>(c.state));
    }
}
