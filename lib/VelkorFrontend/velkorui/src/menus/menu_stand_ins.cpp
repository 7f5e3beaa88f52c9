// Stand-ins until the mod menu is built: the calls the runtime makes on it are recorded.
#include "menus/menu_stand_ins.h"

#include "velkorui/basic_elements.h"
#include "velkorui/menus.h"
#include "velkorui/ui.h"

#include <mutex>

namespace velkorui {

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

} // namespace velkorui
