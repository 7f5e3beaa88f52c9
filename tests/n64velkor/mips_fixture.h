// MIPS test fixtures: assembly sources assembled and linked at test time, converted into the
// "mod_syms.bin" and "mod_binary.bin" of a mod.
//
// Sections of the mod (.text, .rodata, .data, .bss) are linked from `vram` on. Symbols outside
// the mod are defined by the linker script: imports at 0x8E000000 + 4k, the mod's events at
// 0x8D000000 + 4k, game functions at their real vrams. Relocations are read from the linked
// words (REL addends, %hi/%lo pairs combined); a target inside a mod section is local, the rest
// are looked up among those symbols.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "mipsdec/decoder.h"
#include "symbol_file_builder.h"

namespace mips_fixture {

// Symbols outside the mod need some address to link against, and the step of 4 lets convert
// recover the index: import 3 sits at 0x8E00000C, and 0xC / 4 is 3. Both ranges share their top
// four bits with the default vram, because a jal reaches only targets in its own 256 MB region.
// Neither range may overlap the mod's sections, which convert looks up first.
inline constexpr std::uint32_t import_marker = 0x8E000000;
inline constexpr std::uint32_t event_marker = 0x8D000000;

/// A game function the mod calls: its name, section (rom, vram) and vram.
struct GameSymbol {
    std::string name;
    // The rom identifies the section in a relocation, while the section's vram turns the symbol's
    // address into an offset within it.
    std::uint32_t section_rom = 0;
    std::uint32_t section_vram = 0;
    std::uint32_t vram = 0;
};

struct ModSource {
    // Not explicit, so a plain std::string with the assembly text can be passed where a ModSource
    // is expected.
    ModSource(std::string text) : assembly(std::move(text)) {}

    std::string assembly;                 ///< after the common prelude (noreorder, gp=64, fn/endfn macros)
    std::uint32_t vram = 0x80002000;      ///< where the sections are linked
    std::vector<std::string> imports;     ///< import k is named imports[k], of dependency "dep"
    std::vector<std::string> events;      ///< the mod's own events
    std::vector<GameSymbol> game_symbols;
    std::vector<std::vector<std::uint32_t>> replacements; ///< four words each, as the symbol file holds them
};

struct ModFiles {
    std::vector<std::uint8_t> syms;
    std::vector<std::uint8_t> binary;
};

// With noreorder the assembler leaves branch delay slots as written, and gp=64 permits 64-bit
// register instructions under the 32-bit ABI. The fn and endfn macros set the symbol type and size
// that convert reads back, so a label defined without them yields no function and no export.
inline const char* prelude() {
    return ".set noreorder\n.set gp=64\n"
           ".macro fn name\n  .globl \\name\n  .type \\name, @function\n\\name:\n.endm\n"
           ".macro endfn name\n  .size \\name, . - \\name\n.endm\n";
}

namespace detail {

// A file that cannot be opened gives an empty vector rather than an error; for the ELF file, the
// bounds-checked reads in the Elf constructor then throw.
inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture is built big-endian, so fields are assembled byte by byte independently of the host.
// A read past the end throws std::out_of_range through at().
inline std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) | (std::uint32_t{b.at(at + 2)} << 8) |
           b.at(at + 3);
}
inline std::uint16_t be16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>((b.at(at) << 8) | b.at(at + 1));
}

// The fields follow the order of an ELF32 section header; the two last header words, alignment and
// entry size, are not kept.
struct ElfSection {
    std::string name;
    std::uint32_t type, flags, addr, offset, size, link, info;
};

struct Elf {
    std::vector<std::uint8_t> bytes;
    std::vector<ElfSection> sections;

