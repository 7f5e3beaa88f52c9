/*
 * Derives framebuffer address, visible size and aspect correction from raw VI registers. Scale
 * registers count only through their low 12 bits; a zero field means a scale of 1, or no picture
 * in visibleSize. rowOffset and aspectScale build on visibleSize and turn its empty result into 0
 * and 1. VIHistory keeps the last three entries and intervals in rings.
 */
#include "qeld/vi.h"

#include <cmath>
#include <cstring>

namespace QELD {

namespace {

constexpr uint32_t scaleField(uint32_t reg) { return reg & 0xFFF; }

} // namespace

uint32_t VI::pixelSize() const {
    switch (pixelType()) {
    case 2: return 2;
    case 3: return 3;
    default: return 0;
    }
}

uint32_t VI::framebufferAddress() const {
    const uint32_t type = pixelType();
    if (type < 2) {
        return origin;
    }
    // On an odd serrate line the step back is two rows instead of one. For type 2 and width 320
    // that is 1280 bytes instead of 640.
    const uint64_t k = (serrate() && (currentLine & 1)) ? 2 : 1;
    const uint64_t back = k * (uint64_t(width) << (type - 1));
    return back >= origin ? 0 : uint32_t(origin - back);
}

uint32_t VI::rowOffset(uint32_t address) const {
    const uint32_t type = pixelType();
    if (type < 2 || address >= origin) {
        return 0;
    }
    const uint64_t rowBytes = uint64_t(visibleSize().width) << (type == 2 ? 1 : 2);
    if (rowBytes == 0) {
        return 0;
    }
    const uint64_t rows = (origin - address) / rowBytes;
    // The row count is capped, so an address far below origin still yields 2.
    return rows > 2 ? 2 : uint32_t(rows);
}

VISize VI::visibleSize() const {
    const int32_t lines = int32_t(verticalEnd()) - int32_t(verticalStart());
    const uint32_t xField = scaleField(xScaleRegister);
    const uint32_t yField = scaleField(yScaleRegister);
    if (lines <= 0 || width == 0 || xField == 0 || yField == 0) {
        return {};
    }
    uint32_t usedWidth = width;
    // A serrate picture whose displayed span is narrower than its lines reads every other
    // line of a framebuffer twice as wide.
    const int32_t span = int32_t(horizontalEnd()) - int32_t(horizontalStart());
    if (serrate() && span > 0 && double(span) * xField / 1024.0 < double(width)) {
        usedWidth = width / 2;
    }
    if (usedWidth == 0) {
        return {};
    }
    // 480 lines at scale 1 and full width give 240; a halved usedWidth gives 480. The result is
    // then rounded up to a multiple of four (237 becomes 240), and heightLimit cuts last, so a
    // limited height may be no such multiple.
    const double heightValue = std::round(double(lines) / (2.0 * yScale() * double(usedWidth) / double(width)));
    VISize size{usedWidth, heightValue >= 4294967295.0 ? UINT32_MAX : uint32_t(heightValue)};
    if (size.height == 0) {
        return {};
    }
    size.height = uint32_t((uint64_t(size.height) + 3) / 4 * 4);
    if (heightLimit != 0 && size.height > heightLimit) {
        size.height = heightLimit;
    }
    return size;
}

float VI::xScale() const {
    const uint32_t field = scaleField(xScaleRegister);
    return field == 0 ? 1.0f : 1024.0f / float(field);
}

float VI::yScale() const {
    const uint32_t field = scaleField(yScaleRegister);
    return field == 0 ? 1.0f : 1024.0f / float(field);
}

float VI::xScaleFactor() const {
    const uint32_t field = scaleField(xScaleRegister);
    return field == 0 ? 1.0f : float(field) / 1024.0f;
}

float VI::yScaleFactor() const {
    const uint32_t field = scaleField(yScaleRegister);
    return field == 0 ? 1.0f : float(field) / 1024.0f;
}

bool VI::sameGeometry(const VI& other) const {
    // origin is left out, so two framebuffers of the same layout compare as equal.
    return width == other.width && horizontalVideo == other.horizontalVideo &&
           verticalVideo == other.verticalVideo && xScaleRegister == other.xScaleRegister &&
           yScaleRegister == other.yScaleRegister;
}

bool VI::differs(const VI& other) const {
    // The fourteen registers lie first, without padding.
    return memcmp(this, &other, offsetof(VI, heightLimit)) != 0;
}

float VI::aspectScale() const {
    const VISize size = visibleSize();
    if (size.width == 0 || size.height == 0) {
        return 1.0f;
    }
    const float ratio = (float(size.width) / float(size.height)) / (4.0f / 3.0f);
    // 320 x 200 gives 1.2; a deviation under 3 percent counts as 1.
    if (ratio >= 0.25f && ratio <= 4.0f && std::fabs(ratio - 1.0f) >= 0.03f) {
        return ratio;
    }
    return 1.0f;
}

void VIHistory::push(const VI& vi, uint32_t word) {
    // Advancing before the write leaves index on the newest entry, while intervalIndex ends up on
    // the oldest interval.
    index = (index + 1) % 3;
    entries[index] = {vi, word};
}

void VIHistory::pushInterval(uint32_t interval) {
    intervals[intervalIndex] = interval;
    intervalIndex = (intervalIndex + 1) % 3;
}

uint32_t VIHistory::frameRateDivisor() const {
    const uint32_t a = intervals[0];
    // Only three equal, nonzero intervals count: 2, 2, 2 gives 30, but 2, 3, 2 gives 0.
    if (a == 0 || intervals[1] != a || intervals[2] != a) {
        return 0;
    }
    return 60 / a;
}

} // namespace QELD
