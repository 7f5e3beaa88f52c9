#pragma once
#include <cstdint>

namespace rsp_test {

/// The audio microcode as first translated, one sample at a time: the same interface and results
/// as aspMain_run.
int reference_aspMain_run(uint8_t* rdram, uint32_t ucode);

} // namespace rsp_test
