// Menu-segment named-entry table and current-object setters.
#include "../menu/11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using menu::call_with;

namespace {

constexpr uint32_t table_bytes = 60000;
constexpr uint32_t entry_size = 20;
constexpr int32_t table_entries = 3000;
constexpr uint32_t longest_name = 7;

constexpr uint32_t timer_table = 0x801B608C;
constexpr uint32_t timer_table_end = 0x801B60C0;
constexpr uint32_t msg_no_table = global::data_801b6094;
constexpr uint32_t format_switch_name = global::name_format;
constexpr uint32_t format_numbered = global::data_801b60cc;
constexpr uint32_t msg_duplicate = global::data_801b60d0;
constexpr uint32_t msg_too_long = global::data_801b6108;
constexpr uint32_t msg_table_full = global::data_801b6128;
constexpr uint32_t format_suffix_part = 0x801B6034;

constexpr uint32_t builder_kind_2 = 2;
constexpr uint32_t builder_kind_point = 5;

uint32_t text_length(uint8_t* rdram, velkor_context* ctx, uint32_t text) {
    return call_with(rdram, ctx, fn::func_8018DF18, {text});
}

// The field of the current built object that a setter reads or writes, by its type; 0
// for a type the setter does not serve.
struct TypeField {
    uint32_t type;
    uint32_t offset;
};

template <size_t N>
uint32_t field_of(const TypeField (&rows)[N], uint32_t type) {
    for (const TypeField& row : rows) {
        if (row.type == type) {
            return row.offset;
        }
    }
    return 0;
}

constexpr TypeField vector_read[] = {{0x4, 0x54}, {0x20, 0x20}, {0x100, 0x14}};
constexpr TypeField vector_written[] = {{0x4, 0x14},   {0x20, 0x14},   {0x100, 0x20},
                                        {0x200, 0x14}, {0x2000, 0x14}, {0x4000, 0x3C}};
constexpr TypeField flags_word[] = {{0x1, 0x2C}, {0x4, 0x1CC}, {0x8, 0x60}, {0x20, 0x1EC}, {0x800, 0x28}, {0x2000, 0x24}};

} // namespace

// Registers the value a0 under the name a1 (0: the next number), the suffix appended; the
// latest registration is the current named entry and its value the current built object.
GVDA_FUNC(func_801848E8) {
    const uint32_t value = gpr(ctx, reg::a0);
    uint32_t name = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x118);
    const uint32_t text = frame.slot(0x18); // 256 bytes
    call_with(rdram, ctx, fn::func_8018C44C, {timer_table});
    if (lw(rdram, global::name_table) == 0) {
        const uint32_t table = call_with(rdram, ctx, fn::func_8019BD90, {table_bytes});
        sw(rdram, global::name_table, table);
        if (table == 0) {
            scene::fatal(rdram, ctx, msg_no_table);
            return;
        }
    }
    call_with(rdram, ctx, fn::func_8018C598, {timer_table_end});
    const int32_t count = lw_s(rdram, global::name_table_entries);
    if (lw(rdram, global::naming_switch) != 0) {
        call_with(rdram, ctx, fn::func_803224F0, {text, format_switch_name, name});
        name = 0;
    } else {
        call_with(rdram, ctx, fn::func_803224F0, {text, format_numbered, static_cast<uint32_t>(count + 1)});
    }
    const uint32_t entry = lw(rdram, global::name_table) + entry_size * static_cast<uint32_t>(count);
    if (name != 0 && call_with(rdram, ctx, fn::func_80184510, {name}) != 0) {
        scene::fatal(rdram, ctx, msg_duplicate, name);
        return;
    }
    const uint32_t source = name != 0 ? name : text;
    // The complete name is refused before it is copied: the entry holds 8 bytes of it.
    const uint32_t length = text_length(rdram, ctx, source) + text_length(rdram, ctx, global::name_suffix);
    if (length > longest_name) {
        scene::fatal(rdram, ctx, msg_too_long, entry);
        return;
    }
    call_with(rdram, ctx, fn::func_8018DDD8, {entry, source});
    call_with(rdram, ctx, fn::func_8018DF6C, {entry, global::name_suffix});
    sw(rdram, entry + 0x0C, static_cast<uint32_t>(count));
    sw(rdram, global::current_named_entry, entry);
    sw(rdram, entry + 0x08, value);
    sw(rdram, global::name_table_entries, static_cast<uint32_t>(count + 1));
    if (count + 1 < table_entries) {
        sw(rdram, global::building_item, value);
    } else {
        scene::fatal(rdram, ctx, msg_table_full);
    }
}

