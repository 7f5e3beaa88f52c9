#pragma once

namespace velkor::mods {

/// Sets the process-wide pseudo-instruction options of the MIPS decoder for mod code: b and
/// negu on; beqz, bnez, move, not and bal off, so those arrive as beq, bne, or, nor and bgezal.
/// Called once before any mod code is decoded; cannot fail.
void configure_mips_decoder();

} // namespace velkor::mods
