// Motion-step wrappers and proximity tests.
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Tests the wrappers around one motion step, the surface effects that go with it, and the distance
// and facing check that opens a dialog. Fakes stand in for the inner step, the spawns and the
// sounds, so a test picks the status a wrapper receives and sees what it passes on. Most routines
// find their object through the current_object pointer, which therefore has to be planted before
// the call.
const uint32_t obj = object_at(3);
// A different slot from obj, so that a field read through the wrong pointer does not find the
// planted value.
const uint32_t reference = object_at(4);


} // namespace

TEST(Group13_169, SurfaceEffectsOfTheMotionStep) {
    struct Case {
        int32_t reference, height;
        float y, vy;
        uint32_t frame;
        std::vector<uint32_t> models;
        bool splash_sound;
    };
    // Model 166 needs y strictly within 30 of the reference: 129.5 and 71 pass, 130 and 70 do not.
    // Model 164 needs the height more than 50 below the reference, so 49 passes and 50 fails; it
    // appears at frames 0x40 and 0x20 but not at 0x41. The sound joins model 166 when the vertical
    // speed is under -20.
    const Case cases[] = {
        {100, 100, 129.5f, 0, 1, {166}, false},   {100, 100, 130, 0, 1, {}, false},     {100, 100, 70, 0, 1, {}, false},
        {100, 100, 71, -21, 1, {166}, true},      {100, 49, 500, 0, 0x40, {164}, false}, {100, 50, 500, 0, 0x40, {}, false},
        {100, 49, 500, 0, 0x41, {}, false},       {100, 40, 100, -25, 0x20, {166, 164}, true},
        {100, 100, 71, -20, 1, {166}, false}, // -20 is not below -20: no splash
    };
    for (const Case& c : cases) {
        // Collected in call order, so the row that spawns both also fixes 166 before 164.
        std::vector<uint32_t> models;
        Fake<fn::func_8029EDCC> spawn([&](uint8_t*, velkor_context* ctx) {
            models.push_back(gpr(ctx, reg::a1));
            EXPECT_EQ(gpr(ctx, reg::a0), obj);
            EXPECT_EQ(gpr(ctx, reg::a2), gpr(ctx, reg::a1) == 166 ? 0x130034C4u : 0x13003484u);
        });
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.args({static_cast<uint32_t>(c.reference), static_cast<uint32_t>(c.height)}).call(func_802E4D88);
        EXPECT_EQ(models, c.models) << c.y << " " << c.height;
        // ASSERT rather than EXPECT, because the next check indexes the first call and must not
        // run on an empty list.
        ASSERT_EQ(sound.calls().size(), c.splash_sound ? 1u : 0u);
        if (c.splash_sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50324081u);
        }
    }
}

TEST(Group13_169, MotionStepWithItsRunningFlag) {
    for (uint8_t before : {0, 1, 7}) {
        Fake<fn::func_802E4E90> step([](uint8_t* rdram, velkor_context* ctx) {
            // The flag has to be inspected during the step: the wrapper clears it beforehand and
            // sets it to 1 afterwards, whatever it held at first.
            EXPECT_EQ(lbu(rdram, 0x80332610), 0u);
            returns(ctx, 0x1234800B);
        });
        Harness h;
        h.rdram.write(0x80332610, {before});
        h.sets({reg::v0}).call(func_802E5114, {{0x80332610, 1}});
        // The status comes back as a signed halfword: 0x1234800B loses its upper half and 0x800B
        // extends to 0xFFFF800B.
        EXPECT_EQ(h.v0(), 0xFFFF800Bu);
        EXPECT_EQ(h.rdram.byte(0x80332610), 1u);
    }
}

