#pragma once
// Opcode facts the specialiser relies on: the generated name/result table and the
// hand-kept table of where an instruction's ID operands lie.
#include <cstdint>
#include <string>

#include <spirv/unified1/spirv.hpp11>

namespace QELD::spirv {

using Op = spv::Op;

struct OpcodeInfo {
    uint32_t opcode;
    const char* name;
    bool hasType;
    bool hasResult;
};

/// The grammar's row for `opcode`, or null for an opcode the grammar does not know.
const OpcodeInfo* findOpcode(uint32_t opcode);

/// The grammar's name, or "Unknown opcode N".
std::string opcodeName(uint32_t opcode);

constexpr uint32_t opcodeOf(uint32_t firstWord) { return firstWord & 0xFFFFu; }
constexpr uint32_t wordCountOf(uint32_t firstWord) { return firstWord >> 16; }
constexpr uint32_t makeFirstWord(uint32_t wordCount, Op op) { return (wordCount << 16) | static_cast<uint32_t>(op); }
constexpr bool is(uint32_t opcode, Op op) { return opcode == static_cast<uint32_t>(op); }

/// Where the ID operands of an instruction lie: from `firstWord`, `count` operands
/// (AllRemaining: to the end of the instruction) `step` words apart; operand number
/// `literal` is a literal (a string for OpEntryPoint) and is stepped over.
struct OperandLayout {
    static constexpr uint32_t AllRemaining = 0xFFFFFFFFu;
    static constexpr uint32_t NoLiteral = 0xFFFFFFFFu;
    uint32_t firstWord = 0;
    uint32_t count = 0;
    uint32_t step = 1;
    uint32_t literal = NoLiteral;
};

OperandLayout operandLayout(uint32_t opcode);

/// True for the opcodes the specialiser can handle.
bool isSupported(uint32_t opcode);

/// Words taken by the nul-terminated string starting at `words[0]` with `available`
/// words left in the instruction; `available` + 1 when it has no terminator there.
uint32_t stringWordCount(const uint32_t* words, uint32_t available);

/// Calls `f(id)` for every ID operand of the instruction at `words` (its first word
/// included), never reading past its word count.
template <typename F> void forEachIdOperand(const uint32_t* words, F&& f) {
    const uint32_t wordCount = wordCountOf(words[0]);
    const OperandLayout layout = operandLayout(opcodeOf(words[0]));
    uint32_t position = layout.firstWord;
    for (uint32_t operand = 0; operand < layout.count && position < wordCount; ++operand) {
        if (operand == layout.literal) {
            position += is(opcodeOf(words[0]), Op::OpEntryPoint) ? stringWordCount(words + position, wordCount - position)
                                                                  : 1;
            continue;
        }
        f(words[position]);
        position += layout.step;
    }
}

} // namespace QELD::spirv
