// Function recompilation: decoding, labels, branch-likely and call bookkeeping around the
// translation of each instruction.
#include <algorithm>
#include <cstdio>

#include <fmt/core.h>
#include <fmt/format.h>

#include "n64velkor/recompiler.h"

namespace N64Velkor {

namespace {

std::uint32_t byte_swap(std::uint32_t w) {
    return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
}

} // namespace

bool recompile_function(Generator& generator, const SymbolContext& context, std::size_t function_index,
                        std::ostream& text, StaticFunctions* static_functions, bool tag_reference_relocations) {
    if (function_index >= context.functions.size()) {
        fmt::print(stderr, "No function {} to recompile\n", function_index);
        return false;
    }
    const SymbolFunction& function = context.functions[function_index];
    generator.begin_function(function.name, function_index, text);

    const std::uint64_t start = function.vram;
    const std::uint64_t end = start + 4 * std::uint64_t{function.words.size()};
    // Only word addresses inside the function become labels: each is placed at its own
    // instruction, and a target elsewhere is left unplaced so that the generation fails.
    std::vector<std::uint32_t> labels;
    auto add_label = [&](std::uint32_t target) {
        if (target >= start && target < end && target % 4 == 0) labels.push_back(target);
    };

    std::vector<mipsdec::Instruction> instructions;
    instructions.reserve(function.words.size());
    for (std::size_t i = 0; i < function.words.size(); ++i) {
        instructions.emplace_back(byte_swap(function.words[i]), function.vram + static_cast<std::uint32_t>(4 * i));
        const mipsdec::Instruction& instruction = instructions.back();
        if (instruction.is_branch() || instruction.id() == mipsdec::InstrId::j) add_label(instruction.target_vram());
    }

    std::vector<JumpTable> tables;
    if (!analyze_function(context, function, instructions, tables)) {
        fmt::print(stderr, "Failed to analyze {}\n", function.name);
        return false;
    }
    std::unordered_set<std::uint32_t> skipped_loads;
    for (const JumpTable& table : tables) {
        skipped_loads.insert(table.lw_vram);
        for (std::uint32_t entry : table.entries) add_label(entry);
    }
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());

    static const std::vector<SymbolReloc> no_relocs;
    const std::vector<SymbolReloc>& relocs =
        function.section_index < context.sections.size() ? context.sections[function.section_index].relocs : no_relocs;
    // Relocations are in ascending address order; none below the function's start can apply.
    std::size_t reloc_index = static_cast<std::size_t>(
        std::lower_bound(relocs.begin(), relocs.end(), function.vram,
                         [](const SymbolReloc& reloc, std::uint32_t vram) { return reloc.address < vram; }) -
        relocs.begin());

    int likely_count = 0;
    int link_count = 0;
    bool was_likely = false;
    bool previous_needs_link = false;
    auto next_label = labels.begin();
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        const std::uint32_t vram = function.vram + static_cast<std::uint32_t>(4 * i);
        const bool had_link = previous_needs_link;
        if (was_likely) generator.jump_to_label(fmt::format("skip_{}", likely_count));
        if (next_label != labels.end() && *next_label == vram) {
            generator.place_label(fmt::format("L_{:08X}", *next_label));
            ++next_label;
        }
        while (reloc_index < relocs.size() && relocs[reloc_index].address < vram) ++reloc_index;
        const std::size_t reloc_passed =
            reloc_index < relocs.size() || relocs.empty() ? reloc_index : relocs.size() - 1;

        TranslationRequest request{generator, context, function, function_index, tables, skipped_loads, i,
                                   instructions};
        request.after_label_due = had_link;
        request.link_index = link_count;
        request.reloc_index = reloc_passed;
        request.tag_reference_relocations = tag_reference_relocations;
        request.static_functions = static_functions;
        if (!translate_instruction(request)) {
            fmt::print(stderr, "Error in recompiling {}, clearing output file\n", function.name);
            text.clear();
            return false;
        }
        if (was_likely) generator.place_label(fmt::format("skip_{}", likely_count++));
        if (had_link) ++link_count;
        was_likely = request.is_branch_likely;
        previous_needs_link = request.needs_link_branch;
    }
    generator.end_function();
    return true;
}

bool recompile_function_live(Generator& generator, const SymbolContext& context, std::size_t function_index,
                             std::ostream& text, StaticFunctions* static_functions, bool tag_reference_relocations) {
    return recompile_function(generator, context, function_index, text, static_functions, tag_reference_relocations);
}

} // namespace N64Velkor
