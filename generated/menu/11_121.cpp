// Build-list interpreter and build state.
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t current_object = global::building_item;
constexpr uint32_t current_entry = global::current_named_entry;
constexpr uint32_t anonymous_entry = global::anonymous_entry;
constexpr uint32_t saved_entry = global::saved_current_name_entry;
constexpr uint32_t saved_object = global::building_item_801ba0cc;

constexpr uint32_t list_header = 0xD1D4;
constexpr uint32_t opcode_end = 58;
constexpr uint32_t record_size = 24;
constexpr uint32_t console_memory_end = 0x80800000; // lists lie in the console's 8 MiB
constexpr int32_t nesting_bound = 64;                // lists inside lists

constexpr uint32_t msg_bad_header = 0x801B5FE8;
constexpr uint32_t msg_unknown_opcode = 0x801B600C;

// How a handler takes the command's fields.
enum class Args : uint8_t {
    none, // unknown opcode
    b,    // a0 = B
    a,    // a0 = A
    xyz,  // f12 = X, f14 = Y, a2 = bits of Z
    x,    // f12 = X
    xy,   // f12 = X, f14 = Y
    a_b,  // a0 = A, a1 = B
    b_a,  // a0 = B, a1 = A
    b_x,  // a0 = B, a1 = the word of X
    x_at, // a0 = address of X
    op50, // a0 = A, a1 = Y as integer, a2 = B, a3 = X as integer
};

struct Handler {
    fn::Id id;
    Args args;
};

constexpr Handler handlers[56] = {
    {fn::func_80186E5C, Args::b},    {fn::func_80186E74, Args::xyz},  {fn::func_80187794, Args::xyz},
    {fn::func_80188738, Args::xyz},  {fn::func_801889A8, Args::xyz},  {fn::func_80189240, Args::xyz},
    {fn::func_8018945C, Args::xyz},  {fn::func_8018A530, Args::b},    {fn::func_80189DA8, Args::b},
    {fn::func_80189FB4, Args::b},    {fn::func_8018AA9C, Args::xyz},  {fn::func_8018AB78, Args::x},
    {fn::func_80183B20, Args::a},    {fn::func_8018A828, Args::b},    {fn::count, Args::none},
    {fn::func_80184BF8, Args::b_a},  {fn::func_80186CAC, Args::a},    {fn::func_80186CDC, Args::a},
    {fn::func_80186DE0, Args::a},    {fn::func_8018A590, Args::b},    {fn::func_80186350, Args::a},
    {fn::func_801861B0, Args::a},    {fn::func_80186588, Args::a},    {fn::func_80186784, Args::a},
    {fn::func_801868A4, Args::a},    {fn::func_80186A60, Args::a},    {fn::func_80189660, Args::xyz},
    {fn::func_80189584, Args::xyz},  {fn::func_80189CD8, Args::a},    {fn::func_80189990, Args::a},
    {fn::func_80186BFC, Args::a},    {fn::func_8018AE30, Args::b},    {fn::func_8018B758, Args::b_x},
    {fn::func_8018AC24, Args::xyz},  {fn::func_8018AD00, Args::xyz},  {fn::func_8018A700, Args::b},
    {fn::func_8018A9EC, Args::a_b},  {fn::func_8018666C, Args::a},    {fn::func_801866F8, Args::a},
    {fn::func_80184EFC, Args::a},    {fn::func_8018536C, Args::b_a},  {fn::func_801881B8, Args::x_at},
    {fn::count, Args::none},         {fn::func_8018435C, Args::a},    {fn::func_8018A12C, Args::b_x},
    {fn::func_8018A358, Args::b_a},  {fn::func_8018468C, Args::b_a},  {fn::func_801847AC, Args::b_a},
    {fn::func_80184740, Args::a},    {fn::func_801891F4, Args::x_at}, {fn::func_8018973C, Args::op50},
    {fn::count, Args::none},         {fn::func_801864DC, Args::b},    {fn::func_80186440, Args::xy},
    {fn::func_80184828, Args::a},    {fn::func_801848A0, Args::a},
};

// Opcode 50's integers: truncated toward zero, a negative one passed as -1.
uint32_t whole_or_minus_one(float value) {
    const int32_t whole = trunc_w(value);
    return whole < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(whole);
}

void fatal(uint8_t* rdram, velkor_context* ctx, uint32_t format) {
    set_gpr(ctx, reg::a0, format);
    GVDA_CALL(func_8018D298);
}

thread_local int32_t nesting = 0;

} // namespace

