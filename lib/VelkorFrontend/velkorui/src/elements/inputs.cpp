/*
 * Implements the value controls: text input, radio group, slider and drop-down select. Each one
 * turns events into a new internal value, updates what is drawn and then runs its change
 * callbacks. In the radio and the slider, user actions and program calls meet in one inner method
 * whose notify flag decides whether the callbacks run, so set_index and set_value stay silent.
 * Focus animation works by repetition: gaining focus queues an update, and each update queues the
 * next while the focus style is on.
 */
#include "velkorui/inputs.h"

#include "interactive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velkorui {

namespace {
constexpr float kBorder = theme::border_width;
constexpr uint32_t kFocusPulsePeriodMs = 750;
constexpr uint32_t kHorizontal = 3;
} // namespace

// Text input.

TextInput::TextInput(ResourceId id, Element* parent, bool text_visible)
    : Element(id, parent, event_mask(EventType::Focus) | event_mask(EventType::Text), "input") {
    if (!text_visible) set_attribute("type", "password");
    set_min_width(60, Unit::Dp);
    set_border_color(ThemeColor::TextA50);
    set_border_width(kBorder, Unit::Dp);
    // Border and padding together make 8, so the text sits at the same distance whatever the
    // theme's border width is.
    set_padding(8 - kBorder, Unit::Dp);
    set_border_radius(theme::border_radius_small, Unit::Dp);
    set_focusable(true);
    set_nav_auto(NavDirection::Up);
    set_nav_auto(NavDirection::Down);
    set_tab_index(TabIndex::Auto);
    focus_style_.set_border_color(ThemeColor::Primary);
    add_style(&focus_style_, "focus");
}

// The view is copied into text_ first, so it need not stay valid after the call and may even point
// into the current text. The change callbacks are not called from here.
void TextInput::set_text(std::string_view text) {
    text_ = std::string(text);
    set_input_text(text_);
}

void TextInput::add_text_changed_callback(std::function<void(const std::string&)> callback) {
    text_changed_callbacks_.push_back(std::move(callback));
}

// There is one focus slot, so a second call replaces the first callback, while text-changed
// callbacks add up.
void TextInput::set_focus_callback(std::function<void(bool)> callback) { focus_callback_ = std::move(callback); }

void TextInput::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.data).active;
        if (focus_callback_) focus_callback_(active);
        set_style_enabled("focus", active);
        break;
    }
    case EventType::Text:
        // text_ is updated before the callbacks run, so one that looks at this input finds the new
        // text.
        text_ = std::get<EventText>(event.data).text;
        detail::run_callbacks(text_changed_callbacks_, text_);
        break;
    default: break;
    }
}

// Radio group.

RadioOption::RadioOption(ResourceId id, Element* parent, std::string_view text, uint32_t index)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable) | event_mask(EventType::Update) | event_mask(EventType::MouseButton),
              "label", true),
      index_(index) {
    enable_focus();
    set_text(text);
    set_cursor(Cursor::Pointer);
    set_typography(Typography::LabelSmall);
    // The bottom border is there from the start but fully transparent. The checked and focus
    // styles then only change its colour, and the option keeps its size.
    set_border_color(ThemeColor::Text, 0);
    set_border_bottom_width(kBorder, Unit::Dp);
    set_color(ThemeColor::TextInactive);
    set_padding_top(8, Unit::Dp);
    set_padding_bottom(8 - kBorder, Unit::Dp);
    set_text_transform(TextTransform::Uppercase);
    set_height_auto();
    set_opacity(1);
    hover_style_.set_color(ThemeColor::WhiteA80);
    checked_style_.set_color(ThemeColor::White);
    checked_style_.set_border_color(ThemeColor::Text);
    focus_style_.set_border_color(ThemeColor::SecondaryA80);
    disabled_style_.set_color(ThemeColor::TextInactive);
    disabled_style_.set_opacity(0.5f);
    disabled_style_.set_cursor(Cursor::None);
    // The element is given the address of each style, which is a member and so lives as long as
    // the option. The Update case below relies on this when it changes focus_style_ after it has
    // been added.
    add_style(&hover_style_, "hover");
    add_style(&checked_style_, "checked");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
}

