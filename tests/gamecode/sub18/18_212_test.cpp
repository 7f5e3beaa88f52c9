// Object carried and thrown by its parent: states 0 to 2.
#include "object_fixture.h"

#include <bit>
#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::call_log;
using gvda::testing::Fake;

namespace {

constexpr uint32_t parent = third;
constexpr uint32_t other_obj = 0x80203000;

// Links obj to its parent through the pointer at 0x68 and plants the factor that the throw
// multiplies by the distance: 0.0625 x 800 - 20 gives the 30.0 expected of the longest throws.
void plant(Harness& h) {
    plant_objects(h);
    word(h, obj + 0x68, static_cast<int32_t>(parent));
    h.rdram.write_f32(0x80338BE8, 0.0625f);
}

} // namespace

TEST(Group18_212, WaitsUntilTheParentHoldsIt) {
    // Another object or null in the parent's word at 0x6C must leave state 0 and the three planted
    // floats as they were, so the pick-up depends on equality with obj, not on a non-zero word.
    for (const uint32_t held : {obj, other_obj, 0u}) {
        Fake<fn::func_802A2644> move;
        Harness h;
        plant(h);
        word(h, parent + 0x6C, static_cast<int32_t>(held));
        floats(h, obj + 0x138, {1.0f, 2.0f, 3.0f});
        h.call(func_80308F08, {{obj, 0x260}});
        // The move call is expected once in both outcomes, so waiting does not suppress it.
        EXPECT_EQ(move.calls().size(), 1u);
        const bool picked = held == obj;
        EXPECT_EQ(s32_at(h, obj + 0x14C), picked ? 1 : 0);
        EXPECT_EQ(h.rdram.f32(obj + 0x138), picked ? 190.0f : 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x13C), picked ? -38.0f : 2.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x140), picked ? -38.0f : 3.0f);
    }
}

TEST(Group18_212, ReleaseLaunchesTowardPOnlyWhenTheParentThrows) {
    struct Case {
        std::string name;
        uint32_t held;
        int32_t parent_state;
        float distance;
        // Truncation comes after the subtraction: for 100.3 the yaw is 8096 - 401.2 = 7694.8,
        // stored as 7694, which is 8096 - 402. Truncating 401.2 first would give 7695.
        int32_t state, yaw;
        // Rows with 3.0 and 2.0 expect the values planted below at 0xB8 and 0xB0, so they show
        // that nothing was launched.
        float speed, vel_y;
    };
    // Parent yaw 0x1000: aim (0x1000 + 4000) - 4 x d, d at most 800; vertical 0.0625 x d - 20.
    const Case cases[] = {
        {"still held", obj, 4, 100.0f, 1, 0x777, 3.0f, 2.0f},
        {"thrown near", 0, 4, 100.3f, 2, 0x1000 + 4000 - 402, 40.0f, 0.0625f * 100.3f - 20.0f},
        {"thrown far", 0, 4, 2000.0f, 2, 0x1000 + 4000 - 3200, 40.0f, 30.0f},
        {"thrown at 800", 0, 4, 800.0f, 2, 0x1000 + 4000 - 3200, 40.0f, 30.0f},
        {"dropped", 0, 3, 100.0f, 2, 0x777, 3.0f, 2.0f},
        // (float)(0x1000 + 4000) - 4 x d is 7887.9995 in single: 7887 (the yaw added after the
        // distance term would round to 7888).
        {"thrown, inexact", 0, 4, std::bit_cast<float>(0x42500013u), 2, 7887, 40.0f,
         0.0625f * std::bit_cast<float>(0x42500013u) - 20.0f},
    };
    for (const Case& c : cases) {
        Harness h;
        plant(h);
        word(h, obj + 0x14C, 1);
        word(h, parent + 0x6C, static_cast<int32_t>(c.held));
        // Parent state 4 does not release by itself: "still held" has it too and stays in state 1.
        // Once the parent no longer holds obj, 4 means a throw, while 3 is a plain drop that still
        // reaches state 2.
        word(h, parent + 0x14C, c.parent_state);
        word(h, parent + 0xC8, 0x1000);
        floats(h, obj + 0x15C, {c.distance});
        word(h, obj + 0xC8, 0x777);
        floats(h, obj + 0xB0, {2.0f, 0.0f, 3.0f});
        // A non-zero seed makes the clearing on release visible, and shows that a held object
        // keeps its bits.
        word(h, obj + 0xEC, 0x3F);
        h.call(func_80308F94, {{obj, 0x260}});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.name;
        EXPECT_EQ(s32_at(h, obj + 0xC8), c.yaw) << c.name;
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed) << c.name;
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vel_y) << c.name;
        EXPECT_EQ(h.rdram.word(obj + 0xEC), c.state == 2 ? 0u : 0x3Fu) << c.name;
    }
}

