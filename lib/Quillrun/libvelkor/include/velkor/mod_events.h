#pragma once
#include "velkor/mod_code.h"

#include <cstdint>
#include <vector>

// The event table: one callback list per global event index. Written only by the mod
// loader before game code runs, read without a lock afterwards.
namespace velkor::mods {

class ModContext;

struct EventCallback {
    uint64_t mod_index = 0; ///< index among the opened mods, not the load-order position
    CodeFunction func;
};

/// Resizes the table to `count` lists; lists below `count` are kept.
void set_num_events(uint64_t count);
/// Appends a callback to the list of `event_index`, which must be below the count.
void register_event_callback(uint64_t event_index, uint64_t mod_index, CodeFunction func);
/// Orders every list by the load-order position of its mods, ascending.
void sort_event_callbacks(ModContext& context);
/// Leaves the table with no events.
void reset_events();
/// The number of events in the table.
uint64_t num_events();

} // namespace velkor::mods

extern "C" {
/// Runs the callbacks of a global event, each from the caller's registers; an index
/// out of range ends the process.
void velkor_trigger_event(uint8_t* rdram, velkor_context* ctx, uint32_t event_index);
}
