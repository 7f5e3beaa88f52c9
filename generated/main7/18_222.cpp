// Command script: scene-slot and placement commands.
#include "18_220.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7::script;

namespace {

constexpr uint32_t slot_count = 8;
constexpr uint32_t slot_size = 60;
constexpr uint32_t node_ids = 256;
constexpr uint32_t eight_byte_entries = 4;
constexpr uint32_t four_byte_entries = 45;
constexpr uint8_t every_filter = 31; // a placement filter that passes whatever the counter

// Fields of a scene-slot record.
namespace slot {
constexpr uint32_t flags = 0x02;
constexpr uint32_t root = 0x04;
constexpr uint32_t address_1 = 0x08;
constexpr uint32_t address_2 = 0x0C;
constexpr uint32_t address_3 = 0x10;
constexpr uint32_t small_records = 0x14;
constexpr uint32_t four_byte_array = 0x18;
constexpr uint32_t eight_byte_array = 0x1C;
constexpr uint32_t placements = 0x20;
constexpr uint32_t root_value = 0x24;
constexpr uint32_t five_values = 0x28;
constexpr uint32_t four_values = 0x2C;
} // namespace slot

int16_t selected(uint8_t* rdram) { return lh(rdram, global::selected_scene_slot_0); }

// The selected slot's record (selected slot not -1).
uint32_t selected_record(uint8_t* rdram) {
    return lw(rdram, global::area_table) + slot_size * static_cast<uint32_t>(static_cast<int32_t>(selected(rdram)));
}

uint32_t node_entry(uint8_t* rdram, uint32_t id) { return lw(rdram, global::model_table_pointer) + 4 * id; }

uint32_t s16_word(uint8_t* rdram, uint32_t offset) {
    return static_cast<uint32_t>(static_cast<int32_t>(s16_at(rdram, offset)));
}

// func_80278AB8: `size` bytes of the scene sub-pool, 0 when it has no room.
uint32_t allocate(uint8_t* rdram, velkor_context* ctx, uint32_t size) {
    set_gpr(ctx, reg::a0, lw(rdram, scene_subpool));
    set_gpr(ctx, reg::a1, size);
    GVDA_CALL(func_80278AB8);
    return gpr(ctx, reg::v0);
}

// The array at `field` of the selected slot, made with `count` unused entries of `size` bytes on first use.
uint32_t slot_array(uint8_t* rdram, velkor_context* ctx, uint32_t field, uint32_t count, uint32_t size) {
    uint32_t array = lw(rdram, selected_record(rdram) + field);
    if (array == 0) {
        array = allocate(rdram, ctx, count * size);
        if (array == 0) {
            return 0;
        }
        for (uint32_t i = 0; i < count; ++i) {
            sb(rdram, array + size * i, 0);
        }
        sw(rdram, selected_record(rdram) + field, array);
    }
    return array;
}

// The record at `field` of the selected slot, allocated with `size` bytes on first use.
uint32_t slot_record(uint8_t* rdram, velkor_context* ctx, uint32_t field, uint32_t size) {
    uint32_t record = lw(rdram, selected_record(rdram) + field);
    if (record == 0) {
        record = allocate(rdram, ctx, size);
        sw(rdram, selected_record(rdram) + field, record);
    }
    return record;
}

// s16 degrees to a binary angle, truncating toward zero.
uint16_t angle(int32_t degrees) { return static_cast<uint16_t>(div32(degrees * 32768, 180).lo); }

// One of the three slot addresses: the converted segmented word +4.
void slot_address(uint8_t* rdram, velkor_context* ctx, uint32_t field) {
    if (selected(rdram) != -1) {
        const uint32_t address = segmented(rdram, ctx, word_at(rdram, 4));
        sw(rdram, selected_record(rdram) + field, address);
    }
    advance(rdram);
}

} // namespace

// Select slot u8 +2: builds its node graph from the node script at word +4.
GVDA_FUNC(func_8037F010) {
    const uint32_t s = u8_at(rdram, 2);
    if (s < slot_count) {
        set_gpr(ctx, reg::a0, lw(rdram, scene_subpool));
        set_gpr(ctx, reg::a1, word_at(rdram, 4));
        GVDA_CALL(func_8037E0B4);
        const uint32_t root = gpr(ctx, reg::v0);
        sh(rdram, global::selected_scene_slot_0, static_cast<uint16_t>(s));
        sb(rdram, root + 0x14, static_cast<uint8_t>(s));
        const uint32_t record = lw(rdram, global::area_table) + slot_size * s;
        sw(rdram, record + slot::root, root);
        const uint32_t first = lw(rdram, lw(rdram, root + 0x20));
        sw(rdram, record + slot::root_value, first != 0 ? lw(rdram, first + 0x18) : 0);
    }
    advance(rdram);
}

// End selection.
GVDA_FUNC(func_8037F130) {
    sh(rdram, global::selected_scene_slot_0, 0xFFFF);
    advance(rdram);
}

