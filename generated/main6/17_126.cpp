// Object script commands that move the script pointer: stop, wait, call, jump, loops, spawns
// and native calls.
#include "gvda/game.h"
#include "gvda/records.h"
#include "ostrakern/threads.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t wait_counter = 0x1F4; // s16 of the object

uint32_t pointer(uint8_t* rdram) { return lw(rdram, global::current_object_script); }
void set_pointer(uint8_t* rdram, uint32_t p) { sw(rdram, global::current_object_script, p); }
uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t word(uint8_t* rdram, uint32_t index) { return lw(rdram, pointer(rdram) + 4 * index); }
int16_t low_half(uint8_t* rdram) { return static_cast<int16_t>(word(rdram, 0)); }
uint32_t byte_operand(uint8_t* rdram) { return (word(rdram, 0) >> 16) & 0xFF; }

// Advances P and gives the handler's result.
void finish(uint8_t* rdram, velkor_context* ctx, uint32_t advance, uint32_t result) {
    set_pointer(rdram, pointer(rdram) + advance);
    set_gpr(ctx, reg::v0, result);
}
void push(uint8_t* rdram, velkor_context* ctx, uint32_t value) {
    set_gpr(ctx, reg::a0, value);
    GVDA_CALL(func_80383DBC);
}
uint32_t pop(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383DF8);
    return gpr(ctx, reg::v0);
}
uint32_t segmented(uint8_t* rdram, velkor_context* ctx, uint32_t address) {
    set_gpr(ctx, reg::a0, address);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}
void change_flags(uint8_t* rdram, uint16_t set, uint16_t clear) {
    const uint32_t o = current(rdram);
    object::node_flags::store(rdram, o, static_cast<uint16_t>((object::node_flags::load(rdram, o) & ~clear) | set));
}
// c = func_8029ED20(O, 0, w1, w2), attached with func_8029F0E0(c, O); v0 = c.
uint32_t spawn(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, word(rdram, 1));
    set_gpr(ctx, reg::a3, word(rdram, 2));
    GVDA_CALL(func_8029ED20);
    const uint32_t child = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, child);
    set_gpr(ctx, reg::a1, current(rdram));
    GVDA_CALL(func_8029F0E0);
    return child;
}
// Holds the script on the command for n frames counting this one.
void wait(uint8_t* rdram, velkor_context* ctx, int32_t n) {
    const uint32_t counter = current(rdram) + wait_counter;
    const int32_t count = lh(rdram, counter);
    // n - 1 - count in 32-bit wrapping arithmetic.
    if (static_cast<int32_t>(static_cast<uint32_t>(n) - 1u - static_cast<uint32_t>(count)) > 0) {
        sh(rdram, counter, static_cast<uint16_t>(count + 1));
        finish(rdram, ctx, 0, 1);
    } else {
        sh(rdram, counter, 0);
        finish(rdram, ctx, 4, 1);
    }
}
void loop_start(uint8_t* rdram, velkor_context* ctx, uint32_t count) {
    const uint32_t p = pointer(rdram);
    push(rdram, ctx, p + 4);
    push(rdram, ctx, count);
    set_pointer(rdram, p + 4);
    set_gpr(ctx, reg::v0, 0);
}
void loop_end(uint8_t* rdram, velkor_context* ctx, uint32_t result) {
    const uint32_t count = pop(rdram, ctx) - 1;
    const uint32_t start = pop(rdram, ctx);
    if (count != 0) {
        set_pointer(rdram, start);
        push(rdram, ctx, start);
        push(rdram, ctx, count);
        set_gpr(ctx, reg::v0, result);
    } else {
        finish(rdram, ctx, 4, result);
    }
}

} // namespace

// Terminal command: the game thread stays in the idle loop.
GVDA_FUNC(func_80383E44) { ostrakern::idle_loop(rdram); }

// Sets bit 0x10 of the object's flag halfword.
GVDA_FUNC(func_80383E5C) {
    GVDA_CALL(func_8029F6BC);
    finish(rdram, ctx, 4, 0);
}

// Clears bit 0x01 of the object's flag halfword.
GVDA_FUNC(func_80383EA0) {
    change_flags(rdram, 0, 0x01);
    finish(rdram, ctx, 4, 0);
}

// Sets bit 0x04 of the object's flag halfword.
GVDA_FUNC(func_80383EE4) {
    change_flags(rdram, 0x04, 0);
    finish(rdram, ctx, 4, 0);
}