void RadioOption::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (pressed_callback_) pressed_callback_(index_);
        break;
    case EventType::Hover: set_style_enabled("hover", std::get<EventHover>(event.data).active); break;
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.data).active;
        set_style_enabled("focus", active);
        // Starts the pulse; from here on the Update case keeps itself going.
        if (active) queue_update();
        if (focus_callback_) focus_callback_(active);
        break;
    }
    case EventType::Enable: detail::follow_enable(*this, std::get<EventEnable>(event.data)); break;
    case EventType::Update:
        // Once focus is gone, the update still pending finds the style off, queues nothing and so
        // ends the loop. apply_styles is needed because the colour of a style already in use has
        // changed.
        if (is_style_enabled("focus")) {
            focus_style_.set_color(get_pulse_color(kFocusPulsePeriodMs));
            apply_styles();
            queue_update();
        }
        break;
    default: break;
    }
}

Radio::Radio(ResourceId id, Element* parent)
    : Container(id, parent, FlexDirection::Row, JustifyContent::FlexStart,
                event_mask(EventType::Focus) | event_mask(EventType::Enable) | event_mask(EventType::Update)) {
    set_gap(24, Unit::Dp);
    set_align_items(AlignItems::FlexStart);
    set_as_navigation_container(kHorizontal);
}

// Appends an option whose index is its position in options_; clicks report that index, so options
// must not be reordered or taken out of the middle. Outer navigation targets reach only the
// options that exist when they are set, so they belong after the last add_option.
void Radio::add_option(std::string_view text) {
    const uint32_t index = static_cast<uint32_t>(options_.size());
    RadioOption* option = get_current_context().create_element<RadioOption>(this, text, index);
    option->pressed_callback_ = [this](unsigned i) {
        // Focus moves to the clicked option even if it is already checked; select then returns
        // early, and no change is reported.
        if (i < options_.size()) options_[i]->focus();
        select(i, false, true);
    };
    option->focus_callback_ = [this](bool active) {
        // The slot is read when focus changes, not when the option is added, so set_focus_callback
        // works before or after add_option.
        if (focus_callback_) focus_callback_(active);
    };
    options_.push_back(option);
    if (index == 0) {
        // The first option becomes the checked one, silently. Force is needed because index_ may
        // already be 0, which would otherwise count as no change, and the option must already be
        // in options_ for select to find it.
        select(0, true, false);
    } else {
        // Links neighbours both ways. With options A, B and C, right leads from A to B to C; the
        // left of A and the right of C stay open for targets outside the group.
        options_[index - 1]->Element::set_nav(NavDirection::Right, option);
        option->Element::set_nav(NavDirection::Left, options_[index - 1]);
    }
}

// The one place where the checked option changes. An index past the end is allowed and leaves no
// option checked, which is why both the old and the new index are tested before use.
void Radio::select(uint32_t index, bool force, bool notify) {
    if (index == index_ && !force) return;
    if (index_ < options_.size()) {
        // Unchecking comes before checking. When a forced call names the current index, both steps
        // hit the same option, and the other order would leave it unchecked.
        options_[index_]->set_style_enabled("checked", false);
        options_[index_]->set_nav_selected(false);
    }
    if (index < options_.size()) {
        options_[index]->set_style_enabled("checked", true);
        options_[index]->set_nav_selected(true);
    }
    // Stored before the callbacks run, so a callback that asks for the input value gets the new
    // index.
    index_ = index;
    if (notify) detail::run_callbacks(index_changed_callbacks_, index);
}

void Radio::set_index(uint32_t index) { select(index, false, false); }

void Radio::add_index_changed_callback(std::function<void(unsigned)> callback) {
    index_changed_callbacks_.push_back(std::move(callback));
}

void Radio::set_focus_callback(std::function<void(bool)> callback) { focus_callback_ = std::move(callback); }

