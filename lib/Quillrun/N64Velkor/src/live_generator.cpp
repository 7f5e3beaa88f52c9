/*
 * Emits host code for guest functions, one generator operation at a time, into a single compiler.
 * Each function takes rdram and the context; S0 keeps the biased rdram pointer, S1 the context, S2
 * the FPU condition, S3 hi and S4 lo, while the R registers are scratch. Jumps, calls and jump
 * tables whose targets are not known yet wait in the shared state: place_label settles forward
 * jumps and end_function turns table names into labels. An operation that cannot be emitted sets
 * `failed` and returns normally, so the flag has to be checked once generation is over.
 */
#include "n64velkor/live_generator.h"

#include <fmt/format.h>

#include "live_operands.h"
#include "velkor/fpu/fpu.h"

namespace N64Velkor {

using namespace velkor::jit;
using live::call_host;
using live::gpr;
using live::load_rdram;
using live::load_rdram_and_context;

namespace {

// Sets `failed` and returns true when a host function of the inputs is missing.
template <typename F>
bool missing(bool& failed, F* function) {
    if (!function) failed = true;
    return !function;
}

// run_hook (rdram, context, slot).
void emit_hook(Compiler& c, const LiveGeneratorInputs& inputs, std::uint64_t slot) {
    load_rdram_and_context(c);
    c.emit_op1(MOV, reg(R2), imm(static_cast<std::int64_t>(slot)));
    call_host(c, args_v(ARG_P, ARG_P, ARG_W), inputs.run_hook);
}

// get_function (the 32-bit vram in `vram`), then the function found (rdram, context).
void emit_lookup_call(Compiler& c, const LiveGeneratorInputs& inputs, Operand vram) {
    // The vram is read before the host call. The function found moves to R3 because loading rdram
    // and the context overwrites R0 and R1.
    c.emit_op1(MOV32, reg(R0), vram);
    call_host(c, args(ARG_P, ARG_32), inputs.get_function);
    c.emit_op1(MOV, reg(R3), reg(R0));
    load_rdram_and_context(c);
    c.emit_icall(CALL, args_v(ARG_P, ARG_P), reg(R3));
}

} // namespace

// `operand` asks for every kind, including immediates, hi and lo, so kinds that name no register
// get 0.
std::uint32_t register_of(OperandKind kind, const InstructionFields& fields) {
    switch (kind) {
    case OperandKind::rd: return fields.rd;
    case OperandKind::rs: return fields.rs;
    case OperandKind::rt: return fields.rt;
    case OperandKind::fd_single:
    case OperandKind::fd_double:
    case OperandKind::fd_low_word:
    case OperandKind::fd_high_word:
    case OperandKind::fd_raw: return fields.fd;
    case OperandKind::fs_single:
    case OperandKind::fs_double:
    case OperandKind::fs_low_word:
    case OperandKind::fs_high_word:
    case OperandKind::fs_raw: return fields.fs;
    case OperandKind::ft_single:
    case OperandKind::ft_double:
    case OperandKind::ft_low_word:
    case OperandKind::ft_high_word:
    case OperandKind::ft_raw: return fields.ft;
    default: return 0;
    }
}

namespace live {

// Register 0 becomes the constant 0, which can be read but not written, so code that stores to a
// register must handle 0 itself.
Operand gpr(std::uint32_t reg) {
    if (reg == 0) return imm(0);
    return mem(S1, gpr_offset + 8 * static_cast<std::int32_t>(reg & 31));
}

// An empty result means the kind has no plain operand, and the caller must fail. An odd low word
// emits a load into `odd_pointer`, which must stay untouched until the operand has been used.
std::optional<Operand> operand(Compiler& c, OperandKind kind, const InstructionFields& fields, Reg odd_pointer) {
    const std::uint32_t n = register_of(kind, fields) & 31;
    switch (kind) {
    case OperandKind::rd:
    case OperandKind::rs:
    case OperandKind::rt: return gpr(n);
    case OperandKind::fd_low_word:
    case OperandKind::fs_low_word:
    case OperandKind::ft_low_word:
        // Odd low words are reached through a pointer kept in the context, read when the code
        // runs. Register 5 lies at displacement 8 * 4 = 32 from it.
        if (n & 1) {
            c.emit_op1(MOV_P, reg(odd_pointer), mem(S1, odd_fpr_offset));
            return mem(odd_pointer, 8 * static_cast<std::int32_t>(n - 1));
        }
        return mem(S1, fpr_offset + 8 * static_cast<std::int32_t>(n));
    case OperandKind::fd_high_word:
    case OperandKind::fs_high_word:
    case OperandKind::ft_high_word: return std::nullopt;
    case OperandKind::fd_single:
    case OperandKind::fs_single:
    case OperandKind::ft_single:
    case OperandKind::fd_double:
    case OperandKind::fs_double:
    case OperandKind::ft_double:
    case OperandKind::fd_raw:
    case OperandKind::fs_raw:
    case OperandKind::ft_raw: return mem(S1, fpr_offset + 8 * static_cast<std::int32_t>(n));
    case OperandKind::imm_zero_extended: return imm(fields.immediate);
    // Immediate 0xFFF0 is -16 here and 65520 in the zero-extended case above.
    case OperandKind::imm_sign_extended: return imm(static_cast<std::int16_t>(fields.immediate));
    case OperandKind::shift_amount: return imm(fields.sa);
    case OperandKind::shift_amount_plus_32: return imm(fields.sa + 32);
    case OperandKind::fpu_condition: return reg(S2);
    case OperandKind::hi: return reg(S3);
    case OperandKind::lo: return reg(S4);
    case OperandKind::zero: return imm(0);
    default: return std::nullopt;
    }
}

// Undoes the bias that begin_function added to S0, since host functions and other recompiled
// functions expect the plain rdram pointer.
void load_rdram(Compiler& c, Reg dst) { c.emit_op2(ADD, reg(dst), reg(S0), imm(-rdram_bias)); }

void load_rdram_and_context(Compiler& c) {
    load_rdram(c, R0);
    c.emit_op1(MOV, reg(R1), reg(S1));
}

// Leaves the address in R0. The section's address is read from the table when the code runs, so
// the table must stay in place as long as the code is used. Sign extension gives the 64-bit form
// of a guest address: 0x80100000 becomes 0xFFFFFFFF80100000.
void load_relocated_address(Compiler& c, const LiveGeneratorInputs& inputs, const InstructionFields& fields) {
    const std::int32_t* table = fields.reloc_is_reference ? inputs.reference_section_addresses : inputs.section_addresses;
    c.emit_op1(MOV_S32, reg(R0), mem_abs(table + fields.reloc_section));
    if (fields.reloc_offset != 0) c.emit_op2(ADD, reg(R0), reg(R0), imm(fields.reloc_offset));
}

} // namespace live

LiveGenerator::LiveGenerator(std::size_t num_functions, const LiveGeneratorInputs& inputs_)
    : compiler(std::make_unique<Compiler>()), inputs(inputs_), state(std::make_unique<LiveGenerationState>()) {
    // An entry stays null until begin_function has run for that index.
    state->function_entries.assign(num_functions, nullptr);
}

LiveGenerator::~LiveGenerator() {
    compiler.reset();
    state.reset();
}

void LiveGenerator::begin_function(const std::string& name, std::size_t function_index, std::ostream&) {
    Compiler& c = *compiler;
    state->function_name = name;
    // The label precedes the prologue, so a call to it sets up its own registers.
    Label* entry = c.emit_label();
    if (function_index < state->function_entries.size())
        state->function_entries[function_index] = entry;
    else
        failed = true;
    // Four scratch registers (R0 to R3) and five saved ones (S0 to S4) cover what the code here
    // uses. The two pointer arguments arrive in S0 and S1.
    c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 5, 1, 0);
    c.emit_op2(SUB, reg(S0), reg(S0), imm(-live::rdram_bias));
    // Guest code never sees what the caller left in the host registers.
    for (Reg r : {S2, S3, S4}) c.emit_op1(MOV, reg(r), imm(0));
    // The hook comes after the bias is applied, because emit_hook takes the bias off S0 again.
    auto hook = inputs.entry_hooks.find(function_index);
    if (hook != inputs.entry_hooks.end() && !missing(failed, inputs.run_hook)) emit_hook(c, inputs, hook->second);
}

