// The patch image, the two patch sections, replacements and patch-symbol calls.
#include "patch_kit.h"

#include "gvda/generated.h"
#include "gvda/manifest.h"
#include "velkor/overlays.h"

#include <cstring>
#include <map>
#include <set>

using namespace gvda;
using gvda::testing::Rdram;
using gvda::testing::SymbolFake;

namespace {

// Reads a big-endian word straight from the image, whose first byte stands for 0x80801000:
// 0x808108E0 is offset 0xF8E0. There is no range check, so vram must lie within the image. The
// bytes are widened to uint32_t before shifting so that a high byte cannot reach the sign bit of
// an int.
uint32_t image_word(uint32_t vram) {
    const uint8_t* p = generated::patch_data + (vram - 0x80801000);
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Gives the bit pattern of a double, which the table below splits into a high word at the lower
// address and a low word 4 bytes on.
uint64_t bits(double value) {
    uint64_t b;
    std::memcpy(&b, &value, sizeof(b));
    return b;
}

} // namespace

TEST(Group10_101, ImageHoldsTheInitialisedConstantsAndVariables) {
    struct Word {
        const char* what;
        uint32_t vram;
        uint32_t value;
    };
    // Each array is pinned by its first and last element, and the neighbours confirm the lengths:
    // 52 alignments from 0x80810920 end at 0x808109F0, the current alignment, and six states from
    // 0x80810898 end at 0x808108B0, the first animation. A matrix keeps 0x20 bytes of integer
    // halves before its fractions, so the projection's fractions start at 0x808106A0.
    const Word words[] = {
        {"4/3", 0x808103AC, 0x3FAAAAAB},
        {"draw-distance query frame", 0x808108D0, 0xFFFFFFFF},
        {"magic GVDA", 0x808108E0, 0x47564441},
        {"magic SRVY", 0x808108E4, 0x53525659},
        {"warp request", 0x808108E8, 0},
        {"level out", 0x80810900, 0xFFFFFFFF},
        {"area out", 0x80810904, 0xFFFFFFFF},
        {"mode out", 0x80810908, 0xFFFFFFFF},
        {"action out", 0x8081090C, 0},
        {"first text alignment", 0x80810920, 0x800},
        {"last text alignment", 0x80810920 + 51 * 4, 0x800},
        {"current alignment", 0x808109F0, 0x800},
        {"first state after a plunge", 0x80810898, 0x300022C2},
        {"last state after a plunge", 0x80810898 + 5 * 4, 0x42F5},
        {"first animation of a plunge", 0x808108B0, 0xAD},
        {"last animation of a plunge", 0x808108B0 + 5 * 4, 0x43},
        {"-0.05 high", 0x80810448, static_cast<uint32_t>(bits(-0.05) >> 32)},
        {"-0.05 low", 0x8081044C, static_cast<uint32_t>(bits(-0.05))},
        {"0.8 high", 0x80810450, static_cast<uint32_t>(bits(0.8) >> 32)},
        {"9.9999995 high", 0x80810458, 0x4023FFFF},
        {"9.9999995 low", 0x8081045C, 0xF0000000},
        {"3.9999999 high", 0x80810460, 0x400FFFFF},
        {"0.9 low", 0x8081046C, static_cast<uint32_t>(bits(0.9))},
        // Fixed point: integer halfwords, then fractions. Projection row 0 = (0x019A/65536, 0, 0, 0).
        {"projection x integer", 0x80810680, 0x00000000},
        {"projection z integer", 0x80810680 + 20, 0xFFFF0000},
        {"projection translation integer", 0x80810680 + 24, 0xFFFFFFFF},
        {"projection last row integer", 0x80810680 + 28, 0xFFFF0001},
        {"projection x fraction", 0x808106A0, 0x019A0000},
        {"projection y fraction", 0x808106A8, 0x00000223},
        {"identity row 0 integer", 0x808106C0, 0x00010000},
        {"identity row 3 integer", 0x808106C0 + 28, 0x00000001},
        {"identity fractions", 0x808106E0, 0},
    };
    for (const Word& w : words) {
        EXPECT_EQ(image_word(w.vram), w.value) << w.what;
    }
    // The patch code's MIPS bytes are not part of this build.
    for (uint32_t vram = 0x80801000; vram < 0x8081030C; vram += 4) {
        // The range ends where the second patch section does, 0x80802860 + 0xDAAC = 0x8081030C.
        // The check is fatal so that a filled range reports one word and not thousands.
        ASSERT_EQ(image_word(vram), 0u) << std::hex << vram;
    }
}

TEST(Group10_101, ImageCopyLeavesTheVariablesAboveItAtZero) {
    // The image must be registered before read_patch_data, which takes only the RDRAM and the
    // target address.
    velkor::overlays::register_patches(generated::patch_data, generated::patch_data_size,
                                       generated::patch_section_table, generated::patch_section_table_size);
    Rdram mem;
    velkor::overlays::read_patch_data(mem.data(), static_cast<int32_t>(0x80801000));
    EXPECT_EQ(mem.word(0x808103AC), 0x3FAAAAABu);
    // The word just below the range that must stay zero, so the copy is shown to reach right up to
    // it.
    EXPECT_EQ(mem.word(0x808109FC), image_word(0x808109FC));
    // The byte at +0x75 of a record is the low byte of the halfword at +0x74.
    EXPECT_EQ(lbu(mem.data(), 0x808108E3), 0x41u); // 'A' of "GVDA"
    // The halfword at 0x808108E2 is 0x4441, and its low byte must be the one that the byte load
    // above found at the odd address.
    EXPECT_EQ(lhu(mem.data(), 0x808108E2) & 0xFF, 0x41u);
    for (uint32_t vram = 0x80810A00; vram < 0x80877EBC; vram += 4) {
        // RDRAM starts zero-filled, so this shows that the copy writes nothing here, not that it
        // clears the range.
        ASSERT_EQ(mem.word(vram), 0u) << std::hex << vram;
    }
}

TEST(Group10_101, TwoPatchSectionsWithTheirFunctionCounts) {
    ASSERT_EQ(generated::patch_section_table_size, 2u);
    const velkor::SectionTableEntry& a = generated::patch_section_table[0];
    const velkor::SectionTableEntry& b = generated::patch_section_table[1];
    EXPECT_EQ(a.rom_addr, 0x0u);
    EXPECT_EQ(a.ram_addr, 0x80801000u);
    EXPECT_EQ(a.size, 0x1860u);
    EXPECT_EQ(a.num_funcs, 18u);
    EXPECT_EQ(a.index, 1u);
    // Both addresses continue from the first section: 0x1860 is its size, and 0x80801000 + 0x1860
    // = 0x80802860.
    EXPECT_EQ(b.rom_addr, 0x1860u);
    EXPECT_EQ(b.ram_addr, 0x80802860u);
    EXPECT_EQ(b.size, 0xDAACu);
    EXPECT_EQ(b.num_funcs, 133u);
    EXPECT_EQ(b.index, 2u);
    // Patch functions keep their MIPS sizes (a few from the list).
    const std::map<uint32_t, uint32_t> sizes = {
        {0x80801000, 632}, {0x80801350, 1332}, {0x80801C4C, 1180}, {0x808027E0, 120},
        {0x80802860, 88},  {0x80804BC4, 508},  {0x8080FF10, 272},  {0x8081025C, 176},
    };
    for (const auto& [vram, size] : sizes) {
        bool found = false;
        // The braces copy the two section entries, but their `funcs` pointers still lead to the
        // real tables. Both sections are searched because an address alone does not say which one
        // holds it.
        for (const velkor::SectionTableEntry& s : {a, b}) {
            for (size_t i = 0; i < s.num_funcs; ++i) {
                if (s.ram_addr + s.funcs[i].offset == vram) {
                    EXPECT_EQ(s.funcs[i].rom_size, size) << std::hex << vram;
                    found = true;
                }
            }
        }
        EXPECT_TRUE(found) << std::hex << vram;
    }
}

TEST(Group10_101, EveryReplacementIsReachedFromItsGameAddress) {
    // The game's own MIPS sizes of some replaced functions (the manifest's size column).
    const std::map<uint32_t, uint32_t> game_sizes = {
        {0x802CB894, 388}, {0x8027B1A0, 444}, {0x802CCDC8, 1056}, {0x802DB3B8, 224}, {0x802DB6E8, 120},
        {0x8016FE70, 396}, {0x80247284, 324}, {0x802473C8, 240},  {0x802474B8, 360}, {0x8024784C, 368},
        {0x8027B3B4, 780},
    };
    velkor::overlays::register_overlays(
        {generated::section_table, generated::section_table_size, generated::num_sections}, {});
    velkor::overlays::register_patches(generated::patch_data, generated::patch_data_size,
                                       generated::patch_section_table, generated::patch_section_table_size);
    velkor::overlays::init_overlays();
    // Loads every game section at its own address, since the replaced functions are spread over
    // all three and each is looked up by address below.
    for (size_t i = 0; i < generated::section_table_size; ++i) {
        const velkor::SectionTableEntry& s = generated::section_table[i];
        velkor::overlays::load_overlays(s.rom_addr, static_cast<int32_t>(s.ram_addr), s.size);
    }

    int replacements = 0;
    std::set<uint32_t> segments_seen;
    for (const manifest::Entry& e : manifest::entries()) {
        if (e.kind != manifest::Kind::PatchReplacement) {
            continue;
        }
        ++replacements;
        velkor_func_t* const patch = get_function(static_cast<int32_t>(e.vram));
        // Two addresses, one host function: callers that use the old game address and callers that
        // use the patch address must end up in the same code.
        EXPECT_EQ(get_function(static_cast<int32_t>(e.replaces)), patch) << e.name;
        // Points into the static section table, so it outlives the loops. It stays null if no
        // section has an entry at exactly the replaced address.
        const velkor::FuncEntry* game_entry = nullptr;
        for (size_t i = 0; i < generated::section_table_size; ++i) {
            const velkor::SectionTableEntry& s = generated::section_table[i];
            if (e.replaces >= s.ram_addr && e.replaces < s.ram_addr + s.size) {
                // Records the containing section by its start address, so the set's size is the
                // number of segments with at least one replacement.
                segments_seen.insert(s.ram_addr);
                for (size_t f = 0; f < s.num_funcs; ++f) {
                    if (s.ram_addr + s.funcs[f].offset == e.replaces) {
                        game_entry = &s.funcs[f];
                    }
                }
            }
        }
        // Fatal, because the checks below dereference the entry.
        ASSERT_NE(game_entry, nullptr) << e.name;
        EXPECT_EQ(game_entry->func, patch) << e.name; // a direct game call runs the patch
        // The entry's function is the patch's, but its size remains the game function's own.
        EXPECT_NE(game_entry->rom_size, 0u) << e.name;
        if (const auto it = game_sizes.find(e.replaces); it != game_sizes.end()) {
            EXPECT_EQ(game_entry->rom_size, it->second) << e.name;
        }
    }
    EXPECT_EQ(replacements, 133);
    EXPECT_EQ(segments_seen.size(), 3u); // main, engine and menu segments
}

TEST(Group10_101, PatchSymbolCallsReachTheRegisteredHostFunction) {
    Rdram mem;
    gvda::testing::Context ctx;
    SymbolFake ratio(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(16.0f / 9.0f));
    EXPECT_FLOAT_EQ(patch::target_aspect_ratio(mem.data(), ctx.get()), 16.0f / 9.0f);
    ASSERT_EQ(ratio.calls().size(), 1u);
    // The wrapper takes no ratio from its caller, so this shows that it supplies 4/3 in f12
    // itself. The context starts f12 as a NaN, which could not pass by chance.
    EXPECT_EQ(ratio.calls()[0].f12, patch::four_thirds());
    // Compares bits, because the argument must be exactly the constant that the patch image holds
    // at 0x808103AC.
    EXPECT_EQ(f32_to_bits(ratio.calls()[0].f12), 0x3FAAAAABu);

    SymbolFake border(patch::symbol::screen_border_size, SymbolFake::returns(0));
    EXPECT_EQ(patch::screen_border_size(mem.data(), ctx.get()), 0u);
    // The 8 is the wrapper's own argument too: a0 starts with a sentinel, so a wrapper that left
    // it alone would fail here.
    EXPECT_EQ(border.calls()[0].a[0], 8u);
}

TEST(Group10_101, IdentifierMixingNeverYieldsZeroOrAllOnes) {
    // mix(0) is 0: a chain of one zero value becomes 1.
    EXPECT_EQ(patch::mix(0), 0u);
    EXPECT_EQ(patch::chain_identifier({0}), 1u);
    // All ones also becomes 1, so an identifier of 1 does not tell which input led to it. Other
    // values, like the next one, pass through unchanged.
    EXPECT_EQ(patch::usable_identifier(0xFFFFFFFF), 1u);
    EXPECT_EQ(patch::usable_identifier(0x12345678), 0x12345678u);
    // The chain against a step-by-step reference of the rule.
    const uint32_t a = 0x8033D488, b = 0x50524F4A, c = 7;
    // Three different nonzero inputs run the chain through several steps, which the single zero
    // above does not.
    EXPECT_EQ(patch::chain_identifier({a, b, c}), gvda::testing::ref_chain3(a, b, c));
}
