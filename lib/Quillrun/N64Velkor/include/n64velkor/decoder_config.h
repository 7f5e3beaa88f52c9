#pragma once

namespace velkor::mods {

/// Sets the process-wide pseudo-instruction options of the MIPS decoder for mod code;
/// called once before any mod code is decoded.
void configure_mips_decoder();

} // namespace velkor::mods