// Spreads a navigation setting of the whole group over the options at its edge. Every option
// touches the upper and lower edge, but only the last one touches the right and only the first one
// the left. The early return matters, as front and back are undefined on an empty vector.
template <typename Apply> void Radio::pass_nav(NavDirection direction, Apply&& apply) {
    if (options_.empty()) return;
    switch (direction) {
    case NavDirection::Up:
    case NavDirection::Down:
        for (RadioOption* option : options_) apply(*option);
        break;
    case NavDirection::Right: apply(*options_.back()); break;
    case NavDirection::Left: apply(*options_.front()); break;
    }
}

void Radio::set_nav_auto(NavDirection direction) {
    // The base version is named explicitly, since a plain call would come straight back to this
    // method. The three setters below follow the same pattern.
    Container::set_nav_auto(direction);
    pass_nav(direction, [&](RadioOption& option) { option.set_nav_auto(direction); });
}

void Radio::set_nav_none(NavDirection direction) {
    Container::set_nav_none(direction);
    pass_nav(direction, [&](RadioOption& option) { option.set_nav_none(direction); });
}

void Radio::set_nav(NavDirection direction, Element* target) {
    Container::set_nav(direction, target);
    pass_nav(direction, [&](RadioOption& option) { option.set_nav(direction, target); });
}

void Radio::set_nav_manual(NavDirection direction, const std::string& selector) {
    Container::set_nav_manual(direction, selector);
    pass_nav(direction, [&](RadioOption& option) { option.set_nav_manual(direction, selector); });
}

void Radio::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Enable: {
        const bool active = std::get<EventEnable>(event.data).active;
        // Passes the group's state on to every option, replacing whatever state each had on its
        // own.
        for (RadioOption* option : options_) option->set_enabled(active);
        break;
    }
    case EventType::Focus:
        if (!options_.empty() && focus_callback_) focus_callback_(std::get<EventFocus>(event.data).active);
        break;
    default: break;
    }
}

ElementValue Radio::get_input_value() { return index_; }

// Accepts any of the three number types and ignores other kinds of value. Like set_index, it does
// not report a change.
void Radio::set_input_value(const ElementValue& value) {
    if (const auto* u = std::get_if<uint32_t>(&value)) {
        set_index(*u);
    } else if (const auto* f = std::get_if<float>(&value)) {
        // The fraction is dropped, so 2.9 selects index 2. Going through a signed type gives -1.0
        // a defined result, 4294967295, which lies past the options and leaves none checked;
        // casting a negative float straight to unsigned is undefined.
        set_index(static_cast<uint32_t>(static_cast<int64_t>(*f)));
    } else if (const auto* d = std::get_if<double>(&value)) {
        set_index(static_cast<uint32_t>(static_cast<int64_t>(*d)));
    }
}

// Slider.

