// Finishing a mod's code into executable memory, linking it, and trampolines.
#include <cstring>
#include <unordered_map>

#include "live_operands.h"
#include "n64velkor/live_generator.h"

namespace N64Velkor {

using namespace velkor::jit;

namespace {

std::uintptr_t address_of(velkor_func_t* function) { return reinterpret_cast<std::uintptr_t>(function); }

} // namespace

void LiveGenerator::finish(LiveGeneratorOutput& output) {
    // Clears the output first, so every early return leaves it empty and not good.
    output = LiveGeneratorOutput();
    if (failed || !compiler) return;
    LiveGenerationState& s = *state;
    // All local calls are checked before the first one is bound. A call to a function index
    // without an entry label ends the whole finish.
    for (const LiveGenerationState::LocalCall& call : s.local_calls) {
        if (call.function_index >= s.function_entries.size() || !s.function_entries[call.function_index]) return;
    }
    for (const LiveGenerationState::LocalCall& call : s.local_calls)
        set_label(call.jump, s.function_entries[call.function_index]);

    LiveGeneratorOutput result;
    Compiler& c = *compiler;
    // Each miss gets its own stub behind the functions' code. It passes the function name and two
    // addresses to switch_error and, should that call return, leaves through one shared return.
    if (!s.jump_table_misses.empty()) {
        std::unordered_map<std::string, const char*> names;
        std::vector<Jump*> exits;
        for (const LiveGenerationState::JumpTableMiss& miss : s.jump_table_misses) {
            // The name's address is baked into the generated code, so the text must live as long
            // as the code does. Each distinct name is copied once to the heap and owned by the
            // result; moving the owning pointers does not move the characters.
            auto [name, added] = names.emplace(miss.function_name, nullptr);
            if (added) {
                auto copy = std::make_unique<char[]>(miss.function_name.size() + 1);
                std::memcpy(copy.get(), miss.function_name.c_str(), miss.function_name.size() + 1);
                name->second = copy.get();
                result.function_names.push_back(std::move(copy));
            }
            set_label(miss.jump, c.emit_label());
            c.emit_op1(MOV, reg(R0), imm(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(name->second))));
            c.emit_op1(MOV32, reg(R1), imm(miss.jr_vram));
            c.emit_op1(MOV32, reg(R2), imm(miss.table_vram));
            live::call_host(c, args_v(ARG_P, ARG_32, ARG_32), inputs.switch_error);
            exits.push_back(c.emit_jump(JUMP));
        }
        Label* common_return = c.emit_label();
        c.emit_return_void();
        for (Jump* exit : exits) set_label(exit, common_return);
        s.jump_table_misses.clear();
    }

    // Label and jump addresses exist only after this call, and the labels and jumps belong to the
    // compiler. The lookups below therefore have to sit between here and compiler.reset().
    result.code = c.generate_code();
    if (!result.code) return; // no executable memory: not good, without code
    result.code_size = c.get_generated_code_size();
    result.functions.reserve(s.function_entries.size());
    // A function without an entry keeps a null place, so positions in functions still equal
    // function indices.
    for (Label* entry : s.function_entries)
        result.functions.push_back(entry ? reinterpret_cast<velkor_func_t*>(get_label_addr(entry)) : nullptr);
    s.function_entries.clear();
    for (const LiveGenerationState::Reference& reference : s.references)
        result.references.push_back({reference.section_index, reference.target_offset, get_jump_addr(reference.jump)});
    s.references.clear();
    for (const auto& [index, jump] : s.imports) result.imports.emplace(index, get_jump_addr(jump));
    s.imports.clear();
    for (LiveGenerationState::ResolvedJumpTable& table : s.jump_tables) {
        // The tables could not be filled earlier, since their entries are final code addresses.
        for (std::size_t i = 0; i < table.labels.size(); ++i) table.array[i] = get_label_addr(table.labels[i]);
        result.jump_tables.push_back(std::move(table.array));
    }
    s.jump_tables.clear();
    result.executable_offset = c.get_executable_offset();
    // The generated code outlives its compiler and is now owned by result. A second finish finds
    // no compiler and returns an empty output.
    compiler.reset();
    failed = false;
    result.good = true;
    output = std::move(result);
}