void LiveGenerator::end_function() {
    // A jump still pending here names a label that was not placed in this function.
    if (!state->pending_jumps.empty()) failed = true;
    // A branch never closed would leave a jump without a target.
    if (state->open_branch) {
        failed = true;
        state->open_branch = nullptr;
    }
    for (std::size_t t = 0; t < state->jump_table_label_names.size(); ++t) {
        const std::vector<std::string>& names = state->jump_table_label_names[t];
        std::vector<Label*> labels(names.size(), nullptr);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Labels can be looked up only now, as a table may point at code emitted after its
            // jump. Entry 0x80001040 needs a label "L_80001040".
            auto found = state->labels.find(names[i]);
            if (found == state->labels.end()) {
                failed = true;
                break;
            }
            labels[i] = found->second;
        }
        // The array is still all zeros at this point; its labels are kept beside it so that host
        // addresses can be filled in once they are known.
        state->jump_tables.push_back({std::move(labels), std::move(state->jump_table_arrays[t])});
    }
    state->jump_table_label_names.clear();
    state->jump_table_arrays.clear();
    // Label names belong to one function, so they must not be found by jumps of the next.
    state->labels.clear();
}

void LiveGenerator::call_by_lookup(std::uint32_t vram) {
    if (!missing(failed, inputs.get_function)) emit_lookup_call(*compiler, inputs, imm(vram));
}

