// The function manifest and the section tables made from it.
#include "gvda/game.h"
#include "gvda/generated.h"
#include "gvda/manifest.h"
#include "velkor/overlays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>

using gvda::manifest::Entry;
using gvda::manifest::Kind;
using gvda::manifest::Segment;

namespace {

// A segment's place in game memory as the half-open range [ram, ram + size), so an address equal
// to ram + size is already outside.
struct SectionBounds {
    Segment segment;
    uint32_t ram;
    uint32_t size;
};
// PatchA ends where PatchB begins: 0x80801000 + 0x1860 = 0x80802860. A change to one size must
// keep that boundary consistent.
constexpr SectionBounds bounds[] = {
    {Segment::Main, 0x80246000, 0xF4580},   {Segment::Engine, 0x80378800, 0x13490},
    {Segment::Menu, 0x8016F000, 0x4A9E0},   {Segment::PatchA, 0x80801000, 0x1860},
    {Segment::PatchB, 0x80802860, 0xDAAC},
};

// Returns a reference into the constant table above, so it stays valid. A segment without a row
// throws, so a new segment needs its row here before its entries can be checked.
const SectionBounds& bounds_of(Segment segment) {
    for (const SectionBounds& b : bounds) {
        if (b.segment == segment) {
            return b;
        }
    }
    throw std::logic_error("segment");
}

} // namespace

TEST(GameManifest, EachTableHoldsTheFunctionsOfItsSubsystems) {
    // Counts of manifest entries by table name; they add up to 4465. The patch table's 151 is the
    // 18 new functions plus the 133 replacements checked below by kind.
    const std::map<std::string, size_t> expected = {
        {"10_patch", 151}, {"11_menu", 584},  {"12_main1", 568}, {"13_main2", 616},         {"14_main3", 589},
        {"15_main4", 598}, {"16_main5", 554}, {"os", 54},        {"17_18_main6_7", 751},
    };
    std::map<std::string, size_t> counts;
    std::map<Kind, size_t> kinds;
    for (const Entry& e : gvda::manifest::entries()) {
        ++counts[e.table];
        ++kinds[e.kind];
    }
    // Comparing whole maps catches a missing table, a wrong count and a table name that is not
    // expected, because operator[] adds a row for any name it meets.
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(kinds[Kind::PatchNew], 18u);
    EXPECT_EQ(kinds[Kind::PatchReplacement], 133u);
    EXPECT_EQ(kinds[Kind::Os], 54u);
}

TEST(GameManifest, AddressesAreUniqueAndInsideTheirSections) {
    std::set<uint32_t> seen;
    std::set<std::string> names;
    for (const Entry& e : gvda::manifest::entries()) {
        // insert().second is false when the value was already there, so the second holder of an
        // address or name is the one reported.
        EXPECT_TRUE(seen.insert(e.vram).second) << std::hex << e.vram;
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        const SectionBounds& b = bounds_of(e.segment);
        // The subtraction is unsigned, so one comparison checks both ends: 4 bytes below the menu
        // segment gives 0xFFFFFFFC, far above its size 0x4A9E0.
        EXPECT_LT(e.vram - b.ram, b.size) << e.name;
        if (e.kind == Kind::Os) {
            EXPECT_EQ(e.size, 0u) << e.name;
        } else {
            EXPECT_GT(e.size, 0u) << e.name;
        }
        // Zero in `replaces` means that the entry replaces nothing, which a replacement must not
        // claim; the name check below relies on the same meaning.
        if (e.kind == Kind::PatchReplacement) {
            EXPECT_NE(e.replaces, 0u) << e.name;
        }
    }
}

TEST(GameManifest, EveryNameTheGameCodeRefersToIsKnown) {
    std::set<std::string> names;
    std::set<uint32_t> addresses;
    for (const Entry& e : gvda::manifest::entries()) {
        names.insert(e.name);
        addresses.insert(e.vram);
        // A replaced function's old address stays valid for callers, so it counts as known beside
        // the patch function's own address.
        if (e.replaces != 0) {
            addresses.insert(e.replaces);
        }
    }
    std::ifstream list(GVDA_MANIFEST_DIR "/referenced_names.txt");
    // Without this stop an unreadable list would give a loop of zero passes, and only the count at
    // the end would notice.
    ASSERT_TRUE(list) << "referenced_names.txt";
    size_t checked = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The address is parsed from the sixth character on, after the five of "func_":
        // func_80248090 gives 0x80248090. Every line that is neither empty nor a '#' comment must
        // have hex digits there, or stoul throws and the test fails.
        ++checked;
        // A name is a function of the manifest, or names the address of an OS
        // replacement, a patch function or a replaced game function.
        const uint32_t vram = static_cast<uint32_t>(std::stoul(line.substr(5), nullptr, 16));
        EXPECT_TRUE(names.count(line) || addresses.count(vram)) << line;
    }
    // A lower bound, so the list may grow, while a truncated list cannot pass just because the few
    // names left in it are known.
    EXPECT_GT(checked, 4400u);
}