LiveGeneratorOutput::~LiveGeneratorOutput() { release(); }

// The assignment releases this object's code first, so the members must start from their default
// values.
LiveGeneratorOutput::LiveGeneratorOutput(LiveGeneratorOutput&& other) noexcept { *this = std::move(other); }

LiveGeneratorOutput& LiveGeneratorOutput::operator=(LiveGeneratorOutput&& other) noexcept {
    if (this == &other) return *this;
    // Frees the code held so far, which would otherwise be lost when the pointer is replaced.
    release();
    good = other.good;
    function_names = std::move(other.function_names);
    jump_tables = std::move(other.jump_tables);
    code = other.code;
    code_size = other.code_size;
    functions = std::move(other.functions);
    references = std::move(other.references);
    imports = std::move(other.imports);
    executable_offset = other.executable_offset;
    other.good = false;
    // Ownership has moved, so the source must forget the code, or its destructor would free it a
    // second time.
    other.code = nullptr;
    other.code_size = 0;
    other.executable_offset = 0;
    other.function_names.clear();
    other.jump_tables.clear();
    other.functions.clear();
    other.references.clear();
    other.imports.clear();
    return *this;
}

// Leaves the function, reference and import addresses in place although they point into the freed
// code. The destructor and the move assignment discard or replace them right afterwards.
void LiveGeneratorOutput::release() {
    free_code(code);
    code = nullptr;
    jump_tables.clear();
    function_names.clear();
}

std::uint64_t LiveGeneratorOutput::get_reference(std::size_t i) const {
    const Reference& reference = references[i];
    // The section index fills the low 32 bits and the offset the high 32: section 2 with offset
    // 0x40 gives 0x0000004000000002. The index i must be in range here, whereas set_reference
    // ignores one that is not.
    return std::uint64_t{reference.section_index} | (std::uint64_t{reference.target_offset} << 32);
}

void LiveGeneratorOutput::set_reference(std::size_t i, velkor_func_t* function) {
    if (i >= references.size()) return;
    set_jump_addr(references[i].target_address, address_of(function), executable_offset);
}

void LiveGeneratorOutput::set_import(std::uint64_t import_index, velkor_func_t* function) {
    // One import may be called from several places, so every recorded jump with this index is
    // patched. An unknown index patches nothing.
    auto [first, last] = imports.equal_range(import_index);
    for (auto it = first; it != last; ++it) set_jump_addr(it->second, address_of(function), executable_offset);
}

Trampoline make_trampoline(TrampolineTarget* target, std::uint64_t constant) {
    Compiler c;
    Label* entry = c.emit_label();
    // The two pointer arguments stay in scratch registers, where the call below expects them, so
    // only the third argument has to be loaded.
    c.emit_enter(0, args_v(ARG_P | ARG_SCRATCH_REG, ARG_P | ARG_SCRATCH_REG), 3, 0, 0, 0);
    c.emit_op1(MOV, reg(R2), imm(static_cast<std::int64_t>(constant)));
    // A tail call: target receives both arguments plus the constant and returns straight to the
    // trampoline's caller.
    c.emit_icall(CALL | CALL_RETURN, args_v(ARG_P, ARG_P, ARG_W),
                 imm(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(target))));
    Trampoline trampoline;
    trampoline.code = c.generate_code();
    if (trampoline.code) trampoline.entry = reinterpret_cast<velkor_func_t*>(get_label_addr(entry));
    return trampoline;
}

void Trampoline::release() {
    free_code(code);
    code = nullptr;
    entry = nullptr;
}

} // namespace N64Velkor
