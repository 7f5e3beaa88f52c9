#pragma once
// Where a framebuffer pair's rectangles land in a target wider than the game's picture: each
// horizontal edge is anchored by its 16-bit origin (0 left, 512 centre, 1024 right, 2048 or more
// none), squeezed by the aspect scale around its anchor, scaled to target pixels and snapped to a
// grid of whole N64 pixels: that of the picture centred in the target, whose pixels lie the
// horizontal misalignment before multiples of the grid, as the edge's anchor moves it.
#include <cstdint>

#include "qeld/draw_data.h"
#include "qeld/fixed_rect.h"
#include "vlarn/render_types.h"

namespace QELD {

/// What the placement of one pair's rectangles depends on.
struct EdgePlacement {
    /// The pair's width in N64 pixels.
    uint32_t nativeWidth = 320;
    /// Target pixels per N64 pixel, horizontally and vertically.
    float resolutionScale[2] = {1.0f, 1.0f};
    /// In [0, 1]: how far extended origins move elements towards the target's edges.
    float originWeight = 1.0f;
    float aspectScale = 1.0f;
};

/// The origin value of an edge that has none.
constexpr uint16_t NoOrigin = 2048;

/// A rectangle in quarter pixels placed as whole target pixels (left, top, right, bottom; scissors
/// and fills); the left edge is anchored by `leftOrigin`, the right by `rightOrigin`; a null
/// rectangle gives all 0.
vlarn::RenderRect placeRectangle(const FixedRect& rect, uint16_t leftOrigin, uint16_t rightOrigin, const EdgePlacement& p,
                         float misalignment);

/// The same placement in floats as a viewport (projections and rectangles); a null rectangle gives
/// a viewport of no area at 0.
vlarn::RenderViewport placeViewport(const FixedRect& rect, uint16_t leftOrigin, uint16_t rightOrigin,
                                    const EdgePlacement& p, float misalignment);

/// The horizontal misalignment of a pair `nativeWidth` N64 pixels wide drawn at `resolutionScale`:
/// how many target pixels before a multiple of the grid (the rounded vertical scale) the 4:3
/// picture centred in the widened target starts; 0 when the target is not widened.
float centredPictureMisalignment(uint32_t nativeWidth, const float (&resolutionScale)[2]);

/// Native aspect over output aspect when the scissor's whole-pixel width to height ratio is within
/// 10% of the native aspect, else 1.0 (also for a scissor of no height or a zero aspect).
float pairAspectScale(const FixedRect& scissor, float nativeAspect, float outputAspect);

/// A viewport's clip box in quarter pixels from its clip ratios (negative x, negative y, positive
/// x, positive y), ordered and cut by `scissor`.
FixedRect viewportRectangle(const ViewportRecord& viewport, const int16_t (&clipRatios)[4], const FixedRect& scissor);

} // namespace QELD
