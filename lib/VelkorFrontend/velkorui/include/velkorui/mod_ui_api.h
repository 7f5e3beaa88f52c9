#pragma once
// What the mod UI exports share with mod code: the event block a registered callback receives,
// the queue bound, the texture names, and the game-frame delivery of queued callbacks.
#include "velkor/recomp.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace velkorui {

// The block a callback's a1 points at, in the mod heap, freed after the callback returns. Every
// field is a 32-bit word; the type (an EventType) selects the fields that follow it.
struct ModEventClick {
    float x, y;
};
struct ModEventActive { // Focus, Hover and Enable
    uint32_t active;
};
struct ModEventDrag {
    float x, y;
    uint32_t phase;
};
struct ModEventText {
    uint32_t text; ///< game address of a NUL-terminated copy, freed with the block
};
struct ModEventNavigate {
    uint32_t direction;
};
struct ModEventMouseButton {
    float x, y;
    uint32_t button;
    uint32_t pressed;
};
struct ModEventMenuAction {
    uint32_t action;
};

struct ModEventBlock {
    uint32_t type;
    union {
        ModEventClick click;
        ModEventActive active;
        ModEventDrag drag;
        ModEventText text;
        ModEventNavigate navigate;
        ModEventMouseButton mouse_button;
        ModEventMenuAction menu_action;
        uint32_t words[5];
    };
};
static_assert(offsetof(ModEventBlock, type) == 0);
static_assert(offsetof(ModEventBlock, click.x) == 4);
static_assert(offsetof(ModEventBlock, click.y) == 8);
static_assert(offsetof(ModEventBlock, active.active) == 4);
static_assert(offsetof(ModEventBlock, drag.x) == 4);
static_assert(offsetof(ModEventBlock, drag.y) == 8);
static_assert(offsetof(ModEventBlock, drag.phase) == 12);
static_assert(offsetof(ModEventBlock, text.text) == 4);
static_assert(offsetof(ModEventBlock, navigate.direction) == 4);
static_assert(offsetof(ModEventBlock, mouse_button.x) == 4);
static_assert(offsetof(ModEventBlock, mouse_button.y) == 8);
static_assert(offsetof(ModEventBlock, mouse_button.button) == 12);
static_assert(offsetof(ModEventBlock, mouse_button.pressed) == 16);
static_assert(offsetof(ModEventBlock, menu_action.action) == 4);
static_assert(sizeof(ModEventBlock) == 24);

/// Records waiting for delivery beyond this many are dropped.
constexpr size_t kMaxQueuedCallbacks = 65536;

/// The records waiting for delivery.
size_t count_queued_element_callbacks();

/// The game-frame hook: calls each waiting record's function (through get_function) with a0 the
/// element id, a1 the event block's game address and a2 the user data, sp 32 bytes lower, and
/// restores the thread's registers afterwards. Records queued meanwhile wait for the next frame;
/// a record for which the mod heap has no room is skipped with a warning.
void deliver_element_callbacks(uint8_t* rdram, velkor_context* ctx);

/// "?/mod_api/" and the id in decimal.
std::string mod_texture_name(uint32_t id);
/// Registers the five texture and image-view exports.
void register_ui_image_exports();

} // namespace velkorui
