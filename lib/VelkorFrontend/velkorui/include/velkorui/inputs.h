#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/clickable.h"
#include "velkorui/containers.h"

#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

// Text input, radio group, slider and select. Each is made in the open context; edits by the user
// reach the callbacks, setters showing a stored value call none.
namespace velkorui {

/// A single-line field over docui's "input"; text_visible false masks it as a password.
class TextInput : public Element {
public:
    TextInput(ResourceId id, Element* parent, bool text_visible);
    /// Stores the text and shows it; runs no callback.
    void set_text(std::string_view text) override;
    void add_text_changed_callback(std::function<void(const std::string&)> callback);
    void set_focus_callback(std::function<void(bool)> callback);
    const std::string& get_text() const { return text_; }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "TextInput"; }

private:
    std::string text_;
    std::vector<std::function<void(const std::string&)>> text_changed_callbacks_;
    std::function<void(bool)> focus_callback_;
    Style focus_style_{kNoResource};
};

class RadioOption : public Element {
public:
    RadioOption(ResourceId id, Element* parent, std::string_view text, uint32_t index);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "LabelRadioOption"; }
    uint32_t get_index() const { return index_; }

private:
    friend class Radio;
    Style hover_style_{kNoResource};
    Style checked_style_{kNoResource};
    Style focus_style_{kNoResource};
    Style disabled_style_{kNoResource};
    std::function<void(unsigned)> pressed_callback_;
    std::function<void(bool)> focus_callback_;
    uint32_t index_;
};

/// A row of upper-case text choices, one selected (index 0 at start); its input value is the index.
class Radio : public Container {
public:
    Radio(ResourceId id, Element* parent);
    void add_option(std::string_view text);
    /// Selects without callbacks; nothing when the index is already selected.
    void set_index(uint32_t index);
    uint32_t get_index() const { return index_; }
    void add_index_changed_callback(std::function<void(unsigned)> callback);
    void set_focus_callback(std::function<void(bool)> callback);
    const std::vector<RadioOption*>& get_options() const { return options_; }

    /// Stored on the group, then Up and Down on every option, Right on the last, Left on the first.
    void set_nav_auto(NavDirection direction) override;
    void set_nav_none(NavDirection direction) override;
    void set_nav(NavDirection direction, Element* target) override;
    void set_nav_manual(NavDirection direction, const std::string& selector) override;
    void process_event(const Event& event) override;
    /// The index as u32.
    ElementValue get_input_value() override;
    /// u32 as is, float and double truncated; empty ignored.
    void set_input_value(const ElementValue& value) override;
    std::string_view get_type_name() const override { return "LabelRadio"; }

private:
    void select(uint32_t index, bool force, bool notify);
    /// The options a navigation setting of the group passes on to.
    template <typename Apply> void pass_nav(NavDirection direction, Apply&& apply);

    std::vector<RadioOption*> options_;
    uint32_t index_ = 0;
    std::vector<std::function<void(unsigned)>> index_changed_callbacks_;
    std::function<void(bool)> focus_callback_;
};

/// Value label formats: Double with `precision` decimals, Percent and Integer as whole numbers
/// (Percent with "%"); other values print as Integer.
enum class SliderType : uint32_t { Double = 0, Percent = 1, Integer = 2 };

/// A value label and a bar with a thumb; presses, drags and Left/Right edit the value.
class Slider : public Element {
public:
    Slider(ResourceId id, Element* parent, SliderType type);
    /// Shows the value (snapped to the step) without callbacks.
    void set_value(double value);
    double get_value() const { return value_; }
    /// The range, step and precision are only stored: they show at the next value change.
    void set_min_value(double value) { min_value_ = value; }
    void set_max_value(double value) { max_value_ = value; }
    void set_step_value(double value) { step_value_ = value; }
    void set_precision(int precision) { precision_ = precision; }
    void add_value_changed_callback(std::function<void(double)> callback);
    void set_focus_callback(std::function<void(bool)> callback);
    Label* get_value_label() const { return value_label_; }
    Clickable* get_track() const { return track_; }
    Clickable* get_thumb() const { return thumb_; }

    void process_event(const Event& event) override;
    ElementValue get_input_value() override;
    void set_input_value(const ElementValue& value) override;
    std::string_view get_type_name() const override { return "Slider"; }

private:
    void set_value(double value, bool force, bool notify);
    /// A press or drag at document x on the track.
    void pointer_step(float x);

    SliderType type_;
    Label* value_label_ = nullptr;
    Clickable* track_ = nullptr;
    Clickable* bar_ = nullptr;
    Clickable* thumb_ = nullptr;
    double value_ = 50;
    double min_value_ = 0;
    double max_value_ = 100;
    double step_value_ = 0;
    int precision_ = 0;
    std::vector<std::function<void(double)>> value_changed_callbacks_;
    std::function<void(bool)> focus_callback_;
};

/// A choice of a select: shown text, form value and data carried for the owner.
struct SelectOption {
    std::string text;
    std::string value;
    int data = 0;
};

class Option : public Element {
public:
    Option(ResourceId id, Element* parent, const SelectOption& option);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Option"; }
    const SelectOption& get_option() const { return option_; }
    bool is_active() const { return active_; }
    void set_active(bool active);

private:
    SelectOption option_;
    Style hover_style_{kNoResource};
    Style focus_style_{kNoResource};
    Style disabled_style_{kNoResource};
    Style active_style_{kNoResource};
    bool active_ = false;
};

/// A drop-down list over docui's "select" with a caret that turns over while the list is open.
class Select : public Element {
public:
    /// Throws std::runtime_error when the control lacks one of its parts.
    Select(ResourceId id, Element* parent, std::vector<SelectOption> options, std::string value);
    void add_change_callback(std::function<void(SelectOption&, int)> callback);
    /// Recreates the options; the one whose value equals the given value is chosen.
    void rebuild_options();
    int get_selected_index() const { return selected_index_; }
    const std::vector<Option*>& get_option_elements() const { return option_elements_; }
    Svg* get_caret() const { return caret_; }
    Element* get_wrapper() const { return wrapper_; }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Select"; }

private:
    int selected_index_ = -1;
    std::string value_;
    Element* wrapper_ = nullptr;
    Svg* caret_ = nullptr;
    std::vector<SelectOption> options_;
    std::vector<Option*> option_elements_;
    bool is_open_ = false;
    Style hover_style_{kNoResource};
    Style focus_style_{kNoResource};
    Style wrapper_focus_style_{kNoResource};
    Style disabled_style_{kNoResource};
    Style hover_disabled_style_{kNoResource};
    std::list<std::function<void(SelectOption&, int)>> change_callbacks_;
};

} // namespace velkorui
