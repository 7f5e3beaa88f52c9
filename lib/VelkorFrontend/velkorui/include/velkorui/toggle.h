#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/containers.h"

#include <array>
#include <functional>
#include <list>
#include <string_view>

// On/off switches whose knob slides on the element's update events. Made in the open context.
namespace velkorui {

/// Any value other than Small is large.
enum class ToggleSize : uint32_t { Small = 0, Large = 1 };

/// Border, hover background, knob and disabled knob of the off or on look.
struct ToggleColors {
    ThemeColor border, hover_background, knob, disabled_knob;
};

class Toggle : public Element {
public:
    Toggle(ResourceId id, Element* parent, ToggleSize size);
    /// Sets the state at once, without callbacks.
    void set_checked(bool checked) { set_checked(checked, false, false, false); }
    /// With animate the knob slides from where it is; with notify the callbacks get the new state.
    virtual void set_checked(bool checked, bool animate, bool force, bool notify);
    virtual ToggleColors get_off_colors() const;
    virtual ToggleColors get_on_colors() const;
    void add_checked_callback(std::function<void(bool)> callback);

    bool is_checked() const { return checked_; }
    float get_knob_position() const { return knob_position_; }
    /// The knob's left offset in dp when on, or when off.
    float target_position(bool checked) const;
    Element* get_knob() const { return knob_; }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Toggle"; }

protected:
    /// Colours the base (off) or "checked" (on) styles of the frame, outline and knob.
    void apply_colors(const ToggleColors& colors, bool on);

private:
    /// The seven state sets, in registration order.
    static constexpr size_t kStateSets = 7;
    struct PartStyles {
        std::array<Style, kStateSets> states{Style{kNoResource}, Style{kNoResource}, Style{kNoResource},
                                            Style{kNoResource}, Style{kNoResource}, Style{kNoResource},
                                            Style{kNoResource}};
    };
    void animation_step();
    void set_part_states(std::string_view state, bool on);

    Element* knob_ = nullptr;
    PseudoBorder* outline_ = nullptr;
    FocusBorder* focus_ring_ = nullptr;
    float knob_position_ = 0;
    int64_t last_update_time_ = 0;
    std::list<std::function<void(bool)>> checked_callbacks_;
    PartStyles frame_styles_, outline_styles_, knob_styles_;
    bool checked_ = false;
    ToggleSize size_;
};

/// A toggle with an icon at each end of its track and its own off colours.
class IconToggle : public Toggle {
public:
    IconToggle(ResourceId id, Element* parent, std::string_view icon_off_path, std::string_view icon_on_path,
               ToggleSize size);
    using Toggle::set_checked;
    void set_checked(bool checked, bool animate, bool force, bool notify) override;
    ToggleColors get_off_colors() const override;
    std::string_view get_type_name() const override { return "IconToggle"; }
    Svg* get_icon_off() const { return icon_off_; }
    Svg* get_icon_on() const { return icon_on_; }

private:
    void show_icons();

    Svg* icon_off_ = nullptr;
    Svg* icon_on_ = nullptr;
};

} // namespace velkorui
