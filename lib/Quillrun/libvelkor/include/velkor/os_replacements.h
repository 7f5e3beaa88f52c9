#pragma once
#include "velkor/overlays.h"
#include "velkor/recomp.h"

#include <span>

// Host replacements of the console OS routines that the game links into its code.
// Arguments come from the context; results go to v0 (and v1, f0).

/// Like a game function, a replacement may be redirected by a mod: never inlined, cloned or
/// folded, and 16-aligned (the files defining them align every function to 16, so that 16
/// bytes lie before the next one).
#define VELKOR_OS_REPLACEMENT_FUNC [[gnu::noipa, gnu::aligned(16)]] velkor_func_t
extern "C" {
// 64-bit helpers on x = (a0 << 32) | a1 and y = (a2 << 32) | a3; result in v0 (high) and
// v1 (low). Division by 0 never traps: unsigned quotient all ones, remainder the
// dividend, signed quotient -1 for x >= 0 and 1 for x < 0; INT64_MIN / -1 is INT64_MIN.
VELKOR_OS_REPLACEMENT_FUNC __ull_rem_velkor;
VELKOR_OS_REPLACEMENT_FUNC __ull_div_velkor;
VELKOR_OS_REPLACEMENT_FUNC __ll_div_velkor;
VELKOR_OS_REPLACEMENT_FUNC __ll_mul_velkor;
VELKOR_OS_REPLACEMENT_FUNC __ll_lshift_velkor; // shift by a3 & 63; called directly, no table entry
// f0 = the unsigned 64-bit value (a0 << 32) | a1 as a double / a single.
VELKOR_OS_REPLACEMENT_FUNC __ull_to_d_velkor;
VELKOR_OS_REPLACEMENT_FUNC __ull_to_f_velkor;

VELKOR_OS_REPLACEMENT_FUNC osEepromProbe_velkor;
VELKOR_OS_REPLACEMENT_FUNC osEepromWrite_velkor;
VELKOR_OS_REPLACEMENT_FUNC osEepromLongWrite_velkor;
VELKOR_OS_REPLACEMENT_FUNC osEepromRead_velkor;
VELKOR_OS_REPLACEMENT_FUNC osEepromLongRead_velkor;
VELKOR_OS_REPLACEMENT_FUNC osPiStartDma_velkor;

// Routines forwarded to the console OS runtime.
VELKOR_OS_REPLACEMENT_FUNC osSetTime_velkor;
VELKOR_OS_REPLACEMENT_FUNC osCreateMesgQueue_velkor;
VELKOR_OS_REPLACEMENT_FUNC osSetEventMesg_velkor;
VELKOR_OS_REPLACEMENT_FUNC osViSetEvent_velkor;
VELKOR_OS_REPLACEMENT_FUNC osCreateThread_velkor;
VELKOR_OS_REPLACEMENT_FUNC osRecvMesg_velkor;
VELKOR_OS_REPLACEMENT_FUNC osSendMesg_velkor;
VELKOR_OS_REPLACEMENT_FUNC osJamMesg_velkor;
VELKOR_OS_REPLACEMENT_FUNC osSpTaskStartGo_velkor;
VELKOR_OS_REPLACEMENT_FUNC osStartThread_velkor;
VELKOR_OS_REPLACEMENT_FUNC osDestroyThread_velkor;
VELKOR_OS_REPLACEMENT_FUNC osSetThreadPri_velkor;
VELKOR_OS_REPLACEMENT_FUNC osGetThreadPri_velkor;
VELKOR_OS_REPLACEMENT_FUNC osViSetMode_velkor;
VELKOR_OS_REPLACEMENT_FUNC osViBlack_velkor;
VELKOR_OS_REPLACEMENT_FUNC osViSetSpecialFeatures_velkor;
VELKOR_OS_REPLACEMENT_FUNC osViSwapBuffer_velkor;
VELKOR_OS_REPLACEMENT_FUNC osContStartReadData_velkor;
VELKOR_OS_REPLACEMENT_FUNC osContGetReadData_velkor;
VELKOR_OS_REPLACEMENT_FUNC osContInit_velkor;
VELKOR_OS_REPLACEMENT_FUNC osMotorInit_velkor; // called through the manual patch symbols
VELKOR_OS_REPLACEMENT_FUNC osMotorStart_velkor;
VELKOR_OS_REPLACEMENT_FUNC osMotorStop_velkor;
VELKOR_OS_REPLACEMENT_FUNC osGetTime_velkor;
VELKOR_OS_REPLACEMENT_FUNC osGetCount_velkor;
VELKOR_OS_REPLACEMENT_FUNC osSetTimer_velkor;
VELKOR_OS_REPLACEMENT_FUNC osAiSetFrequency_velkor;
VELKOR_OS_REPLACEMENT_FUNC osAiGetLength_velkor;
VELKOR_OS_REPLACEMENT_FUNC osAiSetNextBuffer_velkor;
VELKOR_OS_REPLACEMENT_FUNC osVirtualToPhysical_velkor;
/// The patch code's yield point: delivers host messages, then yields to a higher priority.
VELKOR_OS_REPLACEMENT_FUNC velkor_yield;

// Routines whose work the host does elsewhere (or not at all).
VELKOR_OS_REPLACEMENT_FUNC osSpTaskLoad_velkor;
VELKOR_OS_REPLACEMENT_FUNC osSpTaskYield_velkor;
VELKOR_OS_REPLACEMENT_FUNC osSpTaskYielded_velkor; // v0 = 0
VELKOR_OS_REPLACEMENT_FUNC func_80322F40_velkor;
VELKOR_OS_REPLACEMENT_FUNC osCreateViManager_velkor;
VELKOR_OS_REPLACEMENT_FUNC osCreatePiManager_velkor;
VELKOR_OS_REPLACEMENT_FUNC func_803237D0_velkor;
VELKOR_OS_REPLACEMENT_FUNC osInvalDCache_velkor;
VELKOR_OS_REPLACEMENT_FUNC func_80324610_velkor;
VELKOR_OS_REPLACEMENT_FUNC func_80325D20_velkor;
VELKOR_OS_REPLACEMENT_FUNC func_803274D0_velkor;
VELKOR_OS_REPLACEMENT_FUNC func_803274F0_velkor;
VELKOR_OS_REPLACEMENT_FUNC func_80327F40_velkor;
VELKOR_OS_REPLACEMENT_FUNC func_80328730_velkor; // v0 = 0
VELKOR_OS_REPLACEMENT_FUNC func_8032AE10_velkor;
}

namespace velkor {

/// Called for every graphics task the game starts, before it is submitted.
void set_screen_update_hook(void (*hook)());
/// Called once per game frame on the game thread, in `osViSwapBuffer_velkor` after it forwards,
/// with that thread's RDRAM and context; null removes it.
void set_game_frame_hook(velkor_func_t* hook);
/// The hook set last, or null.
velkor_func_t* get_game_frame_hook();
/// Posts a peripheral DMA's completion message through the console OS runtime.
void post_pi_completion(int32_t queue, uint32_t message);
/// Posts the game's SI message when a controller read completes.
void post_si_message(uint8_t* rdram, uint32_t queue);

/// The replacements this library holds, by the vram of the routine they replace, for
/// `overlays::enter_os_replacements` on the main code section.
std::span<const overlays::OsReplacement> os_replacements();

} // namespace velkor
