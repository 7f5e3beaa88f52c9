#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/containers.h"
#include "velkorui/toggle.h"

#include "velkor/mod_context.h"

#include <functional>
#include <string>

// The mod menu's right-hand panel: the selected mod's thumbnail, name, version, authors and
// description, its enable toggle with the reason it is locked, and "Configure". It reports the
// user's choices through its callbacks and never changes the mods itself. Made in the open context.
namespace velkorui {

class ModDetailsPanel : public Element {
public:
    ModDetailsPanel(ResourceId id, Element* parent);
    /// Shows a mod; the toggle is set without callbacks. The note (known_issue's text, or the
    /// required-by-an-enabled-mod text for 0) is displayed only with show_note.
    void set_mod_details(const velkor::mods::ModDetails& details, const std::string& thumbnail, bool enabled,
                         bool toggle_enabled, bool show_note, bool configure_enabled, uint32_t known_issue);
    void disable_toggle();
    void set_on_enable(std::function<void(bool)> callback) { on_enable = std::move(callback); }
    void set_on_configure(std::function<void()> callback) { on_configure = std::move(callback); }
    std::string_view get_type_name() const override { return "ModDetailsPanel"; }

    velkor::mods::ModDetails details;
    Container* thumbnail_box = nullptr;
    Image* thumbnail = nullptr;
    Container* header = nullptr;
    Container* title_column = nullptr;
    Label* name_label = nullptr;
    Label* version_label = nullptr;
    ScrollContainer* body = nullptr;
    Label* description_label = nullptr;
    Label* authors_label = nullptr;
    Container* footer = nullptr;
    Container* toggle_row = nullptr;
    Toggle* enable_toggle = nullptr;
    Label* note_label = nullptr;
    Button* configure_button = nullptr;
    std::function<void(bool)> on_enable;
    std::function<void()> on_configure;
};

} // namespace velkorui