TEST(Group18_212, FlightBurstsOnAnInteractionOrAContact) {
    struct Case {
        std::string name;
        int32_t state_after_check;
        uint32_t status;
        bool bursts;
    };
    const Case cases[] = {{"flying", 2, 0x4, false}, {"interaction", -1, 0, true}, {"floor", 2, 0x1, true},
                          {"wall", 2, 0x2, true},    {"bit 8", 2, 0x8, true},      {"other bits", 2, 0x70, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802A2320> prepare;
        // Stands in for the interaction check by writing the state that the flight code finds
        // afterwards; -1 bursts the object even with no contact bit set.
        Fake<fn::func_802FB938> check{[&c](uint8_t* r, velkor_context* ctx) {
            sw(r, obj + 0x14C, static_cast<uint32_t>(c.state_after_check));
            set_gpr(ctx, reg::v0, 0);
        }};
        Fake<fn::func_80307FB8> particles;
        Fake<fn::func_802CA144> sound_object;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802A2348> physics;
        Harness h;
        plant(h);
        word(h, obj + 0x14C, 2);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        // Drops calls logged during setup, so that the order compared below starts with this
        // update.
        call_log().clear();
        h.call(func_803090B8, {{obj + 0x14C, 4}});
        EXPECT_EQ(call_args(check.calls()[0], 2), (std::vector<uint32_t>{0x80332B24, static_cast<uint32_t>(-1)}));
        std::vector<uint32_t> expected = {callee_id(fn::func_802A2320), callee_id(fn::func_802FB938)};
        if (c.bursts) {
            for (const fn::Id f : {fn::func_80307FB8, fn::func_802CA144, fn::func_802A0568}) expected.push_back(callee_id(f));
            EXPECT_EQ(call_args(particles.calls()[0], 4), (std::vector<uint32_t>{6, 0, 5, 10}));
            // The first four arguments travel in registers, so the fifth is read from the stack.
            EXPECT_EQ(particles.calls()[0].stack[0], 3u);
            EXPECT_EQ(sound_object.calls()[0].a[0], 0x303C0081u);
            EXPECT_EQ(remove.calls()[0].a[0], obj);
        }
        // Physics comes last in both paths, even after the object has been passed to the remove
        // call.
        expected.push_back(callee_id(fn::func_802A2348));
        EXPECT_EQ(callee_order(), expected) << c.name;
        EXPECT_EQ(physics.calls()[0].a[0], 78u);
    }
}

TEST(Group18_212, FlightReReadsTheCurrentObjectAfterEachCall) {
    Fake<fn::func_802A2320> prepare;
    // The check moves the current pointer from obj to other_obj. The bits planted below make obj
    // burst and other_obj fly on, so a pointer kept from before the call would show up as a remove
    // call.
    Fake<fn::func_802FB938> check{[](uint8_t* r, velkor_context*) { sw(r, current_pointer, other_obj); }};
    Fake<fn::func_80307FB8> particles;
    Fake<fn::func_802CA144> sound_object;
    Fake<fn::func_802A0568> remove;
    Fake<fn::func_802A2348> physics;
    Harness h;
    plant(h);
    word(h, obj + 0xEC, 0x1);
    word(h, other_obj + 0xEC, 0x4);
    word(h, other_obj + 0x14C, 2);
    h.call(func_803090B8, {{current_pointer, 4}});
    EXPECT_EQ(remove.calls().size(), 0u);
}
