// The quarter-pixel rectangle: null and empty tests, union, intersection and pixel edges.
#include <gtest/gtest.h>

#include "qeld/fixed_rect.h"

namespace QELD {
namespace {

TEST(FixedRectTest, NullAndEmpty) {
    const FixedRect null = FixedRect::makeNullVector();
    // Null is an inverted rectangle, with left and top at the largest value and right and bottom
    // at the smallest, so a merge by minimum and maximum takes over the other rectangle's edges
    // unchanged.
    EXPECT_EQ(null, FixedRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN));
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(null.isEmpty());
    // Zero size alone is empty but not null: null needs a right or bottom edge that lies before
    // its opposite.
    EXPECT_FALSE(FixedRect(0, 0, 0, 0).isNull());
    EXPECT_TRUE(FixedRect(0, 0, 0, 0).isEmpty());
    FixedRect rect(1, 2, 3, 4);
    FixedRect::makeNull(rect);
    EXPECT_EQ(rect, null);
}

TEST(FixedRectTest, PixelEdgesFloorOrCeil) {
    EXPECT_EQ(FixedRect(0, 0, 4, 4).pixelWidth(true, true), 1);
    EXPECT_EQ(FixedRect(0, 0, 4, 4).pixelHeight(true, true), 1);
    // Five quarters are 1.25 pixels, so the right edge gives 2 when rounded up and 1 when rounded
    // down.
    EXPECT_EQ(FixedRect(0, 0, 5, 4).pixelWidth(true, true), 2);
    EXPECT_EQ(FixedRect(0, 0, 5, 4).pixelWidth(false, false), 1);
    // Rounding down must go towards minus infinity: -1 is a quarter pixel left of zero and belongs
    // to pixel -1, where plain integer division would give 0.
    EXPECT_EQ(FixedRect(-1, 0, 0, 0).leftPixel(false), -1);
    EXPECT_EQ(FixedRect(-1, 0, 0, 0).leftPixel(true), 0);
    EXPECT_EQ(FixedRect(0, -5, 0, 7).topPixel(false), -2);
    EXPECT_EQ(FixedRect(0, -5, 0, 7).bottomPixel(true), 2);
}

TEST(FixedRectTest, MergeIntersectAndContain) {
    FixedRect merged = FixedRect::makeNullVector();
    merged.merge(FixedRect(4, 4, 8, 8));
    EXPECT_EQ(merged, FixedRect(4, 4, 8, 8));
    merged.merge(FixedRect(0, 6, 6, 12));
    EXPECT_EQ(merged, FixedRect(0, 4, 8, 12));

    const FixedRect apart = FixedRect(0, 0, 8, 8).intersection(FixedRect(16, 16, 24, 24));
    // Intersection takes the larger left and top and the smaller right and bottom, max(0, 16) = 16
    // and min(8, 24) = 8, and leaves the crossed edges as they are. isNull therefore has to
    // recognise more than the one value from makeNullVector.
    EXPECT_EQ(apart, FixedRect(16, 16, 8, 8));
    EXPECT_TRUE(apart.isNull());
    EXPECT_EQ(FixedRect(0, 0, 8, 8).intersection(FixedRect(4, 2, 12, 6)), FixedRect(4, 2, 8, 6));
    EXPECT_EQ(FixedRect(0, 0, 8, 8).intersection(FixedRect::makeNullVector()), FixedRect::makeNullVector());

    EXPECT_TRUE(FixedRect(0, 0, 8, 8).contains(FixedRect(0, 0, 8, 8)));
    EXPECT_FALSE(FixedRect(0, 0, 8, 8).contains(FixedRect(0, 0, 9, 8)));
    // The right and bottom edges count as inside for a point.
    EXPECT_TRUE(FixedRect(0, 0, 8, 8).contains(8, 8));
    EXPECT_FALSE(FixedRect(0, 0, 8, 8).contains(9, 8));
    EXPECT_FALSE(FixedRect::makeNullVector().contains(0, 0));
}

TEST(FixedRectTest, ScaledCoversWholePixels) {
    // The edges widen to whole pixels before the scale is applied: 1 goes down to 0, 5 goes up to
    // 8, and 8 * 2 = 16. Scaling first would give 10, which rounds up to only 12.
    EXPECT_EQ(FixedRect(1, 1, 5, 5).scaled(2.0f, 2.0f), FixedRect(0, 0, 16, 16));
    EXPECT_EQ(FixedRect(0, 0, 1280, 960).scaled(1.5f, 0.5f), FixedRect(0, 0, 1920, 480));
    EXPECT_EQ(FixedRect(-8, 4, 4, 8).scaled(1.0f, 1.0f), FixedRect(-8, 4, 4, 8));
}

} // namespace
} // namespace QELD
