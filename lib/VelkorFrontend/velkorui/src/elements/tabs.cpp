/*
 * Implements a row of tabs of which at most one is selected. A click on a Tab calls back into
 * TabSet::set_selected_tab(), which stores the index, has each tab redraw itself through
 * show_selected() and then informs the owner through on_select_. selected_ is an index into tabs_,
 * or -1 for no selection, and a tab's index_ must equal its place in tabs_. A focused tab runs its
 * own colour pulse: each Update queues the next until the "focus" style is off.
 */
#include "velkorui/tabs.h"

namespace velkorui {

namespace {
constexpr uint32_t kFocusPulsePeriodMs = 750;
constexpr uint32_t kHorizontal = 3;
constexpr uint32_t kTabEvents = event_mask(EventType::Click) | event_mask(EventType::Focus) |
                                event_mask(EventType::Hover) | event_mask(EventType::Enable);
} // namespace

Tab::Tab(ResourceId id, Element* parent, int index, std::string_view label, std::function<void(int)> on_select)
    : Element(id, parent, kTabEvents, "button"), index_(index), on_select_(std::move(on_select)) {
    set_position(Position::Relative);
    set_margin(0, Unit::Dp);
    set_padding_top(20, Unit::Dp);
    set_padding_bottom(20, Unit::Dp);
    set_padding_left(24, Unit::Dp);
    set_padding_right(24, Unit::Dp);
    set_focusable(true);
    set_tab_index_auto();
    set_cursor(Cursor::Pointer);
    set_color(ThemeColor::TextInactive);
    set_background_color(ThemeColor::Transparent);
    set_opacity(1);
    set_display(Display::Block);

    hover_style_.set_color(ThemeColor::WhiteA80);
    checked_style_.set_color(ThemeColor::White);
    focus_style_.set_color(ThemeColor::WhiteA80);
    disabled_style_.set_cursor(Cursor::None);
    disabled_style_.set_color(ThemeColor::TextDim);
    disabled_style_.set_opacity(0.5f);

    const ContextId context = get_current_context();
    label_ = context.create_element<Label>(this, std::string(label), Typography::Heading3);
    indicator_ = context.create_element<Element>(this, 0u, std::string("div"));
    indicator_->set_display(Display::Block);
    indicator_->set_position(Position::Absolute);
    indicator_->set_height(2, Unit::Dp);
    indicator_->set_bottom(2, Unit::Dp);
    indicator_->set_left(0, Unit::Dp);
    indicator_->set_right(0, Unit::Dp);
    indicator_->set_background_color(ThemeColor::Transparent);

    // The styles are handed over by address, so process_event() can recolour focus_style_ later
    // and make it show with apply_styles().
    add_style(&hover_style_, "hover");
    add_style(&checked_style_, "checked");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
}

void Tab::show_selected(bool selected) {
    selected_ = selected;
    set_nav_selected(selected);
    set_style_enabled("checked", selected);
    indicator_->set_background_color(selected ? ThemeColor::BorderSolid : ThemeColor::Transparent);
}

void Tab::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (on_select_) on_select_(index_);
        break;
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.data).active;
        set_style_enabled("focus", active);
        if (active) {
            queue_update();
        } else if (selected_ && enabled_) {
            // The pulse leaves its last colour on the indicator; a selected tab gets its line back.
            indicator_->set_background_color(ThemeColor::BorderSolid);
        }
        break;
    }
    case EventType::Hover: set_style_enabled("hover", std::get<EventHover>(event.data).active); break;
    case EventType::Enable: {
        const bool active = std::get<EventEnable>(event.data).active;
        set_style_enabled("disabled", !active);
        // While a selected tab is being disabled, selected_ is still true here, because
        // set_tab_enabled() moves the selection afterwards; hence the test of both.
        indicator_->set_background_color(active && selected_ ? ThemeColor::BorderSolid : ThemeColor::Transparent);
        break;
    }
    case EventType::Update:
        if (is_style_enabled("focus")) {
            const Color pulse = get_pulse_color(kFocusPulsePeriodMs);
            focus_style_.set_color(pulse);
            if (selected_) {
                indicator_->set_background_color(pulse);
            } else {
                indicator_->set_background_color(ThemeColor::Transparent);
            }
            apply_styles();
            queue_update();
        }
        break;
    default: break;
    }
}