TEST(GameSectionTables, EntriesInAddressOrderWithTheSectionCounts) {
    namespace gen = gvda::generated;
    // Fatal checks, since the loops below index the tables with fixed bounds.
    ASSERT_EQ(gen::section_table_size, 3u);
    ASSERT_EQ(gen::patch_section_table_size, 2u);
    // 4447 functions in all: the manifest's 4465 entries less the 18 new patch functions, which
    // have no place in a game section. A replaced function still has its game entry.
    const size_t expected_game[] = {3464, 284, 699};
    const uint32_t expected_index[] = {0, 1, 2};
    for (size_t s = 0; s < 3; ++s) {
        const velkor::SectionTableEntry& section = gen::section_table[s];
        EXPECT_EQ(section.num_funcs, expected_game[s]);
        EXPECT_EQ(section.index, expected_index[s]);
        // Starts at 1 to compare neighbours. Strictly rising offsets also rule out two entries at
        // one address.
        for (size_t i = 1; i < section.num_funcs; ++i) {
            EXPECT_LT(section.funcs[i - 1].offset, section.funcs[i].offset);
        }
        for (size_t i = 0; i < section.num_funcs; ++i) {
            EXPECT_LT(section.funcs[i].offset, section.size);
            ASSERT_NE(section.funcs[i].func, nullptr);
        }
    }
    EXPECT_EQ(gen::patch_section_table[0].num_funcs, 18u);
    EXPECT_EQ(gen::patch_section_table[1].num_funcs, 133u);
    // The second patch section starts in the image right after the 0x1860 bytes of the first.
    EXPECT_EQ(gen::patch_section_table[1].rom_addr, 0x1860u);
}

TEST(GameSectionTables, OsRoutinesHaveNoMipsSize) {
    const velkor::SectionTableEntry& main = gvda::generated::section_table[0];
    for (const Entry& e : gvda::manifest::entries()) {
        if (e.kind != Kind::Os) {
            continue;
        }
        // Searches the main section only, so an OS routine placed in another section would fail as
        // not found.
        bool found = false;
        for (size_t i = 0; i < main.num_funcs; ++i) {
            if (main.ram_addr + main.funcs[i].offset == e.vram) {
                found = true;
                EXPECT_EQ(main.funcs[i].rom_size, 0u) << e.name;
            }
        }
        EXPECT_TRUE(found) << e.name;
    }
}

TEST(GameSectionTables, AReplacedGameFunctionRunsThePatch) {
    namespace gen = gvda::generated;
    namespace ov = velkor::overlays;
    // The order matters: game sections and patches are registered first, then the lookup is
    // initialised, then sections are loaded at their game addresses. The lookups below need all of
    // these steps.
    ov::register_overlays({gen::section_table, gen::section_table_size, gen::num_sections}, {});
    ov::register_patches(gen::patch_data, gen::patch_data_size, gen::patch_section_table,
                         gen::patch_section_table_size);
    ov::init_overlays();
    // Arguments are ROM address, game address and byte count. The count 0x100000 is more than the
    // main section's 0xF4580 bytes, so the section is covered whole. Game addresses are passed as
    // int32_t, hence the casts.
    ov::load_overlays(0x1000, static_cast<int32_t>(0x80246000u), 0x100000);
    ov::load_overlays(0x21F4C0, static_cast<int32_t>(0x8016F000u), 0x4A9E0);
    // func_80248090 is replaced by the patch function at 0x80802C70; the game's entry
    // keeps a size of its own.
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80248090u)), get_function(static_cast<int32_t>(0x80802C70u)));
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80248090u)), &func_80248090_entry) << "through its entry forwarder";
    const auto patched = ov::get_base_patched_funcs();
    // The set of patched functions is keyed by host pointer, so it must hold the forwarder that
    // callers reach, not the body behind it.
    EXPECT_TRUE(patched.contains(reinterpret_cast<uint64_t>(&func_80248090_entry)));
    // The same redirection for a function of the menu segment, which depends on the second load
    // above.
    EXPECT_EQ(get_function(static_cast<int32_t>(0x8017A9E0u)), get_function(static_cast<int32_t>(0x80804DC0u)));
    velkor::FuncEntry entry{};
    // Looks up by section index and offset, here 0x80248090 - 0x80246000 = 0x2090, and so reads
    // the game's own entry rather than the patch's.
    ASSERT_TRUE(ov::get_func_entry_by_section_index(0, 0x80248090u - 0x80246000u, entry));
    EXPECT_GT(entry.rom_size, 0u);
    // The counterpart: a function without a replacement resolves straight to its host function,
    // with no forwarder between.
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80246C10u)), &func_80246C10);
}

