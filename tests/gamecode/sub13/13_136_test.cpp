// Object placement, search and motion routines.
#include "object_lists.h"

#include <limits>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t behaviour = 0x00401000;
constexpr uint32_t result = 0x80300000;

// Backs the fake of func_8029E2F8 with real geometry: the root of dx squared plus dz squared, from
// the floats at +0xA0 and +0xA8. The height at +0xA4 plays no part.
float distance_between(uint8_t* rdram, uint32_t a, uint32_t b) {
    const float dx = lwc1(rdram, a + 0xA0) - lwc1(rdram, b + 0xA0);
    const float dz = lwc1(rdram, a + 0xA8) - lwc1(rdram, b + 0xA8);
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

TEST(Group13_136, PlacementInTheReferenceYawFrame) {
    const uint32_t reference = object_at(1);
    const uint32_t obj = object_at(2);
    struct Case {
        uint32_t yaw;
        float x, y, z; // expected
    };
    // Offset (10, 5, 20) from (100, 50, -30): yaw 0 keeps it; a quarter turn maps dz to +x
    // and dx to -z; the high half of the yaw word is copied but not used for the angle.
    const Case cases[] = {{0x00000000, 110, 55, -10}, {0x00004000, 120, 55, -40}, {0x00018000, 90, 55, -50}};
    for (const Case& c : cases) {
        Harness h;
        plant_sine_table(h);
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(reference + 0xC8, {c.yaw});
        h.rdram.plant_table<float>(reference + 0xA0, {100, 50, -30});
        h.args({reference, f32_to_bits(10), f32_to_bits(5), f32_to_bits(20)});
        h.call(func_8029F6E0, {{obj + 0xA0, 12}, {obj + 0xC8, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0xC8), c.yaw);
        // x and z come through the sine table, hence the tolerance; y is a plain sum, 50 + 5, and
        // must match exactly.
        EXPECT_NEAR(h.rdram.f32(obj + 0xA0), c.x, 1e-3) << c.yaw;
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y);
        EXPECT_NEAR(h.rdram.f32(obj + 0xA8), c.z, 1e-3) << c.yaw;
    }
}

// The objects that must be passed over sit nearest: the caller at distance 0, an inactive one at 1
// and one with another behaviour at 2. Dropping any of these filters would change the winner.
TEST(Group13_136, NearestObjectWithTheBehaviour) {
    const uint32_t self = object_at(0);
    const uint32_t far = object_at(1);
    const uint32_t near = object_at(2);
    const uint32_t inactive = object_at(3);
    const uint32_t other = object_at(4);
    const uint32_t tie = object_at(5);
    Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a0), 0x13001234u);
        set_gpr(ctx, reg::v0, behaviour);
    });
    Fake<fn::func_8029F914> list_of([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 3); });
    Fake<fn::func_8029E2F8> distance(
        [](uint8_t* rdram, velkor_context* ctx) { set_f32(ctx, 0, distance_between(rdram, gpr(ctx, reg::a0), gpr(ctx, reg::a1))); });
    Harness h;
    // The list number must agree with the 3 that the fake of func_8029F914 returns. The order
    // matters too: near precedes tie, both 40 away, so near wins only if a later equal distance
    // does not replace the best so far.
    link_list(h, 3, {self, far, inactive, other, near, tie});
    h.rdram.write_words(current_object, {self});
    const struct {
        uint32_t obj, script;
        uint16_t active;
        float x;
    } objects[] = {{self, behaviour, 1, 0}, {far, behaviour, 1, 300}, {near, behaviour, 1, -40},
                   {inactive, behaviour, 0, 1}, {other, 0x00402000, 1, 2}, {tie, behaviour, 1, 40}};
    for (const auto& o : objects) {
        h.rdram.write_words(o.obj + 0x20C, {o.script});
        write_s16(h, o.obj + 0x74, static_cast<int16_t>(o.active));
        h.rdram.plant_table<float>(o.obj + 0xA0, {o.x, 0, 0});
    }
    h.sets({reg::v0}).args({0x13001234, result}).call(func_8029F9EC, {{result, 4}});
    EXPECT_EQ(h.v0(), near); // the first of equally distant objects
    EXPECT_EQ(h.rdram.f32(result), 40.0f);
    EXPECT_EQ(list_of.calls()[0].a[0], behaviour);
    // The caller, the inactive object and the one with another behaviour are rejected before a
    // distance is computed.
    EXPECT_EQ(distance.calls().size(), 3u); // far, near, tie
    for (const auto& call : distance.calls()) {
        EXPECT_EQ(call.a[0], self);
    }
}

