// Stand-ins until the launcher, prompt, player-assignment and configuration menus are built:
// each makes its context; the launcher's holds one label with the program name.
#include "velkorui/basic_elements.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "velkorui/ui.h"

#include <stdexcept>

namespace velkorui {

namespace {
// Set once by the UI's init hook, on the thread that starts the renderer.
ContextId g_launcher = kNoContext;
ContextId g_prompt = kNoContext;
ContextId g_assign_players = kNoContext;
ContextId g_config_modal = kNoContext;
} // namespace

void init_launcher_menu() {
    g_launcher = create_context();
    g_launcher.open();
    g_launcher.create_element<Label>(g_launcher.get_root_element(), programconfig::get_program_name(),
                                     LabelStyle::Normal);
    g_launcher.close();
}

ContextId get_launcher_context_id() { return g_launcher; }

void init_prompt_context() { g_prompt = create_context(); }

void init_assign_players_modal() { g_assign_players = create_context(); }

namespace config {

void init_modal() { g_config_modal = create_context(); }

ContextId get_modal_context_id() {
    if (g_config_modal == kNoContext) throw std::runtime_error("The configuration modal has not been built");
    return g_config_modal;
}

} // namespace config

} // namespace velkorui
