// Spherical offset of a 16-bit point and the point-in-range test.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Harness;

namespace {

// Base of a float table indexed by an angle's low 16 bits divided by 16, with the cosine 1024
// entries further on: 0x1000 gives entry 256 for the sine and 1280 for the cosine.
constexpr uint32_t sine = 0x80386000;
constexpr uint32_t src = 0x80300000, dst = 0x80300010;

std::vector<int16_t> point(Harness& h, uint32_t at) {
    return {static_cast<int16_t>(h.rdram.half(at)), static_cast<int16_t>(h.rdram.half(at + 2)), static_cast<int16_t>(h.rdram.half(at + 4))};
}

} // namespace

TEST(Group12_142, SphericalOffset) {
    // A = 0x1000: sin 0.38, cos 0.92 (entries 256 and 1280); B = 0x3000: sin 0.93, cos 0.36 (768, 1792).
    struct Case {
        // Passed as a full word, but only its low half counts, taken as signed: 0x10000 + 200 must
        // give the same point as 200.
        int32_t r;
        uint32_t a, b;
        std::vector<int16_t> expected;
    };
    const float sa = 0.38268343f, ca = 0.9238795f, sb = 0.9238795f, cb = 0.38268343f;
    // Repeats the routine's arithmetic in single precision, with r times cos A formed first and
    // then multiplied by sin B or cos B. Keep the grouping, because each product is rounded.
    auto expect = [&](int32_t r) {
        const float R = static_cast<float>(r);
        return std::vector<int16_t>{static_cast<int16_t>(trunc_w((ca * R) * sb + 100.0f)),
                                    static_cast<int16_t>(trunc_w(R * sa + -50.0f)),
                                    static_cast<int16_t>(trunc_w((ca * R) * cb + 7.0f))};
    };
    // The first case sets bits above the low 16 in both angles; 0x11000 and 0x23000 must still
    // pick the entries of 0x1000 and 0x3000.
    const Case cases[] = {{1000, 0x11000, 0x23000, expect(1000)},
                          {-300, 0x1000, 0x3000, expect(-300)},
                          {0, 0x1000, 0x3000, {100, -50, 7}},
                          {0x10000 + 200, 0x1000, 0x3000, expect(200)}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f32(sine + 4 * 256, sa);
        h.rdram.write_f32(sine + 4 * 1280, ca);
        h.rdram.write_f32(sine + 4 * 768, sb);
        h.rdram.write_f32(sine + 4 * 1792, cb);
        h.rdram.plant_table<int16_t>(src, {100, -50, 7});
        h.args({src, dst, static_cast<uint32_t>(c.r), c.a}).stack_args({c.b}).call(func_802DE23C, {{dst, 6}});
        EXPECT_EQ(point(h, dst), c.expected) << c.r;
        // In place: each coordinate is read before it is written.
        h.args({src, src, static_cast<uint32_t>(c.r), c.a}).stack_args({c.b}).call(func_802DE23C, {{src, 6}});
        EXPECT_EQ(point(h, src), c.expected) << c.r;
    }
    // Fixed numbers check the lambda itself, which supplies expected values above. For r = 1000
    // the sums are 953.55, 332.68 and 360.55 before truncation.
    EXPECT_EQ(expect(1000), (std::vector<int16_t>{953, 332, 360}));
    EXPECT_EQ(expect(-300), (std::vector<int16_t>{-156, -164, -99})); // -156.07 and -164.8 truncate toward zero
}