// Interprets the build list a0; v0 = the current object at its end.
GVDA_FUNC(func_80183B20) {
    const uint32_t list = gpr(ctx, reg::a0);
    if (lw(rdram, list) != list_header) {
        fatal(rdram, ctx, msg_bad_header);
    }
    uint32_t command = list + record_size;
    // A list without its end record ends at the end of the console's memory.
    const uint32_t room = list < console_memory_end ? (console_memory_end - list) / record_size : 0;
    BoundedWalk walk(room > 0 ? room - 1 : 0, "build list");
    while (walk.next()) {
        const uint32_t opcode = build_command::opcode_0_55::load(rdram, command);
        if (opcode == opcode_end) {
            set_gpr(ctx, reg::v0, lw(rdram, current_object));
            return;
        }
        const Handler handler = opcode < 56 ? handlers[opcode] : Handler{fn::count, Args::none};
        if (handler.args == Args::none) {
            fatal(rdram, ctx, msg_unknown_opcode);
            command += record_size;
            continue;
        }
        const uint32_t a = build_command::field_04::load(rdram, command);
        const uint32_t b = build_command::word_b::load(rdram, command);
        const float x = build_command::x::load(rdram, command);
        const float y = build_command::y::load(rdram, command);
        switch (handler.args) {
        case Args::b:
            set_gpr(ctx, reg::a0, b);
            break;
        case Args::a:
            set_gpr(ctx, reg::a0, a);
            break;
        case Args::xyz:
            set_f32(ctx, 12, x);
            set_f32(ctx, 14, y);
            set_gpr(ctx, reg::a2, lw(rdram, build_command::z::at(command)));
            break;
        case Args::x:
            set_f32(ctx, 12, x);
            break;
        case Args::xy:
            set_f32(ctx, 12, x);
            set_f32(ctx, 14, y);
            break;
        case Args::a_b:
            set_gpr(ctx, reg::a0, a);
            set_gpr(ctx, reg::a1, b);
            break;
        case Args::b_a:
            set_gpr(ctx, reg::a0, b);
            set_gpr(ctx, reg::a1, a);
            break;
        case Args::b_x:
            set_gpr(ctx, reg::a0, b);
            set_gpr(ctx, reg::a1, lw(rdram, build_command::x::at(command)));
            break;
        case Args::x_at:
            set_gpr(ctx, reg::a0, build_command::x::at(command));
            break;
        case Args::op50:
            set_gpr(ctx, reg::a0, a);
            set_gpr(ctx, reg::a1, whole_or_minus_one(y));
            set_gpr(ctx, reg::a2, b);
            set_gpr(ctx, reg::a3, whole_or_minus_one(x));
            break;
        case Args::none:
            break;
        }
        if (handler.id == fn::func_80183B20) {
            if (nesting < nesting_bound) {
                ++nesting;
                GVDA_CALL(func_80183B20);
                --nesting;
            } else {
                BoundedWalk nested(0, "nested build lists");
                nested.next();
            }
        } else {
            callee_slots[handler.id](rdram, ctx);
        }
        command += record_size;
    }
    fatal(rdram, ctx, msg_unknown_opcode); // ran past the end of memory without an end record
}

// Saves the current name entry and object.
GVDA_FUNC(func_80183A50) {
    sw(rdram, saved_entry, lw(rdram, current_entry));
    sw(rdram, saved_object, lw(rdram, current_object));
}

// Restores the current object and name entry.
GVDA_FUNC(func_80183A80) {
    sw(rdram, current_object, lw(rdram, saved_object));
    sw(rdram, current_entry, lw(rdram, saved_entry));
}

// Resets the build state.
GVDA_FUNC(func_80183AB0) {
    sw(rdram, global::suffix_counter, 0);
    sb(rdram, global::name_suffix, 0);
    sw(rdram, global::name_table, 0);
    sw(rdram, global::numbered_name_counter, 0);
    sw(rdram, global::naming_switch, 0);
    set_gpr(ctx, reg::a0, anonymous_entry);
    set_gpr(ctx, reg::a1, 0x801B5FE0);
    GVDA_CALL(func_8018DDD8);
}

// Numeric-name switch := a0.
GVDA_FUNC(func_80186E5C) {
    sw(rdram, global::naming_switch, gpr(ctx, reg::a0));
}

// Sets the name suffix to the text a0, numbers it for an empty text, clears it for 0.
GVDA_FUNC(func_8018435C) {
    const uint32_t text = gpr(ctx, reg::a0);
    if (text == 0) {
        sb(rdram, global::name_suffix, 0);
        return;
    }
    if (lbu(rdram, text) != 0) {
        set_gpr(ctx, reg::a0, global::name_suffix);
        set_gpr(ctx, reg::a1, text);
        GVDA_CALL(func_8018DDD8);
        return;
    }
    const uint32_t count = lw(rdram, global::suffix_counter) + 1;
    sw(rdram, global::suffix_counter, count);
    set_gpr(ctx, reg::a0, global::name_suffix);
    set_gpr(ctx, reg::a1, 0x801B602C);
    set_gpr(ctx, reg::a2, count);
    GVDA_CALL(func_803224F0);
}

// Frees the name table when it holds entries.
GVDA_FUNC(func_80184630) {
    if (lw(rdram, global::name_table_entries) == 0) {
        return;
    }
    set_gpr(ctx, reg::a0, lw(rdram, global::name_table));
    GVDA_CALL(func_8019BB44);
    sw(rdram, global::name_table_entries, 0);
    sw(rdram, global::name_table, 0);
}

// Copies a2 bytes from a0 to a1, first byte first.
GVDA_FUNC(func_80185410) {
    const uint32_t from = gpr(ctx, reg::a0);
    const uint32_t to = gpr(ctx, reg::a1);
    const int32_t count = gpr_s(ctx, reg::a2);
    for (int32_t i = 0; i < count; ++i) {
        sb(rdram, to + static_cast<uint32_t>(i), lbu(rdram, from + static_cast<uint32_t>(i)));
    }
}

// Makes a0 the current object, with the anonymous name entry.
GVDA_FUNC(func_80186C84) {
    sw(rdram, current_object, gpr(ctx, reg::a0));
    sw(rdram, current_entry, anonymous_entry);
}
