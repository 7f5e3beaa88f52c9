// Stand-ins until the launcher and player-assignment menus are built: each makes its context
// (the launcher's holds one label with the program name), and the calls the runtime makes on
// them are recorded.
#include "menus/menu_stand_ins.h"

#include "velkorui/basic_elements.h"
#include "velkorui/menus.h"
#include "velkorui/ui.h"

#include <mutex>

namespace velkorui {

namespace {
// Set once by the UI's init hook, on the thread that starts the renderer.
ContextId g_launcher = kNoContext;
ContextId g_assign_players = kNoContext;
} // namespace

namespace stand_in {

std::mutex& menu_calls_mutex() {
    static std::mutex mutex;
    return mutex;
}

MenuCalls& menu_calls() {
    static MenuCalls calls;
    return calls;
}

} // namespace stand_in

void init_launcher_menu() {
    g_launcher = create_context();
    g_launcher.open();
    g_launcher.create_element<Label>(g_launcher.get_root_element(), programconfig::get_program_name(),
                                     LabelStyle::Normal);
    g_launcher.close();
}

ContextId get_launcher_context_id() { return g_launcher; }

// Recording stand-in.
void update_launcher_menu() {
    std::lock_guard lock(stand_in::menu_calls_mutex());
    stand_in::menu_calls().launcher_updates++;
}

void init_assign_players_modal() { g_assign_players = create_context(); }

} // namespace velkorui
