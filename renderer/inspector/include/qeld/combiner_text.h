#pragma once
// The colour combiner's setting as readable formulas, one per cycle for colour and alpha.
#include <cstdint>
#include <string>

namespace QELD {

/// `word0` and `word1` are the set-combine command's two words in memory order; `cycle` is 0 or 1.
std::string colorCombinerText(uint32_t word0, uint32_t word1, int cycle);
std::string alphaCombinerText(uint32_t word0, uint32_t word1, int cycle);
/// The colour operand names by index 0 to 20; any other index gives "C_ZERO".
std::string colorCombinerInputName(uint32_t index);

} // namespace QELD
