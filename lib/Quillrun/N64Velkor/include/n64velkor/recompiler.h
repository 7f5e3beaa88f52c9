#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <unordered_set>
#include <vector>

#include "mipsdec/decoder.h"
#include "n64velkor/analysis.h"
#include "n64velkor/generator.h"
#include "n64velkor/symbol_context.h"

// Function recompilation and instruction translation: MIPS functions of a symbol context
// turned into operations of a code generator.
namespace N64Velkor {

/// Per section of the context, the vrams of calls to code that starts no known function.
using StaticFunctions = std::vector<std::vector<std::uint32_t>>;

/// What `resolve_call_target` found at a call target.
enum class CallTargetResult : std::uint32_t { none = 0, found = 1, needs_static = 2, ambiguous = 3 };

/// One instruction to translate, with the function around it.
struct TranslationRequest {
    Generator& generator;
    const SymbolContext& context;
    const SymbolFunction& function;
    std::size_t function_index;
    const std::vector<JumpTable>& jump_tables;
    const std::unordered_set<std::uint32_t>& skipped_loads; ///< lw_vram of every table
    std::size_t instruction_index;
    const std::vector<mipsdec::Instruction>& instructions;
    bool after_label_due = false; ///< place "after_{link_index}" behind this instruction
    int link_index = 0;
    std::size_t reloc_index = 0; ///< first relocation of the section at or after this vram
    bool tag_reference_relocations = false;
    StaticFunctions* static_functions = nullptr; ///< none: needs-static targets are not recorded
    bool needs_link_branch = false; ///< output: a call whose return skips the next instruction
    bool is_branch_likely = false;  ///< output
};

/// Translates one instruction (and, for jumps, branches and calls, its delay slot) into the
/// generator; false, after printing why on standard error, when it cannot.
bool translate_instruction(TranslationRequest& request);

/// Finds the function a call to `target` from section `section_index` reaches.
CallTargetResult resolve_call_target(const SymbolContext& context, std::uint16_t section_index, std::uint32_t target,
                                     std::size_t& function_index);

/// Recompiles function `function_index` of the context into the generator; true when its
/// end_function was reached. Failures (an index past the functions included) print one line
/// on standard error.
bool recompile_function(Generator& generator, const SymbolContext& context, std::size_t function_index,
                        std::ostream& text, StaticFunctions* static_functions, bool tag_reference_relocations);

/// The live recompiler's entry: the same as recompile_function.
bool recompile_function_live(Generator& generator, const SymbolContext& context, std::size_t function_index,
                             std::ostream& text, StaticFunctions* static_functions, bool tag_reference_relocations);

} // namespace N64Velkor
