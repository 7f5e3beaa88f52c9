/*
 * Tests and scales rectangles held in quarter-pixel units, two fraction bits to a pixel.
 */
#include "qeld/fixed_rect.h"

#include <algorithm>
#include <cmath>

namespace QELD {

bool FixedRect::contains(const FixedRect& other) const {
    return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
}

bool FixedRect::contains(int32_t x, int32_t y) const {
    return !isNull() && x >= left && x <= right && y >= top && y <= bottom;
}

// Rounds outward to whole pixels: at scale 2, a left of 5 becomes 8, while a right of 5 becomes
// 16.
FixedRect FixedRect::scaled(float scaleX, float scaleY) const {
    const auto toQuarter = [](float pixels) { return int32_t(pixels) << 2; };
    return FixedRect(toQuarter(std::floor(float(left >> 2) * scaleX)), toQuarter(std::floor(float(top >> 2) * scaleY)),
                     toQuarter(std::ceil(float((right + 3) >> 2) * scaleX)),
                     toQuarter(std::ceil(float((bottom + 3) >> 2) * scaleY)));
}

} // namespace QELD
