#pragma once
#include "velkorui/basic_elements.h"

#include <functional>
#include <list>
#include <string>

// Icon, pill and binding buttons. Each is made in the open context.
namespace velkorui {

/// What the icon and pill buttons share: a colour style, a focus ring, an optional icon that
/// lights with hover and focus, and pressed callbacks run on clicks while enabled.
class RoundButton : public Element {
public:
    /// Runs, in the order added, on each click while the button is enabled.
    void add_pressed_callback(std::function<void()> callback);
    /// Colours the button for styles 0-6; any other value is only stored.
    void set_style(ButtonStyle style);
    /// Colours the base and state styles of a family and registers the state styles once.
    void set_colors(ThemeColor family, bool basic);

    void process_event(const Event& event) override;
    ButtonStyle get_style() const { return style_; }
    int get_size() const { return size_; }
    /// Null when the button has no icon.
    Svg* get_icon() const { return icon_; }

protected:
    /// elevated: Tertiary and Basic on Elevated with the theme's alphas (icon button); otherwise on Text.
    RoundButton(ResourceId id, Element* parent, ButtonStyle style, int size, bool elevated, float ring_radius);

    Svg* icon_ = nullptr;

private:
    ButtonStyle style_;
    int size_;
    bool elevated_;
    Style hover_style_{kNoResource};
    Style focus_style_{kNoResource};
    Style disabled_style_{kNoResource};
    Style hover_disabled_style_{kNoResource};
    std::list<std::function<void()>> pressed_callbacks_;
    bool state_styles_added_ = false;
};

/// A circular button of size dp showing one icon; Tertiary and Basic on Elevated.
class IconButton : public RoundButton {
public:
    IconButton(ResourceId id, Element* parent, std::string svg_path, ButtonStyle style, int size = 56);
    std::string_view get_type_name() const override { return "IconButton"; }
};

/// A button with fully rounded ends showing an optional icon and an optional text; Tertiary and
/// Basic on Text.
class PillButton : public RoundButton {
public:
    PillButton(ResourceId id, Element* parent, std::string text, std::string svg_path, ButtonStyle style, int size);
    std::string_view get_type_name() const override { return "PillButton"; }
    /// Null when the button has no text.
    Label* get_label() const { return label_; }

private:
    Label* label_ = nullptr;
};

/// One binding of a game input as a prompt-font glyph (the Question icon for "UNKNOWN"); a click
/// runs the pressed callbacks and switches to the recording look until set_recording(false).
class BindingButton : public Element {
public:
    BindingButton(ResourceId id, Element* parent, std::string binding_text);
    void set_binding(const std::string& text);
    void set_recording(bool recording);
    void add_pressed_callback(std::function<void()> callback);

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "BindingButton"; }
    bool is_recording() const { return recording_; }
    const std::string& get_binding_text() const { return binding_text_; }
    Element* get_glyph() const { return glyph_; }
    Svg* get_unknown_icon() const { return unknown_icon_; }
    Element* get_recording_overlay() const { return recording_overlay_; }
    Element* get_recording_dot() const { return recording_dot_; }

private:
    bool recording_ = false;
    std::string binding_text_;
    Element* glyph_ = nullptr;
    Svg* unknown_icon_ = nullptr;
    Element* recording_overlay_ = nullptr;
    Element* recording_dot_ = nullptr;
    Element* ring_holder_ = nullptr;
    Svg* ring_ = nullptr;
    Style hover_style_{kNoResource};
    Style focus_style_{kNoResource};
    Style disabled_style_{kNoResource};
    std::list<std::function<void()>> pressed_callbacks_;
};

} // namespace velkorui
