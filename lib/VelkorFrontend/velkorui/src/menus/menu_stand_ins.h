#pragma once
// What the menu stand-ins were asked to do, for the tests of their callers.
#include "velkorui/basic_elements.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace velkorui::stand_in {

struct MenuCalls {
    std::vector<bool> mod_menu_refreshes; ///< the rescan flag of each refresh
};

/// The record, guarded by menu_calls_mutex (taken after any UI lock, never held across a callback).
std::mutex& menu_calls_mutex();
MenuCalls& menu_calls();

} // namespace velkorui::stand_in
