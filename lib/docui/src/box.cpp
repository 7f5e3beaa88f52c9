/*
 * Measures from the border box's corner, so margin gives negative offsets and inner areas sum the
 * edges around them.
 */
#include <docui/box.h>

namespace docui {

Vector2f Box::GetPosition(BoxArea area) const {
    Vector2f position;
    if (area == BoxArea::Margin) {
        return {-edges_[0][3], -edges_[0][0]};
    }
    for (int a = static_cast<int>(BoxArea::Border); a < static_cast<int>(area); ++a) {
        position.x += edges_[a][3];
        position.y += edges_[a][0];
    }
    return position;
}

} // namespace docui
