/*
 * Emulates 64-bit arithmetic helpers, EEPROM calls and the start of a PI DMA as host functions
 * that take their arguments from the register context and leave their results in it. The
 * arithmetic functions join register pairs into 64-bit operands and split the result again through
 * the small helpers at the top. The EEPROM transfers check the save type first, then turn a block
 * number into a byte offset for the save functions. The table at the end pairs guest addresses
 * with host functions; overlays::enter_os_replacements takes rows of this type and writes them
 * into a section's function entries.
 */
#include "velkor/os_replacements.h"

#include "velkor/pi.h"
#include "velkor/save.h"

#include "ostrakern/error_handling.h"

#include <array>
#include <cstdint>
#include <limits>

using namespace velkor;

namespace {

// The cast on the low register matters: a sign-extended low word would otherwise OR ones into the
// high half. With high = 1 and low = 0xFFFFFFFF80000000 the result is 0x0000000180000000. Whatever
// sits in the upper half of the high register is shifted out.
uint64_t operand(const velkor_context* ctx, int high, int low) {
    return (ctx->gpr[high] << 32) | static_cast<uint32_t>(ctx->gpr[low]);
}

uint64_t x_of(const velkor_context* ctx) { return operand(ctx, reg::a0, reg::a1); }
uint64_t y_of(const velkor_context* ctx) { return operand(ctx, reg::a2, reg::a3); }

// The high word goes to v0 and the low word to v1, each widened from 32 bits. The shift is done on
// a signed value so that a negative result fills the upper half of v0 with ones.
void set_result(velkor_context* ctx, uint64_t r) {
    ctx->gpr[reg::v0] = static_cast<uint64_t>(static_cast<int64_t>(r) >> 32);
    ctx->gpr[reg::v1] = sign_extend(static_cast<uint32_t>(r));
}

// The line and function are passed on to exit_with_status, so the report points at the EEPROM call
// and not at this helper.
void check_eeprom_allowed(int line, const char* function) {
    if (!save_type_allows_eeprom(get_save_type())) {
        ostrakern::report_error("Attempted to use EEPROM saving with other save type");
        ostrakern::exit_with_status("eep", line, function, 1);
    }
}

constexpr uint32_t eeprom_block_size = 8;

// The low eight bits of a1 select the block, so offsets run from 0 to 2040. Block 3 starts at byte
// 24, and 0x101 wraps round to block 1 at byte 8.
uint32_t eeprom_offset(const velkor_context* ctx) {
    return (static_cast<uint32_t>(ctx->gpr[reg::a1]) & 0xFF) * eeprom_block_size;
}

} // namespace