void LiveGenerator::call_by_register(std::uint32_t r) {
    // The low half of the slot, also for register 0.
    const Operand low_half = mem(S1, live::gpr_offset + 8 * static_cast<std::int32_t>(r & 31));
    if (!missing(failed, inputs.get_function)) emit_lookup_call(*compiler, inputs, low_half);
}

void LiveGenerator::call_reference_symbol(const SymbolContext&, std::uint16_t section_index, std::size_t symbol_index,
                                          std::uint32_t target_offset) {
    Compiler& c = *compiler;
    load_rdram_and_context(c);
    // The target is only a placeholder, -1 for imports and -2 for other sections. The call is
    // rewritable and is recorded so that the real address can be set later, which must happen
    // before it runs.
    Jump* call = c.emit_call(CALL | REWRITABLE_JUMP, args_v(ARG_P, ARG_P));
    if (section_index == import_section) {
        set_target(call, static_cast<std::uintptr_t>(-1));
        state->imports.emplace(symbol_index, call);
    } else {
        set_target(call, static_cast<std::uintptr_t>(-2));
        state->references.push_back({section_index, target_offset, call});
    }
}

void LiveGenerator::call_local_function(const SymbolContext&, std::size_t function_index, std::string_view) {
    Compiler& c = *compiler;
    load_rdram_and_context(c);
    Jump* call = c.emit_call(CALL, args_v(ARG_P, ARG_P));
    // The callee may not be emitted yet, so the call is recorded by function index and gets no
    // target here.
    state->local_calls.push_back({function_index, call});
}

// No lookup by name exists here, so such a call fails the generation.
void LiveGenerator::call_by_name(const std::string&) { failed = true; }

void LiveGenerator::jump_to_label(const std::string& name) {
    Jump* jump = compiler->emit_jump(JUMP);
    // A backward jump finds its label at once; a forward jump waits under the name until
    // place_label.
    auto found = state->labels.find(name);
    if (found != state->labels.end())
        set_label(jump, found->second);
    else
        state->pending_jumps[name].push_back(jump);
}

void LiveGenerator::place_label(const std::string& name) {
    Label* label = compiler->emit_label();
    auto pending = state->pending_jumps.find(name);
    if (pending != state->pending_jumps.end()) {
        for (Jump* jump : pending->second) set_label(jump, label);
        state->pending_jumps.erase(pending);
    }
    state->labels.emplace(name, label);
}

