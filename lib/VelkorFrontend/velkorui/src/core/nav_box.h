#pragma once

namespace velkorui {

class Element;

/// The content box of an element's docui node, in pixels with y growing downwards.
struct NavBox {
    float left, top, right, bottom;
};
/// All zero once docui destroyed the node.
NavBox nav_box_of(const Element* element);

} // namespace velkorui
