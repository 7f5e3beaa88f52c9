#pragma once
#include <cstdint>

#include "ostrakern/rsp.h"

/// The game's audio microcode: runs the command list of the task in DMEM; returns 1 when
/// the list is exhausted and 3 after an indirect jump to an unknown target.
int aspMain_run(uint8_t* rdram, uint32_t ucode);

namespace gvda::rsp {

/// The application's microcode lookup: the audio microcode for task type 2; for any
/// other type prints "Unknown task: <type>" and returns null.
ostrakern::rsp::UcodeFunc lookup_microcode(const ostrakern::rsp::OSTask* task);

} // namespace gvda::rsp
