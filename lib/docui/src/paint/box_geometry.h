#pragma once
#include <docui/render_interface.h>
#include <docui/types.h>

#include <cstdint>
#include <vector>

namespace docui::detail {

/// What the background and border of a box look like. Sides are top, right, bottom, left;
/// corners top-left, top-right, bottom-right, bottom-left.
struct BoxPaint {
    Vector2f position; ///< border box, pixels
    Vector2f size;
    float border_width[4] = {};
    Colourb border_colour[4];
    float radius[4] = {};
    Colourb background{0, 0, 0, 0};
};

/// Puts the box's edges on whole pixels (each to the nearest pixel boundary, so that boxes that
/// meet still meet) and its border widths on whole numbers of pixels. A box or a border side
/// that is not empty keeps at least one pixel: a thin line (a 1.1 dp border, a 2 dp track at a
/// small density ratio) would otherwise cover no pixel centre at some positions.
void SnapToPixels(BoxPaint& box);

/// Appends the triangles of the background (the whole border box, with rounded corners) and
/// of the border ring, whose sides meet on the corner diagonals with their own colours. Radii
/// too big for the box are scaled down together. Fully transparent parts add nothing.
void GenerateBoxGeometry(const BoxPaint& box, std::vector<Vertex>& vertices, std::vector<uint32_t>& indices);

} // namespace docui::detail