    // The fixed offsets are those of the ELF32 file header: section header table position, entry
    // size, entry count and index of the section name table.
    explicit Elf(std::vector<std::uint8_t> data) : bytes(std::move(data)) {
        const std::uint32_t shoff = be32(bytes, 0x20);
        const std::uint16_t shentsize = be16(bytes, 0x2E), shnum = be16(bytes, 0x30), shstrndx = be16(bytes, 0x32);
        for (std::uint16_t i = 0; i < shnum; ++i) {
            const std::size_t h = shoff + std::size_t{i} * shentsize;
            sections.push_back({"", be32(bytes, h + 4), be32(bytes, h + 8), be32(bytes, h + 12), be32(bytes, h + 16),
                                be32(bytes, h + 20), be32(bytes, h + 24), be32(bytes, h + 28)});
            // A name is an offset into the name table, whose own header may not have been read
            // yet, so the offset is parked here as decimal text until every header is known.
            sections.back().name = std::to_string(be32(bytes, h)); // resolved below
        }
        const ElfSection& names = sections.at(shstrndx);
        for (ElfSection& s : sections) s.name = string_at(names, static_cast<std::uint32_t>(std::stoul(s.name)));
    }
    // The string runs from the given offset to the next NUL byte, as ELF string tables store them.
    std::string string_at(const ElfSection& table, std::uint32_t offset) const {
        return reinterpret_cast<const char*>(bytes.data() + table.offset + offset);
    }
    /// The linked word at vram `address` of section `s`.
    std::uint32_t word(const ElfSection& s, std::uint32_t address) const { return be32(bytes, s.offset + address - s.addr); }
};

// The command goes through the shell, which is what makes the redirections to the log work;
// callers only distinguish zero from nonzero.
inline int run(const std::string& command) { return std::system(command.c_str()); }

} // namespace detail

/// Assembles and links `source`; throws std::runtime_error with the tools' output on failure.
inline detail::Elf assemble(const ModSource& source) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/mips_fixture_XXXXXX";
    const char* dir_name = mkdtemp(pattern);
    if (!dir_name) throw std::runtime_error("no temporary folder");
    const std::filesystem::path dir(dir_name);
    {
        // The enclosing block closes the script stream, flushing it to disk before the linker
        // reads it.
        std::ofstream(dir / "mod.s") << prelude() << source.assembly << "\n";
        std::ofstream script(dir / "mod.ld");
        // std::hex stays in effect on the stream, so the symbol addresses written further down are
        // hexadecimal too. The discard list drops sections the toolchain adds by itself; some of
        // them are allocated and would otherwise be taken for sections of the mod.
        script << "SECTIONS {\n  . = 0x" << std::hex << source.vram << ";\n"
               << "  .text : { *(.text) }\n  . = ALIGN(16);\n  .rodata : { *(.rodata*) }\n  . = ALIGN(16);\n"
               << "  .data : { *(.data) }\n  . = ALIGN(16);\n  .bss : { *(.bss) *(COMMON) }\n"
               << "  /DISCARD/ : { *(.reginfo) *(.MIPS.abiflags) *(.pdr) *(.gnu.attributes) *(.mdebug*) *(.comment) }\n}\n";
        // Defining the symbols here lets the link succeed without any object providing them. The
        // position in the list is the import's index, so reordering the list changes the
        // relocations.
        for (std::size_t k = 0; k < source.imports.size(); ++k)
            script << source.imports[k] << " = 0x" << import_marker + 4 * k << ";\n";
        for (std::size_t k = 0; k < source.events.size(); ++k)
            script << source.events[k] << " = 0x" << event_marker + 4 * k << ";\n";
        for (const GameSymbol& g : source.game_symbols) script << g.name << " = 0x" << g.vram << ";\n";
    }
    const std::string d = dir.string();
    const std::string log = d + "/log.txt";
    // The option -G 0 keeps data out of the small-data area, whose gp-relative relocations convert
    // would reject. The 32-bit ABI gives REL relocations, with addends held in the patched words.
    const int as = detail::run(std::string(VELKOR_MIPS_AS) + " -march=vr4300 -mabi=32 -EB -G 0 -o " + d + "/mod.o " +
                               d + "/mod.s > " + log + " 2>&1");
    // Without --emit-relocs the linked file would carry no relocation sections and convert would
    // record none. The link is skipped when assembling failed, and its output is appended so that
    // the assembler's messages survive.
    const int ld = as != 0 ? -1
                           : detail::run(std::string(VELKOR_MIPS_LD) + " -EB --emit-relocs -T " + d + "/mod.ld -o " + d +
                                         "/mod.elf " + d + "/mod.o >> " + log + " 2>&1");
    if (as != 0 || ld != 0) {
        // The log has to be read before its folder is removed.
        const std::vector<std::uint8_t> text = detail::read_file(log);
        std::filesystem::remove_all(dir);
        throw std::runtime_error("assembling the fixture failed: " + std::string(text.begin(), text.end()));
    }
    // Elf holds its own copy of the file's bytes, so the folder can be deleted afterwards.
    detail::Elf elf(detail::read_file(dir / "mod.elf"));
    std::filesystem::remove_all(dir);
    return elf;
}

