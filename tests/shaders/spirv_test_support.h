#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "shaders/render_params.h"
#include "shaders/spirv_specializer.h"

namespace qeld_test {

/// Words of a test module compiled at build time (fixtures/<name>.spv).
std::vector<uint32_t> readFixture(const std::string& name);

std::vector<uint8_t> toBytes(const std::vector<uint32_t>& words);
std::vector<uint32_t> toWords(const std::vector<uint8_t>& bytes);

/// Runs the SPIR-V validator (Vulkan 1.0 rules); returns its message, empty when valid.
std::string validationError(const std::vector<uint32_t>& words);
/// Disassembly with friendly names, no header.
std::string disassemble(const std::vector<uint32_t>& words);
/// Number of instructions with `opcode`.
size_t countOpcode(const std::vector<uint32_t>& words, uint32_t opcode);

/// The key's words as specialisation constants, SpecIds 0-4.
std::vector<QELD::SpecConstant> keyConstants(const QELD::RenderParams& params);

/// Builds small modules word by word: header, then instructions.
struct ModuleBuilder {
    std::vector<uint32_t> words{0x07230203u, 0x00010000u, 0u, 1u, 0u};
    ModuleBuilder& bound(uint32_t value) {
        words[3] = value;
        return *this;
    }
    ModuleBuilder& add(uint32_t opcode, std::initializer_list<uint32_t> operands) {
        words.push_back((static_cast<uint32_t>(operands.size() + 1) << 16) | opcode);
        words.insert(words.end(), operands);
        return *this;
    }
};

} // namespace qeld_test

/// Loads and specialises arbitrary bytes as a module; never crashes on bad input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
