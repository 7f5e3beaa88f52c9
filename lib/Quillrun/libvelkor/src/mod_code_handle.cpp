/*
 * Recompiles a mod's functions to live code and links that code to the runtime.
 * `make_code_mod_abi` gathers the runtime's entry points, and the handle's constructor passes them
 * to the generator and compiles each function in turn. Afterwards imports, references to game
 * functions and section addresses are filled in through the handle. The handle owns the output, so
 * functions taken from it must not outlive it.
 */
#include "velkor/mod_code_handle.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "n64velkor/live_generator.h"
#include "n64velkor/recompiler.h"
#include "n64velkor/symbol_context.h"
#include "ostrakern/error_handling.h"
#include "ostrakern/threads.h"
#include "velkor/mod_events.h"
#include "velkor/mod_hooks.h"
#include "velkor/overlays.h"

namespace velkor::mods {

namespace {

// Mod code that makes a system call ends the whole program with a failure status, after its
// address is reported.
[[noreturn]] void mod_system_call(uint8_t*, velkor_context*, uint32_t vram) {
    char message[64];
    std::snprintf(message, sizeof message, "SYSCALL in mod code at 0x%08X", vram);
    ostrakern::report_error(message);
    OSTRAKERN_EXIT_WITH_STATUS(EXIT_FAILURE);
}

void run_hook_slot(uint8_t* rdram, velkor_context* ctx, int64_t slot) {
    run_hook(rdram, ctx, static_cast<uint64_t>(slot));
}

} // namespace

CodeModAbi make_code_mod_abi(uint32_t base_event_index) {
    CodeModAbi abi;
    abi.base_event_index = base_event_index;
    abi.trigger_event = velkor_trigger_event;
    abi.get_function = ::get_function;
    abi.cop0_status_write = ::cop0_status_write;
    abi.cop0_status_read = ::cop0_status_read;
    abi.switch_error = ::switch_error;
    abi.do_break = ::do_break;
    abi.reference_section_addresses = velkor::overlays::section_addresses;
    return abi;
}

// Copies the binary into the context, so the caller's buffer need not outlive the call.
void prepare_mod_symbol_context(N64Velkor::SymbolContext& context, std::span<const uint8_t> binary) {
    context.code_bytes.assign(binary.begin(), binary.end());
    context.keep_game_section_hi_lo = true;
    context.unchecked_jump_offsets = true;
}

LiveRecompilerCodeHandle::LiveRecompilerCodeHandle(const N64Velkor::SymbolContext& context, const CodeModAbi& abi,
                                                   const HookSlotMap& entry_hooks, const HookSlotMap& return_hooks,
                                                   std::vector<uint64_t> section_index_table, bool is_hooked_code)
    : base_event_index(abi.base_event_index), output(std::make_unique<N64Velkor::LiveGeneratorOutput>()) {
    // One zeroed slot for each section, written later by `set_local_section_address`. For hooked
    // code the vector stays empty, which makes that method do nothing.
    if (!is_hooked_code) section_addresses.assign(context.sections.size(), 0);

    N64Velkor::LiveGeneratorInputs inputs;
    inputs.base_event_index = abi.base_event_index;
    inputs.cop0_status_write = abi.cop0_status_write;
    inputs.cop0_status_read = abi.cop0_status_read;
    inputs.switch_error = abi.switch_error;
    inputs.do_break = abi.do_break;
    inputs.get_function = abi.get_function;
    inputs.system_call_handler = mod_system_call;
    inputs.idle_handler = ostrakern::idle_loop;
    inputs.trigger_event = abi.trigger_event;
    inputs.reference_section_addresses = abi.reference_section_addresses;
    // Hooked code uses the game's own section addresses. Mod code gets a pointer into this
    // handle's vector, so the vector must not be resized from here on.
    inputs.section_addresses = is_hooked_code ? abi.reference_section_addresses : section_addresses.data();
    inputs.run_hook = run_hook_slot;
    inputs.entry_hooks = entry_hooks;
    inputs.return_hooks = return_hooks;
    inputs.section_index_table = std::move(section_index_table);

    N64Velkor::LiveGenerator generator(context.functions.size(), inputs);
    bool all_recompiled = true;
    for (size_t i = 0; i < context.functions.size(); ++i) {
        std::ostringstream text;
        // The first function that fails ends the loop; `is_good` then stays false even if `finish`
        // succeeds on what was generated.
        if (!N64Velkor::recompile_function_live(generator, context, i, text, nullptr, true)) {
            all_recompiled = false;
            break;
        }
    }
    generator.finish(*output);
    is_good = all_recompiled && output->good;
}

LiveRecompilerCodeHandle::~LiveRecompilerCodeHandle() = default;

void LiveRecompilerCodeHandle::set_imported_function(size_t import_index, CodeFunction function) {
    // `std::get` throws when the variant holds anything other than a `velkor_func_t*`.
    output->set_import(import_index, std::get<velkor_func_t*>(function));
}

CodeModLoadError LiveRecompilerCodeHandle::resolve_reference_symbols(const N64Velkor::SymbolContext&,
                                                                     std::string& error_param) {
    // Replaces each recorded reference by the game function it names. The first unknown one ends
    // the call with its section and offset in `error_param`; those before it are already set.
    for (size_t i = 0; i < output->num_references(); ++i) {
        const uint64_t reference = output->get_reference(i);
        // The low 16 bits hold the section and the high 32 bits the offset: 0x0000012000000005 is
        // section 5, offset 0x120.
        const auto section = static_cast<uint16_t>(reference & 0xFFFF);
        const auto offset = static_cast<uint32_t>(reference >> 32);
        velkor_func_t* function = velkor::overlays::get_function_by_section_offset(section, offset);
        if (!function) {
            char text[64];
            std::snprintf(text, sizeof text, "section: %x func offset: 0x%x", unsigned{section}, offset);
            error_param = text;
            return CodeModLoadError::InvalidReferenceSymbol;
        }
        output->set_reference(i, function);
    }
    return CodeModLoadError::Good;
}

void LiveRecompilerCodeHandle::set_local_section_address(size_t section_index, uint32_t address) {
    if (section_index < section_addresses.size()) section_addresses[section_index] = static_cast<int32_t>(address);
}

CodeFunction LiveRecompilerCodeHandle::get_function(size_t function_index) {
    // An index past the end gives a null function instead of reading outside the list.
    return function_index < output->functions.size() ? output->functions[function_index] : nullptr;
}

} // namespace velkor::mods