// Sets the object's model to entry k of the model table.
GVDA_FUNC(func_80383F24) {
    const int32_t k = low_half(rdram);
    sw(rdram, current(rdram) + 0x14, lw(rdram, lw(rdram, global::model_table_pointer) + 4 * static_cast<uint32_t>(k)));
    finish(rdram, ctx, 4, 0);
}

// Spawns a child object.
GVDA_FUNC(func_80383F94) {
    const uint32_t p = pointer(rdram);
    spawn(rdram, ctx);
    set_pointer(rdram, p + 12);
    set_gpr(ctx, reg::v0, 0);
}

// Spawns a child object and keeps it at +0x6C.
GVDA_FUNC(func_8038401C) {
    const uint32_t p = pointer(rdram);
    const uint32_t child = spawn(rdram, ctx);
    sw(rdram, current(rdram) + 0x6C, child);
    set_pointer(rdram, p + 12);
    set_gpr(ctx, reg::v0, 0);
}

// Spawns a child object with the parameter k at its +0x144.
GVDA_FUNC(func_803840B4) {
    const uint32_t p = pointer(rdram);
    const int32_t k = low_half(rdram);
    const uint32_t child = spawn(rdram, ctx);
    sw(rdram, child + 0x144, static_cast<uint32_t>(k));
    set_pointer(rdram, p + 12);
    set_gpr(ctx, reg::v0, 0);
}

// Deactivates the object and ends its frame.
GVDA_FUNC(func_80384164) {
    object::active::store(rdram, current(rdram), 0);
    set_gpr(ctx, reg::v0, 1);
}

// Ends the frame without moving.
GVDA_FUNC(func_80384188) { set_gpr(ctx, reg::v0, 1); }
GVDA_FUNC(func_803841A0) { set_gpr(ctx, reg::v0, 1); }

// Calls the segmented sub-script w1.
GVDA_FUNC(func_803841B8) {
    const uint32_t p = pointer(rdram);
    push(rdram, ctx, p + 8);
    set_pointer(rdram, segmented(rdram, ctx, lw(rdram, p + 4)));
    set_gpr(ctx, reg::v0, 0);
}

// Returns from a sub-script.
GVDA_FUNC(func_80384224) {
    set_pointer(rdram, pop(rdram, ctx));
    set_gpr(ctx, reg::v0, 0);
}

// Waits n frames.
GVDA_FUNC(func_8038425C) { wait(rdram, ctx, low_half(rdram)); }

// Waits as many frames as object variable i holds.
GVDA_FUNC(func_803842E4) {
    wait(rdram, ctx, lw_s(rdram, current(rdram) + 0x88 + 4 * byte_operand(rdram)));
}

// Jumps to the segmented address w1.
GVDA_FUNC(func_8038438C) {
    set_pointer(rdram, segmented(rdram, ctx, word(rdram, 1)));
    set_gpr(ctx, reg::v0, 0);
}

// Starts a loop of n (byte) rounds.
GVDA_FUNC(func_803843E0) { loop_start(rdram, ctx, byte_operand(rdram)); }

// Starts a loop of n (s16) rounds.
GVDA_FUNC(func_80384450) { loop_start(rdram, ctx, static_cast<uint32_t>(static_cast<int32_t>(low_half(rdram)))); }

// Loop end that ends the frame.
GVDA_FUNC(func_803844C0) { loop_end(rdram, ctx, 1); }

// Loop end that goes on at once.
GVDA_FUNC(func_80384554) { loop_end(rdram, ctx, 0); }

// Starts an endless loop.
GVDA_FUNC(func_803845E8) {
    const uint32_t p = pointer(rdram);
    push(rdram, ctx, p + 4);
    set_pointer(rdram, p + 4);
    set_gpr(ctx, reg::v0, 0);
}

// Ends a round of the endless loop and the frame.
GVDA_FUNC(func_80384634) {
    const uint32_t start = pop(rdram, ctx);
    set_pointer(rdram, start);
    push(rdram, ctx, start);
    set_gpr(ctx, reg::v0, 1);
}

// Calls the game routine at w1; its result is dropped.
GVDA_FUNC(func_80384678) {
    const uint32_t p = pointer(rdram);
    call_indirect(rdram, ctx, lw(rdram, p + 4));
    set_pointer(rdram, p + 8);
    set_gpr(ctx, reg::v0, 0);
}