extern "C" {

void __ull_rem_velkor(uint8_t*, velkor_context* ctx) {
    const uint64_t x = x_of(ctx), y = y_of(ctx);
    // Integer division by zero is undefined in C++, so a zero divisor is caught first and hands
    // back the dividend.
    set_result(ctx, y == 0 ? x : x % y);
}

void __ull_div_velkor(uint8_t*, velkor_context* ctx) {
    const uint64_t x = x_of(ctx), y = y_of(ctx);
    // A zero divisor yields all 64 bits set instead of reaching the division.
    set_result(ctx, y == 0 ? std::numeric_limits<uint64_t>::max() : x / y);
}

// Two inputs are undefined for the C++ operator and are answered before it runs: a zero divisor,
// and the smallest value divided by -1. The remaining quotients truncate toward zero, so -7 / 2
// gives -3.
void __ll_div_velkor(uint8_t*, velkor_context* ctx) {
    const int64_t x = static_cast<int64_t>(x_of(ctx)), y = static_cast<int64_t>(y_of(ctx));
    int64_t r;
    if (y == 0) {
        r = x >= 0 ? -1 : 1;
    } else if (x == std::numeric_limits<int64_t>::min() && y == -1) {
        // The true quotient would be 2^63, one more than int64_t can hold, so the dividend is
        // returned unchanged.
        r = x;
    } else {
        r = x / y;
    }
    set_result(ctx, static_cast<uint64_t>(r));
}

// Unsigned multiplication wraps modulo 2^64, and its low 64 bits are the same for signed operands,
// so negative inputs work without signed overflow: -2 times 3 gives the bit pattern of -6.
void __ll_mul_velkor(uint8_t*, velkor_context* ctx) { set_result(ctx, x_of(ctx) * y_of(ctx)); }

void __ll_lshift_velkor(uint8_t*, velkor_context* ctx) {
    // The count is taken from a3 alone and masked to 0..63, because shifting a 64-bit value by 64
    // or more is undefined. A count of 65 shifts by 1.
    set_result(ctx, x_of(ctx) << (static_cast<uint32_t>(ctx->gpr[reg::a3]) & 63));
}

void __ull_to_d_velkor(uint8_t*, velkor_context* ctx) { set_f64(ctx, reg::f0, static_cast<double>(x_of(ctx))); }

// The conversion goes straight from integer to float and rounds once; passing through double could
// round twice and give a different last bit.
void __ull_to_f_velkor(uint8_t*, velkor_context* ctx) { set_f32(ctx, reg::f0, static_cast<float>(x_of(ctx))); }

// AllowAll gives the same answer as Eep16k; a save type without a case of its own reports 0.
void osEepromProbe_velkor(uint8_t*, velkor_context* ctx) {
    switch (get_save_type()) {
    case SaveType::Eep4k:
        ctx->gpr[reg::v0] = 1;
        break;
    case SaveType::Eep16k:
    case SaveType::AllowAll:
        ctx->gpr[reg::v0] = 2;
        break;
    default:
        ctx->gpr[reg::v0] = 0;
        break;
    }
}

// a1 holds the block number and a2 the rdram address; the length is fixed at one block.
void osEepromWrite_velkor(uint8_t* rdram, velkor_context* ctx) {
    check_eeprom_allowed(29, "osEepromWrite_velkor");
    save_write_ptr(rdram, static_cast<int32_t>(ctx->gpr[reg::a2]), eeprom_offset(ctx), eeprom_block_size);
    ctx->gpr[reg::v0] = 0;
}

// Starts at a block boundary like the single write, but the length is a byte count from a3.
void osEepromLongWrite_velkor(uint8_t* rdram, velkor_context* ctx) {
    check_eeprom_allowed(44, "osEepromLongWrite_velkor");
    save_write_ptr(rdram, static_cast<int32_t>(ctx->gpr[reg::a2]), eeprom_offset(ctx),
                   static_cast<uint32_t>(ctx->gpr[reg::a3]));
    ctx->gpr[reg::v0] = 0;
}

void osEepromRead_velkor(uint8_t* rdram, velkor_context* ctx) {
    check_eeprom_allowed(61, "osEepromRead_velkor");
    save_read(rdram, static_cast<int32_t>(ctx->gpr[reg::a2]), eeprom_offset(ctx), eeprom_block_size);
    ctx->gpr[reg::v0] = 0;
}

// Mirrors the long write with the same registers, except that a2 is now the destination.
void osEepromLongRead_velkor(uint8_t* rdram, velkor_context* ctx) {
    check_eeprom_allowed(76, "osEepromLongRead_velkor");
    save_read(rdram, static_cast<int32_t>(ctx->gpr[reg::a2]), eeprom_offset(ctx),
              static_cast<uint32_t>(ctx->gpr[reg::a3]));
    ctx->gpr[reg::v0] = 0;
}

// Direction comes from a2 and the device address from a3. Stack arguments 0, 1 and 2 are the rdram
// address, the size and the message queue, which do_dma expects in a different order.
void osPiStartDma_velkor(uint8_t* rdram, velkor_context* ctx) {
    // Keeps the low 28 bits and sets bit 28, so both 0x00001000 and 0xB0001000 become 0x10001000.
    // The result is at least 0x10000000, which sends do_dma down its ROM branch.
    const uint32_t physical = (static_cast<uint32_t>(ctx->gpr[reg::a3]) & 0x0FFFFFFF) | 0x10000000;
    do_dma(rdram, static_cast<int32_t>(stack_arg(rdram, ctx, 2)), static_cast<int32_t>(stack_arg(rdram, ctx, 0)),
           physical, stack_arg(rdram, ctx, 1), static_cast<uint32_t>(ctx->gpr[reg::a2]));
    ctx->gpr[reg::v0] = 0;
}

// The empty bodies below leave the context untouched, so v0 keeps its previous value after the
// call. Those that must give an answer write 0 to v0.
void osSpTaskLoad_velkor(uint8_t*, velkor_context*) {}
void osSpTaskYield_velkor(uint8_t*, velkor_context*) {}
void osSpTaskYielded_velkor(uint8_t*, velkor_context* ctx) { ctx->gpr[reg::v0] = 0; }
void func_80322F40_velkor(uint8_t*, velkor_context*) {}
void osCreateViManager_velkor(uint8_t*, velkor_context*) {}
void osCreatePiManager_velkor(uint8_t*, velkor_context*) {}
void func_803237D0_velkor(uint8_t*, velkor_context*) {}
void osInvalDCache_velkor(uint8_t*, velkor_context*) {}
void func_80324610_velkor(uint8_t*, velkor_context*) {}
void func_80325D20_velkor(uint8_t*, velkor_context*) {}
void func_803274D0_velkor(uint8_t*, velkor_context*) {}
void func_803274F0_velkor(uint8_t*, velkor_context*) {}
void func_80327F40_velkor(uint8_t*, velkor_context*) {}
void func_80328730_velkor(uint8_t*, velkor_context* ctx) { ctx->gpr[reg::v0] = 0; }
void func_8032AE10_velkor(uint8_t*, velkor_context*) {}

} // extern "C"

