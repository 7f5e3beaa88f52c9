// Camera shot callbacks on the camera record and the shot timer.
#include "camera_support.h"

#include <vector>

using namespace gvda;
using namespace camera_test;
using gvda::testing::Fake;
using gvda::testing::IndirectFake;

namespace {

// Checks camera shot callbacks that move the camera record, set flags or steer the shot timer, the
// signed halfword at 0x8033CA5C. Fakes replace the routines they call, record the arguments and
// fill output pointers with known values, so each later use of such a value can be traced. The
// callbacks for the end of a path walk and for storing the view write the timer themselves. The
// last test covers the schedule that picks callbacks by that timer, one of them the path walk
// callback tested earlier.
constexpr uint32_t followed = 0x80327000;

// Float arguments that follow a pointer travel in integer registers or on the stack, so expected
// values are compared as raw bits.
uint32_t f(float v) { return f32_to_bits(v); }

} // namespace

// The word at 0x8032DF3C selects the position. 7 and 28 share one fixed point, 15 and 31 have
// their own, and 8 takes the computed path, where the position is turned first and its height then
// replaced from the floor.
TEST(Group12_126, CameraPositionByPreviousScene) {
    struct Case {
        int32_t s;
        bool fixed;
        float x, y, z;
    };
    const Case cases[] = {{7, true, 3465.0f, -1008.0f, -2961.0f},
                          {28, true, 3465.0f, -1008.0f, -2961.0f},
                          {15, true, -3741.0f, 3151.0f, 6065.0f},
                          {31, true, 1972.0f, 3230.0f, 5891.0f},
                          {8, false, 0, 0, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80378840> set;
        // The result is written through a0, which points at the camera position, so the floor
        // query that follows has to read x, y and z back from the record.
        Fake<fn::func_8028CBF0> turn([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a0), 10.0f);
            swc1(rdram, gpr(ctx, reg::a0) + 4, 20.0f);
            swc1(rdram, gpr(ctx, reg::a0) + 8, 30.0f);
        });
        Fake<fn::func_80381900> floor(Search{0x80327000, 500.0f});
        CameraHarness h;
        h.rdram.write_words(0x8032DF3C, {static_cast<uint32_t>(c.s)});
        h.args({camera}).call(func_802963B8, {{camera + 0x10, 12}});
        if (c.fixed) {
            ASSERT_EQ(set.calls().size(), 1u);
            EXPECT_EQ(set.calls()[0].a, (std::array<uint32_t, 4>{camera + 0x10, f(c.x), f(c.y), f(c.z)})) << c.s;
            EXPECT_TRUE(turn.calls().empty());
            continue;
        }
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{camera + 0x10, 0x8033CB60, 0x8033CB18, 0x8033CB78}));
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 10.0f);
        // The search starts 1000 above the computed height: 20 + 1000 = 1020.
        EXPECT_EQ(floor.calls()[0].f14, 1020.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f(30.0f));
        // The height found, 500, plus 125; the computed height of 20 is only used to start the
        // search.
        EXPECT_EQ(h.rdram.f32(camera + 0x14), 625.0f);
    }
}

// The offset at 0x8033CAEA grows by 256 a call and stays put at 4096. The one at 0x8033CAA2 also
// moves by 256, but a zero stays zero: -300 becomes -44, and 0 remains 0.
TEST(Group12_126, TurnAboutTheSubject) {
    struct Case {
        int16_t off3, off1;
        int16_t off3_after, off1_after;
    };
    const Case cases[] = {{4096, 0, 4096, 0}, {1000, 0, 1256, 0}, {4096, -300, 4096, -44}, {0, 100, 256, 356}};
    for (const Case& c : cases) {
        Fake<fn::func_8037A69C> measure([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a2), 321.0f);
            sh(rdram, gpr(ctx, reg::a3), 0x0777);
            // Four words fit in registers, so the fifth argument, a third output pointer, is read
            // from the stack.
            sh(rdram, stack_arg(rdram, ctx, 0), 0x1111);
        });
        Fake<fn::func_8037A788> place;
        CameraHarness h;
        h.s16(subject + 0x12, 0x7000);
        h.s16(0x8033CAEA, c.off3);
        h.s16(0x8033CAA2, c.off1);
        h.args({camera}).call(func_80296C4C, {{0x8033CAA2, 2}, {0x8033CAEA, 2}});
        EXPECT_EQ(measure.calls()[0].a[0], subject + 4);
        EXPECT_EQ(measure.calls()[0].a[1], camera + 0x10);
        EXPECT_EQ(h.s16_at(0x8033CAEA), c.off3_after);
        EXPECT_EQ(h.s16_at(0x8033CAA2), c.off1_after);
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{subject + 4, camera + 0x10, f(321.0f), 0x0777}));
        // The measured 0x1111 is dropped in favour of the subject's heading plus both offsets
        // after their update. The last case gives 28672 + 256 + 356 = 29284; the first gives
        // 0x8000, one past the largest signed halfword.
        EXPECT_EQ(place.calls()[0].stack[0], s16w(0x7000 + c.off3_after + c.off1_after));
    }
}

