#pragma once

// The words the scenes' scripts are made of, and the reads of game memory their checks share.

#include <bit>
#include <cstdint>
#include <vector>

#include "gvda/records.h"
#include "scene_pelbo.h"
#include "velkor/recomp.h"

namespace gvda::boot::words {

// A command word: opcode, byte and halfword.
constexpr uint32_t op(uint8_t opcode, uint8_t byte, uint16_t half) {
    return uint32_t(opcode) << 24 | uint32_t(byte) << 16 | half;
}
// The object script's variable index of an object field (the variables start at +0x88).
constexpr uint8_t variable(uint32_t offset) { return uint8_t((offset - 0x88) / 4); }
// Two halfwords in one word, `hi` first.
constexpr uint32_t pair(int16_t hi, int16_t lo) { return uint32_t(uint16_t(hi)) << 16 | uint16_t(lo); }
constexpr uint32_t f32_bits(float v) { return std::bit_cast<uint32_t>(v); }
// A segmented address in the objects' segment of the Pelbo levels.
constexpr uint32_t in_objects(uint32_t offset) { return uint32_t(pelbo::objects_segment) << 24 | offset; }

inline float f32_at(uint8_t* rdram, uint32_t at) { return std::bit_cast<float>(velkor::load_u32(rdram, at)); }
inline int32_t s32_at(uint8_t* rdram, uint32_t at) { return int32_t(velkor::load_u32(rdram, at)); }
inline int16_t s16_at(uint8_t* rdram, uint32_t at) { return int16_t(velkor::load_u16(rdram, at)); }

// The tables of the view sequence ids 130 to 181 (the image's entries). Scenes whose actions or
// talks start sequences give each one entry, the step that ends a sequence (func_802962F0), of
// duration 0.
constexpr uint32_t view_sequence_tables[] = {
    0x8032F4D4, 0x8032F534, 0x8032F544, 0x8032F554, 0x8032F564, 0x8032F56C, 0x8032F574, 0x8032F59C, 0x8032F5C4,
    0x8032F5DC, 0x8032F5F4, 0x8032F60C, 0x8032F624, 0x8032F634, 0x8032F63C, 0x8032F64C, 0x8032F65C, 0x8032F674,
    0x8032F69C, 0x8032F6AC, 0x8032F6BC, 0x8032F6CC, 0x8032F6DC, 0x8032F6F4, 0x8032F6FC, 0x8032F70C, 0x8032F714,
    0x8032F71C, 0x8032F72C, 0x8032F734, 0x8032F74C, 0x8032F754, 0x8032F75C, 0x8032F764, 0x8032F76C, 0x8032F774,
    0x8032F784, 0x8032F794, 0x8032F7A4, 0x8032F7B4, 0x8032F7C4, 0x8032F7D4, 0x8032F7EC};
constexpr uint32_t view_sequence_end = 0x802962F0;

// The active objects of the pool that run the script at `offset` of the objects' segment, in pool order.
inline std::vector<uint32_t> objects_running(uint8_t* rdram, uint32_t offset) {
    namespace object = gvda::records::object;
    const uint32_t base =
        velkor::load_u32(rdram, gvda::records::global::segment_table + 4 * uint32_t(pelbo::objects_segment));
    const uint32_t script = 0x80000000u | (base + offset);
    std::vector<uint32_t> found;
    for (uint32_t i = 0; i < object::pool_count; ++i) {
        const uint32_t o = object::pool + object::size * i;
        if (object::active::load(rdram, o) != 0 && velkor::load_u32(rdram, o + 0x20C) == script) found.push_back(o);
    }
    return found;
}
// The first of them, or 0.
inline uint32_t object_running(uint8_t* rdram, uint32_t offset) {
    const std::vector<uint32_t> found = objects_running(rdram, offset);
    return found.empty() ? 0 : found.front();
}

} // namespace gvda::boot::words
