#pragma once
// The renderer's rectangle in quarter pixels (10.2 fixed point): scissors, rectangle commands,
// drawn areas, tile-copy regions and crops.
#include <algorithm>
#include <cstdint>

namespace QELD {

struct FixedRect {
    int32_t left = INT32_MAX;
    int32_t top = INT32_MAX;
    int32_t right = INT32_MIN;
    int32_t bottom = INT32_MIN;

    FixedRect() = default;
    FixedRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    /// Writes the null rectangle, the neutral start of a union.
    static void makeNull(FixedRect& rect) { rect = FixedRect(); }
    static FixedRect makeNullVector() { return FixedRect(); }

    /// True when it covers no pixel (also for the null rectangle).
    bool isEmpty() const { return top >= bottom || left >= right; }
    /// True when inverted; the null rectangle is null, (0, 0, 0, 0) is not.
    bool isNull() const { return right < left || bottom < top; }
    /// Grows to cover `other` too; merging into the null rectangle gives `other`.
    void merge(const FixedRect& other) {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
    /// The overlap, itself null when the two do not meet; null when either is null.
    FixedRect intersection(const FixedRect& other) const {
        if (isNull() || other.isNull()) return FixedRect();
        return FixedRect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                         std::min(bottom, other.bottom));
    }
    bool contains(const FixedRect& other) const;
    /// Edges included; false for a null rectangle.
    bool contains(int32_t x, int32_t y) const;

    /// An edge in whole pixels: the ceiling when `up`, else the floor.
    int32_t leftPixel(bool up) const { return toPixel(left, up); }
    int32_t topPixel(bool up) const { return toPixel(top, up); }
    int32_t rightPixel(bool up) const { return toPixel(right, up); }
    int32_t bottomPixel(bool up) const { return toPixel(bottom, up); }
    int32_t pixelWidth(bool upLeft, bool upRight) const { return rightPixel(upRight) - leftPixel(upLeft); }
    int32_t pixelHeight(bool upTop, bool upBottom) const { return bottomPixel(upBottom) - topPixel(upTop); }
    /// The covered whole pixels scaled (outwards), in quarter pixels.
    FixedRect scaled(float scaleX, float scaleY) const;

    bool operator==(const FixedRect&) const = default;

private:
    static int32_t toPixel(int32_t edge, bool up) { return (edge + 3 * int32_t(up)) >> 2; }
};

} // namespace QELD