// Node of type 27 by id (bits 0-11 of u16 +2), kind in bits 12-15, word +4.
GVDA_FUNC(func_8037F164) {
    const uint32_t v = u16_at(rdram, 2);
    const uint32_t id = v & 0x0FFF;
    if (id < node_ids) {
        set_gpr(ctx, reg::a0, lw(rdram, scene_subpool));
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, v >> 12);
        set_gpr(ctx, reg::a3, word_at(rdram, 4));
        GVDA_CALL(func_8037BC90);
        sw(rdram, node_entry(rdram, id), gpr(ctx, reg::v0));
    }
    advance(rdram);
}

// Node graph by id s16 +2 from the node script at word +4; ids outside 0-255 do nothing.
GVDA_FUNC(func_8037F214) {
    const int32_t id = s16_at(rdram, 2);
    if (id >= 0 && id < static_cast<int32_t>(node_ids)) {
        set_gpr(ctx, reg::a0, lw(rdram, scene_subpool));
        set_gpr(ctx, reg::a1, word_at(rdram, 4));
        GVDA_CALL(func_8037E0B4);
        sw(rdram, node_entry(rdram, static_cast<uint32_t>(id)), gpr(ctx, reg::v0));
    }
    advance(rdram);
}

// Node of type 28 by id, kind in bits 12-15, words +4 and +8.
GVDA_FUNC(func_8037F2A4) {
    const uint32_t v = u16_at(rdram, 2);
    const uint32_t id = v & 0x0FFF;
    if (id < node_ids) {
        StackFrame frame(ctx, 24);
        set_gpr(ctx, reg::a0, lw(rdram, scene_subpool));
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, v >> 12);
        set_gpr(ctx, reg::a3, word_at(rdram, 4));
        sw(rdram, frame.outgoing_arg(0), word_at(rdram, 8));
        GVDA_CALL(func_8037B940);
        sw(rdram, node_entry(rdram, id), gpr(ctx, reg::v0));
    }
    advance(rdram);
}

// Fills the single placement record: zero place and angles, no slot, words +4 and +8, node of u8 +3.
GVDA_FUNC(func_8037F36C) {
    set_gpr(ctx, reg::a0, lw(rdram, global::area_select_record));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
    set_gpr(ctx, reg::a0, lw(rdram, global::area_select_record) + 6);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
    const uint32_t r = lw(rdram, global::area_select_record);
    sb(rdram, r + 0x0C, 0);
    sb(rdram, r + 0x0D, 0xFF);
    sw(rdram, r + 0x10, word_at(rdram, 4));
    sw(rdram, r + 0x14, word_at(rdram, 8));
    sw(rdram, r + 0x18, lw(rdram, node_entry(rdram, u8_at(rdram, 3))));
    sw(rdram, r + 0x1C, 0);
    advance(rdram);
}

// Placement: a new record at the head of the selected slot's list when the filter passes.
GVDA_FUNC(func_8037F45C) {
    const int32_t counter = lh(rdram, global::area_selector);
    const uint8_t mask = static_cast<uint8_t>(1u << (static_cast<uint32_t>(counter - 1) & 31));
    const uint8_t filter = u8_at(rdram, 2);
    if (selected(rdram) != -1 && ((mask & filter) != 0 || filter == every_filter)) {
        const uint32_t r = allocate(rdram, ctx, 32);
        if (r != 0) { // a full sub-pool gives no record to fill
            sh(rdram, r, static_cast<uint16_t>(s16_at(rdram, 4)));
            sh(rdram, r + 0x02, static_cast<uint16_t>(s16_at(rdram, 6)));
            sh(rdram, r + 0x04, static_cast<uint16_t>(s16_at(rdram, 8)));
            sh(rdram, r + 0x06, angle(s16_at(rdram, 10)));
            sh(rdram, r + 0x08, angle(s16_at(rdram, 12)));
            sh(rdram, r + 0x0A, angle(s16_at(rdram, 14)));
            const auto number = static_cast<uint8_t>(selected(rdram));
            sb(rdram, r + 0x0C, number);
            sb(rdram, r + 0x0D, number);
            sw(rdram, r + 0x10, word_at(rdram, 16));
            sw(rdram, r + 0x14, word_at(rdram, 20));
            sw(rdram, r + 0x18, lw(rdram, node_entry(rdram, u8_at(rdram, 3))));
            const uint32_t record = selected_record(rdram);
            sw(rdram, r + 0x1C, lw(rdram, record + slot::placements));
            sw(rdram, record + slot::placements, r);
        }
    }
    advance(rdram);
}

