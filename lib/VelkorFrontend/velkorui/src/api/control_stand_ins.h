#pragma once
// Stand-ins for the text input, radio group and slider controls, with their final names and the
// calls the mod exports make; the controls themselves replace this file.
#include "velkorui/element.h"

#include <string>
#include <string_view>

namespace velkorui {

/// Stand-in: an "input" element (type "password" when the text is hidden) that keeps its text.
class TextInput : public Element {
public:
    TextInput(ResourceId id, Element* parent, bool text_visible);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "TextInput"; }
    void set_text(std::string_view text) override;

private:
    std::string text_;
};

/// Stand-in: a row of option labels; the selected index is its input value (0 at start).
class Radio : public Element {
public:
    Radio(ResourceId id, Element* parent);
    /// Adds a label under the group in the open context.
    void add_option(std::string_view text);
    void set_index(uint32_t index) { index_ = index; }
    ElementValue get_input_value() override { return index_; }
    void set_input_value(const ElementValue& value) override;
    std::string_view get_type_name() const override { return "LabelRadio"; }

private:
    uint32_t index_ = 0;
};

enum class SliderType : uint32_t { Double = 0, Percent = 1, Integer = 2 };

/// Stand-in: a number between a minimum and a maximum, snapped to its step, moved by Left and
/// Right; no label, bar or thumb.
class Slider : public Element {
public:
    Slider(ResourceId id, Element* parent, SliderType type);
    void set_value(double value);
    void set_min_value(double value) { min_value_ = value; }
    void set_max_value(double value) { max_value_ = value; }
    void set_step_value(double value) { step_value_ = value; }
    void process_event(const Event& event) override;
    ElementValue get_input_value() override { return value_; }
    void set_input_value(const ElementValue& value) override;
    std::string_view get_type_name() const override { return "Slider"; }

private:
    SliderType type_;
    double value_ = 50;
    double min_value_ = 0;
    double max_value_ = 100;
    double step_value_ = 0;
};

} // namespace velkorui
