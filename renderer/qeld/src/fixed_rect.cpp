#include "qeld/fixed_rect.h"

#include <algorithm>
#include <cmath>

namespace QELD {

void FixedRect::merge(const FixedRect& other) {
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

FixedRect FixedRect::intersection(const FixedRect& other) const {
    if (isNull() || other.isNull()) return FixedRect();
    return FixedRect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                     std::min(bottom, other.bottom));
}

bool FixedRect::contains(const FixedRect& other) const {
    return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
}

bool FixedRect::contains(int32_t x, int32_t y) const {
    return !isNull() && x >= left && x <= right && y >= top && y <= bottom;
}

FixedRect FixedRect::scaled(float scaleX, float scaleY) const {
    const auto toQuarter = [](float pixels) { return int32_t(pixels) << 2; };
    return FixedRect(toQuarter(std::floor(float(left >> 2) * scaleX)), toQuarter(std::floor(float(top >> 2) * scaleY)),
                     toQuarter(std::ceil(float((right + 3) >> 2) * scaleX)),
                     toQuarter(std::ceil(float((bottom + 3) >> 2) * scaleY)));
}

} // namespace QELD