// Guards the code up to close_branch; only one branch may be open at a time. It takes 64-bit
// comparisons, signed when the first input is converted to s64. Low words are refused: both
// operands would share R1 as their pointer, and a second odd one would overwrite the first.
void LiveGenerator::open_branch(const ConditionalBranch& branch, const InstructionFields& fields) {
    const ValueConversion first = branch.input_conversions[0];
    const bool refused = state->open_branch != nullptr ||
                         (first != ValueConversion::none && first != ValueConversion::to_s64) ||
                         branch.input_conversions[1] != ValueConversion::none ||
                         live::is_low_word(branch.inputs[0]) || live::is_low_word(branch.inputs[1]) ||
                         branch.comparison < BinaryKind::EQ || branch.comparison > BinaryKind::GE ||
                         fields.reloc_type != reloc_none;
    if (refused) {
        failed = true;
        return;
    }
    Compiler& c = *compiler;
    std::optional<Operand> a = live::operand(c, branch.inputs[0], fields, R1);
    std::optional<Operand> b = live::operand(c, branch.inputs[1], fields, R1);
    if (!a || !b) {
        failed = true;
        return;
    }
    // Signedness decides cases such as "greater than 0" for -1: the signed test skips the guarded
    // code, the unsigned one would see a huge value and run it.
    const bool is_signed = first == ValueConversion::to_s64;
    // The jump skips the guarded code, so it tests the inverse condition.
    Cond skip = EQUAL;
    switch (branch.comparison) {
    case BinaryKind::EQ: skip = NOT_EQUAL; break;
    case BinaryKind::NE: skip = EQUAL; break;
    case BinaryKind::LT: skip = is_signed ? SIG_GREATER_EQUAL : GREATER_EQUAL; break;
    case BinaryKind::LE: skip = is_signed ? SIG_GREATER : GREATER; break;
    case BinaryKind::GT: skip = is_signed ? SIG_LESS_EQUAL : LESS_EQUAL; break;
    default: skip = is_signed ? SIG_LESS : LESS; break;
    }
    state->open_branch = c.emit_cmp(skip, *a, *b);
}

void LiveGenerator::close_branch() {
    if (!state->open_branch) {
        failed = true;
        return;
    }
    // The skip lands directly behind the guarded code, so this must be called right after that
    // code is emitted.
    set_label(state->open_branch, compiler->emit_label());
    state->open_branch = nullptr;
}

// Register `r` must hold the guest address of the table entry, not the index. The failure exits
// come before anything is stored, so the name lists and arrays stay paired by position for
// end_function.
void LiveGenerator::begin_jump_table(const SymbolContext& context, const JumpTable& table, std::uint32_t r) {
    if (missing(failed, inputs.switch_error) || table.section_index >= context.sections.size()) {
        failed = true;
        return;
    }
    const SymbolSection& section = context.sections[table.section_index];
    std::size_t section_slot = table.section_index;
    // An empty index table means that context section indices are used unchanged; otherwise the
    // low 16 bits of the entry select the slot in section_addresses.
    if (!inputs.section_index_table.empty()) {
        if (table.section_index >= inputs.section_index_table.size()) {
            failed = true;
            return;
        }
        section_slot = inputs.section_index_table[table.section_index] & 0xFFFF;
    }

    std::vector<std::string> names;
    names.reserve(table.entries.size());
    for (std::uint32_t target : table.entries) names.push_back(fmt::format("L_{:08X}", target));
    state->jump_table_label_names.push_back(std::move(names));
    HostAddressArray array(new std::uint64_t[table.entries.size()]());

    Compiler& c = *compiler;
    c.emit_op1(MOV, reg(R0), mem(S1, live::gpr_offset + 8 * static_cast<std::int32_t>(r & 31)));
    // A relocatable section's address is read at run time and the table's offset in it is added. A
    // fixed address is sign-extended to match the 64-bit register.
    if (section.relocatable) {
        c.emit_op1(MOV_S32, reg(R1), mem_abs(inputs.section_addresses + section_slot));
        if (table.vram != section.vram)
            c.emit_op2(ADD, reg(R1), reg(R1), imm(static_cast<std::uint32_t>(table.vram - section.vram)));
    } else {
        c.emit_op1(MOV, reg(R1), imm(static_cast<std::int32_t>(table.vram)));
    }
    c.emit_op2(SUB, reg(R0), reg(R0), reg(R1));
    // An entry below the table is a large unsigned offset and leaves here too.
    Jump* miss = c.emit_cmp(GREATER_EQUAL, reg(R0), imm(4 * static_cast<std::int64_t>(table.entries.size())));
    state->jump_table_misses.push_back({state->function_name, table.jr_vram, table.vram, miss});
    // Guest entries take 4 bytes and host addresses 8, so the offset is doubled: the fourth entry,
    // at offset 12, is read at 24.
    c.emit_op2(ADD, reg(R0), reg(R0), reg(R0));
    c.emit_op1(MOV, reg(R1), imm(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(array.get()))));
    c.emit_op1(MOV, reg(R0), mem(R0, R1));
    c.emit_ijump(JUMP, reg(R0));
    // The array's address is already part of the code. Moving the owner leaves the array where it
    // is, and it must live as long as the code.
    state->jump_table_arrays.push_back(std::move(array));
}

