/*
 * Checks how a VI turns raw video registers into a picture size, scales, a framebuffer address and
 * an aspect scale, and how VIHistory keeps recent pictures and intervals. Two builders supply
 * valid register sets; a case copies one, changes the register it is about and compares the
 * derived value. The expected numbers follow from the builders, so a change there moves results in
 * several tests.
 */
#include <gtest/gtest.h>

#include "qeld/vi.h"

namespace QELD {
namespace {

constexpr uint32_t Type16 = 2;
constexpr uint32_t Type32 = 3;
constexpr uint32_t Gamma = 0x8;
constexpr uint32_t Serrate = 0x40;

// A 320x240 16-bit NTSC picture.
VI lowResolution() {
    VI vi;
    vi.status = Type16;
    // One 640-byte row (320 pixels of 2 bytes) past 0x100000, so stepping back a row gives the
    // buffer's start.
    vi.origin = 0x100280;
    vi.width = 320;
    vi.verticalSync = 525;
    // Start in the high half, end in the low: 748 - 108 = 640 units across, and the x scale of
    // 0x200 / 0x400 = 0.5 makes that 320 pixels.
    vi.horizontalVideo = (108u << 16) | 748u;
    // 511 - 37 = 474 half-lines are 237 lines; at a y scale of 1 the height rounds up to 240.
    vi.verticalVideo = (37u << 16) | 511u;
    vi.xScaleRegister = 0x200;
    vi.yScaleRegister = 0x400;
    return vi;
}

// A 640x480 32-bit interlaced picture.
VI highResolution() {
    VI vi = lowResolution();
    vi.status = Type32 | Serrate;
    vi.width = 640;
    vi.xScaleRegister = 0x400;
    // A factor of 2 turns the 237 lines into 474, which rounds up to 476, not 480.
    vi.yScaleRegister = 0x800;
    return vi;
}

TEST(VI, VisibleSize) {
    struct Case {
        const char* what;
        VI vi;
        VISize size;
    };
    VI fieldDoubled = highResolution();
    // With serrate set, a width of twice the 640 visible pixels steps over every other line, so
    // 237 lines count as 474 at a y scale of 1.
    fieldDoubled.width = 1280;
    fieldDoubled.yScaleRegister = 0x400;
    VI limited = lowResolution();
    limited.heightLimit = 200;
    VI looseLimit = lowResolution();
    looseLimit.heightLimit = 400;
    VI reversed = lowResolution();
    // The end lies 100 before the start; an unsigned difference would wrap to a huge height.
    reversed.verticalVideo = (300u << 16) | 200u;
    VI noLines = lowResolution();
    noLines.verticalVideo = (37u << 16) | 37u;
    VI zeroX = lowResolution();
    zeroX.xScaleRegister = 0xABC000; // offset bits only: the scale is 0
    VI zeroY = lowResolution();
    zeroY.yScaleRegister = 0;
    VI zeroWidth = lowResolution();
    zeroWidth.width = 0;
    const Case cases[] = {
        {"320x240, height rounded up to four", lowResolution(), {320, 240}},
        {"640x480 interlaced", highResolution(), {640, 476}},
        {"serrate picture reading every other line", fieldDoubled, {640, 476}},
        {"height limit", limited, {320, 200}},
        {"limit above the height", looseLimit, {320, 240}},
        {"vertical end before start", reversed, {0, 0}},
        {"no lines", noLines, {0, 0}},
        {"zero x scale", zeroX, {0, 0}},
        {"zero y scale", zeroY, {0, 0}},
        {"zero width", zeroWidth, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.vi.visibleSize(), c.size) << c.what;
    }
}

TEST(VI, ScalesAreSafeForAnyRegister) {
    const VI vi = lowResolution();
    EXPECT_EQ(vi.xScale(), 2.0f);
    EXPECT_EQ(vi.xScaleFactor(), 0.5f);
    EXPECT_EQ(vi.yScale(), 1.0f);
    EXPECT_EQ(highResolution().yScale(), 0.5f);
    EXPECT_EQ(highResolution().yScaleFactor(), 2.0f);
    VI zero;
    // The scale bits are zero here, so both the scale and its reciprocal must fall back to 1
    // instead of dividing by zero.
    zero.xScaleRegister = 0x0FFF0000;
    EXPECT_EQ(zero.xScale(), 1.0f);
    EXPECT_EQ(zero.yScale(), 1.0f);
    EXPECT_EQ(zero.xScaleFactor(), 1.0f);
    EXPECT_EQ(zero.yScaleFactor(), 1.0f);
    EXPECT_EQ(zero.visibleSize(), VISize{});
    EXPECT_EQ(zero.rowOffset(0), 0u);
    EXPECT_EQ(zero.aspectScale(), 1.0f);
}

TEST(VI, PixelTypeDisplayAndGamma) {
    const std::pair<uint32_t, uint32_t> sizes[] = {{0, 0}, {1, 0}, {Type16, 2}, {Type32, 3}};
    for (const auto& [type, size] : sizes) {
        VI vi = lowResolution();
        vi.status = type;
        EXPECT_EQ(vi.pixelSize(), size) << type;
        EXPECT_EQ(vi.isDisplaying(), type != 0) << type;
    }
    VI blanked = lowResolution();
    blanked.horizontalVideo = 748u;
    EXPECT_FALSE(blanked.isDisplaying());
    VI gamma = lowResolution();
    EXPECT_EQ(gamma.gamma(), VI::GammaOffFactor);
    gamma.status |= Gamma;
    EXPECT_EQ(gamma.gamma(), VI::GammaOnFactor);
}

TEST(VI, FramebufferAddressAndRowOffset) {
    VI vi = lowResolution();
    EXPECT_EQ(vi.framebufferAddress(), 0x100280u - 640u);
    VI odd = highResolution();
    odd.currentLine = 3;
    // A row is 640 x 4 = 2560 bytes. An odd current line steps back two rows, an even one a single
    // row.
    EXPECT_EQ(odd.framebufferAddress(), 0x100280u - 2 * 2560u);
    odd.currentLine = 4;
    EXPECT_EQ(odd.framebufferAddress(), 0x100280u - 2560u);
    VI blank = lowResolution();
    blank.status = 1;
    EXPECT_EQ(blank.framebufferAddress(), 0x100280u);
    VI low = lowResolution();
    low.origin = 100;
    EXPECT_EQ(low.framebufferAddress(), 0u) << "never below 0";

    EXPECT_EQ(vi.rowOffset(vi.origin - 640), 1u);
    // Partial rows round down, 700 / 640 = 1, and five rows back is held at 2; addresses at or
    // after the origin give 0.
    EXPECT_EQ(vi.rowOffset(vi.origin - 700), 1u);
    EXPECT_EQ(vi.rowOffset(vi.origin - 640 * 5), 2u);
    EXPECT_EQ(vi.rowOffset(vi.origin), 0u);
    EXPECT_EQ(vi.rowOffset(vi.origin + 4), 0u);
    EXPECT_EQ(highResolution().rowOffset(vi.origin - 2560), 1u);
    EXPECT_EQ(blank.rowOffset(vi.origin - 640), 0u);
}

TEST(VI, GeometryAndChanges) {
    const VI a = lowResolution();
    VI b = a;
    EXPECT_FALSE(a.differs(b));
    b.heightLimit = 100;
    EXPECT_FALSE(a.differs(b)) << "the height limit is not a register";
    b.currentLine = 1;
    EXPECT_TRUE(a.differs(b));
    EXPECT_TRUE(a.sameGeometry(b));
    b.yScaleRegister |= 0x10000;
    EXPECT_FALSE(a.sameGeometry(b)) << "the scale offset is part of the geometry";
    VI c = a;
    c.verticalBurst = 7;
    EXPECT_TRUE(a.differs(c));
}

TEST(VI, AspectScale) {
    struct Case {
        uint32_t width;
        uint32_t xScale;
        float expected;
    };
    // The result compares width / 240 with 4:3: 328 gives 1.025 and snaps to 1, while 1400 gives
    // 4.375 and falls back to 1.
    const Case cases[] = {
        {320, 0x200, 1.0f},                            // 4:3
        {640, 0x400, 2.0f},                            // 640x240
        {328, 0x200, 1.0f},                            // within 3 % of 4:3
        {1400, 0x400, 1.0f},                           // beyond four times
    };
    for (const Case& c : cases) {
        VI vi = lowResolution();
        vi.width = c.width;
        vi.xScaleRegister = c.xScale;
        EXPECT_FLOAT_EQ(vi.aspectScale(), c.expected) << c.width;
    }
}

TEST(VIHistory, PushAndFrameRateDivisor) {
    VIHistory history;
    history.push(lowResolution(), 11);
    // The index moves before the write, so the first push fills entry 1 and the third wraps to
    // entry 0: three entries in a ring.
    EXPECT_EQ(history.index, 1u);
    EXPECT_EQ(history.entries[1].word, 11u);
    history.push(highResolution(), 12);
    history.push(lowResolution(), 13);
    EXPECT_EQ(history.index, 0u);
    EXPECT_EQ(history.entries[0].word, 13u);

    EXPECT_EQ(history.frameRateDivisor(), 0u) << "no intervals yet";
    // Three equal intervals give 60 / 2 = 30. A 3 among them gives 0 until three 3s have replaced
    // the 2s, then 60 / 3 = 20.
    for (int i = 0; i < 3; i++) history.pushInterval(2);
    EXPECT_EQ(history.frameRateDivisor(), 30u);
    history.pushInterval(3);
    EXPECT_EQ(history.frameRateDivisor(), 0u);
    history.pushInterval(3);
    history.pushInterval(3);
    EXPECT_EQ(history.frameRateDivisor(), 20u);
}

} // namespace
} // namespace QELD