TEST(Group12_142, NegativeSourceCoordinatesTruncateTowardZero) {
    // The source coordinates are signed halfwords; a negative sum truncates toward zero.
    const float sa = 0.38268343f, ca = 0.9238795f, sb = 0.9238795f, cb = 0.38268343f;
    Harness h;
    h.rdram.write_f32(sine + 4 * 256, sa);
    h.rdram.write_f32(sine + 4 * 1280, ca);
    h.rdram.write_f32(sine + 4 * 768, sb);
    h.rdram.write_f32(sine + 4 * 1792, cb);
    h.rdram.plant_table<int16_t>(src, {-1000, -1000, -1000});
    h.args({src, dst, 1000, 0x1000}).stack_args({0x3000}).call(func_802DE23C, {{dst, 6}});
    const float R = 1000.0f;
    // Signedness shows in the result: read as unsigned, -1000 would be 64536, and 64536 + 853.55
    // would truncate to 65389, which is -147 as a signed halfword, not -146.
    EXPECT_EQ(point(h, dst), (std::vector<int16_t>{static_cast<int16_t>(trunc_w((ca * R) * sb + -1000.0f)),
                                                   static_cast<int16_t>(trunc_w(R * sa + -1000.0f)),
                                                   static_cast<int16_t>(trunc_w((ca * R) * cb + -1000.0f))}));
    EXPECT_EQ(point(h, dst), (std::vector<int16_t>{-146, -617, -646})); // -146.4, -617.3, -646.4
}

// The range is an upright cylinder with its limits included: dx * dx + dz * dz up to 90000 and a
// height difference up to 201. Offsets of 180 and 240 give 32400 + 57600 = 90000 and pass; 181 and
// 240 fail.
TEST(Group12_142, PointInRange) {
    struct Case {
        int32_t px, py, pz;
        uint32_t expected;
    };
    // The test point is (1000, 500, -2000).
    const Case cases[] = {
        {1300, 500, -2000, 1}, {1301, 500, -2000, 0}, {1180, 500, -2240, 1}, {1181, 500, -2240, 0},
        {1000, 701, -2000, 1}, {1000, 702, -2000, 0}, {1000, 299, -2000, 1}, {1000, 298, -2000, 0},
        {1000 + 65536, 500, -2000, 1}, // 65536 squared wraps to 0 in 32 bits
        {1300, 500, -1999, 0},         // 300 squared plus 1: just outside
    };
    for (const Case& c : cases) {
        Harness h;
        constexpr uint32_t slots = 0x80301000;
        h.rdram.write_words(0x80361400, {slots});
        // Slots are 56 bytes apart and hold the position as three words at offset 4.
        h.rdram.write_words(slots + 56 * 3 + 4, {static_cast<uint32_t>(c.px), static_cast<uint32_t>(c.py), static_cast<uint32_t>(c.pz)});
        h.args({3, 1000, 500, static_cast<uint32_t>(-2000)}).sets({reg::v0}).call(func_802DE360);
        EXPECT_EQ(h.v0(), c.expected) << c.px << " " << c.py << " " << c.pz;
    }
}

TEST(Group12_142, PointInRangeWrapsAt32Bits) {
    struct Case {
        uint32_t px, py, x, y;
        uint32_t expected;
    };
    // In the first two rows the heights differ by only 15 and 16, yet the result is 0, because P.y
    // is compared with wrapped limits: 0x7FFFFFF0 + 201 is 0x800000B9, a negative number.
    const Case cases[] = {
        {0, 0x7FFFFFFF, 0, 0x7FFFFFF0, 0},  // y + 201 wraps below every P.y
        {0, 0x80000000, 0, 0x80000010, 0},  // y - 201 wraps above every P.y
        {0x80000000, 0, 1, 0, 1},           // dx = 0x7FFFFFFF: its square's low 32 bits are 1
    };
    for (const Case& c : cases) {
        Harness h;
        constexpr uint32_t slots = 0x80301000;
        h.rdram.write_words(0x80361400, {slots});
        h.rdram.write_words(slots + 4, {c.px, c.py, 0});
        h.args({0, c.x, c.y, 0}).sets({reg::v0}).call(func_802DE360);
        EXPECT_EQ(h.v0(), c.expected) << std::hex << c.px << " " << c.py << " " << c.x << " " << c.y;
    }
}