/// Converts a linked fixture into the mod's two files.
inline ModFiles convert(const ModSource& source, const detail::Elf& elf) {
    // ELF constants: alloc is a bit of the section flags, while the other three are values of the
    // section type.
    constexpr std::uint32_t alloc = 2, nobits = 8, rel = 9, symtab = 2;
    symbol_file_test::Builder builder;
    ModFiles files;
    // Symbols and relocations name a section by its ELF index, whereas the symbol file counts only
    // the sections kept below.
    std::map<std::size_t, std::size_t> mod_index; // ELF section index -> mod section index
    for (std::size_t i = 0; i < elf.sections.size(); ++i) {
        const detail::ElfSection& s = elf.sections[i];
        // Empty sections get no index, so a linked .data with nothing in it does not shift the
        // numbering of those after it.
        if (!(s.flags & alloc) || s.size == 0) continue;
        symbol_file_test::Section section;
        // The rom of a section is its offset in the binary, taken before its bytes are appended. A
        // .bss section gets the current end and adds nothing.
        section.rom = static_cast<std::uint32_t>(files.binary.size());
        section.vram = s.addr;
        if (s.type == nobits) {
            section.bss_size = s.size;
        } else {
            section.size = s.size;
            // Padding after the copy keeps the next rom a multiple of 4 without counting in the
            // size: a 6-byte section takes 8 bytes of the binary but still records 6.
            files.binary.insert(files.binary.end(), elf.bytes.begin() + s.offset, elf.bytes.begin() + s.offset + s.size);
            while (files.binary.size() % 4) files.binary.push_back(0);
        }
        mod_index[i] = builder.sections.size();
        builder.sections.push_back(section);
    }

    // Functions from the FUNC symbols, each exported under its name; every ld and sd of the
    // source must still be one instruction.
    struct Function {
        std::uint32_t offset, size;
        std::string name;
    };
    std::vector<std::vector<Function>> functions(builder.sections.size());
    for (const detail::ElfSection& table : elf.sections) {
        if (table.type != symtab) continue;
        const detail::ElfSection& strings = elf.sections.at(table.link);
        // Each ELF32 symbol is 16 bytes: name, value and size as words, then info, other and a
        // 16-bit section index.
        for (std::uint32_t at = table.offset; at < table.offset + table.size; at += 16) {
            const std::uint32_t value = detail::be32(elf.bytes, at + 4), size = detail::be32(elf.bytes, at + 8);
            const std::uint8_t info = elf.bytes.at(at + 12);
            const std::uint16_t shndx = detail::be16(elf.bytes, at + 14);
            // The low four bits of info are the symbol type, and 2 means function. The section
            // test drops symbols that lie in no kept section, such as the absolute ones defined by
            // the linker script.
            if ((info & 0xF) != 2 || !mod_index.count(shndx)) continue;
            const std::size_t index = mod_index[shndx];
            functions[index].push_back({value - builder.sections[index].vram, size,
                                        elf.string_at(strings, detail::be32(elf.bytes, at))});
        }
    }
    // Functions in address order; their indices run over the sections in order.
    std::uint32_t function_count = 0;
    for (std::size_t index = 0; index < functions.size(); ++index) {
        // The symbol table need not be in address order, so sorting has to come before indices are
        // handed out; an export refers to its function by that index. If the first section has
        // three functions, the first one of the next section gets index 3.
        std::sort(functions[index].begin(), functions[index].end(),
                  [](const Function& a, const Function& b) { return a.offset < b.offset; });
        for (const Function& f : functions[index]) {
            builder.sections[index].functions.emplace_back(f.offset, f.size);
            builder.exports.push_back({builder.name(f.name), function_count++});
        }
    }
    // An instruction is counted only when it starts its line and a single space follows the
    // mnemonic. One written after a label on the same line, or followed by a tab, is missed here
    // but still found in the linked words, and the mismatch throws.
    std::size_t wide_in_source = 0, wide_linked = 0;
    for (std::istringstream lines(source.assembly); !lines.eof();) {
        std::string word;
        std::getline(lines, word);
        const std::size_t first = word.find_first_not_of(" \t");
        if (first != std::string::npos && (word.compare(first, 3, "ld ") == 0 || word.compare(first, 3, "sd ") == 0))
            ++wide_in_source;
    }
    for (const auto& [elf_index, index] : mod_index) {
        const detail::ElfSection& s = elf.sections[elf_index];
        // Only code is decoded, since a data word could happen to look like one of these
        // instructions.
        if (s.name != ".text") continue;
        for (std::uint32_t a = s.addr; a < s.addr + s.size; a += 4) {
            const mipsdec::InstrId id = mipsdec::decode_id(elf.word(s, a));
            wide_linked += id == mipsdec::InstrId::ld || id == mipsdec::InstrId::sd;
        }
    }
    if (wide_in_source != wide_linked) throw std::runtime_error("an ld or sd of the fixture was split");

    // Turns a linked address into the pair a relocation stores. For a local target the field is
    // the section index with the top bit set and the target is an offset; two reserved values mark
    // imports and events, whose target is an index; for a game function the field is its section's
    // rom.
    auto target_of = [&](std::uint32_t address, std::uint32_t& target, std::uint32_t& section_field) {
        for (const auto& [elf_index, index] : mod_index) {
            const symbol_file_test::Section& s = builder.sections[index];
            // The end is exclusive, so a label placed right after a section's last byte does not
            // belong to it. One of the two sizes is always zero here, and adding both covers .bss
            // as well.
            if (address >= s.vram && address < s.vram + s.size + s.bss_size) {
                section_field = 0x80000000u | static_cast<std::uint32_t>(index);
                target = address - s.vram;
                return;
            }
        }
        // The subtraction is unsigned, so an address below the marker wraps to a huge value and
        // one comparison checks both bounds. With two imports only differences 0 to 7 pass, while
        // 0x8D000004 gives 0xFF000004 and fails.
        if (address - import_marker < 4 * source.imports.size()) {
            section_field = 0xFFFFFFFE;
            target = (address - import_marker) / 4;
            return;
        }
        if (address - event_marker < 4 * source.events.size()) {
            section_field = 0xFFFFFFFD;
            target = (address - event_marker) / 4;
            return;
        }
        // The match is exact: a reference to a game symbol plus an offset is not found and ends in
        // the exception below.
        for (const GameSymbol& g : source.game_symbols)
            if (g.vram == address) {
                section_field = g.section_rom;
                target = address - g.section_vram;
                return;
            }
        throw std::runtime_error("relocation to an unknown address");
    };

    for (const detail::ElfSection& r : elf.sections) {
        // For a relocation section, info is the index of the section it patches; those patching a
        // section that was not kept are skipped.
        if (r.type != rel || !mod_index.count(r.info)) continue;
        const detail::ElfSection& patched = elf.sections[r.info];
        symbol_file_test::Section& section = builder.sections[mod_index[r.info]];
        const std::size_t count = r.size / 8;
        // A REL entry is two words, the offset and the info, whose low byte is the type and whose
        // upper 24 bits are the symbol index.
        auto entry = [&](std::size_t k, std::uint32_t& offset, std::uint32_t& info) {
            offset = detail::be32(elf.bytes, r.offset + 8 * k);
            info = detail::be32(elf.bytes, r.offset + 8 * k + 4);
        };
        for (std::size_t k = 0; k < count; ++k) {
            std::uint32_t offset, info;
            entry(k, offset, info);
            const std::uint8_t type = static_cast<std::uint8_t>(info);
            if (type == 10) continue; // R_MIPS_PC16: relative, resolved by the linker
            // The offset in the linked file is a vram, which is why it is passed to word()
            // directly and made relative to the section only when the relocation is stored.
            const std::uint32_t word = elf.word(patched, offset);
            std::uint32_t address = 0;
            // The processor sign-extends the low half, so the high half was rounded up to
            // compensate. For 0x8000A000 the halves are 0x8001 and 0xA000, and 0x80010000 +
            // 0xFFFFA000 gives the address back modulo 2^32.
            auto pair_low = [&](std::uint32_t lo_word) { return static_cast<std::uint32_t>(static_cast<std::int16_t>(lo_word)); };
            switch (type) {
            case 2: address = word; break;
            // A jump holds 26 bits of word address and takes the top four bits from the address of
            // its delay slot. The word 0x0C000810 at 0x80002000 therefore targets 0x80002040.
            case 4: address = ((offset + 4) & 0xF0000000u) | ((word & 0x03FFFFFFu) << 2); break;
            // The high half alone is ambiguous because of the rounding, so the full address needs
            // its partner. Comparing the upper bits of info makes sure both belong to the same
            // symbol.
            case 5: { // the next LO16 of the same symbol
                std::size_t j = k + 1;
                std::uint32_t o2 = 0, i2 = 0;
                for (; j < count; ++j) {
                    entry(j, o2, i2);
                    if ((i2 & 0xFF) == 6 && (i2 >> 8) == (info >> 8)) break;
                }
                if (j == count) throw std::runtime_error("R_MIPS_HI16 without R_MIPS_LO16");
                address = (word << 16) + pair_low(elf.word(patched, o2));
                break;
            }
            // Searching backwards lets several low halves share one high half. For the first entry
            // the loop body never runs, and the missing partner is reported.
            case 6: { // the last HI16 of the same symbol before it
                std::size_t j = k;
                std::uint32_t o2 = 0, i2 = 0;
                bool found = false;
                while (j-- > 0) {
                    entry(j, o2, i2);
                    if ((i2 & 0xFF) == 5 && (i2 >> 8) == (info >> 8)) {
                        found = true;
                        break;
                    }
                }
                if (!found) throw std::runtime_error("R_MIPS_LO16 without R_MIPS_HI16");
                address = (elf.word(patched, o2) << 16) + pair_low(word);
                break;
            }
            default: throw std::runtime_error("unexpected relocation type " + std::to_string(type));
            }
            std::uint32_t target = 0, section_field = 0;
            target_of(address, target, section_field);
            // The type is stored unchanged, next to the offset of the patched word within its own
            // section.
            section.relocs.push_back({offset - section.vram, type, target, section_field});
        }
    }

    // The relocations above already hold positions in the source's import and event lists, so both
    // must be added in that same order.
    if (!source.imports.empty()) builder.dependencies = {builder.name("dep")};
    for (const std::string& name : source.imports) builder.imports.push_back({builder.name(name), 0});
    for (const std::string& name : source.events) builder.events.push_back(builder.name(name));
    builder.replacements = source.replacements;
    files.syms = builder.build();
    return files;
}

/// Game sections by rom for the reader: each section rom of the game symbols, numbered in
/// order of first appearance.
inline std::unordered_map<std::uint32_t, std::uint16_t> game_sections_by_rom(const ModSource& source) {
    std::unordered_map<std::uint32_t, std::uint16_t> sections;
    // emplace leaves an existing key alone, so a repeated rom keeps its first number: roms 0x1000,
    // 0x2000, 0x1000 give 0 and 1, and the third changes nothing.
    for (const GameSymbol& g : source.game_symbols)
        sections.emplace(g.section_rom, static_cast<std::uint16_t>(sections.size()));
    return sections;
}

/// Assembles, links and converts a fixture.
inline ModFiles build_mod(const ModSource& source) { return convert(source, assemble(source)); }

} // namespace mips_fixture
