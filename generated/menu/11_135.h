#pragma once
// The current-object frame of the accessors and operations, and the scene helpers that the
// simulation, model and drawing files of the menu segment share.
#include "11_151.h"
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

#include <cstdint>
#include <initializer_list>

namespace gvda::scene {

constexpr uint32_t current_object = records::global::building_item;
constexpr uint32_t current_entry = records::global::current_named_entry;

// Group entries that fit in the scene system's memory (the segment pool and the two
// regions the engine adds): the bound of every walk over a group's member list.
constexpr uint32_t memory_bytes = 0xE1000 + 0x25800 + 0x70800;
constexpr uint32_t entry_bound = memory_bytes / 12;
// Objects of the smallest kind that fit there: the bound of a walk over an object chain.
constexpr uint32_t object_bound = memory_bytes / 36;

inline uint32_t kind_of(uint8_t* rdram, uint32_t object) { return records::menu_object::kind::load(rdram, object); }

/// fatal_printf with up to three values.
inline void fatal(uint8_t* rdram, velkor_context* ctx, uint32_t format, uint32_t a1 = 0, uint32_t a2 = 0,
                  uint32_t a3 = 0) {
    menu::call_with(rdram, ctx, fn::func_8018D298, {format, a1, a2, a3});
}

/// The current object, or 0 after the report with `null_message`.
inline uint32_t require_current(uint8_t* rdram, velkor_context* ctx, uint32_t null_message) {
    const uint32_t object = lw(rdram, current_object);
    if (object == 0) {
        fatal(rdram, ctx, null_message);
    }
    return object;
}

/// The report of a kind an accessor does not serve: the message, the text 52 bytes after
/// it, the current name entry and the kind.
inline void wrong_kind(uint8_t* rdram, velkor_context* ctx, uint32_t message, uint32_t kind) {
    fatal(rdram, ctx, message, message + 52, lw(rdram, current_entry), kind);
}

/// Calls `visit(member)` for every member of `group` in list order, the next entry read
/// before the visit; a 0 group has none.
template <typename Visit>
void for_each_member(uint8_t* rdram, uint32_t group, Visit visit) {
    if (group == 0) {
        return;
    }
    uint32_t e = records::menu_group::first_entry::load(rdram, group);
    BoundedWalk walk(entry_bound, "group entry list");
    while (e != 0 && walk.next()) {
        const uint32_t next = records::menu_group_entry::next_entry::load(rdram, e);
        visit(records::menu_group_entry::member_object::load(rdram, e));
        e = next;
    }
}

/// The member of the `index`-th entry of `group` (0 = first), or 0.
inline uint32_t member_at(uint8_t* rdram, uint32_t group, uint32_t index) {
    uint32_t e = records::menu_group::first_entry::load(rdram, group);
    for (uint32_t i = 0; i < index && e != 0; ++i) {
        e = records::menu_group_entry::next_entry::load(rdram, e);
    }
    return e == 0 ? 0 : records::menu_group_entry::member_object::load(rdram, e);
}

/// The tree walk: `routine` (a game address) on every member of `group` whose kind meets `mask`.
inline uint32_t walk(uint8_t* rdram, velkor_context* ctx, uint32_t mask, uint32_t routine, uint32_t group) {
    return menu::call_with(rdram, ctx, fn::func_8017E520, {mask, routine, group});
}

/// Calls `callee` with f12, f14 and the bits of a2 (x, y, z as the console passes three singles).
inline void call_xyz(uint8_t* rdram, velkor_context* ctx, fn::Id callee, float x, float y, float z) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    callee_slots[callee](rdram, ctx);
}

/// Calls `callee` with a0 and the three singles in a1-a3 as bits.
inline void call_a0_xyz(uint8_t* rdram, velkor_context* ctx, fn::Id callee, uint32_t a0, float x, float y,
                        float z) {
    menu::call_with(rdram, ctx, callee, {a0, f32_to_bits(x), f32_to_bits(y), f32_to_bits(z)});
}

/// Calls `callee` with a0.. from `args` and the words of `stack` at sp+16.. of a frame of
/// this call's own; returns v0.
inline uint32_t call_with_stack(uint8_t* rdram, velkor_context* ctx, fn::Id callee, std::initializer_list<uint32_t> args,
                                std::initializer_list<uint32_t> stack) {
    StackFrame frame(ctx, (16 + 4 * static_cast<uint32_t>(stack.size()) + 7) & ~7u);
    uint32_t i = 0;
    for (const uint32_t word : stack) {
        sw(rdram, frame.outgoing_arg(i++), word);
    }
    return menu::call_with(rdram, ctx, callee, args);
}

/// Copies `words` words from `from` to `to`, first word first.
inline void copy_words(uint8_t* rdram, uint32_t from, uint32_t to, uint32_t words) {
    for (uint32_t i = 0; i < words; ++i) {
        sw(rdram, to + 4 * i, lw(rdram, from + 4 * i));
    }
}

using menu_maths::load_vec3;
using menu_maths::store_vec3;
using menu_maths::Vec3;

/// Pushes and pops a call-name trace name.
inline void trace_push(uint8_t* rdram, velkor_context* ctx, uint32_t name) {
    menu::call_with(rdram, ctx, fn::func_8018D560, {name});
}
inline void trace_pop(uint8_t* rdram, velkor_context* ctx) { callee_slots[fn::func_8018D5F0](rdram, ctx); }

} // namespace gvda::scene
