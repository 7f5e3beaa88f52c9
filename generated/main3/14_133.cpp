// Save-file records and the area list.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t save_file_size = 0x70;
constexpr uint32_t save_copy_size = 0x38;
constexpr uint32_t flag_written = 0x1;
constexpr uint32_t flag_position_valid = 0x10000;
// Area numbers are bytes; a level's list has no more entries than there are numbers.
constexpr uint32_t area_list_bound = 256;

using save_level = Field<uint8_t, 0x00>;
using save_area = Field<uint8_t, 0x01>;
constexpr uint32_t save_position = 0x02; // s16 x 3
using save_flags = Field<uint32_t, 0x08>;

using level_options = Field<int8_t, 0x01>;
using level_areas = Field<uint32_t, 0x14>;
using area_number = Field<uint8_t, 0x00>;
using area_next = Field<uint32_t, 0x08>;
using area_select_number = Field<uint8_t, 0x0C>;
using object_area_word = Field<uint32_t, 0xE0>;

uint32_t save_file(uint32_t index) { return global::save_buffer + save_file_size * index; }

uint32_t current_save_file(uint8_t* rdram) {
    return save_file(static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
}

} // namespace

// Copies one save file's main copy onto another and writes it.
GVDA_FUNC(func_80279960) {
    const uint32_t source = gpr(ctx, reg::a0);
    const uint32_t destination = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::a0, destination);
    GVDA_CALL(func_80279700);
    set_gpr(ctx, reg::a0, save_file(source));
    set_gpr(ctx, reg::a1, save_file(destination));
    set_gpr(ctx, reg::a2, save_copy_size);
    GVDA_CALL(func_80324910);
    sb(rdram, global::save_dirty, 1);
    set_gpr(ctx, reg::a0, destination);
    GVDA_CALL(func_80279840);
}

// Flag count of a file over entries a1 to a2, plus its separate flags (entry -1).
GVDA_FUNC(func_8027A010) {
    const uint32_t file = gpr(ctx, reg::a0);
    const int32_t first = gpr_s(ctx, reg::a1);
    const int32_t last = gpr_s(ctx, reg::a2);
    int32_t total = 0;
    for (int32_t entry = first; entry <= last; ++entry) {
        set_gpr(ctx, reg::a0, file);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(entry));
        GVDA_CALL(func_80279F80);
        total += gpr_s(ctx, reg::v0);
    }
    set_gpr(ctx, reg::a0, file);
    set_gpr(ctx, reg::a1, 0xFFFFFFFF);
    GVDA_CALL(func_80279F80);
    total += gpr_s(ctx, reg::v0);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(total));
}

// Sets flag bits of the current file.
GVDA_FUNC(func_8027A0A8) {
    const uint32_t file = current_save_file(rdram);
    save_flags::store(rdram, file, save_flags::load(rdram, file) | gpr(ctx, reg::a0) | flag_written);
    sb(rdram, global::save_dirty, 1);
}

// The current file's flags; 0 during a transition or a hold.
GVDA_FUNC(func_8027A16C) {
    if (lw(rdram, global::transition_record) != 0 || lw(rdram, global::hold_flag) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::v0, save_flags::load(rdram, current_save_file(rdram)));
}

// Copies the stored position when it belongs to the current level and area.
GVDA_FUNC(func_8027A4AC) {
    const uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t file = current_save_file(rdram);
    GVDA_CALL(func_8027A16C);
    const uint32_t flags = gpr(ctx, reg::v0);
    if (lh(rdram, global::level_number) == save_level::load(rdram, file) &&
        lh(rdram, global::current_area_number) == save_area::load(rdram, file) && (flags & flag_position_valid) != 0) {
        set_gpr(ctx, reg::a0, destination);
        set_gpr(ctx, reg::a1, file + save_position);
        GVDA_CALL(func_8037893C);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// The setting kept after the four files.
GVDA_FUNC(func_8027A5B4) {
    set_gpr(ctx, reg::v0, lhu(rdram, global::data_802078d0));
}

// The current level's area entry of a number, or 0.
GVDA_FUNC(func_8027A9C8) {
    const uint8_t wanted = static_cast<uint8_t>(gpr(ctx, reg::a0));
    uint32_t entry = level_areas::load(rdram, lw(rdram, global::area_record));
    BoundedWalk walk(area_list_bound, "area list");
    while (entry != 0 && walk.next()) {
        if (area_number::load(rdram, entry) == wanted) {
            set_gpr(ctx, reg::v0, entry);
            return;
        }
        entry = area_next::load(rdram, entry);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Changes the current area, keeping the level's option bits.
GVDA_FUNC(func_8027B0C0) {
    const uint32_t area = gpr(ctx, reg::a0);
    const int8_t options = level_options::load(rdram, lw(rdram, global::area_record));
    if (lh(rdram, global::current_area_number) != static_cast<int32_t>(area)) {
        GVDA_CALL(func_8027AF48);
        set_gpr(ctx, reg::a0, area);
        GVDA_CALL(func_8027AE44);
        level_options::store(rdram, lw(rdram, global::area_record), options);
        object_area_word::store(rdram, lw(rdram, global::reference_object), 0);
    }
    if ((options & 1) != 0) {
        object::node_area::store(rdram, lw(rdram, global::reference_object), static_cast<uint8_t>(area));
        area_select_number::store(rdram, lw(rdram, global::area_select_record), static_cast<uint8_t>(area));
    }
}

// Keeps the transition parameter and starts the screen fade.
GVDA_FUNC(func_8027B35C) {
    const uint32_t fifth = stack_arg(rdram, ctx, 0);
    const uint32_t parameter = stack_arg(rdram, ctx, 1);
    StackFrame frame(ctx, 0x20);
    sh(rdram, global::transition_param, static_cast<uint16_t>(parameter));
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a0)))));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a1)))));
    set_gpr(ctx, reg::a2, gpr(ctx, reg::a2) & 0xFF);
    set_gpr(ctx, reg::a3, gpr(ctx, reg::a3) & 0xFF);
    sw(rdram, frame.outgoing_arg(0), fifth & 0xFF);
    GVDA_CALL(func_8027B1A0);
}
