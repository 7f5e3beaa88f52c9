/*
 * Checks colour, depth, matrix, preset, combiner, formatting and copy-store helpers against values
 * worked out by hand. For the matrix tests, perspective and cameraView build known parts, multiply
 * joins them, splitProjectionMatrix takes the product apart, and multiply joins the results again
 * for comparison. The argument order of multiply is therefore the convention the split is held to.
 * The second namespace block reuses multiply and perspective from the first, so those must stay
 * defined above it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "qeld/color_helpers.h"
#include "qeld/combiner_helpers.h"
#include "qeld/preset_base.h"

namespace QELD {
namespace {

using nlohmann::json;

TEST(ColorHelpers, Rgba5551WidensEachChannel) {
    EXPECT_EQ(rgba5551ToFloat4(0xFFFF), (float4{1, 1, 1, 1}));
    EXPECT_EQ(rgba5551ToFloat4(0xFFFE), (float4{1, 1, 1, 0}));
    const float eight = 8.0f / 255.0f;
    // 0x0842 is 1 << 11 | 1 << 6 | 1 << 1, so red, green and blue hold 1 and the alpha bit is
    // clear. A 5-bit 1 widens to the byte 8, hence 8/255 and not 1/31.
    EXPECT_EQ(rgba5551ToFloat4(0x0842), (float4{eight, eight, eight, 0}));
    // Red only, x = 0x10 widens to 0x84.
    EXPECT_EQ(rgba5551ToFloat4(0x8001), (float4{float(0x84) / 255.0f, 0, 0, 1}));
}

TEST(ColorHelpers, Rgba8RoundTripsAndRoundsHalfDown) {
    EXPECT_EQ(rgba8ToFloat4(0xFF800001), (float4{1.0f, 128.0f / 255.0f, 0.0f, 1.0f / 255.0f}));
    // Red is the top byte and alpha the lowest. Dividing by 255 and packing again has to land on
    // the same byte despite float rounding.
    for (uint32_t color : {0x00000000u, 0xFFFFFFFFu, 0x12345678u, 0x80FF7F01u}) {
        EXPECT_EQ(float4ToRGBA8(rgba8ToFloat4(color)), color) << std::hex << color;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so the end it clamps to depends on how the clamp is
    // written; the table pins that result too.
    const std::pair<float4, uint32_t> cases[] = {
        {{1.0f, 0.5f, 0.0f, 2.0f}, 0xFF7F00FFu},           // 127.5 rounds down, 2 clamps
        {{-1.0f, nan, 0.0f, 1.0f}, 0x00FF00FFu},           // below 0 clamps, NaN gives 255
        {{128.6f / 255.0f, 0.0f, 0.0f, 0.0f}, 0x81000000u}, // a fraction above one half rounds up
        {{INFINITY, -INFINITY, 0.0f, 0.0f}, 0xFF000000u},
    };
    for (const auto& [color, packed] : cases) {
        EXPECT_EQ(float4ToRGBA8(color), packed) << std::hex << packed;
    }
}

TEST(ColorHelpers, DecodesCompressedDepth) {
    // Bits 13 to 15 are the exponent and bits 2 to 12 the mantissa. At the top, 0x7FF - 0x800 +
    // 0x40000 is 0x3FFFF, which is 262143, so the largest depth is exactly 1.
    EXPECT_EQ(decodeDepth16(0), 0.0f);
    // Exponent 7, mantissa 0x7FF, no shift: the largest depth.
    EXPECT_EQ(decodeDepth16(0xFFFC), float((0x7FF - 0x800 + 0x40000) / 262143.0));
    EXPECT_EQ(decodeDepth16(0xFFFF), decodeDepth16(0xFFFC)) << "delta-z bits are ignored";
    // Exponent 1, mantissa 1: (1 << 5) - 0x20000 + 0x40000.
    EXPECT_EQ(decodeDepth16(0x2004), float((32 + 0x20000) / 262143.0));
    // The encoding is monotonic over all values.
    float previous = -1.0f;
    // Steps of 4 skip the two ignored low bits; neighbours differing only there decode alike and
    // would fail the strict comparison. Starting at -1 lets depth 0 pass.
    for (uint32_t value = 0; value < 0x10000; value += 4) {
        const float depth = decodeDepth16(uint16_t(value));
        ASSERT_GT(depth, previous) << std::hex << value;
        ASSERT_LE(depth, 1.0f);
        previous = depth;
    }
}

// Looks down negative z: with near 1 and far 100, z = -1 gives clip z -1 and w 1, and z = -100
// gives clip z 100 and w 100, so depth runs from -1 to 1 after the division.
mat4 perspective(float sx, float sy, float near, float far) {
    mat4 m = {};
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = (near + far) / (near - far);
    m[2][3] = -1.0f;
    m[3][2] = 2.0f * near * far / (near - far);
    return m;
}

// The first index picks a column when vectors are columns and a row when they are rows. Either way
// b is applied before a, so multiply(projection, view) applies the view first.
mat4 multiply(const mat4& a, const mat4& b) {
    mat4 result = {};
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            for (int k = 0; k < 4; k++) {
                result[c][r] += a[k][r] * b[c][k];
            }
        }
    }
    return result;
}

TEST(ColorHelpers, SplitsAProjectionIntoViewAndPerspective) {
    // A perspective times a camera rotated about Y and moved.
    const mat3 rotation = rotationMatrixY(0.5f);
    mat4 camera = mat4::identity();
    for (int c = 0; c < 3; c++) {
        camera[c] = {rotation[c].x, rotation[c].y, rotation[c].z, 0.0f};
    }
    camera[3] = {1.0f, -2.0f, -5.0f, 1.0f};
    const mat4 m = multiply(perspective(1.5f, 2.0f, 1.0f, 100.0f), camera);
    mat4 view, projection;
    splitProjectionMatrix(m, view, projection);
    // Many pairs of matrices share one product, so the recombined matrix alone proves little. The
    // checks after the loop also require the original scales and the -1 that turns z into w.
    const mat4 recombined = multiply(projection, view);
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            EXPECT_NEAR(recombined[c][r], m[c][r], 1e-4f) << c << "," << r;
        }
    }
    EXPECT_FLOAT_EQ(projection[0][0], 1.5f);
    EXPECT_FLOAT_EQ(projection[1][1], 2.0f);
    EXPECT_EQ(projection[2][3], -1.0f);
    EXPECT_EQ(projection[3][3], 0.0f);
}

TEST(ColorHelpers, ASplitThatIsNotFiniteFallsBack) {
    mat4 zeroX = perspective(1.5f, 2.0f, 1.0f, 100.0f);
    zeroX[0][0] = 0.0f; // the x row is zero: a division by a zero length
    mat4 huge = perspective(1.5f, 2.0f, 1.0f, 100.0f);
    huge[3][2] = 3.0e38f;
    huge[2][2] = -3.0e38f;
    huge[3][3] = -1.0f; // finite input, but the split overflows to infinity
    // The fallback still has the right product, since identity times the input is the input;
    // callers get a usable pair instead of infinities.
    for (const mat4& m : {zeroX, huge}) {
        mat4 view, projection;
        splitProjectionMatrix(m, view, projection);
        EXPECT_EQ(view, mat4::identity());
        EXPECT_EQ(projection, m);
    }
}

TEST(ColorHelpers, TranslationAndRotations) {
    const mat4 t = translationMatrix({1.0f, 2.0f, 3.0f});
    // The offset sits in the last vector, m[3], which matches how cameraView stores its position.
    EXPECT_EQ(t[3], (float4{1, 2, 3, 1}));
    EXPECT_EQ(t[0], (float4{1, 0, 0, 0}));
    const float a = 0.3f;
    const mat3 y = rotationMatrixY(a);
    // A mat3 row compares as a float4 whose fourth component is 0, so the padding is checked as
    // well.
    EXPECT_EQ(y[0], (float4{std::cos(a), 0, std::sin(a), 0}));
    EXPECT_EQ(y[1], (float4{0, 1, 0, 0}));
    EXPECT_EQ(y[2], (float4{-std::sin(a), 0, std::cos(a), 0}));
    const mat3 x = rotationMatrixX(a);
    EXPECT_EQ(x[0], (float4{1, 0, 0, 0}));
    EXPECT_EQ(x[1], (float4{0, std::cos(a), -std::sin(a), 0}));
    EXPECT_EQ(x[2], (float4{0, std::sin(a), std::cos(a), 0}));
}

TEST(PresetBase, EnabledFlagInJson) {
    PresetBase preset;
    // Starts as true so that the missing flag is seen to overwrite the old value. The return value
    // reports a successful read, not the flag: it is true here although enabled becomes false.
    preset.enabled = true;
    EXPECT_TRUE(preset.readEnabled(json::object()));
    EXPECT_FALSE(preset.enabled) << "a missing flag reads as disabled";
    EXPECT_TRUE(preset.readEnabled(json{{"enabled", true}}));
    EXPECT_TRUE(preset.enabled);
    json written;
    EXPECT_TRUE(preset.writeEnabled(written));
    EXPECT_EQ(written, (json{{"enabled", true}}));

    try {
        preset.readEnabled(json::array());
        FAIL() << "an array is not a preset";
    } catch (const json::type_error& error) {
        // In nlohmann::json, 306 is looking up a key with a default on something that is not an
        // object, while 302 below is a value of the wrong type.
        EXPECT_EQ(error.id, 306);
    }
    try {
        preset.readEnabled(json{{"enabled", 1}});
        FAIL() << "a number is not a flag";
    } catch (const json::type_error& error) {
        EXPECT_EQ(error.id, 302);
        EXPECT_NE(std::string(error.what()).find("type must be boolean, but is number"), std::string::npos);
    }
}

TEST(PresetVectors, RoundTripAndErrors) {
    json value;
    Vec3::toJson(value, {1.5f, -2.25f, 0.1f});
    ASSERT_TRUE(value.is_array());
    EXPECT_EQ(value.size(), 3u);
    EXPECT_TRUE(value[2].is_number_float());
    float3 back;
    Vec3::fromJson(value, back);
    EXPECT_EQ(back, (float3{1.5f, -2.25f, 0.1f}));

    // Reuses the array of three from above; writing has to leave exactly the new vector in it.
    Vec4::toJson(value, {1, 2, 3, 4});
    float4 back4;
    Vec4::fromJson(value, back4);
    EXPECT_EQ(back4, (float4{1, 2, 3, 4}));
    Vec4::fromJson(json::array({1, 2u, 3.5, true}), back4);
    EXPECT_EQ(back4, (float4{1, 2, 3.5f, 1})) << "integers, unsigned numbers and booleans convert";

    float3 partial;
    try {
        Vec3::fromJson(json::array({7, 8}), partial);
        FAIL();
    } catch (const json::out_of_range& error) {
        EXPECT_EQ(error.id, 401);
        EXPECT_NE(std::string(error.what()).find("array index 2 is out of range"), std::string::npos);
    }
    // Elements are stored one by one, so x and y have already changed when index 2 throws. A
    // caller that needs all or nothing must read into a temporary.
    EXPECT_EQ(partial, (float3{7, 8, 0}));
    try {
        Vec3::fromJson(json::object(), partial);
        FAIL();
    } catch (const json::type_error& error) {
        EXPECT_EQ(error.id, 304);
    }
    try {
        Vec3::fromJson(json::array({1, "2", 3}), partial);
        FAIL();
    } catch (const json::type_error& error) {
        EXPECT_EQ(error.id, 302);
    }
}

TEST(CombinerInput, FieldsAndTables) {
    struct Case {
        uint32_t input, cycle, w0, w1, expected;
    };
    // Inputs 0 to 3 select A, B, C and D. The same number means different things per input: 6 is
    // one for A but the primitive LOD fraction for C.
    const Case cases[] = {
        {2, 0, 0u << 9, 0, CombinerLodFraction},         // C, cycle 0, value 0
        {2, 0, 6u << 9, 0, CombinerPrimitiveLodFraction}, // C value 6
        {2, 1, 0, 7u << 18, CombinerZero},               // C, cycle 1, value 7
        {0, 0, 7u << 12, 0, CombinerZero},               // A value 7
        {0, 0, 6u << 12, 0, CombinerOne},                // A value 6
        {0, 1, 0, 3u << 21, CombinerPrimitive},          // A cycle 1
        {1, 0, 0, 1u << 12, CombinerTexel0},             // B cycle 0
        {1, 1, 0, 5u << 3, CombinerEnvironment},         // B cycle 1
        {3, 0, 0, 4u << 9, CombinerShade},               // D cycle 0
        {3, 1, 0, 2u, CombinerTexel1},                   // D cycle 1
        {4, 0, 0xFFFFFFFF, 0xFFFFFFFF, CombinerZero},    // no such input
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertCombinerInput(c.w0, c.w1, c.input, c.cycle), c.expected)
            << "input " << c.input << " cycle " << c.cycle;
    }
    // Only the field itself decides.
    EXPECT_EQ(convertCombinerInput((6u << 12) | ~(7u << 12), 0xFFFFFFFF, 0, 0), CombinerOne);
    EXPECT_EQ(convertCombinerInput(0xFFFFFFFF, ~(7u << 18), 2, 1), CombinerLodFraction);
}

TEST(FormatString, HoldsTheWholeResult) {
    EXPECT_EQ(formatString("%d", 12345), "12345");
    const char* empty = "";
    EXPECT_EQ(formatString(empty, 0), "");
    // The result is 5003 characters long, which a small fixed buffer would cut off.
    const std::string longText(5000, 'x');
    EXPECT_EQ(formatString("<%s>%c", longText.c_str(), '!'), "<" + longText + ">!");
}

TEST(RDRAMCopyStore, FindsTheLatestCopyAtOrBeforeAStamp) {
    RDRAMCopyStore store;
    const uint8_t first[4] = {1, 2, 3, 4};
    const uint8_t second[6] = {9, 8, 7, 6, 5, 4};
    const uint8_t other[2] = {0xAA, 0xBB};
    ASSERT_TRUE(store.addCopy(3, 0x1000, first, 4));
    ASSERT_TRUE(store.addCopy(5, 0x2000, other, 2));
    ASSERT_TRUE(store.addCopy(7, 0x1000, second, 6));
    EXPECT_EQ(store.totalSize(), 12u);

    // The copy stamped 5 lies at another address, so the search goes back to stamp 3.
    const auto atFive = store.findCopy(5, 0x1000);
    ASSERT_TRUE(atFive);
    EXPECT_EQ(atFive->stamp, 3u);
    EXPECT_EQ(std::vector<uint8_t>(store.copyBytes(*atFive), store.copyBytes(*atFive) + atFive->length),
              std::vector<uint8_t>(first, first + 4));
    const auto atNine = store.findCopy(9, 0x1000);
    ASSERT_TRUE(atNine);
    EXPECT_EQ(atNine->stamp, 7u);
    // Copies are packed in the order added: 4 bytes, then 2, so the third begins at 6.
    EXPECT_EQ(atNine->offset, 6u);
    EXPECT_EQ(std::vector<uint8_t>(store.copyBytes(*atNine), store.copyBytes(*atNine) + 6),
              std::vector<uint8_t>(second, second + 6));
    // Stamp 2 is before the first copy of this address, and 0x3000 was never copied; both give an
    // empty result.
    EXPECT_FALSE(store.findCopy(2, 0x1000));
    EXPECT_FALSE(store.findCopy(9, 0x3000));

    store.reset();
    EXPECT_EQ(store.totalSize(), 0u);
    EXPECT_FALSE(store.findCopy(9, 0x1000));
    // After a reset, stamps may start low again and bytes are packed from offset 0.
    ASSERT_TRUE(store.addCopy(1, 0x1000, other, 2));
    EXPECT_EQ(store.findCopy(1, 0x1000)->offset, 0u);
}

} // namespace
} // namespace QELD

namespace QELD {
namespace {

// Row vectors: the view (rotation, then translation) is applied first.
mat4 cameraView(float yaw, float pitch, const float3& position) {
    const mat3 turn = rotationMatrixY(yaw), tilt = rotationMatrixX(pitch);
    mat4 a = mat4::identity(), b = mat4::identity();
    for (int r = 0; r < 3; r++) {
        a[r] = {turn[r].x, turn[r].y, turn[r].z, 0.0f};
        b[r] = {tilt[r].x, tilt[r].y, tilt[r].z, 0.0f};
    }
    // The yaw in a is applied before the pitch in b. The position is written afterwards, so it is
    // not rotated.
    mat4 view = multiply(b, a);
    view[3] = {position.x, position.y, position.z, 1.0f};
    return view;
}

TEST(ProjectionSplit, ViewTimesProjectionGivesTheInputWithinARelative1eMinus5) {
    struct Case {
        float yaw, pitch;
        float3 position;
        float sx, sy, near, far;
    };
    const Case cases[] = {{0.0f, 0.0f, {0, 0, -0.5f}, 1.0f, 1.0f, 1.0f, 100.0f},
                          {0.7f, -0.3f, {10, -20, 30}, 1.2f, 1.6f, 0.5f, 5000.0f},
                          {-2.5f, 1.1f, {-300, 5, -8}, 0.8f, 1.1f, 4.0f, 20000.0f}};
    for (const Case& c : cases) {
        const mat4 m = multiply(perspective(c.sx, c.sy, c.near, c.far), cameraView(c.yaw, c.pitch, c.position));
        mat4 view, projection;
        splitProjectionMatrix(m, view, projection);
        // The view keeps rotation and translation only.
        EXPECT_EQ(view[0].w, 0.0f);
        EXPECT_EQ(view[3].w, 1.0f);
        const mat4 product = multiply(projection, view);
        float largest = 0.0f;
        for (int r = 0; r < 4; r++) {
            for (int k = 0; k < 4; k++) largest = std::max(largest, std::fabs(m[r][k]));
        }
        for (int r = 0; r < 4; r++) {
            // The tolerance scales with the largest element because rounding error does. In the
            // third case that is 0.8 * 300 = 240, which allows 0.0024 even for elements near zero.
            for (int k = 0; k < 4; k++) EXPECT_LE(std::fabs(product[r][k] - m[r][k]), 1e-5f * largest) << r << k;
        }
    }
}

TEST(ProjectionSplit, ANaNOrInfinitePartGivesTheIdentityViewAndTheInput) {
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
        // Steps of 5 walk the diagonal: elements 0, 5, 10 and 15 are [0][0], [1][1], [2][2] and
        // [3][3].
        for (int element = 0; element < 16; element += 5) {
            mat4 m = multiply(perspective(1.0f, 1.0f, 1.0f, 100.0f), cameraView(0.4f, 0.2f, {1, 2, -0.5f}));
            m[element / 4][element % 4] = bad;
            mat4 view, projection;
            splitProjectionMatrix(m, view, projection);
            EXPECT_EQ(view, mat4::identity()) << element;
            // NaN is not equal to itself, so the returned input is compared byte by byte.
            EXPECT_EQ(std::memcmp(&projection, &m, sizeof(m)), 0) << element;
        }
    }
}

} // namespace
} // namespace QELD
