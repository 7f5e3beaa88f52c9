// Stand-ins until the player-assignment menu and the mod menu are built: the calls the runtime
// makes on them are recorded.
#include "menus/menu_stand_ins.h"

#include "velkorui/basic_elements.h"
#include "velkorui/menus.h"
#include "velkorui/ui.h"

#include <mutex>

namespace velkorui {

namespace {
// Set once by the UI's init hook, on the thread that starts the renderer.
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

void init_assign_players_modal() { g_assign_players = create_context(); }

} // namespace velkorui
