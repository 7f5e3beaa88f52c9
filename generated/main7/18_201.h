#pragma once
// What the object state handlers share: the current object's behaviour fields by offset and its sounds.
#include "18_101.h"

namespace gvda::main7 {

/// The current object's word at `offset`, signed.
inline int32_t field(uint8_t* rdram, uint32_t offset) { return lw_s(rdram, cur(rdram) + offset); }
inline void set_field(uint8_t* rdram, uint32_t offset, int32_t v) { sw(rdram, cur(rdram) + offset, static_cast<uint32_t>(v)); }
/// The current object's float at `offset`.
inline float float_field(uint8_t* rdram, uint32_t offset) { return lwc1(rdram, cur(rdram) + offset); }
inline void set_float_field(uint8_t* rdram, uint32_t offset, float v) { swc1(rdram, cur(rdram) + offset, v); }

/// Queues `sound` for the current object (func_802CA1E0).
inline void play(uint8_t* rdram, velkor_context* ctx, uint32_t sound) { CALL_ARGS(func_802CA1E0, sound); }

} // namespace gvda::main7
