#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "n64velkor/generator.h"
#include "velkor/recomp.h"

namespace velkor::jit {
class Compiler;
struct Label;
struct Jump;
} // namespace velkor::jit

namespace N64Velkor {

/// What the generated code calls and reads; filled by the mod loader.
struct LiveGeneratorInputs {
    std::uint32_t base_event_index = 0; ///< added to every event index of trigger_mod_event
    void (*cop0_status_write)(velkor_context* context, std::uint32_t value) = nullptr;
    std::int64_t (*cop0_status_read)(velkor_context* context) = nullptr;
    void (*switch_error)(const char* function_name, std::uint32_t jr_vram, std::uint32_t table_vram) = nullptr;
    void (*do_break)(std::uint32_t vram) = nullptr;
    velkor_func_t* (*get_function)(std::int32_t vram) = nullptr;
    void (*system_call_handler)(std::uint8_t* rdram, velkor_context* context, std::uint32_t vram) = nullptr;
    void (*idle_handler)(std::uint8_t* rdram) = nullptr;
    void (*trigger_event)(std::uint8_t* rdram, velkor_context* context, std::uint32_t event_index) = nullptr;
    /// Run-time address of each game section, by section index.
    const std::int32_t* reference_section_addresses = nullptr;
    /// Run-time address of each mod section; filled after generation, read each time the code runs.
    const std::int32_t* section_addresses = nullptr;
    void (*run_hook)(std::uint8_t* rdram, velkor_context* context, std::int64_t hook_slot) = nullptr;
    std::unordered_map<std::uint64_t, std::uint64_t> entry_hooks;  ///< function index to hook slot
    std::unordered_map<std::uint64_t, std::uint64_t> return_hooks; ///< function index to hook slot
    /// When not empty, jump tables index section_addresses with the low 16 bits of this entry.
    std::vector<std::uint64_t> section_index_table;
};

/// A host-address array that jump tables of generated code index.
using HostAddressArray = std::unique_ptr<std::uint64_t[]>;

/// Bookkeeping of a LiveGenerator that outlives single operations.
struct LiveGenerationState {
    struct LocalCall {
        std::uint64_t function_index;
        velkor::jit::Jump* jump;
    };
    struct ResolvedJumpTable {
        std::vector<velkor::jit::Label*> labels;
        HostAddressArray array;
    };
    struct Reference {
        std::uint16_t section_index;
        std::uint32_t target_offset;
        velkor::jit::Jump* jump;
    };
    struct JumpTableMiss {
        std::string function_name;
        std::uint32_t jr_vram;
        std::uint32_t table_vram;
        velkor::jit::Jump* jump;
    };

    std::string function_name;
    std::unordered_map<std::string, velkor::jit::Label*> labels; ///< of the current function
    std::unordered_map<std::string, std::vector<velkor::jit::Jump*>> pending_jumps;
    std::vector<velkor::jit::Label*> function_entries; ///< by function index
    std::vector<LocalCall> local_calls;
    std::vector<std::vector<std::string>> jump_table_label_names; ///< of the current function
    std::vector<ResolvedJumpTable> jump_tables;
    std::vector<HostAddressArray> jump_table_arrays; ///< parallel to jump_table_label_names
    std::vector<Reference> references;
    std::unordered_multimap<std::uint64_t, velkor::jit::Jump*> imports;
    std::vector<JumpTableMiss> jump_table_misses;
    velkor::jit::Jump* open_branch = nullptr;
};

/// The executable code of one mod and the calls whose targets are set after generation.
class LiveGeneratorOutput {
public:
    struct Reference {
        std::uint16_t section_index;
        std::uint32_t target_offset;
        std::uint64_t target_address; ///< the call's patchable target
    };

    LiveGeneratorOutput() = default;
    ~LiveGeneratorOutput();
    LiveGeneratorOutput(LiveGeneratorOutput&& other) noexcept;
    LiveGeneratorOutput& operator=(LiveGeneratorOutput&& other) noexcept;
    LiveGeneratorOutput(const LiveGeneratorOutput&) = delete;
    LiveGeneratorOutput& operator=(const LiveGeneratorOutput&) = delete;

    /// The number of calls into game functions.
    std::size_t num_references() const { return references.size(); }
    /// Reference i (below num_references) as its section index (low 16 bits) and target offset (high 32 bits).
    std::uint64_t get_reference(std::size_t i) const;
    /// Makes the call of reference i reach `function`; an index past the references does nothing.
    void set_reference(std::size_t i, velkor_func_t* function);
    /// Makes every call through import `import_index` reach `function`; nothing when none uses it.
    void set_import(std::uint64_t import_index, velkor_func_t* function);

