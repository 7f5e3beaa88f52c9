// Roll of a platform object that tilts under P.
#include "object_fixture.h"

#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::Fake;

namespace {

// The fake func_802FAC18 writes this address to current_pointer in the middle of a call, so that
// the old and the new current object can be told apart.
constexpr uint32_t other_obj = 0x80203000;

} // namespace

// The handler adds the truncated rate at +0xF8 to the roll at +0xD8, and passes both addresses and
// the target to func_802FAC18. The first term needs its own cast: 10.3 x 0.5 x -4 is -20.6, cut to
// -20, and -20 - 0.5 gives -20, while -20.6 - 0.5 would give -21.
TEST(Group18_208, RollTargetFollowsPOnThePlatformWithBothTermsTruncated) {
    struct Case {
        std::string name;
        bool p_on;
        float distance, side_sine, speed, yaw_sine;
        int32_t target;
    };
    // a = (float)(int)(distance x side sine x -4); b = yaw sine x speed x -50; t = (int)(a + b).
    const Case cases[] = {
        {"P off", false, 100.0f, 0.5f, 2.0f, 0.25f, 0},
        {"P on, standing still", true, 100.0f, 0.5f, 0.0f, 0.25f, -200},
        {"P on, inexact first term", true, 10.1f, 0.5f, 0.0f, 0.0f, -20},
        {"P on, truncated before the sum", true, 10.3f, 0.5f, 0.01f, 1.0f, -20},
        {"P on, sum truncated toward zero", true, 10.1f, -0.5f, 0.011f, 1.0f, 19},
        // (sine x speed) x -50 is 467.99997 here; sine x (speed x -50) would be 468.
        {"P on, motion term in order", true, 10.1f, 0.5f, 23.4f, -0.4f, 447},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802FAC18> spring{returns(0)};
        Fake<fn::func_802FA2BC> clamp{returns(0)};
        Harness h;
        plant_objects(h);
        // P counts as on the platform when peer + 0x214 holds the address of the current object.
        // The off case plants another object there, so a test for non-zero alone would fail.
        word(h, peer + 0x214, static_cast<int32_t>(c.p_on ? obj : third));
        floats(h, obj + 0x15C, {c.distance});
        word(h, obj + 0x160, 0x00013000); // the difference 0x3000 - 0x1000 on its low 16 bits
        word(h, obj + 0xD4, 0x1000);
        // The yaw too is cut to 16 bits, so 0x24000 reads the sine planted at 0x4000.
        word(h, obj + 0xC8, 0x00024000);
        floats(h, obj + 0xB8, {c.speed});
        sine_at(h, 0x2000, c.side_sine, 0.0f);
        sine_at(h, 0x4000, c.yaw_sine, 0.0f);
        floats(h, obj + 0xF8, {-7.9f});
        word(h, obj + 0xD8, 100);
        gvda::testing::call_log().clear();
        h.call(func_80305904, {{obj + 0xD8, 4}});
        // The limits of -100 and 100 come after func_802FAC18, which has the address of the rate
        // and may change it.
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_802FAC18), callee_id(fn::func_802FA2BC)}));
        EXPECT_EQ(s32_at(h, obj + 0xD8), 93) << c.name; // 100 + (int)-7.9
        ASSERT_EQ(spring.calls().size(), 1u);
        EXPECT_EQ(call_args(spring.calls()[0], 4),
                  (std::vector<uint32_t>{obj + 0xD8, obj + 0xF8, static_cast<uint32_t>(c.target), bits(5.0f)}))
            << c.name;
        EXPECT_EQ(spring.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{bits(6.0f), bits(1.5f)}));
        ASSERT_EQ(clamp.calls().size(), 1u);
        EXPECT_EQ(call_args(clamp.calls()[0], 3), (std::vector<uint32_t>{obj + 0xF8, bits(-100.0f), bits(100.0f)}));
    }
}

// A handler that kept the object pointer across func_802FAC18 would pass obj + 0xF8 here.
TEST(Group18_208, RollReReadsTheCurrentObjectAfterTheSpring) {
    Fake<fn::func_802FAC18> spring{[](uint8_t* r, velkor_context* ctx) {
        sw(r, current_pointer, other_obj);
        set_gpr(ctx, reg::v0, 1);
    }};
    Fake<fn::func_802FA2BC> clamp{returns(0)};
    Harness h;
    plant_objects(h);
    h.call(func_80305904, {{current_pointer, 4}});
    ASSERT_EQ(clamp.calls().size(), 1u);
    EXPECT_EQ(clamp.calls()[0].a[0], other_obj + 0xF8);
}