TEST(Group13_169, WallPushOfAPoint) {
    constexpr uint32_t out = 0x80300000;
    for (uint32_t moved : {1u, 0u}) {
        // The wrapper builds a record of x, y, z, the constant 10 and the stack argument 60. The
        // fake moves x and z inside that record, and the wrapper must turn the new position into
        // an offset.
        Fake<fn::func_80380E8C> push([moved](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t r = gpr(ctx, reg::a0);
            EXPECT_EQ(lwc1(rdram, r + 0x0), 1.0f);
            EXPECT_EQ(lwc1(rdram, r + 0x4), 2.0f);
            EXPECT_EQ(lwc1(rdram, r + 0x8), 3.0f);
            EXPECT_EQ(lwc1(rdram, r + 0xC), 10.0f);
            EXPECT_EQ(lwc1(rdram, r + 0x10), 60.0f);
            swc1(rdram, r + 0x0, 1.5f);
            swc1(rdram, r + 0x8, -1.0f);
            returns(ctx, moved);
        });
        Harness h;
        h.rdram.write_words(out, {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA});
        // After an integer first argument, the MIPS o32 convention passes floats as raw bits in
        // the integer registers.
        h.sets({reg::v0}).args({out, f32_to_bits(1), f32_to_bits(2), f32_to_bits(3)}).stack_args({f32_to_bits(60)});
        h.call(func_802E569C, {{out, 12}});
        EXPECT_EQ(h.v0(), moved);
        ASSERT_EQ(push.calls().size(), 1u);
        // An address at or above the stack pointer means the record is a local of the wrapper, not
        // shared memory.
        EXPECT_GE(push.calls()[0].a[0], push.calls()[0].sp);
        if (moved != 0) {
            // The output is new minus old: 1.5 - 1 = 0.5, y unchanged gives 0, and -1 - 3 = -4.
            // When nothing moved, the output keeps its filler.
            EXPECT_EQ(h.rdram.f32(out + 0), 0.5f);
            EXPECT_EQ(h.rdram.f32(out + 4), 0.0f);
            EXPECT_EQ(h.rdram.f32(out + 8), -4.0f);
        } else {
            EXPECT_EQ(h.rdram.word(out), 0xAAAAAAAAu);
        }
    }
}

TEST(Group13_169, ProximityAndFacingStartsTheSequence) {
    constexpr uint32_t flag = 0x80300000;
    struct Case {
        uint32_t near, facing1, facing2, flag_before, poll, dialog;
        uint32_t result, flag_after;
        size_t polls;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 2, 7, 7, 0, 2},      // passes, sequence at its end, the dialog answers
        {1, 1, 1, 0, 2, 0, 0, 1, 1},      // dialog still open
        {1, 1, 1, 0, 1, 7, 0, 1, 1},      // sequence still running: flag stays at 1
        {0, 1, 1, 0, 2, 7, 0, 0, 0},      // too far
        {1, 0, 1, 0, 2, 7, 0, 0, 0},      // not facing
        {1, 1, 0, 0, 2, 7, 0, 0, 0},
        {0, 0, 0, 1, 2, 0xFFFF, 0xFFFFFFFF, 0, 2}, // an earlier success keeps going; s16 result
    };
    for (const Case& c : cases) {
        Fake<fn::func_802E5208> near([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); });
        int facing_calls = 0;
        // The two facing checks share one fake, so the counter tells the first answer from the
        // second.
        Fake<fn::func_802E55D0> facing([&](uint8_t*, velkor_context* ctx) { returns(ctx, facing_calls++ == 0 ? c.facing1 : c.facing2); });
        Fake<fn::func_80257640> poll([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.poll); });
        Fake<fn::func_8028FF04> dialog([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.dialog); });
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(reference_object, {reference});
        h.rdram.plant_table<float>(obj + 0xA0, {1, 2, 3});
        h.rdram.write_words(obj + 0xC8, {0x1111});
        h.rdram.write_words(obj + 0xD4, {0x2222});
        h.rdram.write_words(obj + 0x160, {0x3333});
        write_s16(h, reference + 0x1C, 0x0100);
        h.rdram.write_words(flag, {c.flag_before});
        // The dialog number is passed on as a signed halfword: 0xABCD8005 arrives as 0xFFFF8005.
        h.sets({reg::v0}).args({flag, 0xABCD8005, 300, 0x55}).call(func_802E5948, {{flag, 4}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(h.rdram.word(flag), c.flag_after);
        EXPECT_EQ(poll.calls().size(), c.polls);
        // The first two floats travel in f12 and f14, while the third is passed as bits in a2.
        EXPECT_EQ(near.calls()[0].f12, 1.0f);
        EXPECT_EQ(near.calls()[0].f14, 2.0f);
        EXPECT_EQ(near.calls()[0].a[2], f32_to_bits(3));
        EXPECT_EQ(near.calls()[0].a[3], 300u);
        // The facing calls exist only after the distance check succeeds, and the second only after
        // the first returns 1; without these guards the indexing would run past the list.
        if (c.near == 1) {
            EXPECT_EQ(facing.calls()[0].a[0], 0x2222u);
            // The reference heading 0x0100 is turned by half a circle, 0x8000, before the
            // comparison, so facing here means looking toward each other.
            EXPECT_EQ(facing.calls()[0].a[1], 0x8100u);
            EXPECT_EQ(facing.calls()[0].a[2], 0x1000u);
            if (c.facing1 == 1) {
                EXPECT_EQ(facing.calls()[1].a[0], 0x1111u);
                EXPECT_EQ(facing.calls()[1].a[1], 0x3333u);
            }
        }
        if (c.polls > 0) {
            EXPECT_EQ(poll.calls()[0].a[0], 0x55u);
        }
        if (c.polls == 2) {
            EXPECT_EQ(poll.calls()[1].a[0], 0u);
        }
        if (!dialog.calls().empty()) {
            EXPECT_EQ((std::array<uint32_t, 3>{dialog.calls()[0].a[0], dialog.calls()[0].a[1], dialog.calls()[0].a[2]}),
                      (std::array<uint32_t, 3>{162, obj, 0xFFFF8005}));
        }
    }
}