    bool good = false;
    std::vector<std::unique_ptr<char[]>> function_names; ///< names the jump-table exits report
    std::vector<HostAddressArray> jump_tables;
    void* code = nullptr; ///< null when nothing was generated
    std::uint64_t code_size = 0;
    std::vector<velkor_func_t*> functions; ///< by function index; null where none was begun
    std::vector<Reference> references;
    std::unordered_multimap<std::uint64_t, std::uint64_t> imports; ///< import index to target address
    std::intptr_t executable_offset = 0;

private:
    void release();
};

/// Emits x86-64 host functions of the recompiled-code signature for the functions of one mod.
class LiveGenerator final : public Generator {
public:
    LiveGenerator(std::size_t num_functions, const LiveGeneratorInputs& inputs);
    ~LiveGenerator();
    LiveGenerator(const LiveGenerator&) = delete;
    LiveGenerator& operator=(const LiveGenerator&) = delete;

    /// Turns the collected functions into executable code in `output`; not good (and without
    /// code) after a failed operation, a call to a function never begun or without executable
    /// memory. Consumes the generator when it succeeds.
    void finish(LiveGeneratorOutput& output);
    /// True once an operation could not be emitted.
    bool has_failed() const { return failed; }

    void binary_operation(const BinaryOperation& operation, const InstructionFields& fields) override;
    void unary_operation(const UnaryOperation& operation, const InstructionFields& fields) override;
    void store_operation(const StoreOperation& operation, const InstructionFields& fields) override;
    void begin_function(const std::string& name, std::size_t function_index, std::ostream& text) override;
    void end_function() override;
    void call_by_lookup(std::uint32_t vram) override;
    void call_by_register(std::uint32_t reg) override;
    void call_reference_symbol(const SymbolContext& context, std::uint16_t section_index, std::size_t symbol_index,
                               std::uint32_t target_offset) override;
    void call_local_function(const SymbolContext& context, std::size_t function_index,
                             std::string_view function_name) override;
    void call_by_name(const std::string& name) override;
    void announce_tail_call(const SymbolContext&) override {}
    void jump_to_label(const std::string& name) override;
    void place_label(const std::string& name) override;
    void declare_jump_table_addend(const JumpTable&, std::uint32_t) override {}
    void open_branch(const ConditionalBranch& branch, const InstructionFields& fields) override;
    void close_branch() override;
    void begin_jump_table(const SymbolContext& context, const JumpTable& table, std::uint32_t reg) override;
    void jump_table_case(std::size_t, const std::string&) override {}
    void jump_table_miss(std::uint32_t, std::uint32_t) override {}
    void end_jump_table() override {}
    void return_from_function(const SymbolContext& context, std::size_t function_index) override;
    void check_float_mode(std::uint32_t) override {}
    void check_nan(std::uint32_t, bool) override {}
    void read_cop0_status(std::uint32_t rt) override;
    void write_cop0_status(std::uint32_t rt) override;
    void read_fpu_control(std::uint32_t rt) override;
    void write_fpu_control(std::uint32_t rt) override;
    void multiply_divide(mipsdec::InstrId id, std::uint32_t rs, std::uint32_t rt) override;
    void system_call(std::uint32_t vram) override;
    void breakpoint(std::uint32_t vram) override;
    void pause_thread() override;
    void trigger_mod_event(std::uint32_t event_index) override;
    void annotate(const std::string&) override {}
    bool wants_annotations() const override { return false; }

private:
    std::unique_ptr<velkor::jit::Compiler> compiler;
    LiveGeneratorInputs inputs;
    std::unique_ptr<LiveGenerationState> state;
    bool failed = false;
};

/// A host function (rdram, context) that tail-calls its target with a fixed third argument.
struct Trampoline {
    void* code = nullptr;            ///< for freeing
    velkor_func_t* entry = nullptr;  ///< null when no executable memory could be had

    /// Frees the code and clears both members.
    void release();
};

/// Host function taking a fixed third argument, as the trampolines forward to it.
using TrampolineTarget = void(std::uint8_t* rdram, velkor_context* context, std::uint64_t constant);

/// Makes a trampoline whose entry calls target (rdram, context, constant) as a tail call.
Trampoline make_trampoline(TrampolineTarget* target, std::uint64_t constant);

} // namespace N64Velkor
