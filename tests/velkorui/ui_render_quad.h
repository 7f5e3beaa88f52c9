#pragma once
// Test geometry of the UI render interface tests: one quad as two triangles.
#include <docui/render_interface.h>

#include <cstdint>

namespace velkorui::test {

/// A quad from (x0, y0) to (x1, y1) in one colour, texture coordinates 0 to 1 across it.
struct Quad {
    docui::Vertex vertices[4];
    uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    Quad(float x0, float y0, float x1, float y1, docui::Colourb colour = {255, 255, 255, 255}) {
        vertices[0] = {{x0, y0}, colour, {0, 0}};
        vertices[1] = {{x1, y0}, colour, {1, 0}};
        vertices[2] = {{x1, y1}, colour, {1, 1}};
        vertices[3] = {{x0, y1}, colour, {0, 1}};
    }
};

} // namespace velkorui::test
