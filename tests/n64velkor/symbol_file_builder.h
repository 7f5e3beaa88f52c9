#pragma once
// Builds "mod_syms.bin" files at test time, and remembers where each block starts.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace symbol_file_test {

struct Name {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};

struct Section {
    std::uint32_t flags = 0, rom = 0, vram = 0, size = 0, bss_size = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> functions; // offset, size
    struct Reloc {
        std::uint32_t offset;
        std::uint8_t type;
        std::uint32_t target;
        std::uint32_t target_section;
    };
    std::vector<Reloc> relocs;
};

struct NamedIndex { // imports, dependency events, exports: a name and an index
    Name name;
    std::uint32_t index = 0;
};

struct Builder {
    std::string strings;
    std::vector<Section> sections;
    std::vector<Name> dependencies;
    std::vector<NamedIndex> imports, dependency_events, exports;
    std::vector<std::vector<std::uint32_t>> replacements, hooks; // four words each
    std::vector<std::pair<std::uint32_t, std::uint32_t>> callbacks;
    std::vector<Name> events;
    std::uint32_t version = 1;
    /// Replaces the section count of the header when set.
    std::uint64_t section_count = ~0ull;

    /// Adds a name to the string data.
    Name name(const std::string& text) {
        Name n{static_cast<std::uint32_t>(strings.size()), static_cast<std::uint32_t>(text.size())};
        strings += text;
        return n;
    }

    /// (offset, what the reader prints when the file ends there) for each block boundary.
    std::vector<std::pair<std::size_t, std::string>> boundaries;

    std::vector<std::uint8_t> build() {
        std::vector<std::uint8_t> out;
        boundaries.clear();
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; i++) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        auto mark = [&](const std::string& block, std::size_t count) {
            boundaries.emplace_back(out.size(),
                                    count == 0 ? "" : "Failed to read " + block + " (count: " + std::to_string(count) + ")\n");
        };
        std::string padded = strings;
        padded.resize((padded.size() + 3) & ~std::size_t{3}, '\0');
        for (char c : std::string("N64VSYMS")) out.push_back(static_cast<std::uint8_t>(c));
        u32(version);
        u32(section_count != ~0ull ? static_cast<std::uint32_t>(section_count) : static_cast<std::uint32_t>(sections.size()));
        for (std::size_t n : {dependencies.size(), imports.size(), dependency_events.size(), replacements.size(),
                              exports.size(), callbacks.size(), events.size(), hooks.size(), padded.size()}) {
            u32(static_cast<std::uint32_t>(n));
        }
        boundaries.emplace_back(out.size(), "");
        out.insert(out.end(), padded.begin(), padded.end());
        for (const Section& s : sections) {
            boundaries.emplace_back(out.size(), "");
            for (std::uint32_t v : {s.flags, s.rom, s.vram, s.size, s.bss_size}) u32(v);
            u32(static_cast<std::uint32_t>(s.functions.size()));
            u32(static_cast<std::uint32_t>(s.relocs.size()));
            if (!s.functions.empty()) mark("funcs", s.functions.size());
            for (auto [offset, size] : s.functions) {
                u32(offset);
                u32(size);
            }
            if (!s.relocs.empty()) mark("relocs", s.relocs.size());
            for (const Section::Reloc& r : s.relocs) {
                u32(r.offset);
                out.insert(out.end(), {r.type, 0, 0, 0});
                u32(r.target);
                u32(r.target_section);
            }
        }
        mark("dependencies", dependencies.size());
        for (Name n : dependencies) {
            u32(0);
            u32(n.start);
            u32(n.size);
        }
        auto named = [&](const char* block, const std::vector<NamedIndex>& records, bool index_first) {
            mark(block, records.size());
            for (const NamedIndex& r : records) {
                if (index_first) u32(r.index);
                u32(r.name.start);
                u32(r.name.size);
                if (!index_first) u32(r.index);
            }
        };
        named("imports", imports, false);
        named("dependency events", dependency_events, false);
        mark("replacements", replacements.size());
        for (const auto& r : replacements) for (std::uint32_t v : r) u32(v);
        named("exports", exports, true);
        mark("callbacks", callbacks.size());
        for (auto [event, function] : callbacks) {
            u32(event);
            u32(function);
        }
        mark("events", events.size());
        for (Name n : events) {
            u32(n.start);
            u32(n.size);
        }
        mark("hooks", hooks.size());
        for (const auto& h : hooks) for (std::uint32_t v : h) u32(v);
        return out;
    }
};

// Two sections (the second fixed and globally loaded), three functions (one of size 0),
// one record in every other block and two events of one name.
inline Builder full_file() {
    Builder b;
    Section code{0, 0, 0x80400000, 0x20, 0x10, {{0, 8}, {8, 0}}, {}};
    code.relocs = {{4, 4, 0, 0x80000001}, {0, 5, 3, 0xFFFFFFFD}, {0, 6, 0x10, 0x1000}};
    Section data{3, 0x20, 0x80500000, 0x10, 0, {{0, 0x10}}, {{0, 2, 0, 0xFFFFFFFE}}};
    b.sections = {code, data};
    b.dependencies = {b.name("dep_a")};
    b.imports = {{b.name("imp_f"), 0}};
    b.dependency_events = {{b.name("ev_x"), 0}};
    b.replacements = {{0, 0x1000, 0x80001000, 1}};
    b.exports = {{b.name("export_f"), 2}};
    b.callbacks = {{0, 1}};
    b.events = {b.name("my_ev"), b.name("my_ev")};
    b.hooks = {{1, 0x1000, 0x80001234, 1}};
    return b;
}

} // namespace symbol_file_test
