// Instruction translation: one decoded MIPS instruction into generator operations.
#include <cstdio>

#include <fmt/core.h>
#include <fmt/format.h>

#include "n64velkor/recompiler.h"

namespace N64Velkor {

using mipsdec::InstrId;

namespace {

constexpr std::uint32_t reg_ra = 31;
constexpr std::uint32_t cop0_status_register = 12;
constexpr std::uint32_t fpu_control_status = 31;
constexpr std::uint16_t first_special_section = 65500;

// The relocation of the instruction being translated, as the call steps need it.
struct Relocation {
    bool present = false;
    bool has_symbol_index = false;
    bool reference = false;
    std::uint32_t symbol_index = 0;
};

// The state of one translate_instruction call shared by its steps.
struct Step {
    TranslationRequest& request;
    const mipsdec::Instruction& instruction;
    InstructionFields fields;
    Relocation reloc;
};

std::string label_name(std::uint32_t vram) { return fmt::format("L_{:08X}", vram); }
std::string after_name(int link_index) { return fmt::format("after_{}", link_index); }

bool is_last(const TranslationRequest& r) { return r.instruction_index + 1 >= r.instructions.size(); }

bool inside_function(const TranslationRequest& r, std::uint32_t target) {
    const std::uint64_t start = r.function.vram;
    return target >= start && target < start + 4 * std::uint64_t{r.instructions.size()};
}

bool starts_function(const SymbolContext& context, std::uint32_t target) {
    return context.functions_by_vram.count(target) != 0;
}

const std::vector<SymbolReloc>* section_relocs(const TranslationRequest& r) {
    if (r.function.section_index >= r.context.sections.size()) return nullptr;
    return &r.context.sections[r.function.section_index].relocs;
}

bool is_float_register(OperandKind kind) {
    switch (kind) {
    case OperandKind::fd_single: case OperandKind::fs_single: case OperandKind::ft_single:
    case OperandKind::fd_double: case OperandKind::fs_double: case OperandKind::ft_double:
    case OperandKind::fd_low_word: case OperandKind::fs_low_word: case OperandKind::ft_low_word:
    case OperandKind::fd_high_word: case OperandKind::fs_high_word: case OperandKind::ft_high_word:
    case OperandKind::fd_raw: case OperandKind::fs_raw: case OperandKind::ft_raw: return true;
    default: return false;
    }
}
bool is_single_kind(OperandKind kind) {
    return kind == OperandKind::fd_single || kind == OperandKind::fs_single || kind == OperandKind::ft_single;
}
bool is_double_kind(OperandKind kind) {
    return kind == OperandKind::fd_double || kind == OperandKind::fs_double || kind == OperandKind::ft_double;
}

void float_mode_check(Step& s, OperandKind kind) {
    if (is_float_register(kind)) s.request.generator.check_float_mode(register_of(kind, s.fields));
}
void nan_check(Step& s, OperandKind kind) {
    if (is_single_kind(kind)) s.request.generator.check_nan(register_of(kind, s.fields), false);
    else if (is_double_kind(kind)) s.request.generator.check_nan(register_of(kind, s.fields), true);
}

void jump_past_delay_slot(Step& s) {
    if (s.request.needs_link_branch) s.request.generator.jump_to_label(after_name(s.request.link_index));
}

bool translate_delay_slot(Step& s) {
    const TranslationRequest& r = s.request;
    if (is_last(r)) return true;
    TranslationRequest next = r;
    next.instruction_index = r.instruction_index + 1;
    next.after_label_due = false;
    if (const std::vector<SymbolReloc>* relocs = section_relocs(r)) {
        if (r.reloc_index < relocs->size() && (*relocs)[r.reloc_index].address < s.instruction.vram() + 4 &&
            r.reloc_index + 1 < relocs->size())
            ++next.reloc_index;
    }
    return translate_instruction(next);
}

// The checks of an R_MIPS_26 target offset that contexts without unchecked_jump_offsets get.
bool jump_offset_valid(const Step& s, std::uint32_t target) {
    const TranslationRequest& r = s.request;
    if (r.context.unchecked_jump_offsets || !s.reloc.present || s.fields.reloc_type != reloc_mips_26) return true;
    bool valid = s.fields.reloc_offset % 4 == 0;
    if (valid && !s.reloc.reference && s.fields.reloc_section < r.context.sections.size())
        valid = r.context.sections[s.fields.reloc_section].vram + s.fields.reloc_offset == target;
    if (!valid)
        fmt::print(stderr, "Invalid R_MIPS_26 target offset 0x{:X} in {} at 0x{:08X}\n", s.fields.reloc_offset,
                   r.function.name, s.instruction.vram());
    return valid;
}

bool translate_call(Step& s, std::uint32_t target, bool tail_call) {
    TranslationRequest& r = s.request;
    Generator& g = r.generator;
    if (s.reloc.present && s.fields.reloc_section == event_section) {
        r.needs_link_branch = !tail_call;
        if (!translate_delay_slot(s)) return false;
        g.trigger_mod_event(s.reloc.symbol_index);
        jump_past_delay_slot(s);
        return true;
    }
    if (!jump_offset_valid(s, target)) return false;

    enum class Emit { reference, lookup, by_name, local } emit = Emit::reference;
    std::string static_name;
    std::size_t function_index = 0;
    if (!s.reloc.has_symbol_index) {
        const std::uint16_t section = s.reloc.present && s.fields.reloc_section < first_special_section
                                          ? static_cast<std::uint16_t>(s.fields.reloc_section)
                                          : r.function.section_index;
        switch (resolve_call_target(r.context, section, target, function_index)) {
        case CallTargetResult::found: emit = Emit::local; break;
        case CallTargetResult::needs_static:
            emit = Emit::by_name;
            static_name = fmt::format("static_{}_{:08X}", r.function.section_index, target);
            // Without lists (the live path) nothing is recorded; call_by_name then fails the generation.
            if (r.static_functions && r.function.section_index < r.static_functions->size())
                (*r.static_functions)[r.function.section_index].push_back(target);
            break;
        case CallTargetResult::ambiguous:
            emit = Emit::lookup;
            fmt::print(stderr, "[Info] Ambiguous jal target 0x{:08X} in function {}, falling back to function lookup\n",
                       target, r.function.name);
            break;
        case CallTargetResult::none:
            if (!r.context.is_program_code) {
                fmt::print(stderr, "No function found for jal target: 0x{:08X}\n", target);
                return false;
            }
            emit = Emit::lookup;
            break;
        }
    } else if (s.fields.reloc_type != reloc_mips_26) {
        fmt::print(stderr, "Unsupported reloc type {} on jal instruction in {}\n", s.fields.reloc_type,
                   r.function.name);
        return false;
    }

    r.needs_link_branch = !tail_call;
    if (!translate_delay_slot(s)) return false;
    if (tail_call) g.announce_tail_call(r.context);
    switch (emit) {
    case Emit::reference:
        g.call_reference_symbol(r.context, static_cast<std::uint16_t>(s.fields.reloc_section), s.reloc.symbol_index,
                                s.fields.reloc_offset);
        break;
    case Emit::lookup: g.call_by_lookup(target); break;
    case Emit::by_name: g.call_by_name(static_name); break;
    case Emit::local: g.call_local_function(r.context, function_index, r.context.functions[function_index].name); break;
    }
    jump_past_delay_slot(s);
    return true;
}

bool translate_register_call(Step& s, std::uint32_t reg, bool tail_call) {
    if (!translate_delay_slot(s)) return false;
    if (tail_call) s.request.generator.announce_tail_call(s.request.context);
    s.request.generator.call_by_register(reg);
    jump_past_delay_slot(s);
    return true;
}

bool translate_branch(Step& s, std::uint32_t target) {
    TranslationRequest& r = s.request;
    if (!inside_function(r, target)) {
        if (starts_function(r.context, target)) {
            fmt::print("Tail call in {} to 0x{:08X}\n", r.function.name, target);
            if (!translate_call(s, target, true)) return false;
            r.generator.return_from_function(r.context, r.function_index);
            return true;
        }
        fmt::print(stderr, "[Warn] Function {} is branching outside of the function (to 0x{:08X})\n",
                   r.function.name, target);
    }
    if (!translate_delay_slot(s)) return false;
    r.generator.jump_to_label(label_name(target));
    if (r.needs_link_branch) r.generator.jump_to_label(after_name(r.link_index));
    return true;
}

// The relocation at the request's cursor when it lies on this instruction.
Relocation find_relocation(const TranslationRequest& r, std::uint32_t vram, InstructionFields& fields) {
    Relocation result;
    const std::vector<SymbolReloc>* relocs = section_relocs(r);
    if (!relocs || r.reloc_index >= relocs->size() || (*relocs)[r.reloc_index].address != vram) return result;
    const SymbolReloc& reloc = (*relocs)[r.reloc_index];
    const bool hi_lo = reloc.type == reloc_mips_hi16 || reloc.type == reloc_mips_lo16;
    const bool game_section = reloc.target_section != import_section && reloc.target_section != event_section;
    if (reloc.reference && hi_lo && game_section && !r.context.keep_game_section_hi_lo) return result;
    result.present = true;
    result.reference = reloc.reference;
    if (reloc.reference && (reloc.type == reloc_mips_26 || hi_lo)) {
        result.has_symbol_index = true;
        result.symbol_index = reloc.symbol_index;
        fields.reloc_is_reference = r.tag_reference_relocations;
    }
    fields.reloc_type = reloc.type;
    fields.reloc_section = reloc.target_section;
    fields.reloc_offset = reloc.target_section_offset;
    return result;
}

const JumpTable* table_with(const std::vector<JumpTable>& tables, std::uint32_t JumpTable::*field, std::uint32_t vram) {
    for (const JumpTable& table : tables)
        if (table.*field == vram) return &table;
    return nullptr;
}

} // namespace

bool translate_instruction(TranslationRequest& r) {
    r.needs_link_branch = false;
    r.is_branch_likely = false;
    Generator& g = r.generator;
    const mipsdec::Instruction& instruction = r.instructions[r.instruction_index];
    const std::uint32_t vram = instruction.vram();

    if (g.wants_annotations()) {
        char text[64];
        instruction.disassemble(text, sizeof text);
        g.annotate(fmt::format("0x{:08X}: {}", vram, text));
    }

    InstrId id = instruction.id();
    // The load of a jump table leaves the entry's address, which begin_jump_table expects.
    if (r.skipped_loads.count(vram) != 0) id = InstrId::addiu;

    Step s{r, instruction, {}, {}};
    InstructionFields& f = s.fields;
    f.rd = instruction.rd();
    f.rs = instruction.rs();
    f.rt = instruction.rt();
    f.sa = instruction.sa();
    f.fd = instruction.fd();
    f.fs = instruction.fs();
    f.ft = instruction.ft();
    f.fpu_control_register = instruction.fpu_control_register();
    f.immediate = instruction.immediate();
    s.reloc = find_relocation(r, vram, f);

    bool handled = false;
    switch (id) {
    case InstrId::j:
    case InstrId::b: {
        handled = true;
        const std::uint32_t target = instruction.target_vram();
        if (target == vram) {
            g.pause_thread();
        } else if (!inside_function(r, target)) {
            if (!starts_function(r.context, target)) {
                fmt::print(stderr, "Unhandled branch in {} at 0x{:08X} to 0x{:08X}\n", r.function.name, vram, target);
                return false;
            }
            fmt::print("[Info] Tail call in {} to 0x{:08X}\n", r.function.name, target);
            if (!translate_call(s, target, true)) return false;
            g.return_from_function(r.context, r.function_index);
        } else if (translate_delay_slot(s)) {
            g.jump_to_label(label_name(target));
            jump_past_delay_slot(s);
        }
        break;
    }
    case InstrId::jal:
        handled = true;
        if (!translate_call(s, instruction.target_vram(), false)) return false;
        break;
    case InstrId::jr:
        handled = true;
        if (f.rs == reg_ra) {
            if (translate_delay_slot(s)) {
                g.return_from_function(r.context, r.function_index);
                jump_past_delay_slot(s);
            }
        } else if (const JumpTable* table = table_with(r.jump_tables, &JumpTable::jr_vram, vram)) {
            if (!translate_delay_slot(s)) return false;
            g.begin_jump_table(r.context, *table, f.rs);
            for (std::size_t i = 0; i < table->entries.size(); ++i) g.jump_table_case(i, label_name(table->entries[i]));
            g.jump_table_miss(vram, table->vram);
            g.end_jump_table();
        } else {
            fmt::print("[Info] Indirect tail call in {}\n", r.function.name);
            translate_register_call(s, f.rs, true);
            g.return_from_function(r.context, r.function_index);
        }
        break;
    case InstrId::jalr:
        handled = true;
        if (f.rd != reg_ra) {
            fmt::print(stderr, "Invalid return address reg for jalr: f{}\n", f.rd);
            return false;
        }
        r.needs_link_branch = true;
        if (translate_delay_slot(s)) {
            g.call_by_register(f.rs);
            jump_past_delay_slot(s);
        }
        break;
    case InstrId::add:
    case InstrId::addu:
        if (const JumpTable* table = table_with(r.jump_tables, &JumpTable::addu_vram, vram))
            g.declare_jump_table_addend(*table, table->addend_register);
        break;
    case InstrId::mult:
    case InstrId::multu:
    case InstrId::dmult:
    case InstrId::dmultu:
    case InstrId::div:
    case InstrId::divu:
    case InstrId::ddiv:
    case InstrId::ddivu:
        handled = true;
        g.multiply_divide(id, f.rs, f.rt);
        break;
    case InstrId::syscall:
        handled = true;
        g.system_call(vram);
        g.return_from_function(r.context, r.function_index);
        break;
    case InstrId::break_:
        handled = true;
        g.breakpoint(vram);
        break;
    case InstrId::nop: handled = true; break;
    case InstrId::mfc0:
    case InstrId::mtc0: {
        handled = true;
        const std::uint32_t cop0 = instruction.cop0_register();
        const bool read = id == InstrId::mfc0;
        if (cop0 != cop0_status_register) {
            fmt::print(stderr, "Unhandled cop0 register in {}: {}\n", read ? "mfc0" : "mtc0", cop0);
            return false;
        }
        if (read) g.read_cop0_status(f.rt);
        else g.write_cop0_status(f.rt);
        break;
    }
    case InstrId::cfc1:
    case InstrId::ctc1: {
        handled = true;
        const bool read = id == InstrId::cfc1;
        if (f.fpu_control_register != fpu_control_status) {
            fmt::print(stderr, "Invalid FP control register for {}: {}\n", read ? "cfc1" : "ctc1",
                       f.fpu_control_register);
            return false;
        }
        if (read) g.read_fpu_control(f.rt);
        else g.write_fpu_control(f.rt);
        break;
    }
    default: break;
    }

    bool stored = false;
    if (auto binary = binary_table.find(id); binary != binary_table.end()) {
        const BinaryOperation& op = binary->second;
        if (op.needs_float_mode_check) {
            float_mode_check(s, op.output);
            float_mode_check(s, op.inputs[0]);
            float_mode_check(s, op.inputs[1]);
        }
        if (op.needs_nan_check) {
            nan_check(s, op.inputs[0]);
            nan_check(s, op.inputs[1]);
        }
        g.binary_operation(op, f);
        handled = true;
    } else if (auto unary = unary_table.find(id); unary != unary_table.end()) {
        const UnaryOperation& op = unary->second;
        if (op.needs_float_mode_check) {
            float_mode_check(s, op.output);
            float_mode_check(s, op.input);
        }
        if (op.needs_nan_check) nan_check(s, op.input);
        g.unary_operation(op, f);
        handled = true;
    } else if (auto branch = branch_table.find(id); branch != branch_table.end()) {
        const ConditionalBranch& op = branch->second;
        g.open_branch(op, f);
        const std::uint32_t target = instruction.target_vram();
        if (!(op.links ? translate_call(s, target, false) : translate_branch(s, target))) return false;
        g.close_branch();
        r.is_branch_likely = op.likely;
        handled = true;
    } else if (auto store = store_table.find(id); store != store_table.end()) {
        if (store->second.kind == StoreKind::sdc1) float_mode_check(s, store->second.value);
        g.store_operation(store->second, f);
        stored = true;
    }

    if (!handled && !stored) {
        fmt::print(stderr, "Unhandled instruction: {}\n", mipsdec::instr_name(id));
        return false;
    }
    if (r.after_label_due) g.place_label(after_name(r.link_index));
    return true;
}

CallTargetResult resolve_call_target(const SymbolContext& context, std::uint16_t section_index, std::uint32_t target,
                                     std::size_t& function_index) {
    bool in_section = false;
    if (section_index < context.sections.size()) {
        const SymbolSection& section = context.sections[section_index];
        in_section = target >= section.vram && std::uint64_t{target} < std::uint64_t{section.vram} + section.size;
    }
    thread_local std::vector<std::size_t> candidates;
    candidates.clear();

    auto entry = context.functions_by_vram.find(target);
    if (entry == context.functions_by_vram.end())
        return in_section ? CallTargetResult::needs_static : CallTargetResult::none;

    bool own_section_found = false;
    for (std::size_t index : entry->second) {
        if (index >= context.functions.size()) continue;
        const SymbolFunction& function = context.functions[index];
        if (function.words.empty() && (function.vram >> 24) != 0x8F) continue;
        if (function.section_index == section_index) {
            candidates.assign(1, index);
            own_section_found = true;
            if (in_section) {
                function_index = index;
                return CallTargetResult::found;
            }
            break;
        }
        if (function.section_index < context.sections.size() && !context.sections[function.section_index].relocatable)
            candidates.push_back(index);
    }
    if (!own_section_found && in_section) return CallTargetResult::needs_static;
    if (candidates.size() == 1) {
        function_index = candidates.front();
        return CallTargetResult::found;
    }
    return candidates.empty() ? CallTargetResult::none : CallTargetResult::ambiguous;
}

} // namespace N64Velkor
