#pragma once
#include "velkorui/element.h"

#include <functional>
#include <vector>

namespace velkorui {

/// A block that turns clicks, left presses and (when draggable) drags on it into callbacks with
/// the pointer position, while it is enabled; focusable only while enabled. Made in the open context.
class Clickable : public Element {
public:
    using PositionCallback = std::function<void(float x, float y)>;
    using DragCallback = std::function<void(float x, float y, DragPhase phase)>;

    Clickable(ResourceId id, Element* parent, bool draggable);
    /// Runs, in the order added, when the left button goes down on it.
    void add_pressed_callback(PositionCallback callback);
    /// Runs, in the order added, on each drag step.
    void add_dragged_callback(DragCallback callback);

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Clickable"; }

private:
    std::vector<PositionCallback> clicked_callbacks_;
    std::vector<PositionCallback> pressed_callbacks_;
    std::vector<DragCallback> dragged_callbacks_;
};

} // namespace velkorui
