// Placing mod sections in RDRAM: addresses, bss, relocations, and mods that do not fit.
#include "mod_link_support.h"

#include <gtest/gtest.h>

using namespace velkor::mods;
using namespace velkor::mods::link_test;

namespace {

// Address at which the first section of the first mod is expected; the other addresses in these
// tests are counted from it.
constexpr uint32_t start = 0x81000000;

// rom is the section's offset in the mod's binary and vram the address it was linked at, which
// differs from where the loader places it.
Section data_section(uint32_t rom, uint32_t vram, uint32_t size, uint32_t bss = 0) {
    Section section;
    section.rom = rom;
    section.vram = vram;
    section.size = size;
    section.bss_size = bss;
    return section;
}

// Writes the highest byte first, so 0x80402004 is stored as 80 40 20 04. at() throws if the word
// would pass the end of the binary.
void put_be32(std::vector<uint8_t>& binary, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) binary.at(at + i) = uint8_t(value >> (24 - 8 * i));
}

TEST(ModPlacement, SectionsFollowEachOtherAlignedWithGapsAndAcrossMods) {
    Loader loader;
    // Three sections: 16 bytes with a pointer into the third, an empty one, and 8 bytes
    // followed by 0x20 bytes of bss.
    CodeMod first{"first"};
    first.binary.assign(0x18, 0);
    // The bytes run from A0 to B7, so each word read back later tells which offset of the binary
    // it came from.
    for (uint32_t i = 0; i < 0x18; ++i) first.binary[i] = uint8_t(0xA0 + i);
    // Points 4 bytes into the third section at its linked address. That section lands at
    // 0x81000810, so after relocation the word must read 0x81000814.
    put_be32(first.binary, 4, 0x80402004);
    Section code = data_section(0, 0x80400000, 0x10);
    code.relocs = {{4, 2, 4, 0x80000002}};
    first.syms.sections = {code, data_section(0x10, 0x80401000, 0), data_section(0x10, 0x80402000, 8, 0x20)};
    write_folder_mod(loader.mods(), first, "a_first");
    CodeMod second{"second"};
    second.binary = {0x12, 0x34, 0x56, 0x78};
    second.syms.sections = {data_section(0, 0x80500000, 4)};
    write_folder_mod(loader.mods(), second, "b_second");
    // Fills the bytes where the bss will lie, right after the 8 data bytes at 0x81000810. Without
    // this, zeroes found there could simply be untouched memory.
    for (uint32_t vram = 0x81000818; vram < 0x81000838; ++vram) velkor::store_u8(loader.rdram.data(), vram, 0xEE);

    uint32_t used = 0;
    ASSERT_EQ(Loader::describe(loader.load(used)), "");

    // 0x81000000 + 0x10 -> 0x81000410 (empty, + 1024) -> 0x81000810; + 0x28 -> 0x81000c40.
    EXPECT_EQ(loader.rdram.word(start), 0xA0A1A2A3u);
    EXPECT_EQ(loader.rdram.word(start + 0x0C), 0xACADAEAFu);
    EXPECT_EQ(loader.rdram.word(0x81000810), 0xB0B1B2B3u);
    EXPECT_EQ(loader.rdram.word(0x81000814), 0xB4B5B6B7u);
    for (uint32_t vram = 0x81000818; vram < 0x81000838; ++vram) EXPECT_EQ(loader.rdram.byte(vram), 0) << std::hex << vram;
    // The relocated pointer, byte by byte as the game reads it.
    const uint8_t pointer[] = {0x81, 0x00, 0x08, 0x14};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(loader.rdram.byte(start + 4 + i), pointer[i]);
    EXPECT_EQ(loader.rdram.word(0x81000c40), 0x12345678u) << "the second mod starts where the first ended";
    // The second mod's 4 bytes end at 0xc44; adding the 1024-byte gap gives 0x1044, rounded up to
    // a multiple of 16 is 0x1050.
    EXPECT_EQ(used, 0xc40u + 0x410u);
}

struct BadPlacement {
    const char* what;
    Section section;
    const char* error;
};

TEST(ModPlacement, BadSectionsFailAndNothingIsWritten) {
    const char* parse = "Failed to parse mod symbol file";
    const char* fit = "Code mod loading internal error:mod code does not fit in RDRAM";
    Section outside_reloc = data_section(4, 0x80410000, 8);
    outside_reloc.relocs = {{8, 2, 0, 0x80000000}};
    Section fixed_low = data_section(4, 0x7FFFFFF0, 4);
    fixed_low.flags = 3;
    // The data ends exactly at 0xA0000000, so it is the 4 bytes of bss that cross the limit; a
    // check of the data size alone would let it pass.
    Section fixed_high = data_section(4, 0x9FFFFFFC, 4, 4);
    fixed_high.flags = 3;
    // Free space runs from 0x81000000 to 0xA0000000, 0x1F000000 bytes, and the first section with
    // its gap already uses 0x410. In the last case adding the size to 0x81000410 in 32 bits gives
    // 0x81000404, which would look as if it fitted.
    const BadPlacement cases[] = {
        {"bytes past the binary", data_section(4, 0x80410000, 0x10), parse},
        {"a relocated word outside its section", outside_reloc, parse},
        {"a fixed section below RDRAM", fixed_low, parse},
        {"a fixed section past RDRAM", fixed_high, parse},
        {"larger than what is left", data_section(4, 0x80410000, 4, 0x1F000000 - 0x400), fit},
        {"a size that wraps in 32 bits", data_section(4, 0x80410000, 4, 0xFFFFFFF0), fit},
    };
    for (const BadPlacement& c : cases) {
        SCOPED_TRACE(c.what);
        Loader loader;
        CodeMod mod{"bad"};
        mod.binary = {1, 2, 3, 4, 5, 6, 7, 8};
        mod.syms.sections = {data_section(0, 0x80400000, 4), c.section};
        write_folder_mod(loader.mods(), mod, "bad");
        // Set to a value that no failed load may leave behind, so the reset to 0 is visible.
        uint32_t used = 7;
        EXPECT_EQ(Loader::describe(loader.load(used)), std::string("bad: Failed to load mod code (") + c.error + ")\n");
        EXPECT_EQ(used, 0u);
        // Sections are checked before any is copied; otherwise this word would read 0x01020304.
        EXPECT_EQ(loader.rdram.word(start), 0u) << "the good first section is not written either";
    }
}

} // namespace