TEST(Group12_126, SmallCallbacks) {
    {
        CameraHarness h;
        h.rdram.plant_table<uint16_t>(0x8033C84A, {0x0001});
        h.call(func_802962C8, {{0x8033C84A, 2}});
        // Bit 0x4000 is added and the bit already set stays.
        EXPECT_EQ(h.rdram.half(0x8033C84A), 0x4001u);
    }
    {
        Fake<fn::func_8027F8B8> oscillate;
        Fake<fn::func_8029ABB0> kind;
        Fake<fn::func_80378840> set;
        Fake<fn::func_802D8D48> request;
        CameraHarness h;
        h.rdram.write_words(0x8032DF24, {followed});
        h.rdram.write_words(followed + 0x144, {static_cast<uint32_t>(-3)});
        h.call(func_802966E4);
        h.call(func_80297384);
        h.call(func_8029685C);
        h.call(func_80296F38);
        // Each fake keeps its calls over all four runs, so the checks can wait until here. If a
        // fake was not reached, at(0) throws instead of reading past an empty vector.
        EXPECT_EQ(oscillate.calls().at(0).a[0], 1u);
        EXPECT_EQ(kind.calls().at(0).a[0], 1u);
        EXPECT_EQ(set.calls().at(0).a, (std::array<uint32_t, 4>{0x8033CB18, f(137.0f), f(246.0f), f(1115.0f)}));
        EXPECT_EQ(request.calls().at(0).a[0], 7u);
    }
    {
        CameraHarness h;
        h.s16(subject + 0x1C, 0x1234);
        h.s16(subject + 0x1E, 9);
        h.call(func_80297728, {{subject + 0x1E, 2}});
        EXPECT_EQ(h.rdram.half(subject + 0x1E), 0u);
        // The neighbouring halfword keeps its value, so the clear must be exactly one halfword
        // wide.
        EXPECT_EQ(h.rdram.half(subject + 0x1C), 0x1234u);
    }
    {
        Fake<fn::func_80289610> ease;
        CameraHarness h;
        h.rdram.plant_table<float>(0x80337430, {0.25f, 0.75f});
        h.args({camera}).call(func_80297300);
        ASSERT_EQ(ease.calls().size(), 2u);
        // 0x3DCCCCCD is 0.1f. The fifth argument comes from the planted pair, 0.25 for the vector
        // at +0x10 and 0.75 for the one at +0x04; unequal values reveal a swap.
        EXPECT_EQ(ease.calls()[0].a, (std::array<uint32_t, 4>{camera + 0x10, 0x8033CA64, 0x3DCCCCCD, 0x3DCCCCCD}));
        EXPECT_EQ(ease.calls()[0].stack[0], f(0.25f));
        EXPECT_EQ(ease.calls()[1].a, (std::array<uint32_t, 4>{camera + 0x04, 0x8033CA88, 0x3DCCCCCD, 0x3DCCCCCD}));
        EXPECT_EQ(ease.calls()[1].stack[0], f(0.75f));
    }
}

// While the walk returns 0, flags and timer stay as they are. A result of 1 clears bit 0x2000,
// turning 0x2101 into 0x0101, and sets the timer to 32767, the largest signed halfword.
TEST(Group12_126, PathWalkEnd) {
    for (uint32_t ended : {0u, 1u}) {
        Fake<fn::func_80297464> walk([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, ended); });
        CameraHarness h;
        h.s16(0x8033CA5C, 40);
        h.rdram.plant_table<uint16_t>(0x8033C848, {0x2101});
        h.args({camera}).call(func_802975C4, {{0x8033CA5C, 2}, {0x8033C848, 2}});
        ASSERT_EQ(walk.calls().size(), 1u);
        EXPECT_EQ(walk.calls()[0].a[0], camera);
        EXPECT_EQ(walk.calls()[0].a[1], 0x8032ED50u);
        EXPECT_EQ(walk.calls()[0].a[2], 0x8032EE08u);
        EXPECT_EQ(h.rdram.half(0x8033C848), ended ? 0x0101u : 0x2101u);
        EXPECT_EQ(h.s16_at(0x8033CA5C), ended ? 32767 : 40);
    }
}