TEST(GameSectionTables, EveryEntryHasAHostFunctionOfItsOwn) {
    // No two game functions share host code (mods patch the start of one), and each
    // starts on a 16-byte boundary.
    std::set<velkor_func_t*> seen;
    size_t entries = 0;
    // Walks only the game sections. The patch table names the same forwarders for replaced
    // functions, so adding it to this set would report them as duplicates.
    for (size_t s = 0; s < gvda::generated::section_table_size; ++s) {
        const velkor::SectionTableEntry& section = gvda::generated::section_table[s];
        for (size_t i = 0; i < section.num_funcs; ++i) {
            ++entries;
            EXPECT_TRUE(seen.insert(section.funcs[i].func).second)
                << std::hex << section.ram_addr + section.funcs[i].offset;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(section.funcs[i].func) % 16, 0u)
                << std::hex << section.ram_addr + section.funcs[i].offset;
        }
    }
    EXPECT_EQ(entries, 3464u + 284u + 699u);
}

TEST(PatchForwarders, EveryPatchFunctionIsEnteredByOneJumpToItsBody) {
    namespace gen = gvda::generated;
    // Maps each forwarder to the body it jumps to. emplace refuses a repeated key, so an entry
    // listed twice fails below.
    std::map<velkor_func_t*, velkor_func_t*> body_of;
    for (size_t i = 0; i < gen::num_patch_forwarders; ++i) {
        const velkor::PatchForwarder& forwarder = gen::patch_forwarders[i];
        EXPECT_TRUE(body_of.emplace(forwarder.entry, forwarder.body).second);
        ASSERT_NE(forwarder.entry, forwarder.body);
        const auto* code = reinterpret_cast<const uint8_t*>(forwarder.entry);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(code) % 16, 0u) << "a hook's redirect needs the 16 bytes";
        // Fatal, because the four bytes after the opcode are a displacement only if this is a jmp
        // rel32.
        ASSERT_EQ(code[0], 0xE9) << "jmp rel32, entry " << i;
        int32_t displacement = 0;
        // Copied with memcpy because the displacement starts at byte 1 and is not aligned.
        std::memcpy(&displacement, code + 1, sizeof displacement);
        // The displacement counts from the end of the five-byte jump and is signed: an entry at
        // 0x1000 with displacement 0x2B goes to 0x1030. Widening through intptr_t keeps backward
        // jumps negative.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(code) + 5 + intptr_t(displacement), reinterpret_cast<uintptr_t>(forwarder.body));
    }
    size_t patch_entries = 0;
    for (size_t s = 0; s < gen::patch_section_table_size; ++s) {
        const velkor::SectionTableEntry& section = gen::patch_section_table[s];
        // patch_entries runs on across both sections, giving 18 + 133 = 151.
        for (size_t i = 0; i < section.num_funcs; ++i, ++patch_entries) {
            EXPECT_TRUE(body_of.contains(section.funcs[i].func)) << std::hex << section.ram_addr + section.funcs[i].offset;
        }
    }
    EXPECT_EQ(patch_entries, 151u);
    EXPECT_EQ(body_of.size(), 151u);
    // A replacement and a new patch function: their callee slots name the forwarders too.
    EXPECT_EQ(gvda::callee_slots[gvda::fn::func_80248090], &func_80248090_entry);
    // operator[] would insert a null body for an unknown entry, so these lookups come after the
    // size check, which such an insertion would upset.
    EXPECT_EQ(body_of[&func_80248090_entry], &func_80248090);
    EXPECT_EQ(gvda::callee_slots[gvda::fn::func_80801000], &func_80801000_entry);
    EXPECT_EQ(body_of[&func_80801000_entry], &func_80801000);
}