namespace velkor {

namespace {

// Stringizing the argument keeps the name printed by enter_os_replacements identical to the
// function it refers to.
#define VELKOR_OS_REPLACEMENT(vram, name) overlays::OsReplacement{vram, #name, name}

// The array length is deduced from the rows. An address must equal the start of a function entry
// in the section being patched, otherwise enter_os_replacements ends the program.
constexpr std::array replacements = {
    VELKOR_OS_REPLACEMENT(0x803223B0, osSetTime_velkor),
    VELKOR_OS_REPLACEMENT(0x803225A0, osCreateMesgQueue_velkor),
    VELKOR_OS_REPLACEMENT(0x803225D0, osSetEventMesg_velkor),
    VELKOR_OS_REPLACEMENT(0x80322640, osViSetEvent_velkor),
    VELKOR_OS_REPLACEMENT(0x803226B0, osCreateThread_velkor),
    VELKOR_OS_REPLACEMENT(0x80322800, osRecvMesg_velkor),
    VELKOR_OS_REPLACEMENT(0x80322A5C, osSpTaskLoad_velkor),
    VELKOR_OS_REPLACEMENT(0x80322BBC, osSpTaskStartGo_velkor),
    VELKOR_OS_REPLACEMENT(0x80322C00, osSpTaskYield_velkor),
    VELKOR_OS_REPLACEMENT(0x80322C20, osSendMesg_velkor),
    VELKOR_OS_REPLACEMENT(0x80322D70, osSpTaskYielded_velkor),
    VELKOR_OS_REPLACEMENT(0x80322DF0, osStartThread_velkor),
    VELKOR_OS_REPLACEMENT(0x80322F40, func_80322F40_velkor),
    VELKOR_OS_REPLACEMENT(0x80322F70, osCreateViManager_velkor),
    VELKOR_OS_REPLACEMENT(0x803232D0, osViSetMode_velkor),
    VELKOR_OS_REPLACEMENT(0x80323340, osViBlack_velkor),
    VELKOR_OS_REPLACEMENT(0x803233B0, osViSetSpecialFeatures_velkor),
    VELKOR_OS_REPLACEMENT(0x80323570, osCreatePiManager_velkor),
    VELKOR_OS_REPLACEMENT(0x803236F0, osSetThreadPri_velkor),
    VELKOR_OS_REPLACEMENT(0x803237D0, func_803237D0_velkor),
    VELKOR_OS_REPLACEMENT(0x80323A00, osViSwapBuffer_velkor),
    VELKOR_OS_REPLACEMENT(0x80323A60, osContStartReadData_velkor),
    VELKOR_OS_REPLACEMENT(0x80323B24, osContGetReadData_velkor),
    VELKOR_OS_REPLACEMENT(0x80323CC0, osContInit_velkor),
    VELKOR_OS_REPLACEMENT(0x80324080, osEepromProbe_velkor),
    VELKOR_OS_REPLACEMENT(0x8032411C, __ull_rem_velkor),
    VELKOR_OS_REPLACEMENT(0x80324158, __ull_div_velkor),
    VELKOR_OS_REPLACEMENT(0x803241FC, __ll_div_velkor),
    VELKOR_OS_REPLACEMENT(0x80324258, __ll_mul_velkor),
    VELKOR_OS_REPLACEMENT(0x803243B0, osInvalDCache_velkor),
    VELKOR_OS_REPLACEMENT(0x80324460, osPiStartDma_velkor),
    VELKOR_OS_REPLACEMENT(0x80324610, func_80324610_velkor),
    VELKOR_OS_REPLACEMENT(0x80324690, osEepromLongRead_velkor),
    VELKOR_OS_REPLACEMENT(0x803247D0, osEepromLongWrite_velkor),
    VELKOR_OS_REPLACEMENT(0x80325070, osGetTime_velkor),
    VELKOR_OS_REPLACEMENT(0x803252A4, __ull_to_d_velkor),
    VELKOR_OS_REPLACEMENT(0x803252D8, __ull_to_f_velkor),
    VELKOR_OS_REPLACEMENT(0x80325970, osAiSetFrequency_velkor),
    VELKOR_OS_REPLACEMENT(0x80325D20, func_80325D20_velkor),
    VELKOR_OS_REPLACEMENT(0x80325DA0, osAiGetLength_velkor),
    VELKOR_OS_REPLACEMENT(0x80325DB0, osAiSetNextBuffer_velkor),
    VELKOR_OS_REPLACEMENT(0x803274D0, func_803274D0_velkor),
    VELKOR_OS_REPLACEMENT(0x803274F0, func_803274F0_velkor),
    VELKOR_OS_REPLACEMENT(0x80327EB0, osVirtualToPhysical_velkor),
    VELKOR_OS_REPLACEMENT(0x80327F40, func_80327F40_velkor),
    VELKOR_OS_REPLACEMENT(0x80328050, osGetThreadPri_velkor),
    VELKOR_OS_REPLACEMENT(0x803283E0, osGetCount_velkor),
    VELKOR_OS_REPLACEMENT(0x80328730, func_80328730_velkor),
    VELKOR_OS_REPLACEMENT(0x80328A10, osSetTimer_velkor),
    VELKOR_OS_REPLACEMENT(0x80328AF0, osEepromWrite_velkor),
    VELKOR_OS_REPLACEMENT(0x80328FD0, osJamMesg_velkor),
    VELKOR_OS_REPLACEMENT(0x80329150, osEepromRead_velkor),
    VELKOR_OS_REPLACEMENT(0x8032AE10, func_8032AE10_velkor),
    VELKOR_OS_REPLACEMENT(0x8032AE70, osDestroyThread_velkor),
};

#undef VELKOR_OS_REPLACEMENT

} // namespace

// The span points at an array with static storage, so it stays valid for the whole run.
std::span<const overlays::OsReplacement> os_replacements() { return replacements; }

} // namespace velkor
