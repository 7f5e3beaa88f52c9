// Placement of a pair's rectangles in a wider target: anchors by origin and weight, the aspect
// squeeze, snapping to the pixel grid, resolution scales below one, and the aspect test.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "qeld/fb/pair_placement.h"

namespace QELD::test {
namespace {

// Pixels 0 to 80 across, 10 to 100 down, in quarter pixels.
const FixedRect Rect(0, 40, 320, 400);

std::array<int32_t, 4> edges(const vlarn::RenderRect& r) { return {r.left, r.top, r.right, r.bottom}; }

struct Case {
    uint16_t origin;
    float weight;
    float scale;
    float aspect;
    int32_t misalignment;
    vlarn::RenderRect expected;
};

TEST(PairPlacement, IntegerRectangleByOriginWeightAndMisalignment) {
    // Native width 320: anchors 160 (no origin, centre, or weight 0), 80 (left, weight 0.5), 0
    // (left, weight 1), 240 and 320 (right at 0.5 and 1). Edge = ((p - anchor) x 0.75 + anchor) x 2.
    const Case cases[] = {
        {0, 0.0f, 2.0f, 0.75f, 0, {80, 20, 200, 200}},
        {0, 0.5f, 2.0f, 0.75f, 0, {40, 20, 160, 200}},
        {0, 1.0f, 2.0f, 0.75f, 0, {0, 20, 120, 200}},
        {512, 0.5f, 2.0f, 0.75f, 0, {80, 20, 200, 200}},
        {1024, 0.5f, 2.0f, 0.75f, 0, {120, 20, 240, 200}},
        {1024, 1.0f, 2.0f, 0.75f, 0, {160, 20, 280, 200}},
        {2048, 1.0f, 2.0f, 0.75f, 0, {80, 20, 200, 200}},
        // Misalignment 1 on a grid of 2: left origins snap down and back, right ones up.
        {0, 1.0f, 2.0f, 0.75f, 1, {-1, 20, 119, 200}},
        {1024, 1.0f, 2.0f, 0.75f, 1, {161, 20, 281, 200}},
        {2048, 1.0f, 2.0f, 0.75f, 1, {80, 20, 200, 200}},
        // A grid of 3 (scale 3, aspect 1): 240 is on it; with misalignment 2 a right origin moves
        // each edge e up until e + 2 is on it: 0 to 1, 240 to 241.
        {0, 1.0f, 3.0f, 1.0f, 0, {0, 30, 240, 300}},
        {1024, 1.0f, 3.0f, 1.0f, 2, {1, 30, 241, 300}},
        // Scale 0.4: the grid is every pixel, never a modulo by 0.
        {0, 1.0f, 0.4f, 1.0f, 0, {0, 4, 32, 40}},
        {1024, 1.0f, 0.4f, 1.0f, 1, {0, 4, 32, 40}},
    };
    for (const Case& c : cases) {
        EdgePlacement p;
        p.resolutionScale[0] = p.resolutionScale[1] = c.scale;
        p.originWeight = c.weight;
        p.aspectScale = c.aspect;
        EXPECT_EQ(edges(placeRectangle(Rect, c.origin, c.origin, p, c.misalignment)), edges(c.expected))
            << "origin " << c.origin << " weight " << c.weight << " scale " << c.scale << " d " << c.misalignment;
    }
    EXPECT_EQ(edges(placeRectangle(FixedRect(), 0, 0, EdgePlacement(), 0)), edges({0, 0, 0, 0}));
}

TEST(PairPlacement, AnchoredEdgesKeepTheGridTheirAnchorMovesTheCentredPictureTo) {
    // Widened to 4 target pixels an N64 pixel across at 3 down: the 4:3 picture starts at x 160,
    // 2 before a multiple of 3; at 4.01 it starts at 161.6, 0.4 before one.
    struct WidenedCase {
        float scaleX;
        uint16_t origin;
        int32_t left, right;    // N64 pixels (after the anchor's offset)
        int32_t placedLeft, placedRight;
    } cases[] = {
        {4.0f, 0, 0, 16, 0, 48},            // flush with the left edge, 48 wide
        {4.0f, 1024, 304, 320, 1232, 1280}, // flush with the right edge of the 1280-pixel target
        {4.0f, 512, 140, 156, 580, 628},    // on the centred picture's grid: 3 x 140 + 160
        {4.01f, 0, 0, 16, 0, 48},
        {4.01f, 1024, 304, 320, 1235, 1283}, // the 1283-pixel target's right edge
        {4.01f, 512, 140, 156, 582, 630},    // where the picture's own pixels 140 and 156 round to
    };
    for (const WidenedCase& c : cases) {
        EdgePlacement p;
        p.resolutionScale[0] = c.scaleX;
        p.resolutionScale[1] = 3.0f;
        p.aspectScale = 3.0f / c.scaleX;
        const float d = centredPictureMisalignment(320, p.resolutionScale);
        const FixedRect rect(c.left * 4, 0, c.right * 4, 64);
        const vlarn::RenderRect placed = placeRectangle(rect, c.origin, c.origin, p, d);
        EXPECT_EQ(placed.left, c.placedLeft) << c.scaleX << " origin " << c.origin;
        EXPECT_EQ(placed.right, c.placedRight) << c.scaleX << " origin " << c.origin;
        // The viewport keeps the grid unrounded (x 1235.2 at 4.01) and covers the same pixel centres.
        const vlarn::RenderViewport v = placeViewport(rect, c.origin, c.origin, p, d);
        EXPECT_EQ(std::lround(v.x), c.placedLeft) << c.scaleX << " origin " << c.origin << " x " << v.x;
        EXPECT_EQ(std::lround(v.x + v.width), c.placedRight) << c.scaleX << " origin " << c.origin << " x " << v.x;
    }
    const float widened[2] = {4.0f, 3.0f}, widenedMore[2] = {4.01f, 3.0f}, unwidened[2] = {3.0f, 3.0f};
    EXPECT_FLOAT_EQ(centredPictureMisalignment(320, widened), 2.0f);
    EXPECT_NEAR(centredPictureMisalignment(320, widenedMore), 0.4f, 1e-3f);
    EXPECT_FLOAT_EQ(centredPictureMisalignment(320, unwidened), 0.0f);
}

TEST(PairPlacement, HalfPixelEdgesRoundAwayFromZero) {
    EdgePlacement p;
    p.resolutionScale[0] = p.resolutionScale[1] = 0.5f;
    // Pixels -3 and 5 on both axes, centred: -1.5 and 2.5.
    EXPECT_EQ(edges(placeRectangle(FixedRect(-12, -12, 20, 20), NoOrigin, NoOrigin, p, 0)), edges({-2, -2, 3, 3}));
    p.resolutionScale[0] = p.resolutionScale[1] = 1e30f;
    EXPECT_EQ(edges(placeRectangle(FixedRect(-12, -12, 20, 20), NoOrigin, NoOrigin, p, 0)),
              edges({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}))
        << "saturated, not wrapped";
}

TEST(PairPlacement, FloatViewportByOriginWeightAndOffset) {
    struct FloatCase {
        uint16_t origin;
        float weight, scale, aspect, offset;
        float x, y, width, height;
    } cases[] = {
        {0, 0.5f, 2.0f, 0.75f, 0.0f, 40.0f, 20.0f, 120.0f, 180.0f},
        {2048, 0.5f, 2.0f, 0.75f, 0.0f, 80.0f, 20.0f, 120.0f, 180.0f},
        {1024, 0.0f, 2.0f, 0.75f, 0.0f, 80.0f, 20.0f, 120.0f, 180.0f},
        {1024, 1.0f, 2.0f, 0.75f, 0.0f, 160.0f, 20.0f, 120.0f, 180.0f},
        // Offset 0.5 on a grid of 2: 40 - 0 - 0.5 on the left; 160 + (2 - 0.5) on the right.
        {0, 0.5f, 2.0f, 0.75f, 0.5f, 39.5f, 20.0f, 120.0f, 180.0f},
        {1024, 1.0f, 2.0f, 0.75f, 0.5f, 161.5f, 20.0f, 120.0f, 180.0f},
        // Below one pixel per N64 pixel nothing snaps.
        {0, 1.0f, 0.4f, 1.0f, 0.5f, 0.0f, 4.0f, 32.0f, 36.0f},
        {1024, 1.0f, 0.4f, 1.0f, 0.5f, 0.0f, 4.0f, 32.0f, 36.0f},
    };
    for (const FloatCase& c : cases) {
        EdgePlacement p;
        p.resolutionScale[0] = p.resolutionScale[1] = c.scale;
        p.originWeight = c.weight;
        p.aspectScale = c.aspect;
        const vlarn::RenderViewport v = placeViewport(Rect, c.origin, c.origin, p, c.offset);
        const std::string what = "origin " + std::to_string(c.origin) + " weight " + std::to_string(c.weight) +
                                 " scale " + std::to_string(c.scale) + " offset " + std::to_string(c.offset);
        EXPECT_FLOAT_EQ(v.x, c.x) << what;
        EXPECT_FLOAT_EQ(v.y, c.y) << what;
        EXPECT_FLOAT_EQ(v.width, c.width) << what;
        EXPECT_FLOAT_EQ(v.height, c.height) << what;
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.width)) << what;
        EXPECT_EQ(v.minDepth, 0.0f);
        EXPECT_EQ(v.maxDepth, 1.0f);
    }
    const vlarn::RenderViewport none = placeViewport(FixedRect(), 0, 0, EdgePlacement(), 0.0f);
    EXPECT_EQ(none.width, 0.0f);
    EXPECT_EQ(none.height, 0.0f);
}

TEST(PairPlacement, AspectScaleOnlyForAScissorNearTheNativeAspect) {
    const float native = 4.0f / 3.0f, output = 16.0f / 9.0f;
    struct AspectCase {
        const char* what;
        FixedRect scissor;
        float expected;
    } cases[] = {
        {"320 x 240", FixedRect(0, 0, 1280, 960), 0.75f},
        {"within 10%: 340 x 240", FixedRect(0, 0, 1360, 960), 0.75f},
        {"beyond 10%: 400 x 240", FixedRect(0, 0, 1600, 960), 1.0f},
        {"height 0", FixedRect(0, 0, 1280, 0), 1.0f},
        {"null", FixedRect(), 1.0f},
    };
    for (const AspectCase& c : cases) EXPECT_FLOAT_EQ(pairAspectScale(c.scissor, native, output), c.expected) << c.what;
    EXPECT_FLOAT_EQ(pairAspectScale(FixedRect(0, 0, 1280, 960), 0.0f, output), 1.0f) << "no native aspect";
}

} // namespace
} // namespace QELD::test
