// Action group 0x0C0: steering routines and the step family.
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t m = 0x8033B170;
const uint32_t pelbo = object_at(0);
// Holds the two axes as floats, the first at +4 and the second at +8. The record points here from
// +0x9C.
constexpr uint32_t stick = 0x80300000;
// Reached through the record's word at +0x98; its signed tilt at +0x12 is what the common step
// eases.
constexpr uint32_t body = 0x80300100;

// func_8037A860 as its service text says.
void ease_body(uint8_t*, velkor_context* ctx) {
    const int32_t cur = gpr_s(ctx, reg::a0), target = gpr_s(ctx, reg::a1);
    const int32_t up = gpr_s(ctx, reg::a2), down = gpr_s(ctx, reg::a3);
    int32_t v;
    // Each direction has its own step and stops at the target: from 100 toward 0 by 64 gives 36,
    // and from 40 gives 0. Equal values take the second branch and are returned unchanged.
    if (cur < target) {
        v = cur + up > target ? target : cur + up;
    } else {
        v = cur - down < target ? target : cur - down;
    }
    returns(ctx, static_cast<uint32_t>(v));
}


} // namespace

// A rate that opposes d is first moved by 64 and may pass zero by at most 16: for d = 20, -100
// becomes -36, while -10 would become 54 and is held to 16. A rate already going d's way eases
// toward d, so 10 and 30 both end at 20. The sides are mirrored.
TEST(Group13_113, TurnByTheFirstAxis) {
    struct Case {
        float x;
        int16_t rate, rate_after;
    };
    // d = -(x * 10): x = -2 gives d = 20, x = 2 gives d = -20.
    const Case cases[] = {
        {0.05f, 100, 36}, {0.05f, -30, 0}, {-2, -10, 16}, {-2, -100, -36}, {-2, 10, 20},  {-2, 30, 20},
        {2, 10, -16},     {2, 100, 36},    {2, -10, -20}, {2, -30, -20},   {-0.7f, 0, 7},
        {0.7f, 0, -7},    {0.05f, 40, 0},  {0.05f, -50, 0}, // rate 0 with d < 0 eases; d = 0 eases to 0 by 64
    };
    for (const Case& c : cases) {
        Fake<fn::func_8037A860> ease(ease_body);
        Harness h;
        h.rdram.write_words(m + 0x9C, {stick});
        h.rdram.write_f32(stick + 4, c.x);
        write_s16(h, m + 0x2E, 0x7FF0);
        write_s16(h, m + 0x34, c.rate);
        h.args({m}).call(func_80270E40, {{m + 0x2E, 8}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(m + 0x34)), c.rate_after) << c.x << " " << c.rate;
        // The facing uses the new rate and wraps at 16 bits: 0x7FF0 + 36 is 0x8014, negative when
        // read as signed.
        EXPECT_EQ(h.rdram.half(m + 0x2E), static_cast<uint16_t>(0x7FF0 + c.rate_after));
        // The half at +0x30 is derived afresh from the new rate, with opposite sign: a rate of 36
        // gives -288.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(m + 0x30)), static_cast<int16_t>(c.rate_after * -8));
    }
}

// The pitch moves toward t without passing it: for t = 2520, 0 goes to 512 and 2400 stops at 2520.
// A negative start moves more slowly, -1000 to -744, which is a step of 256. At the ends a step
// would wrap, since 32760 + 512 reads as -32264 in 16 bits, so equality has to be handled before
// stepping.
TEST(Group13_113, TiltByTheSecondAxis) {
    struct Case {
        float y;
        int16_t pitch, after;
    };
    // t = -(y * 252).
    const Case cases[] = {{-10, 0, 512}, {-10, 2400, 2520}, {-10, -1000, -744}, {10, 0, -512}, {10, -2400, -2520},
                          {10, -2520, -2520}, {0, -100, 0}, {0, 100, 0}, {-1, 0, 252},
                          {130, -32760, -32760}, {-130, 32760, 32760}}; // at the target nothing moves, even at the ends
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(m + 0x9C, {stick});
        h.rdram.write_f32(stick + 8, c.y);
        write_s16(h, m + 0x2C, c.pitch);
        h.args({m}).call(func_80270FD8, {{m + 0x2C, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(m + 0x2C)), c.after) << c.y << " " << c.pitch;
    }
}

// Half of an upward pitch, rounded down, becomes the tilt target: 1001 gives 500 at an upward step
// of 128. Zero or downward pitch gives target 0 and step 512. The sign of the pitch picks the
// step, not the halved value.
TEST(Group13_113, CommonStep) {
    struct Case {
        int16_t pitch, tilt;
        uint32_t rate;
        int16_t target;
        uint32_t up;
    };
    const Case cases[] = {{-3, 600, 0, 0, 512}, {0, 600, 0, 0, 512}, {3, 0, 0, 1, 128}, {-4001, 0, 0x30000, 0, 512},
                          {1001, 0, 5, 500, 128},
                          {1, 600, 0, 0, 128}}; // the least upward pitch halves to 0 but eases at the upward rate
    for (const Case& c : cases) {
        // This fake and the next leave the record alone, so the easing sees the planted pitch
        // rather than one changed by steering.
        Fake<fn::func_80270E40> turn;
        Fake<fn::func_80270FD8> tilt;
        Fake<fn::func_80270C94> move;
        Fake<fn::func_80270918> a;
        Fake<fn::func_80270A74> b;
        Fake<fn::func_8037A860> ease(ease_body);
        Fake<fn::func_80250B04> animation_rate;
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80270110> end;
        Harness h;
        write_s16(h, m + 0x2C, c.pitch);
        h.rdram.write_words(m + 0x98, {body});
        write_s16(h, body + 0x12, c.tilt);
        h.args({m, 178, c.rate}).call(func_802710C4, {{body + 0x12, 2}});
        // The order is part of the check: steering comes before movement, and the tilt and
        // animation follow. A nonzero rate selects the animation call that takes a rate.
        std::vector<fn::Id> expected = {fn::func_80270E40, fn::func_80270FD8, fn::func_80270C94, fn::func_80270918,
                                        fn::func_80270A74, fn::func_8037A860,
                                        c.rate != 0 ? fn::func_80250B04 : fn::func_802509B8, fn::func_80270110};
        EXPECT_EQ(callees(), expected);
        // These bits are the float 16, passed in an integer register because it follows a pointer
        // argument.
        EXPECT_EQ(move.calls()[0].a[1], 0x41800000u);
        EXPECT_EQ(ease.calls()[0].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(static_cast<int32_t>(c.tilt)),
                                                              static_cast<uint32_t>(static_cast<int32_t>(c.target)), c.up, 512}));
        if (c.rate != 0) {
            EXPECT_EQ(a3(animation_rate.calls()[0]), (std::array<uint32_t, 3>{m, 178, c.rate}));
        } else {
            EXPECT_EQ(animation.calls()[0].a[1], 178u);
        }
        EXPECT_EQ(end.calls()[0].a[1], 128u);
    }
}