TEST(Group13_136, NearestObjectWhenNoneQualifies) {
    Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, behaviour); });
    Fake<fn::func_8029F914> list_of([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Fake<fn::func_8029E2F8> distance;
    Harness h;
    const uint32_t self = object_at(0);
    // The caller is the sole entry, and it is active with the right behaviour, so nothing but the
    // rule that an object does not find itself can leave the search empty.
    link_list(h, 0, {self});
    h.rdram.write_words(current_object, {self});
    h.rdram.write_words(self + 0x20C, {behaviour});
    write_s16(h, self + 0x74, 1);
    h.sets({reg::v0}).args({0x13001234, result}).call(func_8029F9EC, {{result, 4}});
    EXPECT_EQ(h.v0(), 0u);
    // With no match the stored word is 131072 as a float, not 0, so a caller has to test the
    // returned pointer and not the distance.
    EXPECT_EQ(h.rdram.word(result), 0x48000000u);
    EXPECT_TRUE(distance.calls().empty());
}

// A list whose links never return to the head ends at the object count.
TEST(Group13_136, BrokenListWalkEndsAtItsBound) {
    Harness h;
    link_list(h, 12, {object_at(0), object_at(1)});
    h.rdram.write_words(object_at(1) + 0x60, {object_at(0)}); // a loop that skips the head
    h.sets({reg::v0}).call(func_8029FB68);
    // object_at(1) leads back to object_at(0), so the walk meets the same two objects again and
    // again, and the answer is the bound, 240, instead of 2.
    EXPECT_EQ(h.v0(), 240u);
}

TEST(Group13_136, ListTwelveFirstAndCount) {
    for (uint32_t n : {0u, 1u, 5u}) {
        Harness h;
        // An occupied list 11 exposes a read of the neighbouring head: with n = 0 the result would
        // then be object_at(20) instead of 0.
        link_list(h, 11, {object_at(20)});
        if (n == 0) {
            link_list(h, 12, {});
        } else if (n == 1) {
            link_list(h, 12, {object_at(7)});
        } else {
            link_list(h, 12, {object_at(7), object_at(3), object_at(9), object_at(1), object_at(2)});
        }
        h.sets({reg::v0}).call(func_8029FB1C);
        EXPECT_EQ(h.v0(), n == 0 ? 0u : object_at(7));
        h.sets({reg::v0}).call(func_8029FB68);
        EXPECT_EQ(h.v0(), n);
    }
}

TEST(Group13_136, TypeNumberInAList) {
    constexpr uint32_t list = 0x80300000;
    struct Case {
        int16_t type;
        std::vector<int16_t> values;
        uint32_t found;
    };
    const Case cases[] = {{5, {1, 5, -1}, 1}, {-1, {-1, 5}, 0}, {7, {1, 5, -1, 7}, 0}, {-2, {3, -2, -1}, 1}};
    // -1 ends the list and is tested before the match: type -1 is not found even where -1 is
    // stored, and the 7 behind the end is not seen. -2 is an ordinary value, so a mere sign test
    // would not do as the end check.
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(current_object, {object_at(0)});
        write_s16(h, object_at(0) + 0x40, c.type);
        h.rdram.plant_table<int16_t>(list, std::span<const int16_t>(c.values));
        h.sets({reg::v0}).args({list}).call(func_802A00AC);
        EXPECT_EQ(h.v0(), c.found) << c.type;
    }
}