// Registers, without a name, the object func_8019A024 makes from the first word of a0.
GVDA_FUNC(func_801848A0) {
    const uint32_t made = call_with(rdram, ctx, fn::func_8019A024, {lw(rdram, gpr(ctx, reg::a0))});
    call_with(rdram, ctx, fn::func_801848E8, {made, 0});
}

// Appends the text a0 (empty: the next numbered part; 0: nothing) to the name suffix.
GVDA_FUNC(func_80184400) {
    const uint32_t source = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x118);
    const uint32_t text = frame.slot(0x18); // 256 bytes
    if (source == 0) {
        sb(rdram, text, 0);
    } else if (lb(rdram, source) != 0) {
        call_with(rdram, ctx, fn::func_8018DDD8, {text, source});
    } else {
        const int32_t counter = lw_s(rdram, global::suffix_counter) + 1;
        sw(rdram, global::suffix_counter, static_cast<uint32_t>(counter));
        call_with(rdram, ctx, fn::func_803224F0, {text, format_suffix_part, static_cast<uint32_t>(counter)});
    }
    call_with(rdram, ctx, fn::func_8018DF6C, {global::name_suffix, text});
}

// Builder step: a kind-2 object under the name a1 with flags 3, filed under the value of
// the previous named entry of this step (a0 is not used).
GVDA_FUNC(func_801847AC) {
    const uint32_t name = gpr(ctx, reg::a1);
    call_with(rdram, ctx, fn::func_80184BF8, {builder_kind_2, name});
    call_with(rdram, ctx, fn::func_8018A590, {3});
    call_with(rdram, ctx, fn::func_801868A4, {0});
    const uint32_t previous = lw(rdram, global::saved_name_entry);
    call_with(rdram, ctx, fn::func_80184FC4, {13, lw(rdram, previous + 0x08)});
    sw(rdram, global::saved_name_entry, lw(rdram, global::current_named_entry));
}

// Copies the position of the current built object, by its type, to the three floats at a0.
GVDA_FUNC(func_80187480) {
    const uint32_t to = gpr(ctx, reg::a0);
    const uint32_t object = scene::require_current(rdram, ctx, 0x801B6AA0);
    if (object == 0) {
        return;
    }
    const uint32_t type = scene::kind_of(rdram, object);
    const uint32_t from = field_of(vector_read, type);
    if (from == 0) {
        scene::wrong_kind(rdram, ctx, 0x801B6AC4, type);
        return;
    }
    for (uint32_t i = 0; i < 12; i += 4) {
        swc1(rdram, to + i, lwc1(rdram, object + from + i));
    }
}

// Sets the position of the current built object, by its type, to (f12, f14, a2 bits).
GVDA_FUNC(func_80188738) {
    const float x = get_f32(ctx, 12);
    const float y = get_f32(ctx, 14);
    const float z = bits_to_f32(gpr(ctx, reg::a2));
    const uint32_t object = scene::require_current(rdram, ctx, 0x801B6FBC);
    if (object == 0) {
        return;
    }
    const uint32_t type = scene::kind_of(rdram, object);
    const uint32_t to = field_of(vector_written, type);
    if (to == 0) {
        scene::wrong_kind(rdram, ctx, 0x801B6FE0, type);
        return;
    }
    scene::store_vec3(rdram, object + to, {x, y, z});
}

// Makes an unnamed point object at the three floats at a0.
GVDA_FUNC(func_801891F4) {
    const uint32_t point = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_80184BF8, {builder_kind_point, 0});
    const scene::Vec3 at = scene::load_vec3(rdram, point);
    scene::call_xyz(rdram, ctx, fn::func_80186E74, at.x, at.y, at.z);
}

// ORs a0 into the flag halfword of the current built object.
GVDA_FUNC(func_8018A530) {
    const uint32_t bits = gpr(ctx, reg::a0);
    const uint32_t object = scene::require_current(rdram, ctx, 0x801B7784);
    if (object == 0) {
        return;
    }
    menu_object::flags_0_creation::store(
        rdram, object, static_cast<uint16_t>(menu_object::flags_0_creation::load(rdram, object) | bits));
}

// Stores a0 in the flags word of the current built object, by its type.
GVDA_FUNC(func_8018A590) {
    const uint32_t flags = gpr(ctx, reg::a0);
    const uint32_t object = scene::require_current(rdram, ctx, 0x801B77A8);
    if (object == 0) {
        return;
    }
    const uint32_t type = scene::kind_of(rdram, object);
    const uint32_t to = field_of(flags_word, type);
    if (to == 0) {
        scene::wrong_kind(rdram, ctx, 0x801B77CC, type);
        return;
    }
    sw(rdram, object + to, flags);
}
