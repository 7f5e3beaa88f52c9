#pragma once
#include "velkorui/element.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Text labels, icons, images and the push button. Each is made in the open context.
namespace velkorui {

/// Small: Caption, Normal: Body, Large: LabelMedium, Huge: Heading3; other values set no typography.
enum class LabelStyle : uint32_t { Small = 0, Normal = 1, Large = 2, Huge = 3 };

/// A text block in a typography preset.
class Label : public Element {
public:
    Label(ResourceId id, Element* parent, LabelStyle style);
    Label(ResourceId id, Element* parent, const std::string& text, LabelStyle style);
    Label(ResourceId id, Element* parent, const std::string& text, Typography typography);
    std::string_view get_type_name() const override { return "Label"; }
};

/// An SVG file drawn at its box's size, tinted by its image colour.
class Svg : public Element {
public:
    Svg(ResourceId id, Element* parent, std::string_view src);
    std::string_view get_type_name() const override { return "Svg"; }
};

/// An image file or a registered texture name.
class Image : public Element {
public:
    Image(ResourceId id, Element* parent, std::string_view src);
    std::string_view get_type_name() const override { return "ImageView"; }
};

/// Colour families: Tertiary and Basic use Elevated, Basic without a resting outline.
enum class ButtonStyle : uint32_t { Primary, Secondary, Tertiary, Success, Warning, Danger, Basic, Count };

/// The push button: a label and a focus ring in a box of size dp (72, 48 or 32) in a colour style.
class Button : public Element {
public:
    Button(ResourceId id, Element* parent, const std::string& text, ButtonStyle style, uint32_t size);
    /// Colours the button for styles 0-6 (registering its state styles the first time); any other
    /// value is only stored.
    void set_style(ButtonStyle style);
    ButtonStyle get_style() const { return style_; }
    uint32_t get_size() const { return size_; }
    /// Runs, in the order added, on each click while the button is enabled.
    void add_pressed_callback(std::function<void()> callback);
    Label* get_label() const { return label_; }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Button"; }
    /// The label's text, at the next update.
    void set_text(std::string_view text) override;

private:
    ButtonStyle style_;
    uint32_t size_;
    Style hover_style_{kNoResource};
    Style focus_style_{kNoResource};
    Style disabled_style_{kNoResource};
    Style hover_disabled_style_{kNoResource};
    std::vector<std::function<void()>> pressed_callbacks_;
    Label* label_ = nullptr;
    bool state_styles_added_ = false;
};

} // namespace velkorui
