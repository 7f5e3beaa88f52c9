#include "n64velkor/symbol_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace N64Velkor {

namespace {

constexpr std::uint64_t header_size = 52;
constexpr char magic[8] = {'N', '6', '4', 'V', 'S', 'Y', 'M', 'S'};

std::uint32_t read_u32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) |
           (std::uint32_t{at[3]} << 24);
}

// Field `index` (a u32) of the record at `record`.
std::uint32_t field(const std::uint8_t* record, int index) { return read_u32(record + 4 * index); }

// The file as it is read. Every sum is taken in 64 bits; `p` never passes `size`.
struct Reader {
    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t string_size;
    std::uint64_t p;

    bool fits(std::uint64_t count, std::uint64_t record_size) const { return count * record_size <= size - p; }

    // False, printing the block's message, when the name passes the string data.
    bool name(const char* block, std::size_t record, const std::uint8_t* at, std::string& out) const {
        const std::uint32_t start = field(at, 0);
        const std::uint32_t length = field(at, 1);
        if (std::uint64_t{start} + length > string_size) {
            std::printf("%s %zu has a name start of %u and size of %u, which extend beyond the string data's total "
                        "size of %zu\n",
                        block, record, start, length, static_cast<std::size_t>(string_size));
            return false;
        }
        out.assign(reinterpret_cast<const char*>(data + header_size + start), length);
        return true;
    }

    // Runs `each` (record number, record bytes) over a block of `count` records of
    // `record_size` bytes; a block that does not fit prints its truncation message.
    template <typename Each>
    bool block(std::uint32_t count, std::uint64_t record_size, const char* truncation, Each&& each) {
        if (!fits(count, record_size)) {
            std::printf(truncation, static_cast<std::size_t>(count));
            return false;
        }
        for (std::size_t i = 0; i < count; i++) {
            if (!each(i, data + p + i * record_size)) {
                return false;
            }
        }
        p += std::uint64_t{count} * record_size;
        return true;
    }
};

struct Header {
    std::uint32_t sections, dependencies, imports, dependency_events, replacements, exports, callbacks, events,
        hooks, string_size;
};

bool read_section(Reader& r, std::size_t s, std::size_t section_count, const SectionsByRom& sections_by_rom,
                  SymbolContext& context, std::vector<std::uint32_t>& word_counts) {
    const std::uint8_t* at = r.data + r.p;
    const std::uint32_t flags = field(at, 0);
    SymbolSection& section = context.sections[s];
    section.rom = field(at, 1);
    section.vram = field(at, 2);
    section.size = field(at, 3);
    section.bss_size = field(at, 4);
    section.name = "mod_section_" + std::to_string(s);
    section.relocatable = true;
    section.fixed_address = (flags & 1) != 0;
    section.globally_loaded = (flags & 2) != 0;
    if (section.fixed_address && !section.globally_loaded) {
        std::printf("Fixed address sections that aren't globally loaded aren't currently supported\n");
        return false;
    }
    if (section.globally_loaded && !section.fixed_address) {
        std::printf("A globally loaded section must have a fixed address\n");
        return false;
    }
    const std::uint32_t function_count = field(at, 5);
    const std::uint32_t reloc_count = field(at, 6);
    r.p += 28;
    if (!r.fits(function_count, 8)) {
        std::printf("Failed to read funcs (count: %d)\n", static_cast<int>(function_count));
        return false;
    }
    if (std::uint64_t{function_count} * 8 + std::uint64_t{reloc_count} * 16 > r.size - r.p) {
        std::printf("Failed to read relocs (count: %d)\n", static_cast<int>(reloc_count));
        return false;
    }

    const std::size_t first_function = context.functions.size();
    context.functions.resize(first_function + function_count);
    for (std::size_t k = 0; k < function_count; k++) {
        const std::uint8_t* record = r.data + r.p + 8 * k;
        const std::uint32_t offset = field(record, 0);
        const std::uint32_t size = field(record, 1);
        if (((section.rom + offset) & 3) != 0) {
            std::printf("Function %zu in section %zu file offset is not a multiple of 4\n", k, s);
            return false;
        }
        if ((size & 3) != 0) {
            std::printf("Function %zu in section %zu size is not a multiple of 4\n", k, s);
            return false;
        }
        SymbolFunction& function = context.functions[first_function + k];
        function.vram = section.vram + offset;
        function.rom = section.rom + offset;
        // The words are sized only once they are known to lie in the binary.
        word_counts.push_back(size / 4);
        function.section_index = static_cast<std::uint16_t>(s);
        context.functions_by_vram[function.vram].push_back(first_function + k);
    }
    r.p += std::uint64_t{function_count} * 8;

    section.relocs.resize(reloc_count);
    for (std::size_t i = 0; i < reloc_count; i++) {
        const std::uint8_t* record = r.data + r.p + 16 * i;
        SymbolReloc& reloc = section.relocs[i];
        reloc.address = section.vram + field(record, 0);
        reloc.type = record[4];
        const std::uint32_t target = field(record, 2);
        const std::uint32_t target_section = field(record, 3);
        if (target_section == 0xFFFFFFFE || target_section == 0xFFFFFFFD) {
            reloc.target_section = target_section == 0xFFFFFFFE ? import_section : event_section;
            reloc.target_section_offset = 0;
            reloc.symbol_index = target;
            reloc.reference = true;
        } else if ((target_section & 0x80000000u) != 0) {
            const std::uint32_t local = target_section & 0xFFFF;
            if (local >= section_count) {
                std::printf("Reloc %zu in section %zu references local section %u, but only %zu exist\n", i, s,
                            local, section_count);
                return false;
            }
            reloc.target_section = static_cast<std::uint16_t>(local);
            reloc.target_section_offset = target;
            reloc.reference = false;
        } else {
            auto found = sections_by_rom.find(target_section);
            if (found == sections_by_rom.end()) {
                std::printf("Reloc %zu in section %zu has a target section vrom (%08X) that doesn't match any "
                            "original section\n",
                            i, s, target_section);
                return false;
            }
            reloc.target_section = found->second;
            reloc.target_section_offset = target;
            reloc.reference = true;
        }
    }
    r.p += std::uint64_t{reloc_count} * 16;
    std::stable_sort(section.relocs.begin(), section.relocs.end(),
                     [](const SymbolReloc& a, const SymbolReloc& b) { return a.address < b.address; });
    return true;
}

