#pragma once
#include <cstdint>

/// The game's audio microcode: runs the command list of the task in DMEM; returns 1 when
/// the list is exhausted and 3 after an indirect jump to an unknown target.
extern "C" int aspMain_run(uint8_t* rdram, uint32_t ucode);