Slider::Slider(ResourceId id, Element* parent, SliderType type)
    : Element(id, parent,
              event_mask(EventType::Focus) | event_mask(EventType::Enable) | event_mask(EventType::Update) |
                  event_mask(EventType::Navigate),
              "div"),
      type_(type) {
    set_cursor(Cursor::Pointer);
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_text_align(TextAlign::Left);
    set_min_width(120, Unit::Dp);
    enable_focus();
    // Left and right are kept from moving focus away, because the Navigate case uses them to step
    // the value.
    set_nav_none(NavDirection::Left);
    set_nav_none(NavDirection::Right);

    const ContextId context = get_current_context();
    value_label_ = context.create_element<Label>(this, std::string("0"), LabelStyle::Normal);
    value_label_->set_margin_right(20, Unit::Dp);
    value_label_->set_min_width(60, Unit::Dp);
    value_label_->set_max_width(60, Unit::Dp);

    // Track, bar and thumb share these handlers. The position is always measured against the
    // track, so a drag gives the same value whichever of the three it began on.
    const auto step = [this](float x, float) { pointer_step(x); };
    const auto drag = [this](float x, float, DragPhase) { pointer_step(x); };
    track_ = context.create_element<Clickable>(this, true);
    track_->set_flex_grow(1);
    track_->set_flex_shrink(0);
    track_->set_flex_basis_auto();
    track_->add_pressed_callback(step);
    track_->add_dragged_callback(drag);

    bar_ = context.create_element<Clickable>(track_, true);
    bar_->set_width(100, Unit::Percent);
    bar_->set_height(2, Unit::Dp);
    bar_->set_margin_top(8, Unit::Dp);
    bar_->set_background_color(ThemeColor::WhiteA20);
    bar_->add_pressed_callback(step);
    bar_->add_dragged_callback(drag);

    thumb_ = context.create_element<Clickable>(bar_, true);
    thumb_->set_position(Position::Relative);
    thumb_->set_width(16, Unit::Dp);
    thumb_->set_height(16, Unit::Dp);
    // Centres the 16 high thumb on the 2 high bar, as (2 - 16) / 2 is -7. The side margins of -8
    // cancel its 16 width, so its left position marks its middle and 0% puts the centre exactly on
    // the start of the bar.
    thumb_->set_margin_top(-7, Unit::Dp);
    thumb_->set_margin_right(-8, Unit::Dp);
    thumb_->set_margin_left(-8, Unit::Dp);
    thumb_->set_background_color(ThemeColor::TextDim);
    thumb_->set_border_radius(theme::border_radius_small, Unit::Dp);
    thumb_->set_cursor(Cursor::Pointer);
    // The thumb's own press handler only takes focus; its drag handler is what moves the value.
    thumb_->add_pressed_callback([this](float, float) { focus(); });
    thumb_->add_dragged_callback(drag);

    // Forced, because the value equals the stored one and would otherwise return before the thumb
    // and the text are set for the first time.
    set_value(value_, true, false);
}

void Slider::set_value(double value) { set_value(value, false, false); }

// All value changes end here. The value is rounded to a multiple of the step, counted from zero; a
// step of 0 turns rounding off. With step 5, 12 becomes 10 and 12.5 becomes 15. The comparison
// comes after rounding, so small drags within one step neither redraw nor notify.
void Slider::set_value(double x, bool force, bool notify) {
    if (step_value_ != 0) x = std::round(x / step_value_) * step_value_;
    if (!force && x == value_) return;
    value_ = x;
    // An empty range has no ratio: the thumb stays at the start rather than taking a NaN.
    const double span = max_value_ - min_value_;
    double ratio = span != 0 ? (x - min_value_) / span : 0;
    // The negated test also catches a NaN, which fails every comparison. Only the thumb is held
    // within the bar here, not the stored value: in a range of 0 to 200, 50 puts it at 25%, while
    // 250 puts it at 100%.
    if (!(ratio >= 0)) ratio = 0;
    ratio = std::min(ratio, 1.0);
    thumb_->set_left(static_cast<float>(ratio * 100), Unit::Percent);

    char text[32];
    switch (type_) {
    case SliderType::Double: std::snprintf(text, sizeof(text), "%.*f", precision_, x); break;
    // The value is already a percentage and is not multiplied: 50 shows as 50%. The cast drops the
    // fraction, so 12.7 shows as 12%.
    case SliderType::Percent: std::snprintf(text, sizeof(text), "%d%%", static_cast<int>(x)); break;
    default: std::snprintf(text, sizeof(text), "%d", static_cast<int>(x)); break;
    }
    value_label_->set_text(text);
    if (notify) detail::run_callbacks(value_changed_callbacks_, x);
}

// Maps a pointer position to a value. For a track starting at 100 and 200 wide, x = 150 gives a
// ratio of 0.25, and a range of 0 to 10 makes that 2.5, which set_value then rounds to the step.
// Positions beyond either end give the end values, and a track without width gives the minimum
// instead of dividing by zero.
void Slider::pointer_step(float x) {
    const float width = track_->get_client_width();
    double ratio = width > 0 ? (x - track_->get_absolute_left()) / width : 0;
    ratio = std::clamp(ratio, 0.0, 1.0);
    set_value(min_value_ + (max_value_ - min_value_) * ratio, false, true);
    focus();
}

void Slider::add_value_changed_callback(std::function<void(double)> callback) {
    value_changed_callbacks_.push_back(std::move(callback));
}