void LiveGenerator::return_from_function(const SymbolContext&, std::size_t function_index) {
    Compiler& c = *compiler;
    auto hook = inputs.return_hooks.find(function_index);
    if (hook != inputs.return_hooks.end()) {
        // Without run_hook no return is emitted either; the generation has failed by then.
        if (missing(failed, inputs.run_hook)) return;
        emit_hook(c, inputs, hook->second);
    }
    c.emit_return_void();
}

void LiveGenerator::read_cop0_status(std::uint32_t rt) {
    // Register 0 has no slot to write to, so the read is left out.
    if (rt == 0 || missing(failed, inputs.cop0_status_read)) return;
    Compiler& c = *compiler;
    c.emit_op1(MOV, reg(R0), reg(S1));
    call_host(c, args(ARG_W, ARG_P), inputs.cop0_status_read);
    c.emit_op1(MOV, gpr(rt), reg(R0));
}

void LiveGenerator::write_cop0_status(std::uint32_t rt) {
    if (missing(failed, inputs.cop0_status_write)) return;
    Compiler& c = *compiler;
    c.emit_op1(MOV, reg(R0), reg(S1));
    c.emit_op1(MOV, reg(R1), gpr(rt));
    call_host(c, args_v(ARG_P, ARG_32), inputs.cop0_status_write);
}

void LiveGenerator::read_fpu_control(std::uint32_t rt) {
    if (rt == 0) return;
    Compiler& c = *compiler;
    call_host(c, args(ARG_32), &velkor::fpu::cfc1);
    // The 32-bit result is sign-extended to fill the 64-bit register slot.
    c.emit_op1(MOV_S32, reg(R0), reg(R0));
    c.emit_op1(MOV, gpr(rt), reg(R0));
}

void LiveGenerator::write_fpu_control(std::uint32_t rt) {
    Compiler& c = *compiler;
    c.emit_op1(MOV, reg(R0), gpr(rt));
    call_host(c, args_v(ARG_32), &velkor::fpu::ctc1);
}

void LiveGenerator::system_call(std::uint32_t vram) {
    if (missing(failed, inputs.system_call_handler)) return;
    Compiler& c = *compiler;
    load_rdram_and_context(c);
    c.emit_op1(MOV32, reg(R2), imm(vram));
    call_host(c, args_v(ARG_P, ARG_P, ARG_32), inputs.system_call_handler);
}

void LiveGenerator::breakpoint(std::uint32_t vram) {
    if (missing(failed, inputs.do_break)) return;
    Compiler& c = *compiler;
    c.emit_op1(MOV32, reg(R0), imm(vram));
    call_host(c, args_v(ARG_32), inputs.do_break);
}

void LiveGenerator::pause_thread() {
    if (missing(failed, inputs.idle_handler)) return;
    Compiler& c = *compiler;
    // This handler takes rdram alone, so the context is not loaded.
    load_rdram(c, R0);
    call_host(c, args_v(ARG_P), inputs.idle_handler);
}

void LiveGenerator::trigger_mod_event(std::uint32_t event_index) {
    if (missing(failed, inputs.trigger_event)) return;
    Compiler& c = *compiler;
    load_rdram_and_context(c);
    // The index counts within the mod, and the base is added while emitting: event 2 with base 10
    // is passed as 12.
    c.emit_op1(MOV32, reg(R2), imm(event_index + inputs.base_event_index));
    call_host(c, args_v(ARG_P, ARG_P, ARG_32), inputs.trigger_event);
}

} // namespace N64Velkor