// A request result of -1 means that the slot is free. With 5 the callback must leave everything
// alone, so the view, flags, timer and camera byte at +0x30 change together or not at all.
TEST(Group12_126, StoreViewWhenTheRequestSlotIsFree) {
    for (uint32_t slot : {0xFFFFFFFFu, 5u}) {
        Fake<fn::func_802D8C6C> request([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, slot); });
        Fake<fn::func_80378800> copy(copy_vec3);
        CameraHarness h;
        h.rdram.plant_table<float>(camera + 4, {1, 2, 3, 4, 5, 6});
        h.rdram.write(camera + 0x30, {9});
        h.s16(0x8033CA5C, 40);
        h.rdram.plant_table<uint16_t>(0x8033C84A, {0x0100});
        h.args({camera}).call(func_8029762C, {{0x8033C6B0, 24}, {0x8033C84A, 2}, {0x8033CA5C, 2}, {camera + 0x30, 1}});
        const bool free = slot == 0xFFFFFFFFu;
        ASSERT_EQ(copy.calls().size(), free ? 2u : 0u);
        // Bits 0x4000 and 0x0001 are added to 0x0100.
        EXPECT_EQ(h.rdram.half(0x8033C84A), free ? 0x4101u : 0x0100u);
        EXPECT_EQ(h.s16_at(0x8033CA5C), free ? -32768 : 40);
        EXPECT_EQ(h.rdram.byte(camera + 0x30), free ? 0u : 9u);
        if (free) {
            // The vector at +0x10 is copied first, into the upper half of the 24-byte store, so
            // the two vectors keep their order in memory.
            EXPECT_EQ(copy.calls()[0].a[0], 0x8033C6BCu);
            EXPECT_EQ(copy.calls()[0].a[1], camera + 0x10);
            EXPECT_EQ(copy.calls()[1].a[0], 0x8033C6B0u);
            EXPECT_EQ(copy.calls()[1].a[1], camera + 0x04);
            EXPECT_EQ(h.rdram.f32(0x8033C6BC), 4.0f);
            EXPECT_EQ(h.rdram.f32(0x8033C6B0), 1.0f);
        }
    }
}

TEST(Group12_126, ScheduleByShotTimer) {
    struct Case {
        int16_t timer;
        size_t at_818, at_0, every, at_717;
    };
    // 802975C4 runs for 818, 717 and 0 alike, next to the callback bound to that exact time. At -1
    // nothing runs, not even the entry whose end is -1.
    const Case cases[] = {{818, 1, 0, 1, 0}, {717, 0, 0, 1, 1}, {0, 0, 1, 1, 0}, {-1, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_8029A2F8> timed(timed_call);
        // These callbacks are reached through the addresses handed to the timed call, so the fakes
        // are registered by address.
        IndirectFake r818(0x80297820), r0(0x802904E4), every(0x802975C4), r717(0x80297728);
        Fake<fn::func_8029A37C> store;
        Fake<fn::func_80289214> limit;
        CameraHarness h;
        h.s16(0x8033CA5C, c.timer);
        h.args({camera}).call(func_8029784C, {{0x8033CA8C, 4}});
        EXPECT_EQ(r818.calls().size(), c.at_818) << c.timer;
        EXPECT_EQ(r0.calls().size(), c.at_0) << c.timer;
        EXPECT_EQ(every.calls().size(), c.every) << c.timer;
        EXPECT_EQ(r717.calls().size(), c.at_717) << c.timer;
        for (const auto& k : {&r818, &r0, &every, &r717}) {
            for (const auto& call : k->calls()) {
                EXPECT_EQ(call.a[0], camera);
            }
        }
        ASSERT_EQ(timed.calls().size(), 4u);
        EXPECT_EQ(timed.calls()[0].a, (std::array<uint32_t, 4>{0x80297820, camera, 818, 818}));
        EXPECT_EQ(timed.calls()[1].a, (std::array<uint32_t, 4>{0x802904E4, camera, 0, 0}));
        // An end of -1 leaves the window open: the callback runs at each tested timer from 0
        // upward.
        EXPECT_EQ(timed.calls()[2].a, (std::array<uint32_t, 4>{0x802975C4, camera, 0, 0xFFFFFFFF}));
        EXPECT_EQ(timed.calls()[3].a, (std::array<uint32_t, 4>{0x80297728, camera, 717, 717}));
        ASSERT_EQ(store.calls().size(), 1u);
        EXPECT_EQ(store.calls()[0].a[0], 6u);
        EXPECT_EQ(store.calls()[0].a[1], 1u);
        ASSERT_EQ(limit.calls().size(), 1u);
        EXPECT_EQ(limit.calls()[0].a, (std::array<uint32_t, 4>{camera + 0x10, camera + 4, 0x3B00, s16w(-0x3B00)}));
        EXPECT_EQ(h.rdram.f32(0x8033CA8C), 400.0f);
        // The order of the steps.
        const auto& log = gvda::testing::call_log();
        std::vector<uint32_t> order;
        for (const auto& call : log) {
            if (call.callee == fn::func_8029A37C) order.push_back(1);
            if (call.callee == fn::func_80289214) order.push_back(2);
            if (call.callee == fn::func_8029A2F8) order.push_back(0);
        }
        // 0 is a timed call, 1 the store and 2 the limit; other log entries are skipped, so one
        // sequence fits all four timers. The store follows the first timed call, and the limit
        // comes last, after the callbacks have had their chance to move the camera.
        EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 0, 0, 0, 2}));
    }
}
