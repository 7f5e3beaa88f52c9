#include <docui/box.h>

namespace docui {

Vector2f Box::GetSize(BoxArea area) const {
    Vector2f size = content_;
    for (int a = static_cast<int>(BoxArea::Padding); a >= static_cast<int>(area); --a) {
        size.x += edges_[a][1] + edges_[a][3];
        size.y += edges_[a][0] + edges_[a][2];
    }
    return size;
}

float Box::GetEdge(BoxArea area, BoxEdge edge) const {
    if (area == BoxArea::Content) return 0;
    return edges_[static_cast<int>(area)][static_cast<int>(edge)];
}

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

void Box::SetEdge(BoxArea area, BoxEdge edge, float size) {
    if (area == BoxArea::Content) return;
    edges_[static_cast<int>(area)][static_cast<int>(edge)] = size;
}

} // namespace docui