void Slider::set_focus_callback(std::function<void(bool)> callback) { focus_callback_ = std::move(callback); }

void Slider::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.data).active;
        // The slider itself has the focus; the style on the thumb serves as the flag that the
        // Update case checks to go on pulsing.
        thumb_->set_style_enabled("focus", active);
        if (active) queue_update();
        if (focus_callback_) focus_callback_(active);
        break;
    }
    case EventType::Enable: {
        const bool active = std::get<EventEnable>(event.data).active;
        set_cursor(active ? Cursor::Pointer : Cursor::None);
        set_focusable(active);
        thumb_->set_background_color(active ? ThemeColor::TextDim : ThemeColor::BW25);
        break;
    }
    case EventType::Update:
        if (!is_enabled()) {
            thumb_->set_background_color(ThemeColor::BW25);
        } else if (thumb_->is_style_enabled("focus")) {
            thumb_->set_background_color(get_pulse_color(kFocusPulsePeriodMs));
            queue_update();
        } else {
            // The last update after focus is lost lands here and restores the resting colour,
            // which the pulse had overwritten; nothing more is queued.
            thumb_->set_background_color(ThemeColor::TextDim);
        }
        break;
    case EventType::Navigate: {
        const NavDirection direction = std::get<EventNavigate>(event.data).direction;
        double next = value_;
        if (direction == NavDirection::Right) {
            next = value_ + step_value_;
        } else if (direction == NavDirection::Left) {
            next = value_ - step_value_;
        } else {
            // Leaves the whole switch: up and down do not change the value.
            break;
        }
        // Held to the range before comparing, so stepping right at the maximum changes nothing: in
        // 0 to 10 with step 1, 10 goes to 11, back to 10, and no callback runs.
        next = std::max(std::min(next, max_value_), min_value_);
        if (next != value_) set_value(next, false, true);
        break;
    }
    default: break;
    }
}

ElementValue Slider::get_input_value() { return value_; }

void Slider::set_input_value(const ElementValue& value) {
    if (const auto* u = std::get_if<uint32_t>(&value)) {
        set_value(static_cast<double>(*u));
    } else if (const auto* f = std::get_if<float>(&value)) {
        set_value(static_cast<double>(*f));
    } else if (const auto* d = std::get_if<double>(&value)) {
        set_value(*d);
    }
}

// Select.

Option::Option(ResourceId id, Element* parent, const SelectOption& option)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable),
              "option"),
      option_(option) {
    set_input_text(option_.value);
    set_position(Position::Relative);
    Label* label = get_current_context().create_element<Label>(this, option_.text, Typography::Caption);
    label->set_padding_left(8, Unit::Dp);
    set_border_left_width(4, Unit::Dp);
    // The left edge keeps its width of 4 and is merely transparent, so the active style can light
    // it up without shifting the label.
    set_border_left_color(ThemeColor::Transparent);
    set_color(ThemeColor::TextDim);
    set_padding(12, Unit::Dp);
    set_height_auto();
    set_width_auto();
    set_overflow(Overflow::Hidden);
    set_min_width(128, Unit::Dp);
    set_typography(Typography::Caption);
    set_background_color(ThemeColor::Transparent);
    set_cursor(Cursor::Pointer);
    for (Style* lit : {&hover_style_, &focus_style_}) {
        lit->set_color(ThemeColor::TextActive);
        lit->set_background_color(ThemeColor::Elevated);
        lit->set_border_left_color(ThemeColor::Elevated);
    }
    disabled_style_.set_color(ThemeColor::TextDim, 128);
    disabled_style_.set_background_color(ThemeColor::Transparent);
    disabled_style_.set_border_left_color(ThemeColor::Transparent);
    disabled_style_.set_cursor(Cursor::None);
    active_style_.set_border_left_color(ThemeColor::PrimaryL);
    active_style_.set_color(ThemeColor::PrimaryL);
    add_style(&hover_style_, "hover");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
    add_style(&active_style_, "active");
}

