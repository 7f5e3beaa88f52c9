#pragma once
#include "velkorui/basic_elements.h"

#include <functional>
#include <string_view>
#include <vector>

// A row of tabs with one selected, marked by a line under its label. Made in the open context.
namespace velkorui {

class Tab : public Element {
public:
    Tab(ResourceId id, Element* parent, int index, std::string_view label, std::function<void(int)> on_select);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Tab"; }

    int get_index() const { return index_; }
    bool is_selected() const { return selected_; }
    bool is_tab_enabled() const { return enabled_; }
    Element* get_indicator() const { return indicator_; }
    Label* get_label() const { return label_; }

private:
    friend class TabSet;
    /// Selected flag, navigation mark, "checked" state and indicator colour.
    void show_selected(bool selected);

    Style hover_style_{kNoResource};
    Style checked_style_{kNoResource};
    Style focus_style_{kNoResource};
    Style disabled_style_{kNoResource};
    int index_;
    bool selected_ = false;
    std::function<void(int)> on_select_;
    Label* label_ = nullptr;
    Element* indicator_ = nullptr;
    bool enabled_ = true;
};

class TabSet : public Element {
public:
    TabSet(ResourceId id, Element* parent);
    std::string_view get_type_name() const override { return "TabSet"; }

    /// Adds a tab at the end and returns its index; the first one is selected without notice.
    int add_tab(std::string_view label);
    void set_on_select(std::function<void(int)> on_select) { on_select_ = std::move(on_select); }
    /// Nothing for the selected index or one at or beyond the tab count; negative: none selected.
    void set_selected_tab(int index, bool notify);
    /// A disabled tab is hidden; disabling the selected one selects the next enabled one
    /// (wrapping), or none, with notice.
    void set_tab_enabled(int index, bool enabled);
    /// The next enabled tab from `from` in steps of step, wrapping; `from` itself when it is the
    /// only enabled one; -1 when none is enabled.
    int find_enabled_tab(int from, int step) const;
    void focus_selected_tab();

    int get_selected_tab() const { return selected_; }
    const std::vector<Tab*>& get_tabs() const { return tabs_; }

private:
    std::vector<Tab*> tabs_;
    std::function<void(int)> on_select_;
    int selected_ = -1;
};

} // namespace velkorui
