#pragma once
#include <docui/types.h>

namespace docui {

enum class BoxArea : uint8_t { Margin, Border, Padding, Content };
enum class BoxEdge : uint8_t { Top, Right, Bottom, Left };

/// The CSS box of an element: a content size with padding, border and margin edges around it.
class Box {
public:
    Box() = default;
    explicit Box(Vector2f content) : content_(content) {}

    /// Size of an area: the content plus the edges of every area inside it.
    Vector2f GetSize(BoxArea area = BoxArea::Content) const {
        Vector2f size = content_;
        for (int a = static_cast<int>(BoxArea::Padding); a >= static_cast<int>(area); --a) {
            size.x += edges_[a][1] + edges_[a][3];
            size.y += edges_[a][0] + edges_[a][2];
        }
        return size;
    }
    /// Width of one edge of the margin, border or padding area (0 for the content area).
    float GetEdge(BoxArea area, BoxEdge edge) const {
        if (area == BoxArea::Content) return 0;
        return edges_[static_cast<int>(area)][static_cast<int>(edge)];
    }
    /// Offset of an area's top-left corner from the border box's top-left corner.
    Vector2f GetPosition(BoxArea area) const;

    void SetContent(Vector2f content) { content_ = content; }
    void SetEdge(BoxArea area, BoxEdge edge, float size) {
        if (area == BoxArea::Content) return;
        edges_[static_cast<int>(area)][static_cast<int>(edge)] = size;
    }

    friend bool operator==(const Box&, const Box&) = default;

private:
    Vector2f content_;
    float edges_[3][4] = {}; // margin, border, padding; top, right, bottom, left
};

} // namespace docui