// Flag and style are changed together here, so that what is drawn matches active_.
void Option::set_active(bool active) {
    active_ = active;
    set_style_enabled("active", active);
}

void Option::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: set_style_enabled("focus", std::get<EventFocus>(event.data).active); break;
    case EventType::Enable: detail::follow_enable(*this, std::get<EventEnable>(event.data)); break;
    case EventType::Hover: {
        std::printf("Option hovered: %s\n", option_.text.c_str());
        std::fflush(stdout);
        detail::follow_hover(*this, std::get<EventHover>(event.data));
        break;
    }
    default: break;
    }
}

Select::Select(ResourceId id, Element* parent, std::vector<SelectOption> options, std::string value)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable) | event_mask(EventType::Text),
              "select"),
      value_(std::move(value)), options_(std::move(options)) {
    const ContextId context = get_current_context();
    // The select creates a wrapper under its intended parent and then moves itself into it. Focus
    // border and caret become its siblings there, positioned against the wrapper, so rebuilding
    // the select's children does not touch them.
    wrapper_ = context.create_element<Element>(parent, 0u, std::string("div"));
    set_parent(wrapper_);
    wrapper_->set_display(Display::Block);
    wrapper_->set_height(48, Unit::Dp);
    wrapper_->set_width(100, Unit::Percent);
    wrapper_->set_position(Position::Relative);
    context.create_element<FocusBorder>(wrapper_, true)
        ->set_border_radius(4 * kBorder + theme::border_radius_medium, Unit::Dp);

    set_display(Display::Block);
    set_text_align(TextAlign::Left);
    set_position(Position::Relative);
    set_padding_right(16, Unit::Dp);
    set_padding_left(16, Unit::Dp);
    set_height(48, Unit::Dp);
    set_width(100, Unit::Percent);
    set_min_width(192, Unit::Dp);
    set_border_width(kBorder, Unit::Dp);
    set_border_radius(12, Unit::Dp);
    set_border_color(ThemeColor::ElevatedBorder);
    set_typography(Typography::Body);
    set_focusable(true);
    set_color(ThemeColor::Text);
    set_background_color(ThemeColor::Transparent);
    set_cursor(Cursor::Pointer);
    for (NavDirection d : {NavDirection::Up, NavDirection::Right, NavDirection::Down, NavDirection::Left}) {
        set_nav_auto(d);
    }

    hover_style_.set_color(ThemeColor::TextActive);
    hover_style_.set_background_color(ThemeColor::Elevated);
    hover_style_.set_border_color(ThemeColor::ElevatedBorder);
    focus_style_.set_color(ThemeColor::TextActive);
    focus_style_.set_background_color(ThemeColor::Elevated);
    focus_style_.set_border_color(ThemeColor::ElevatedBorderHard);
    // The disabled border keeps a quarter of the normal alpha, rounded down: 102 would give 25.
    const int soft_border = get_theme_color(ThemeColor::ElevatedBorder).alpha / 4;
    for (Style* off : {&disabled_style_, &hover_disabled_style_}) {
        off->set_color(ThemeColor::TextDim, 128);
        off->set_background_color(ThemeColor::Transparent);
        off->set_border_color(ThemeColor::ElevatedBorder, soft_border);
        off->set_cursor(Cursor::None);
    }

    // These are the inner parts of the select element, looked up by tag, since they are not
    // created here.
    Element box = get_child_by_tag("selectbox");
    box.set_margin_top(4, Unit::Dp);
    box.set_width_auto();
    box.set_padding_top(8, Unit::Dp);
    box.set_padding_bottom(8, Unit::Dp);
    box.set_background_color(ThemeColor::Background3);
    box.set_border_width(kBorder, Unit::Dp);
    box.set_border_radius(theme::border_radius_small, Unit::Dp);
    box.set_border_color(ThemeColor::BorderSoft);
    Element shown_value = get_child_by_tag("selectvalue");
    shown_value.set_display(Display::Block);
    shown_value.set_position(Position::Absolute);
    shown_value.set_top(50, Unit::Percent);
    shown_value.set_left(16, Unit::Dp);
    shown_value.set_width_auto();
    shown_value.set_height_auto();
    shown_value.set_translate_2D(0, -50, Unit::Percent);
    get_child_by_tag("selectarrow").set_display(Display::None);

    rebuild_options();

    caret_ = context.create_element<Svg>(wrapper_, "icons/Caret.svg");
    caret_->set_display(Display::Block);
    caret_->set_position(Position::Absolute);
    // Centres the caret: its top goes to the middle of the 48 high wrapper, at 24, and the shift
    // of half its own height of 24 moves it back up by 12, so it spans 12 to 36.
    caret_->set_top(50, Unit::Percent);
    caret_->set_right(16, Unit::Dp);
    caret_->set_translate_2D(0, -50, Unit::Percent);
    caret_->set_width(24, Unit::Dp);
    caret_->set_height(24, Unit::Dp);
    caret_->set_image_color(ThemeColor::TextDim);
    // The caret lies over the select, so it has to let the pointer through for clicks there to
    // open the list.
    caret_->set_pointer_events(PointerEvents::None);

    add_style(&hover_style_, "hover");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
    // Gives the combination of hover and disabled the same look as disabled alone.
    add_style(&hover_disabled_style_, {"hover", "disabled"});
    wrapper_->add_style(&wrapper_focus_style_, "focus");
}