// Twelve-byte record at the head of the selected slot's list at +0x14.
GVDA_FUNC(func_8037F67C) {
    if (selected(rdram) != -1) {
        const uint32_t r = allocate(rdram, ctx, 12);
        if (r != 0) {
            sb(rdram, r, u8_at(rdram, 2));
            sb(rdram, r + 1, static_cast<uint8_t>(u8_at(rdram, 3) + u8_at(rdram, 6)));
            sb(rdram, r + 2, u8_at(rdram, 4));
            sb(rdram, r + 3, u8_at(rdram, 5));
            sw(rdram, r + 4, 0);
            const uint32_t record = selected_record(rdram);
            sw(rdram, r + 8, lw(rdram, record + slot::small_records));
            sw(rdram, record + slot::small_records, r);
        }
    }
    advance(rdram);
}

// Eight-byte entry u8 +2 (0-3) of the selected slot: in use, byte +3, three s16.
GVDA_FUNC(func_8037F790) {
    const uint32_t index = u8_at(rdram, 2);
    if (selected(rdram) != -1 && index < eight_byte_entries) {
        const uint32_t array = slot_array(rdram, ctx, slot::eight_byte_array, eight_byte_entries, 8);
        if (array != 0) {
            const uint32_t e = array + 8 * index;
            sb(rdram, e, 1);
            sb(rdram, e + 1, u8_at(rdram, 3));
            sh(rdram, e + 2, static_cast<uint16_t>(s16_at(rdram, 4)));
            sh(rdram, e + 4, static_cast<uint16_t>(s16_at(rdram, 6)));
            sh(rdram, e + 6, static_cast<uint16_t>(s16_at(rdram, 8)));
        }
    }
    advance(rdram);
}

// Slot flags: ORs the s16 +2 into the selected slot's flags.
GVDA_FUNC(func_8037F920) {
    if (selected(rdram) != -1) {
        const uint32_t record = selected_record(rdram);
        sh(rdram, record + slot::flags, static_cast<uint16_t>(lhu(rdram, record + slot::flags) | u16_at(rdram, 2)));
    }
    advance(rdram);
}

// Four-byte entry u8 +2 (0-44) of the selected slot: in use, bytes (+3 + +6), +4, +5.
GVDA_FUNC(func_8037F994) {
    const uint32_t index = u8_at(rdram, 2);
    if (selected(rdram) != -1 && index < four_byte_entries) {
        const uint32_t array = slot_array(rdram, ctx, slot::four_byte_array, four_byte_entries, 4);
        if (array != 0) {
            const uint32_t e = array + 4 * index;
            sb(rdram, e, 1);
            sb(rdram, e + 1, static_cast<uint8_t>(u8_at(rdram, 3) + u8_at(rdram, 6)));
            sb(rdram, e + 2, u8_at(rdram, 4));
            sb(rdram, e + 3, u8_at(rdram, 5));
        }
    }
    advance(rdram);
}

// Five s16 (+2 .. +10) into the selected slot's record at +0x28.
GVDA_FUNC(func_8037FB18) {
    if (selected(rdram) != -1) {
        const uint32_t p = slot_record(rdram, ctx, slot::five_values, 10);
        if (p != 0) {
            for (uint32_t i = 0; i < 5; ++i) {
                sh(rdram, p + 2 * i, static_cast<uint16_t>(s16_at(rdram, 2 + 2 * i)));
            }
        }
    }
    advance(rdram);
}

// Four s16 (+4 .. +10) into the selected slot's record u8 +2 (0-1) when mode u8 +3 allows.
GVDA_FUNC(func_8037FC38) {
    const uint32_t k = u8_at(rdram, 2);
    GVDA_CALL(func_8027A16C);
    const bool f = (gpr(ctx, reg::v0) & 0xA0) != 0;
    const uint8_t m = u8_at(rdram, 3);
    const bool allowed = m == 0 || (m == 1 && !f) || (m == 2 && f) || (m == 3 && lh(rdram, global::area_selector) > 1);
    if (allowed && selected(rdram) != -1 && k < 2) {
        const uint32_t p = slot_record(rdram, ctx, slot::four_values + 4 * k, 8);
        if (p != 0) {
            set_gpr(ctx, reg::a0, p);
            set_gpr(ctx, reg::a1, s16_word(rdram, 4));
            set_gpr(ctx, reg::a2, s16_word(rdram, 6));
            set_gpr(ctx, reg::a3, s16_word(rdram, 8));
            GVDA_CALL(func_8037897C);
            sh(rdram, p + 6, static_cast<uint16_t>(s16_at(rdram, 10)));
        }
    }
    advance(rdram);
}

// Slot address 1: the selected slot's +0x08.
GVDA_FUNC(func_8037FE94) { slot_address(rdram, ctx, slot::address_1); }

// Slot address 2: the selected slot's +0x0C.
GVDA_FUNC(func_8037FF14) { slot_address(rdram, ctx, slot::address_2); }

// Slot address 3: the selected slot's +0x10.
GVDA_FUNC(func_8037FF94) { slot_address(rdram, ctx, slot::address_3); }
