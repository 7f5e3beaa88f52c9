/*
 * Keeps one list of mod callbacks per event index and runs the matching list when an event is
 * triggered. set_num_events has to size the table before callbacks are registered, and
 * sort_event_callbacks then arranges each list by the current mod order.
 */
#include "velkor/mod_events.h"

#include "velkor/mod_context.h"

#include "ostrakern/error_handling.h"

#include <algorithm>
#include <cstdio>

namespace velkor::mods {

namespace {

std::vector<std::vector<EventCallback>>& event_callbacks() {
    static std::vector<std::vector<EventCallback>> table;
    return table;
}

} // namespace

void set_num_events(uint64_t count) { event_callbacks().resize(count); }

void register_event_callback(uint64_t event_index, uint64_t mod_index, CodeFunction func) {
    // The index is not checked here, so it must be below the count given to set_num_events.
    event_callbacks()[event_index].push_back({mod_index, func});
}

void sort_event_callbacks(ModContext& context) {
    for (std::vector<EventCallback>& callbacks : event_callbacks()) {
        std::sort(callbacks.begin(), callbacks.end(), [&](const EventCallback& a, const EventCallback& b) {
            return context.get_mod_order_position(a.mod_index) < context.get_mod_order_position(b.mod_index);
        });
    }
}

void reset_events() { event_callbacks().clear(); }

uint64_t num_events() { return event_callbacks().size(); }

} // namespace velkor::mods

extern "C" void velkor_trigger_event(uint8_t* rdram, velkor_context* ctx, uint32_t event_index) {
    const auto& table = velkor::mods::event_callbacks();
    if (event_index >= table.size()) {
        std::printf("Event %u triggered, but only %zu events have been registered!\n", event_index, table.size());
        // quick_exit does not flush standard output.
        std::fflush(stdout);
        ostrakern::report_error("Encountered an error with loaded mods: event index out of bounds");
        ostrakern::exit_with_status("lib/Quillrun/libvelkor/src/mod_events", 30, "velkor_trigger_event", 1);
    }
    // Each callback starts from the context the trigger had, and the caller gets it back
    // unchanged; only writes to rdram carry over.
    const velkor_context saved = *ctx;
    for (const velkor::mods::EventCallback& callback : table[event_index]) {
        // std::get throws if the callback holds another kind of function, so each must be a
        // velkor_func_t* by now.
        std::get<velkor_func_t*>(callback.func)(rdram, ctx);
        *ctx = saved;
    }
}