void Select::add_change_callback(std::function<void(SelectOption&, int)> callback) {
    change_callbacks_.push_back(std::move(callback));
}

// Recreates the option elements from options_. The pointer list is emptied along with the children
// so that it keeps no entry for an old element, and position i in both lists must stand for the
// same option. An empty value_ preselects nothing; if several options share the value, all are
// marked active and the last gives selected_index_.
void Select::rebuild_options() {
    clear_children();
    option_elements_.clear();
    const ContextId context = get_current_context();
    for (size_t i = 0; i < options_.size(); ++i) {
        Option* option = context.create_element<Option>(this, options_[i]);
        option_elements_.push_back(option);
        if (!value_.empty() && value_ == options_[i].value) {
            set_select_value(value_);
            selected_index_ = static_cast<int>(i);
            option->set_active(true);
        }
    }
}

void Select::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.data).active;
        set_style_enabled("focus", active);
        // The focus border is a child of the wrapper and checks its parent's focus style, so the
        // wrapper has to carry the state too.
        wrapper_->set_style_enabled("focus", active);
        break;
    }
    case EventType::Hover: detail::follow_hover(*this, std::get<EventHover>(event.data)); break;
    case EventType::Enable: detail::follow_enable(*this, std::get<EventEnable>(event.data)); break;
    case EventType::Text: {
        const std::string& text = std::get<EventText>(event.data).text;
        // Both lists are indexed together, so the loop stops at the shorter one.
        const size_t n = std::min(options_.size(), option_elements_.size());
        int matched = -1;
        for (size_t i = 0; i < n; ++i) {
            const bool match = options_[i].value == text;
            // Runs for every option, not just until a match, so the previously active one is
            // cleared in the same pass.
            option_elements_[i]->set_active(match);
            if (match) matched = static_cast<int>(i);
        }
        // Text that matches no option leaves the old selected_index_ in place and notifies nobody,
        // though no option is marked active any more.
        if (matched < 0) break;
        selected_index_ = matched;
        for (const auto& callback : change_callbacks_) {
            // Callbacks get a reference to the stored option, so changes they make to it last.
            // They must not add another callback, as growing the vector would invalidate this
            // loop.
            if (callback) callback(options_[selected_index_], selected_index_);
        }
        break;
    }
    case EventType::Update: {
        const bool open = get_child_by_tag("selectvalue").is_pseudo_class_set("checked");
        // The open state is read from the pseudo class of the value part and compared with the
        // last one seen, so the caret is turned only when the list opens or closes.
        if (open != is_open_) {
            is_open_ = open;
            caret_->set_rotation(open ? 180.0f : 0.0f);
        }
        queue_update();
        break;
    }
    default: break;
    }
}

} // namespace velkorui
