#include "qeld/fb/pair_placement.h"

#include <algorithm>
#include <cmath>

namespace QELD {

namespace {

int64_t positiveMod(int64_t value, int64_t divisor) {
    if (divisor == 1) return 0;
    const int64_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

// Rounds halves away from zero, as std::llround does, without the library call; what a 64-bit
// integer cannot hold saturates (std::llround would give INT64_MIN for both signs), NaN gives 0.
int64_t roundHalfAway(double x) {
    if (x != x) return 0;
    if (!(std::fabs(x) < 4.0e18)) return x > 0.0 ? INT64_MAX : INT64_MIN;
    int64_t r = int64_t(x);
    const double fraction = x - double(r);
    if (fraction >= 0.5) {
        r++;
    } else if (fraction <= -0.5) {
        r--;
    }
    return r;
}

int32_t saturate(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

double integerAnchor(uint16_t origin, const EdgePlacement& p) {
    const double centre = double(p.nativeWidth / 2);
    if (origin >= NoOrigin) return centre;
    const double edge = double(uint64_t(p.nativeWidth) * origin / 1024);
    return double(roundHalfAway(edge * p.originWeight + (1.0 - p.originWeight) * centre));
}

float floatAnchor(uint16_t origin, const EdgePlacement& p) {
    const float centre = float(p.nativeWidth) * 0.5f;
    if (origin >= NoOrigin) return centre;
    return float(p.nativeWidth) * float(origin) / 1024.0f * p.originWeight + (1.0f - p.originWeight) * centre;
}

// The grid an anchored edge snaps to. The picture centred in the target has its pixels on the
// positions that lie `misalignment` before a multiple of the grid; an edge anchored away from the
// centre keeps the grid its anchor moves those pixels to, so that elements anchored at the
// target's edges stay whole and flush with them. Returns what, added to a position on the grid,
// gives a multiple of it.
double gridShift(double anchor, double centre, const EdgePlacement& p, double misalignment) {
    return misalignment - (anchor - centre) * (1.0 - double(p.aspectScale)) * double(p.resolutionScale[0]);
}

int32_t integerEdge(int32_t pixel, uint16_t origin, const EdgePlacement& p, float misalignment) {
    const double anchor = integerAnchor(origin, p);
    int64_t edge = roundHalfAway(((double(pixel) - anchor) * p.aspectScale + anchor) * p.resolutionScale[0]);
    if (origin < NoOrigin) {
        // Below half a pixel per N64 pixel the grid is every target pixel (never a modulo by 0).
        const int64_t g = std::max<int64_t>(1, roundHalfAway(p.resolutionScale[1]));
        const int64_t shift = roundHalfAway(gridShift(anchor, double(p.nativeWidth / 2), p, misalignment));
        // Left and centre origins snap down to the grid, right ones up.
        const int64_t h = positiveMod(edge + shift, g);
        if (origin <= 512) {
            edge -= h;
        } else {
            edge += h > 0 ? g - h : 0;
        }
    }
    return saturate(edge);
}

float floatEdge(float pixel, uint16_t origin, const EdgePlacement& p, float misalignment) {
    const float anchor = floatAnchor(origin, p);
    float x = std::round(((pixel - anchor) * p.aspectScale + anchor) * p.resolutionScale[0]);
    const float g = p.resolutionScale[1];
    if (origin < NoOrigin && g >= 1.0f) {
        const float shift = float(gridShift(anchor, float(p.nativeWidth) * 0.5f, p, misalignment));
        float m = std::fmod(x + shift, g);
        if (m < 0.0f) m += g;
        if (origin <= 512) {
            x -= m;
        } else {
            x += m > 0.0f ? g - m : 0.0f;
        }
    }
    return x;
}

} // namespace

float centredPictureMisalignment(uint32_t nativeWidth, const float (&resolutionScale)[2]) {
    const double g = double(std::max<int64_t>(1, roundHalfAway(resolutionScale[1])));
    // The 4:3 picture starts half of what the target is wider than it from the target's left.
    const double origin = (double(resolutionScale[0]) - double(resolutionScale[1])) * double(nativeWidth) / 2.0;
    const double misalignment = std::fmod(-origin, g);
    return float(misalignment < 0.0 ? misalignment + g : misalignment);
}

vlarn::RenderRect placeRectangle(const FixedRect& rect, uint16_t leftOrigin, uint16_t rightOrigin, const EdgePlacement& p,
                         float misalignment) {
    if (rect.isNull()) return {};
    vlarn::RenderRect out;
    out.left = integerEdge(rect.leftPixel(false), leftOrigin, p, misalignment);
    out.right = integerEdge(rect.rightPixel(true), rightOrigin, p, misalignment);
    out.top = saturate(roundHalfAway(double(rect.topPixel(false)) * p.resolutionScale[1]));
    out.bottom = saturate(roundHalfAway(double(rect.bottomPixel(true)) * p.resolutionScale[1]));
    return out;
}

vlarn::RenderViewport placeViewport(const FixedRect& rect, uint16_t leftOrigin, uint16_t rightOrigin,
                                    const EdgePlacement& p, float misalignment) {
    vlarn::RenderViewport viewport;
    if (rect.isNull()) return viewport;
    const float left = floatEdge(float(rect.left) / 4.0f, leftOrigin, p, misalignment);
    const float right = floatEdge(float(rect.right) / 4.0f, rightOrigin, p, misalignment);
    const float top = std::round(float(rect.top) / 4.0f * p.resolutionScale[1]);
    const float bottom = std::round(float(rect.bottom) / 4.0f * p.resolutionScale[1]);
    viewport.x = left;
    viewport.y = top;
    viewport.width = right - left;
    viewport.height = bottom - top;
    return viewport;
}

FixedRect viewportRectangle(const ViewportRecord& viewport, const int16_t (&clipRatios)[4], const FixedRect& scissor) {
    const float* scale = &viewport.scale.x;
    const float* translate = &viewport.translate.x;
    auto corner = [&](uint32_t axis, int16_t ratio) {
        return int32_t(std::lround((translate[axis] - float(ratio) * scale[axis]) * 4.0f));
    };
    const int32_t x0 = corner(0, clipRatios[0]), y0 = corner(1, clipRatios[1]);
    const int32_t x1 = corner(0, clipRatios[2]), y1 = corner(1, clipRatios[3]);
    const FixedRect rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    return rect.intersection(scissor);
}

float pairAspectScale(const FixedRect& scissor, float nativeAspect, float outputAspect) {
    if (scissor.isNull() || !(nativeAspect > 0.0f) || !(outputAspect > 0.0f)) return 1.0f;
    const int32_t height = scissor.pixelHeight(false, true);
    if (height <= 0) return 1.0f;
    const float ratio = float(scissor.pixelWidth(false, true)) / float(height);
    return std::fabs(ratio / nativeAspect - 1.0f) < 0.1f ? nativeAspect / outputAspect : 1.0f;
}

} // namespace QELD