TEST(Group13_169, SurfaceKindStateSwitch) {
    constexpr uint32_t surface = 0x80300000;
    struct Case {
        uint32_t status, surface;
        int16_t kind;
        int32_t state;
    };
    // A switch needs bit 0 of the status and a non-null surface. Kind 1 then selects state 100 and
    // kind 10 state 101; otherwise the planted 5 stays.
    const Case cases[] = {{1, surface, 1, 100}, {3, surface, 10, 101}, {1, surface, 2, 5}, {2, surface, 1, 5}, {1, 0, 1, 5}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(obj + 0x14C, {5});
        write_s16(h, surface, c.kind);
        h.args({c.status, c.surface}).call(func_802E5A80, {{obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x14C), static_cast<uint32_t>(c.state));
    }
}

TEST(Group13_169, MotionStepWithLandingSound) {
    constexpr uint32_t out = 0x80300000;
    constexpr uint32_t surface = 0x80300100;
    struct Case {
        uint32_t status;
        uint32_t landed;
    };
    // Bit 0 reports a landing, but not together with bit 3: 0x8001 gives 1 and 0x0009 gives 0.
    const Case cases[] = {{0x00010001, 1}, {0x0009, 0}, {0x0002, 0}, {0x8001, 1}}; // the status passed on as s16
    for (const Case& c : cases) {
        Fake<fn::func_802E4E90> step([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.status); });
        Fake<fn::func_802E5A80> state;
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        h.rdram.write_words(0x80361450, {surface});
        h.sets({reg::v0}).args({out}).call(func_802E5DE8, {{out, 2}});
        EXPECT_EQ(h.v0(), c.landed);
        EXPECT_EQ(h.rdram.half(out), c.status & 0xFFFF);
        // The stored status keeps its low 16 bits, while the state switch receives them
        // sign-extended: 0x8001 arrives as 0xFFFF8001.
        EXPECT_EQ(state.calls()[0].a[0], static_cast<uint32_t>(static_cast<int16_t>(c.status)));
        EXPECT_EQ(state.calls()[0].a[1], surface);
        EXPECT_EQ(sound.calls().size(), c.landed);
        if (c.landed != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30364081u);
        }
    }
}