TabSet::TabSet(ResourceId id, Element* parent) : Element(id, parent, 0, "div") {
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_justify_content(JustifyContent::FlexStart);
    set_align_items(AlignItems::Stretch);
    set_gap(0, Unit::Dp);
    set_as_navigation_container(kHorizontal);
}

// The first tab becomes selected without a call to on_select_, and so does a tab added while the
// selection is cleared.
int TabSet::add_tab(std::string_view label) {
    const int index = static_cast<int>(tabs_.size());
    Tab* tab = get_current_context().create_element<Tab>(this, index, label,
                                                         [this](int i) { set_selected_tab(i, true); });
    tabs_.push_back(tab);
    if (selected_ < 0) {
        selected_ = index;
        tab->show_selected(true);
    } else {
        tab->show_selected(false);
    }
    return index;
}

// An index past the end, or equal to the current one, returns with nothing changed and no
// callback. A negative index clears the selection: -1 is stored, and on_select_ receives -1 if
// notify is set.
void TabSet::set_selected_tab(int index, bool notify) {
    if (index >= static_cast<int>(tabs_.size()) || index == selected_) return;
    selected_ = index < 0 ? -1 : index;
    for (Tab* tab : tabs_) tab->show_selected(tab->index_ == selected_);
    if (notify && on_select_) on_select_(selected_);
}

// Disabling hides the tab and, if it was selected, passes the selection on with a callback.
// Enabling shows the tab but leaves the selection alone, even when it is -1.
void TabSet::set_tab_enabled(int index, bool enabled) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    Tab* tab = tabs_[index];
    // Set before the calls below, since the Focus case reads enabled_ to decide whether the line
    // comes back.
    tab->enabled_ = enabled;
    tab->set_enabled(enabled);
    tab->set_focusable(enabled);
    if (enabled) {
        tab->set_display(Display::Block);
        return;
    }
    tab->set_display(Display::None);
    tab->set_nav_selected(false);
    if (index != selected_) return;
    const int count = static_cast<int>(tabs_.size());
    int next = -1;
    // Searches to the right, wraps, and stops on coming back to index: with 4 tabs and index 2 the
    // order is 3, 0, 1. If none of them is enabled, or this is the only tab, next stays -1 and the
    // selection is cleared.
    for (int i = (index + 1) % count; i != index; i = (i + 1) % count) {
        if (tabs_[i]->enabled_) {
            next = i;
            break;
        }
    }
    set_selected_tab(next, true);
}

// Looks for an enabled tab from the neighbour of from onwards, without selecting it; from itself
// is tried last. With 3 enabled tabs, from 2 and step 1 reach 3, which wraps to 0; from -1 and
// step -1 reach -2, which wraps to 2.
int TabSet::find_enabled_tab(int from, int step) const {
    const int count = static_cast<int>(tabs_.size());
    if (count == 0) return -1;
    // At most one round: a start outside the tabs (no selection) never comes back to itself.
    int i = from;
    for (int n = 0; n < count; ++n) {
        i += step;
        if (i < 0) {
            i = count - 1;
        } else if (i >= count) {
            i = 0;
        }
        if (i == from) return tabs_[i]->enabled_ ? from : -1;
        if (tabs_[i]->enabled_) return i;
    }
    return -1;
}

void TabSet::focus_selected_tab() {
    // With no selection, focus stays where it is.
    if (selected_ >= 0 && selected_ < static_cast<int>(tabs_.size())) tabs_[selected_]->focus();
}

} // namespace velkorui