TEST(Group13_136, FlagBitsFallLimitAndHorizontalVelocity) {
    Harness h;
    plant_sine_table(h);
    h.rdram.write_words(0x8033B174, {0x00010001});
    h.args({0x80000100}).call(func_802A04F0, {{0x8033B174, 4}});
    EXPECT_EQ(h.rdram.word(0x8033B174), 0x80010101u);

    const uint32_t obj = object_at(4);
    h.rdram.write_words(current_object, {obj});
    for (const auto& [speed, after_speed] : {std::pair{-80.0f, -70.0f}, {-70.0f, -70.0f}, {-69.5f, -69.5f}, {3.0f, 3.0f}}) {
        h.rdram.plant_table<float>(obj + 0xA0, {0, 100, 0, 0, speed, 0});
        h.call(func_802A12A4, {{obj + 0xA4, 4}, {obj + 0xB0, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), after_speed);
        // The limit acts before the move: with -80 the speed becomes -70 and the height 100 - 70 =
        // 30, not 20. Speeds of -70 and above pass unchanged.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 100 + after_speed);
    }

    h.rdram.write_words(obj + 0xC8, {0x7FFF2000}); // an eighth of a turn in the low half
    h.rdram.write_f32(obj + 0xB8, 10);
    h.call(func_802A1308, {{obj + 0xAC, 12}});
    EXPECT_NEAR(h.rdram.f32(obj + 0xAC), 10 * std::sqrt(0.5), 1e-5);
    EXPECT_NEAR(h.rdram.f32(obj + 0xB4), 10 * std::sqrt(0.5), 1e-5);

    // A sixteenth of a turn (sine and cosine differ): x takes the sine, z the cosine, of the low half only.
    h.rdram.write_words(obj + 0xC8, {0x80011000});
    h.rdram.write_f32(obj + 0xB8, -3);
    h.call(func_802A1308, {{obj + 0xAC, 12}});
    // The expectation reads the planted table, so equality can be exact. The angle 0x1000 gives
    // entry 0x100, byte offset 0x400; the cosine lies 0x1000 bytes further on, which is 1024
    // entries or a quarter of a turn.
    EXPECT_EQ(h.rdram.f32(obj + 0xAC), -3 * h.rdram.f32(0x80386000 + 4 * (0x1000 >> 4)));
    EXPECT_EQ(h.rdram.f32(obj + 0xB4), -3 * h.rdram.f32(0x80386000 + 4 * (0x1000 >> 4) + 0x1000));
}

TEST(Group13_136, DeadZone) {
    struct Case {
        float a, b, t, v, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {10, 4, 6, 2.5f, -2.5f}, // d = t > 0
        {10, 4, 7, 2.5f, 0},     // inside
        {4, 10, 6, 2.5f, 2.5f},  // d = -t
        {4, 10, 7, 2.5f, 0},
        {3, 3, 1, 2.5f, 0},      // d = 0 inside
        {3, 3, -1, -2.5f, -2.5f},
        {nan, 3, 1, 2.5f, 2.5f}, // unordered: the d <= 0 branch, and 0 > -t fails
        {10, 4, 1, -0.0f, 0.0f}, // -v of -0 is +0
    };
    // With d = a - b, a positive d of at least t gives -v, a d of at most -t gives v, and the
    // space between gives 0. For (4, 10) and t = 6, d = -6 is not above -6, so v comes back.
    for (const Case& c : cases) {
        Harness h;
        // Two leading floats go in float registers, and by the MIPS o32 convention the next two
        // then go in a2 and a3, so the first two integer slots are fillers.
        h.sets_float({0}).float_args(c.a, c.b).args({0, 0, f32_to_bits(c.t), f32_to_bits(c.v)});
        h.call(func_802A1370);
        // Comparing bits tells -0 from +0, which a float comparison treats as equal.
        EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(c.expected)) << c.a << " " << c.b << " " << c.t;
    }
}

TEST(Group13_136, WordInTheContactArray) {
    const uint32_t obj = object_at(6);
    struct Case {
        int16_t count;
        uint32_t word;
        uint32_t found;
    };
    const Case cases[] = {{3, 0x30, 1}, {2, 0x30, 0}, {4, 0x40, 1}, {0, 0x10, 0}, {-1, 0x10, 0}};
    // The signed halfword at +0x76 says how many words from +0x78 count. With 2 the 0x30 in third
    // place is out of reach, and -1 must mean none instead of a large unsigned number.
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(obj + 0x78, {0x10, 0x20, 0x30, 0x40});
        write_s16(h, obj + 0x76, c.count);
        h.sets({reg::v0}).args({obj, c.word}).call(func_802A1424);
        EXPECT_EQ(h.v0(), c.found) << c.count << " " << c.word;
    }
}
