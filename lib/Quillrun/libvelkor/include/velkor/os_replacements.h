#pragma once
#include "velkor/overlays.h"
#include "velkor/recomp.h"

#include <span>

// Host replacements of the console OS routines that the game links into its code.
// Arguments come from the context; results go to v0 (and v1, f0).
extern "C" {
// 64-bit helpers on x = (a0 << 32) | a1 and y = (a2 << 32) | a3; result in v0 (high) and
// v1 (low). Division by 0 never traps: unsigned quotient all ones, remainder the
// dividend, signed quotient -1 for x >= 0 and 1 for x < 0; INT64_MIN / -1 is INT64_MIN.
velkor_func_t __ull_rem_velkor;
velkor_func_t __ull_div_velkor;
velkor_func_t __ll_div_velkor;
velkor_func_t __ll_mul_velkor;
velkor_func_t __ll_lshift_velkor; // shift by a3 & 63; called directly, no table entry
// f0 = the unsigned 64-bit value (a0 << 32) | a1 as a double / a single.
velkor_func_t __ull_to_d_velkor;
velkor_func_t __ull_to_f_velkor;

velkor_func_t osEepromProbe_velkor;
velkor_func_t osEepromWrite_velkor;
velkor_func_t osEepromLongWrite_velkor;
velkor_func_t osEepromRead_velkor;
velkor_func_t osEepromLongRead_velkor;
velkor_func_t osPiStartDma_velkor;

// Routines forwarded to the console OS runtime.
velkor_func_t osSetTime_velkor;
velkor_func_t osCreateMesgQueue_velkor;
velkor_func_t osSetEventMesg_velkor;
velkor_func_t osViSetEvent_velkor;
velkor_func_t osCreateThread_velkor;
velkor_func_t osRecvMesg_velkor;
velkor_func_t osSendMesg_velkor;
velkor_func_t osJamMesg_velkor;
velkor_func_t osSpTaskStartGo_velkor;
velkor_func_t osStartThread_velkor;
velkor_func_t osDestroyThread_velkor;
velkor_func_t osSetThreadPri_velkor;
velkor_func_t osGetThreadPri_velkor;
velkor_func_t osViSetMode_velkor;
velkor_func_t osViBlack_velkor;
velkor_func_t osViSetSpecialFeatures_velkor;
velkor_func_t osViSwapBuffer_velkor;
velkor_func_t osContStartReadData_velkor;
velkor_func_t osContGetReadData_velkor;
velkor_func_t osContInit_velkor;
velkor_func_t osMotorInit_velkor; // called through the manual patch symbols
velkor_func_t osMotorStart_velkor;
velkor_func_t osMotorStop_velkor;
velkor_func_t osGetTime_velkor;
velkor_func_t osGetCount_velkor;
velkor_func_t osSetTimer_velkor;
velkor_func_t osAiSetFrequency_velkor;
velkor_func_t osAiGetLength_velkor;
velkor_func_t osAiSetNextBuffer_velkor;
velkor_func_t osVirtualToPhysical_velkor;
/// The patch code's yield point: delivers host messages, then yields to a higher priority.
velkor_func_t velkor_yield;

// Routines whose work the host does elsewhere (or not at all).
velkor_func_t osSpTaskLoad_velkor;
velkor_func_t osSpTaskYield_velkor;
velkor_func_t osSpTaskYielded_velkor; // v0 = 0
velkor_func_t func_80322F40_velkor;
velkor_func_t osCreateViManager_velkor;
velkor_func_t osCreatePiManager_velkor;
velkor_func_t func_803237D0_velkor;
velkor_func_t osInvalDCache_velkor;
velkor_func_t func_80324610_velkor;
velkor_func_t func_80325D20_velkor;
velkor_func_t func_803274D0_velkor;
velkor_func_t func_803274F0_velkor;
velkor_func_t func_80327F40_velkor;
velkor_func_t func_80328730_velkor; // v0 = 0
velkor_func_t func_8032AE10_velkor;
}

namespace velkor {

/// Called for every graphics task the game starts, before it is submitted.
void set_screen_update_hook(void (*hook)());
/// Called once per game frame on the game thread, in `osViSwapBuffer_velkor` after it forwards,
/// with that thread's RDRAM and context; null removes it.
void set_game_frame_hook(velkor_func_t* hook);
/// Posts a peripheral DMA's completion message through the console OS runtime.
void post_pi_completion(int32_t queue, uint32_t message);
/// Posts the game's SI message when a controller read completes.
void post_si_message(uint8_t* rdram, uint32_t queue);

/// The replacements this library holds, by the vram of the routine they replace, for
/// `overlays::enter_os_replacements` on the main code section.
std::span<const overlays::OsReplacement> os_replacements();

} // namespace velkor