// The body without the function words; `word_counts` gets each function's word count.
bool parse_v1(const std::uint8_t* syms, std::size_t syms_size, const SectionsByRom& sections_by_rom,
              SymbolContext& context, std::vector<std::uint32_t>& word_counts) {
    if (syms_size < header_size) {
        return false;
    }
    Header h{};
    std::uint32_t* fields[] = {&h.sections,  &h.dependencies, &h.imports, &h.dependency_events, &h.replacements,
                               &h.exports,   &h.callbacks,    &h.events,  &h.hooks,             &h.string_size};
    for (int i = 0; i < 10; i++) {
        *fields[i] = read_u32(syms + 12 + 4 * i);
    }
    if ((h.string_size & 3) != 0) {
        std::printf("String data size of %zu is not a multiple of 4\n", static_cast<std::size_t>(h.string_size));
        return false;
    }
    if (syms_size < header_size + std::uint64_t{h.string_size}) {
        return false;
    }
    Reader r{syms, syms_size, h.string_size, header_size + h.string_size};

    if (r.fits(h.sections, 28)) {
        context.sections.reserve(h.sections);
    }
    word_counts.clear();
    for (std::size_t s = 0; s < h.sections; s++) {
        if (!r.fits(1, 28)) {
            return false;
        }
        context.sections.emplace_back();
        if (!read_section(r, s, h.sections, sections_by_rom, context, word_counts)) {
            return false;
        }
    }

    std::string name;
    if (r.fits(h.dependencies, 12)) context.dependency_names.reserve(h.dependencies);
    if (!r.block(h.dependencies, 12, "Failed to read dependencies (count: %zu)\n",
                 [&](std::size_t i, const std::uint8_t* at) {
                     if (!r.name("Dependency", i, at + 4, name)) return false;
                     context.add_dependency(name);
                     return true;
                 })) {
        return false;
    }
    if (r.fits(h.imports, 12)) context.imports.reserve(h.imports);
    if (!r.block(h.imports, 12, "Failed to read imports (count: %zu)\n", [&](std::size_t i, const std::uint8_t* at) {
            if (!r.name("Import", i, at, name)) return false;
            const std::uint32_t dependency = field(at, 2);
            if (dependency >= context.dependency_names.size()) {
                std::printf("Import %zu belongs to dependency %u, but only %zu dependencies were specified\n", i,
                            dependency, context.dependency_names.size());
                return false;
            }
            context.add_import(name, dependency);
            return true;
        })) {
        return false;
    }
    if (r.fits(h.dependency_events, 12)) context.dependency_events.reserve(h.dependency_events);
    if (!r.block(h.dependency_events, 12, "Failed to read dependency events (count: %zu)\n",
                 [&](std::size_t i, const std::uint8_t* at) {
                     if (!r.name("Dependency event", i, at, name)) return false;
                     std::uint64_t index = 0;
                     return context.add_dependency_event(name, field(at, 2), index);
                 })) {
        return false;
    }
    const std::size_t function_count = context.functions.size();
    auto function_index_ok = [&](const char* kind, std::size_t i, std::uint32_t index) {
        if (index >= function_count) {
            std::printf("%s %zu has a function index of %u, but the symbol file only has %zu functions\n", kind, i,
                        index, function_count);
            return false;
        }
        return true;
    };
    if (r.fits(h.replacements, 16)) context.replacements.reserve(h.replacements);
    if (!r.block(h.replacements, 16, "Failed to read replacements (count: %zu)\n",
                 [&](std::size_t i, const std::uint8_t* at) {
                     if (!function_index_ok("Replacement", i, field(at, 0))) return false;
                     context.replacements.push_back({field(at, 0), field(at, 1), field(at, 2), field(at, 3)});
                     return true;
                 })) {
        return false;
    }
    if (r.fits(h.exports, 12)) context.exports.reserve(h.exports);
    if (!r.block(h.exports, 12, "Failed to read exports (count: %zu)\n", [&](std::size_t i, const std::uint8_t* at) {
            const std::uint32_t index = field(at, 0);
            if (!function_index_ok("Export", i, index) || !r.name("Export", i, at + 4, name)) return false;
            SymbolFunction& function = context.functions[index];
            if (!function.name.empty()) {
                std::printf("Function %u is exported twice (%s and %s)\n", index, function.name.c_str(),
                            name.c_str());
                return false;
            }
            context.exports.push_back(index);
            function.name = name;
            return true;
        })) {
        return false;
    }
    if (r.fits(h.callbacks, 8)) context.callbacks.reserve(h.callbacks);
    if (!r.block(h.callbacks, 8, "Failed to read callbacks (count: %zu)\n", [&](std::size_t i, const std::uint8_t* at) {
            const std::uint32_t event = field(at, 0);
            const std::uint32_t function = field(at, 1);
            if (event >= context.dependency_events.size()) {
                std::printf("Callback %zu is connected to dependency event %u, but only %zu dependency events were "
                            "specified\n",
                            i, event, context.dependency_events.size());
                return false;
            }
            if (function >= function_count) {
                std::printf("Callback %zu uses function %u, but only %zu functions were specified\n", i, function,
                            function_count);
                return false;
            }
            return context.add_callback(event, function);
        })) {
        return false;
    }
    if (r.fits(h.events, 8)) context.events.reserve(h.events);
    if (!r.block(h.events, 8, "Failed to read events (count: %zu)\n", [&](std::size_t i, const std::uint8_t* at) {
            if (!r.name("Event", i, at, name)) return false;
            context.add_event(name);
            return true;
        })) {
        return false;
    }
    if (r.fits(h.hooks, 16)) context.hooks.reserve(h.hooks);
    if (!r.block(h.hooks, 16, "Failed to read hooks (count: %zu)\n", [&](std::size_t i, const std::uint8_t* at) {
            if (!function_index_ok("Hook", i, field(at, 0))) return false;
            context.hooks.push_back({field(at, 0), field(at, 1), field(at, 2), field(at, 3)});
            return true;
        })) {
        return false;
    }
    return r.p == r.size;
}

} // namespace

