#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "mipsdec/instr_id.h"
#include "n64velkor/analysis.h"
#include "n64velkor/operation_tables.h"
#include "n64velkor/symbol_context.h"

namespace N64Velkor {

/// MIPS ELF relocation types an instruction can carry.
inline constexpr std::uint8_t reloc_none = 0;
inline constexpr std::uint8_t reloc_mips_26 = 4;
inline constexpr std::uint8_t reloc_mips_hi16 = 5;
inline constexpr std::uint8_t reloc_mips_lo16 = 6;

/// The decoded fields of one instruction and its relocation.
struct InstructionFields {
    std::uint32_t rd = 0;
    std::uint32_t rs = 0;
    std::uint32_t rt = 0;
    std::uint32_t sa = 0;
    std::uint32_t fd = 0;
    std::uint32_t fs = 0;
    std::uint32_t ft = 0;
    std::uint32_t fpu_control_register = 0;
    std::uint16_t immediate = 0;
    bool reloc_is_reference = false; ///< the target is a section of the game, not of the mod
    std::uint8_t reloc_type = reloc_none;
    std::uint32_t reloc_section = 0;
    std::uint32_t reloc_offset = 0;
};

/// Register number an operand kind names in the fields (general or float), 0 for the rest.
std::uint32_t register_of(OperandKind kind, const InstructionFields& fields);

/// The code generator the recompiler core drives, one or a few operations per instruction.
class Generator {
public:
    virtual void binary_operation(const BinaryOperation& operation, const InstructionFields& fields) = 0;
    virtual void unary_operation(const UnaryOperation& operation, const InstructionFields& fields) = 0;
    virtual void store_operation(const StoreOperation& operation, const InstructionFields& fields) = 0;
    virtual void begin_function(const std::string& name, std::size_t function_index, std::ostream& text) = 0;
    virtual void end_function() = 0;
    virtual void call_by_lookup(std::uint32_t vram) = 0;
    virtual void call_by_register(std::uint32_t reg) = 0;
    virtual void call_reference_symbol(const SymbolContext& context, std::uint16_t section_index,
                                       std::size_t symbol_index, std::uint32_t target_offset) = 0;
    virtual void call_local_function(const SymbolContext& context, std::size_t function_index,
                                     std::string_view function_name) = 0;
    virtual void call_by_name(const std::string& name) = 0;
    virtual void announce_tail_call(const SymbolContext& context) = 0;
    virtual void jump_to_label(const std::string& name) = 0;
    virtual void place_label(const std::string& name) = 0;
    virtual void declare_jump_table_addend(const JumpTable& table, std::uint32_t reg) = 0;
    virtual void open_branch(const ConditionalBranch& branch, const InstructionFields& fields) = 0;
    virtual void close_branch() = 0;
    virtual void begin_jump_table(const SymbolContext& context, const JumpTable& table, std::uint32_t reg) = 0;
    virtual void jump_table_case(std::size_t entry_index, const std::string& label_name) = 0;
    virtual void jump_table_miss(std::uint32_t jr_vram, std::uint32_t table_vram) = 0;
    virtual void end_jump_table() = 0;
    virtual void return_from_function(const SymbolContext& context, std::size_t function_index) = 0;
    virtual void check_float_mode(std::uint32_t reg) = 0;
    virtual void check_nan(std::uint32_t reg, bool is_double) = 0;
    virtual void read_cop0_status(std::uint32_t rt) = 0;
    virtual void write_cop0_status(std::uint32_t rt) = 0;
    virtual void read_fpu_control(std::uint32_t rt) = 0;
    virtual void write_fpu_control(std::uint32_t rt) = 0;
    virtual void multiply_divide(mipsdec::InstrId id, std::uint32_t rs, std::uint32_t rt) = 0;
    virtual void system_call(std::uint32_t vram) = 0;
    virtual void breakpoint(std::uint32_t vram) = 0;
    virtual void pause_thread() = 0;
    virtual void trigger_mod_event(std::uint32_t event_index) = 0;
    virtual void annotate(const std::string& text) = 0;
    /// False when annotate throws its text away: the caller then builds none.
    virtual bool wants_annotations() const { return true; }

protected:
    // Not deleted through this interface.
    ~Generator() = default;
};

} // namespace N64Velkor
