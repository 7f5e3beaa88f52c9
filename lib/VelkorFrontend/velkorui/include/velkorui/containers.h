#pragma once
#include "velkorui/element.h"

// Layout boxes and borders drawn beside an element's own box. Each is made in the open context.
namespace velkorui {

/// A flex box of a direction and main-axis alignment, with the given event mask.
class Container : public Element {
public:
    Container(ResourceId id, Element* parent, FlexDirection direction, JustifyContent justify_content,
              uint32_t events);
    std::string_view get_type_name() const override { return "Container"; }
};

enum class ScrollDirection : uint32_t { Horizontal = 0, Vertical = 1 };

/// Fills its parent and scrolls its content in one direction (any other value: neither).
class ScrollContainer : public Element {
public:
    ScrollContainer(ResourceId id, Element* parent, ScrollDirection direction);
    std::string_view get_type_name() const override { return "ScrollContainer"; }
};

/// An absolutely placed, click-through border: inset by its width inside the parent, or
/// width + offset outside it. width in dp, 0 or less: the theme border width. Draws nothing until
/// its owner sets the border colour.
class PseudoBorder : public Element {
public:
    PseudoBorder(ResourceId id, Element* parent, bool inset, float width, float offset);
    std::string_view get_type_name() const override { return "PseudoBorder"; }
};

/// A 2.2 dp ring 4.4 dp (wide: 6.6 dp) outside its parent: invisible, and pulsing while the
/// parent's "focus" state is on; looked at in every update for as long as it exists.
class FocusBorder : public PseudoBorder {
public:
    FocusBorder(ResourceId id, Element* parent, bool wide_offset);
    std::string_view get_type_name() const override { return "FocusBorder"; }
    void process_event(const Event& event) override;
};

} // namespace velkorui