bool read_symbol_file_v1(const std::uint8_t* syms, std::size_t syms_size, const SectionsByRom& sections_by_rom,
                         SymbolContext& context) {
    std::vector<std::uint32_t> word_counts;
    if (!parse_v1(syms, syms_size, sections_by_rom, context, word_counts)) {
        return false;
    }
    for (std::size_t i = 0; i < context.functions.size(); i++) {
        context.functions[i].words.assign(word_counts[i], 0);
    }
    return true;
}

SymbolFileStatus read_symbol_file(const std::uint8_t* syms, std::size_t syms_size, const std::uint8_t* binary,
                                  std::size_t binary_size, const SectionsByRom& sections_by_rom,
                                  SymbolContext& context) {
    context = SymbolContext{};
    if (syms_size < 12 || std::memcmp(syms, magic, sizeof(magic)) != 0) {
        return SymbolFileStatus::bad_magic;
    }
    if (read_u32(syms + 8) != 1) {
        return SymbolFileStatus::bad_version;
    }
    std::vector<std::uint32_t> word_counts;
    if (!parse_v1(syms, syms_size, sections_by_rom, context, word_counts)) {
        context = SymbolContext{};
        return SymbolFileStatus::bad_contents;
    }
    const std::uint64_t binary_end = binary_size;
    bool outside = false;
    for (const SymbolSection& section : context.sections) {
        outside = outside || std::uint64_t{section.rom} + section.size > binary_end;
    }
    // Functions of one mod never share bytes: more words in all than the binary holds
    // would only be a way to make the reader allocate without bound.
    std::uint64_t total_bytes = 0;
    for (std::size_t i = 0; i < context.functions.size() && !outside; i++) {
        const std::uint64_t bytes = 4 * std::uint64_t{word_counts[i]};
        total_bytes += bytes;
        outside = context.functions[i].rom + bytes > binary_end || total_bytes > binary_end;
    }
    if (outside) {
        context = SymbolContext{};
        return SymbolFileStatus::code_outside_binary;
    }
    for (std::size_t i = 0; i < context.functions.size(); i++) {
        SymbolFunction& function = context.functions[i];
        function.words.resize(word_counts[i]);
        for (std::size_t w = 0; w < word_counts[i]; w++) {
            function.words[w] = read_u32(binary + function.rom + 4 * w);
        }
    }
    return SymbolFileStatus::ok;
}

} // namespace N64Velkor
