#pragma once
#include "velkorui/config_page.h"
#include "velkorui/document.h"
#include "velkorui/tabs.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// Full-window dialogs, each in a context of its own: an overlay, a centred box with a header, a
// body the owner fills and a footer of input prompts; and the tabbed dialog built on it.
namespace velkorui {

/// Stored only; every caller passes 0.
enum class ModalType : uint32_t { Default = 0 };

class Modal;

/// The translucent cover under a modal's box; it takes the pointer's events and does nothing.
class ModalOverlay : public Element {
public:
    ModalOverlay(ResourceId id, Element* parent, Modal* modal);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ModalOverlay"; }

    Modal* modal;
};

/// The (input kind, profile) whose bindings a footer shows: kind 0 controller, 1 keyboard, 2 none.
struct PromptDevice {
    uint32_t input_type;
    int profile;
    friend bool operator==(const PromptDevice&, const PromptDevice&) = default;
};
/// In single-player mode the controller or keyboard profile of the latest input; otherwise
/// player 0's device and profile.
PromptDevice get_prompt_device();

namespace detail {
/// Replaces the "latest input came from a controller" flag the footers read (null: the UI's). For tests.
void set_controller_input_source(bool (*source)());
} // namespace detail

class Modal : public Element {
public:
    /// A new context holding a hidden modal under its root; the context is left closed.
    static Modal* create(ModalType type);
    Modal(ResourceId id, Document* parent, ContextId context, ModalType type);

    /// Stores (or replaces) the prompt of a menu action and rebuilds the footer; needs the
    /// modal's context open. An empty label runs the action but shows nothing.
    void add_footer_prompt(MenuAction action, std::function<void()> callback, std::string label);
    /// Forgets the prompt of a menu action, if any, and rebuilds the footer; needs the context open.
    void remove_footer_prompt(MenuAction action);
    void set_on_close(std::function<void()> on_close);
    /// Shows the context (when it is not) and the box.
    virtual void open();
    /// Hides both when shown, then runs on_close every time; true.
    virtual bool close();
    void rebuild_footer_prompts();

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Modal"; }

    bool is_modal_open() const { return is_open_; }
    ContextId get_context() const { return context_; }
    Element* get_modal_element() const { return modal_element_; }
    ConfigHeaderFooter* get_header() const { return header_; }
    ModalOverlay* get_overlay() const { return overlay_; }
    Element* get_body() const { return body_; }
    /// Null until the first rebuild.
    Element* get_footer() const { return footer_; }
    PromptDevice get_footer_device() const { return {prompt_input_type_, prompt_profile_}; }

protected:
    /// Open without the tabbed modal's additions.
    void open_modal();
    bool close_modal();

private:
    struct FooterPrompt {
        std::function<void()> callback;
        std::string label;
    };

    bool is_open_ = false;
    Element* modal_element_ = nullptr;
    ConfigHeaderFooter* header_ = nullptr;
    ModalOverlay* overlay_ = nullptr;
    Element* body_ = nullptr;
    Element* footer_ = nullptr;
    ModalType modal_type_;
    std::function<void()> on_close_;
    std::unordered_map<uint32_t, FooterPrompt> prompts_;
    uint32_t prompt_input_type_ = 2;
    int prompt_profile_ = -1;
    ContextId context_;
};

/// TabSwitch: another tab is being selected (or the modal opens); ModalClose: the modal closes.
enum class TabCloseContext : uint32_t { TabSwitch = 0, ModalClose = 1 };

struct TabContext {
    virtual ~TabContext() = default;
    std::string name;
    std::string id;
    /// Fills the body; gets the modal's context and its body element.
    std::function<void(ContextId, Element*)> create_contents;
    /// May refuse leaving the tab (or closing the modal) by returning false.
    std::function<bool(TabCloseContext)> can_close;
    std::function<void(TabCloseContext)> on_close;
};

/// A modal with a row of tabs in its header; the body follows the selection at the next update.
class TabbedModal : public Modal {
public:
    static TabbedModal* create(ModalType type);
    TabbedModal(ResourceId id, Document* parent, ContextId context, ModalType type);

    void add_tab(std::string name, std::string id, std::function<void(ContextId, Element*)> create_contents,
                 std::function<bool(TabCloseContext)> can_close, std::function<void(TabCloseContext)> on_close);
    void set_selected_tab(int index);
    /// The first tab of that id; no match changes nothing.
    void set_selected_tab_by_id(const std::string& id);
    void set_tab_enabled(const std::string& id, bool enabled);
    void open() override;
    /// False when the selected tab refuses to close.
    bool close() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "TabbedModal"; }

    TabSet* get_tab_set() const { return tab_set_; }
    int get_selected_tab() const { return selected_tab_; }
    /// The selected tab's id; empty when none is selected.
    std::string get_selected_tab_id() const {
        return selected_tab_ >= 0 && size_t(selected_tab_) < tabs_.size() ? tabs_[size_t(selected_tab_)].id : "";
    }
    int get_displayed_tab() const { return displayed_tab_; }

protected:
    void initialize_tab(TabContext& tab);

private:
    void switch_tab(int index);
    void step_tab(int step);
    int find_tab(const std::string& id) const;

    std::vector<TabContext> tabs_;
    TabSet* tab_set_ = nullptr;
    int displayed_tab_ = -1;
    int selected_tab_ = -1;
};

} // namespace velkorui
