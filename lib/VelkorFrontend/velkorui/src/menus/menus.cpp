#include "velkorui/menus.h"


#include <mutex>
#include <string>

namespace velkorui {

namespace {

// Set by the launcher on the UI thread before any menu reads it.
std::string& game_mod_id() {
    static std::string id;
    return id;
}

} // namespace

void update_game_mod_id(const std::string& mod_game_id) { game_mod_id() = mod_game_id; }

std::string get_game_mod_id() { return game_mod_id(); }


} // namespace velkorui