// Exits are tested in a fixed order. Bit 4 of the flags wins even with all input bits set. For the
// handlers at 0x802712C0 and 0x802714A8, bit 8 of the object's word at +0x134 leads to the
// put-down call, ahead of input in the row that has both. Input 0x2000 or 0x0002 picks the
// remaining actions, with 0x2000 first when both are set.
TEST(Group13_113, HandlerExits) {
    struct Case {
        velkor_func_t* handler;
        uint32_t flags, interaction;
        uint16_t input;
        fn::Id callee;
        uint32_t action, argument;
    };
    const Case cases[] = {
        {func_802711D4, 4, 8, 0xFFFF, fn::func_80252CF4, 0x42F4, 1},
        {func_802711D4, 0, 8, 0x2000, fn::func_80252CF4, 0x300024E1, 0},
        {func_802711D4, 0, 8, 0x0002, fn::func_80252CF4, 0x300024D0, 0},
        {func_802713BC, 4, 0, 0, fn::func_80252CF4, 0x42F4, 1},
        {func_802713BC, 0, 0, 0x2002, fn::func_80252CF4, 0x300024E1, 0},
        {func_802712C0, 4, 8, 0, fn::func_80252CF4, 0x42F5, 0},
        {func_802712C0, 0, 8, 0x2002, fn::func_80253178, 0x380022C0, 0},
        {func_802712C0, 0, 0, 0x2002, fn::func_80252CF4, 0x300024E0, 0},
        {func_802714A8, 0, 0, 0x0002, fn::func_80252CF4, 0x300024D3, 0},
        {func_802714A8, 0, 8, 0, fn::func_80253178, 0x380022C0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_80253178> put_down(one);
        Fake<fn::func_802710C4> step;
        Harness h;
        h.rdram.write_words(m + 0x04, {c.flags});
        h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
        h.rdram.write_words(m + 0x88, {pelbo});
        h.rdram.write_words(pelbo + 0x134, {c.interaction});
        h.sets({reg::v0}).args({m}).call(c.handler);
        EXPECT_EQ(h.v0(), 1u);
        // Exactly one logged call means that an exit returns at once, without also running the
        // common step. The assertion also guards the index that follows.
        ASSERT_EQ(gvda::testing::call_log().size(), 1u);
        const auto& call = gvda::testing::call_log()[0];
        EXPECT_EQ(call.callee, c.callee);
        EXPECT_EQ(a3(call), (std::array<uint32_t, 3>{m, c.action, c.argument}));
    }
}

// With no exit condition planted, each handler runs the common step. Pitch strictly below -4096
// triples the rate: -4096 gives 0x10000 and -4097 gives 0x30000. A nonzero argument at +0x1C
// selects animation 163 instead of 162.
TEST(Group13_113, HandlerSteps) {
    struct Case {
        velkor_func_t* handler;
        int16_t pitch;
        uint32_t argument, ended;
        uint32_t animation, rate;
        uint32_t next;
    };
    const Case cases[] = {
        {func_802711D4, -4096, 0, 1, 178, 0x10000, 0}, {func_802711D4, -4097, 0, 1, 178, 0x30000, 0},
        {func_802712C0, 0, 0, 1, 164, 0, 0},           {func_802713BC, 0, 0, 0, 173, 0, 0},
        {func_802713BC, 0, 0, 1, 173, 0, 0x380022C0},  {func_802714A8, 0, 1, 0, 163, 0, 0},
        {func_802714A8, 0, 0, 1, 162, 0, 0x380022C1},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_802710C4> step;
        Fake<fn::func_80250940> ended([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.ended); });
        Harness h;
        write_s16(h, m + 0x2C, c.pitch);
        h.rdram.write_words(m + 0x1C, {c.argument});
        h.rdram.write_words(m + 0x88, {pelbo});
        h.sets({reg::v0}).args({m}).call(c.handler);
        // The result stays 0 even in rows where the ended animation sets a next action, unlike the
        // exits, which return 1.
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(a3(step.calls()[0]), (std::array<uint32_t, 3>{m, c.animation, c.rate}));
        // An ended animation leads on in two of the handlers only; the rows for 0x802711D4 and
        // 0x802712C0 report an end and still set no action.
        ASSERT_EQ(set_action.calls().size(), c.next != 0 ? 1u : 0u);
        if (c.next != 0) {
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, c.next, 0}));
        }
    }
}
