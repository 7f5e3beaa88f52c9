/*
 * Checks how guest addresses and section offsets turn into host functions, using three small game
 * sections and one patch section. The tables are registered once per process, and init_overlays
 * then runs before each fixture test to bring back the state in which no game section is loaded.
 * The tests load ROM ranges to RAM addresses and compare the pointers that get_function and the
 * table lookups return. The two tests on OS replacements build tables of their own and need none
 * of that registration.
 */
#include "velkor/os_replacements.h"
#include "velkor/overlays.h"
#include "velkor/patch_symbols.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "own_process.h"

namespace ov = velkor::overlays;

namespace {

// The bodies are empty because no test runs them. The tests only compare their addresses, so each
// function must keep an address of its own.
void main_a0(uint8_t*, velkor_context*) {}
void main_a1(uint8_t*, velkor_context*) {}
void engine_b0(uint8_t*, velkor_context*) {}
void menu_c0(uint8_t*, velkor_context*) {}
void menu_c1(uint8_t*, velkor_context*) {}
void patch_p0(uint8_t*, velkor_context*) {}
void patch_p1(uint8_t*, velkor_context*) {}

// The main section's second function is replaced by the patch's first (shared host function).
std::array<velkor::FuncEntry, 3> main_funcs = {{{main_a0, 0x0, 0x40}, {patch_p0, 0x40, 0x40}, {main_a1, 0x80, 0x20}}};
std::array<velkor::FuncEntry, 1> engine_funcs = {{{engine_b0, 0x0, 0x80}}};
// Offsets count from the section start, where no function begins here. With the section at
// 0x80500000 the two are found at 0x80500010 and 0x80500100.
std::array<velkor::FuncEntry, 2> menu_funcs = {{{menu_c0, 0x10, 0x40}, {menu_c1, 0x100, 0x40}}};
std::array<velkor::FuncEntry, 2> patch_funcs = {{{patch_p0, 0x0, 0x20}, {patch_p1, 0x20, 0x20}}};
// The target section is the marker for manual patch symbols, so the target offset holds the
// symbol's whole address, 0x8F00002C, and not a distance into a section.
std::array<velkor::RelocEntry, 1> patch_relocs = {
    {{0x4, 0x8F00002C, velkor::manual_patch_symbol_section, 0, velkor::reloc_type_mips_26}}};

// Registered out of ROM order: init_overlays sorts them.
std::array<velkor::SectionTableEntry, 3> game_sections = {{
    {0x3000, 0x8016F000, 0x200, 0, menu_funcs.data(), menu_funcs.size(), nullptr, 0, 2},
    {0x1000, 0x80246000, 0x100, 0, main_funcs.data(), main_funcs.size(), nullptr, 0, 0},
    {0x2000, 0x80378800, 0x80, 0, engine_funcs.data(), engine_funcs.size(), nullptr, 0, 1},
}};
// Zero is a real ROM address here. The 0x40 bytes hold exactly the two 0x20-byte functions, at
// 0x80801000 and 0x80801020.
std::array<velkor::SectionTableEntry, 1> patch_sections = {
    {{0x0, 0x80801000, 0x40, 0, patch_funcs.data(), patch_funcs.size(), patch_relocs.data(), patch_relocs.size(), 0}}};

// Five bytes make one whole word and one byte over, so the copy is tested on a length that is no
// multiple of four.
const std::array<uint8_t, 5> patch_blob = {0x11, 0x22, 0x33, 0x44, 0x55};

// The table is passed without a count, so the row of zero and null must stay last to end it.
const velkor::ManualPatchSymbol symbols[] = {
    {0x8F000000, velkor_load_overlays},
    {0x8F00002C, velkor_get_draw_distance_scale},
    {0, nullptr},
};

// Shares one set of registered tables between the tests. A test may load, add or exchange
// functions freely, since the next one starts from init_overlays again.
class Overlays : public testing::Test {
protected:
    // Runs ahead of the first SetUp, so the tables are known before init_overlays sorts them. The
    // lambda initialises a local static and therefore runs once even when the suite is repeated in
    // one process.
    static void SetUpTestSuite() {
        // The tables are the process's: registered once, however often the suite runs.
        static const bool registered = [] {
            ov::register_overlays({game_sections.data(), game_sections.size(), 3}, {});
            ov::register_patches(patch_blob.data(), patch_blob.size(), patch_sections.data(), patch_sections.size());
            ov::register_manual_patch_symbols(symbols);
            return true;
        }();
        (void)registered;
    }
    // Needed before each test: PartialRangeMapsNothing expects main_a0 to be gone although an
    // earlier test may have loaded it, and moved sections must be back at their link addresses.
    void SetUp() override { ov::init_overlays(); }
};

} // namespace

TEST_F(Overlays, PatchFunctionsResolveFirstAndSectionsSitAtTheirLinkAddresses) {
    // No load comes before these lookups: patch functions resolve as soon as init_overlays has
    // run, unlike those of the game sections.
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80801000)), patch_p0);
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80801020)), patch_p1);
    EXPECT_EQ(ov::section_addresses[0], static_cast<int32_t>(0x80246000));
    EXPECT_EQ(ov::section_addresses[1], static_cast<int32_t>(0x80378800));
    EXPECT_EQ(ov::section_addresses[2], static_cast<int32_t>(0x8016F000));
    // Sorted by ROM address: the main section is position 0.
    EXPECT_EQ(ov::get_code_sections_by_rom().at(0x1000), 0);
    // This section was registered first but has the highest ROM address, so sorting moves it from
    // position 0 to 2.
    EXPECT_EQ(ov::get_code_sections_by_rom().at(0x3000), 2);
}

TEST_F(Overlays, GameSectionsResolveOnlyAfterTheirLoad) {
    // In this style the child starts the test program again and runs this test from its beginning,
    // so the load further down also happens in the child of the second exit check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(get_function(static_cast<int32_t>(0x80246000)), testing::ExitedWithCode(1),
                "Failed to find function at 0x80246000\n");
    // The range holds the main section whole and the engine section only in part.
    ov::load_overlays(0x1000, static_cast<int32_t>(0x80246000), 0x1040);
    // The load covers ROM 0x1000 up to 0x2040. The main section ends at 0x1100 and is entered; the
    // engine section runs to 0x2080 and is left out.
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80246000)), main_a0);
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80246080)), main_a1);
    EXPECT_EXIT(get_function(static_cast<int32_t>(0x80378800)), testing::ExitedWithCode(1),
                "Failed to find function at 0x80378800\n");
    // Had the engine section been mapped, it would now be at 0x80246000 + (0x2000 - 0x1000) =
    // 0x80247000. It keeps its link address instead.
    EXPECT_EQ(ov::section_addresses[1], static_cast<int32_t>(0x80378800));
}

TEST_F(Overlays, PartialRangeMapsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The main section is 0x100 bytes long, so this range ends one byte short of it.
    ov::load_overlays(0x1000, static_cast<int32_t>(0x80246000), 0xFF);
    // Long enough, but it begins four bytes into the section. A range must hold both the start and
    // the end of a section to map it.
    ov::load_overlays(0x1004, static_cast<int32_t>(0x80246004), 0x100);
    EXPECT_EXIT(get_function(static_cast<int32_t>(0x80246000)), testing::ExitedWithCode(1),
                "Failed to find function at 0x80246000");
    EXPECT_EQ(ov::section_addresses[0], static_cast<int32_t>(0x80246000));
}

TEST_F(Overlays, SecondLoadElsewhereKeepsOldEntriesAndMovesTheSection) {
    // ROM 0x2000 to 0x4000 holds the engine and the menu section whole. Each keeps its distance
    // from the start of the range, so the menu section lands at 0x80400000 + 0x1000.
    ov::load_overlays(0x2000, static_cast<int32_t>(0x80400000), 0x2000);
    EXPECT_EQ(ov::section_addresses[1], static_cast<int32_t>(0x80400000));
    EXPECT_EQ(ov::section_addresses[2], static_cast<int32_t>(0x80401000));
    // Through the patch symbol, as the game's loader calls it.
    velkor_context ctx;
    velkor::init_context(&ctx);
    ctx.gpr[velkor::reg::a0] = 0x3000;
    // Registers are 64 bits wide and hold a 32-bit address sign-extended, so the address is passed
    // in that form. The ROM address goes in a0 and the size in a2.
    ctx.gpr[velkor::reg::a1] = velkor::sign_extend(0x80500000);
    ctx.gpr[velkor::reg::a2] = 0x200;
    velkor_load_overlays(nullptr, &ctx);
    // The first copy of the menu section still resolves at 0x80401000 + 0x10, because a second
    // load adds entries and removes none.
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80401010)), menu_c0);
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80500010)), menu_c0);
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80500100)), menu_c1);
    // A section has one recorded address, that of its latest load, even while its functions
    // resolve at two places.
    EXPECT_EQ(ov::section_addresses[2], static_cast<int32_t>(0x80500000));
}

TEST_F(Overlays, AddedFunctionReplacesTheLoadedOne) {
    ov::load_overlays(0x1000, static_cast<int32_t>(0x80246000), 0x100);
    ov::add_loaded_function(static_cast<int32_t>(0x80246000), menu_c1);
    // This address lies in no section: a function can be added anywhere, not only over a loaded
    // one.
    ov::add_loaded_function(static_cast<int32_t>(0x80600000), menu_c0);
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80246000)), menu_c1);
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80600000)), menu_c0);
    // The section table itself is unchanged.
    EXPECT_EQ(ov::get_function_by_section_offset(0, 0x0), main_a0);
}

TEST_F(Overlays, ExchangeGivesBackWhatWasLoaded) {
    ov::load_overlays(0x1000, static_cast<int32_t>(0x80246000), 0x100);
    // The call returns the function it displaces, so a caller can put that one back later, as the
    // second exchange does.
    EXPECT_EQ(ov::exchange_loaded_function(static_cast<int32_t>(0x80246000), menu_c1), main_a0);
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80246000)), menu_c1);
    EXPECT_EQ(ov::exchange_loaded_function(static_cast<int32_t>(0x80246000), main_a0), menu_c1);
    EXPECT_EQ(get_function(static_cast<int32_t>(0x80246000)), main_a0);

    // Where nothing was loaded the answer is null, and the new function is entered all the same.
    // Passing null takes the entry out and returns it one last time.
    EXPECT_EQ(ov::exchange_loaded_function(static_cast<int32_t>(0x80600000), menu_c0), nullptr);
    EXPECT_EQ(ov::exchange_loaded_function(static_cast<int32_t>(0x80600000), nullptr), menu_c0);
    EXPECT_EQ(ov::exchange_loaded_function(static_cast<int32_t>(0x80600000), nullptr), nullptr); // removed
}

TEST_F(Overlays, LookupsBySectionAndManualPatchSymbols) {
    EXPECT_EQ(ov::get_function_by_section_offset(0, 0x80), main_a1);
    // Offset 0x20 lies inside main_a0, which covers 0x0 to 0x40. Only the exact start of a
    // function matches.
    EXPECT_EQ(ov::get_function_by_section_offset(0, 0x20), nullptr);  // no function there
    EXPECT_EQ(ov::get_function_by_section_offset(0, 0x100), nullptr); // past the section
    // The registered sections are 0 to 2, so an index past them gives null.
    EXPECT_EQ(ov::get_function_by_section_offset(3, 0x0), nullptr);
    // The RAM address is turned into an offset by the section's own address: 0x8016F100 -
    // 0x8016F000 = 0x100, the start of menu_c1. No load is needed for it.
    EXPECT_EQ(ov::get_function_by_section_rom(0x3000, static_cast<int32_t>(0x8016F100)), menu_c1);
    EXPECT_EQ(ov::get_function_by_section_rom(0x4000, static_cast<int32_t>(0x8016F100)), nullptr);

    EXPECT_EQ(ov::get_function_by_section_offset(0xFFFE, 0x8F00002C), velkor_get_draw_distance_scale);
    EXPECT_EQ(ov::get_function_by_section_offset(0xFFFE, 0x8F000030), nullptr);
    EXPECT_EQ(ov::get_function_by_section_offset(0xFFFE, 0x90000000), nullptr);
    // The patch's relocation reaches its symbol the way the mod loader follows it.
    const auto relocs = ov::get_patch_section_relocs(0);
    // Asserted, not just expected, because the next check reads relocs[0].
    ASSERT_EQ(relocs.size(), 1u);
    EXPECT_EQ(ov::get_function_by_section_offset(relocs[0].target_section, relocs[0].target_offset),
              velkor_get_draw_distance_scale);
    EXPECT_TRUE(ov::get_patch_section_relocs(1).empty());
    EXPECT_TRUE(ov::get_section_relocs(0).empty());

    velkor::FuncEntry entry{};
    EXPECT_TRUE(ov::get_func_entry_by_section_index(2, 0x100, entry));
    EXPECT_EQ(entry.func, menu_c1);
    // Offset 0x104 is inside menu_c1 but not its start, so this lookup fails as well.
    EXPECT_FALSE(ov::get_func_entry_by_section_index(2, 0x104, entry));
    EXPECT_TRUE(ov::get_func_entry_by_patch_section_index(0, 0x20, entry));
    EXPECT_EQ(entry.func, patch_p1);
    EXPECT_EQ(ov::get_patch_func_entry(0, 1)->func, patch_p1);
    EXPECT_EQ(ov::get_patch_func_entry(0, 2), nullptr);
    EXPECT_EQ(ov::get_patch_section_ram_addr(0), 0x80801000);
    // A missing patch section gives -1, since 0 is the valid ROM address of patch section 0.
    EXPECT_EQ(ov::get_patch_section_rom_addr(1), -1);
    EXPECT_EQ(ov::get_section_ram_addr(1), 0x80378800u);
}

// patch_p0 is the one host function found in both the main and the patch table, so the map has a
// single entry, keyed by its address.
TEST_F(Overlays, BasePatchedFunctionsAreKeyedByHostFunction) {
    const auto patched = ov::get_base_patched_funcs();
    ASSERT_EQ(patched.size(), 1u);
    const auto it = patched.find(reinterpret_cast<uint64_t>(&patch_p0));
    ASSERT_NE(it, patched.end());
    // The pair fits the place of patch_p0 in the patch tables, section 0 and function 0. In the
    // main section it is the second function.
    EXPECT_EQ(it->second, (std::pair<uint64_t, uint64_t>{0, 0}));
}

TEST_F(Overlays, PatchDataLandsInTheConsoleByteOrder) {
    // Guest address 0x80801000 is byte 0x801000 of the buffer, so 0x802000 bytes leave room for
    // the whole patch section.
    std::vector<uint8_t> rdram(0x802000, 0);
    ov::read_patch_data(rdram.data(), static_cast<int32_t>(0x80801000));
    EXPECT_EQ(velkor::load_u32(rdram.data(), 0x80801000), 0x11223344u);
    EXPECT_EQ(velkor::load_u8(rdram.data(), 0x80801004), 0x55);
    EXPECT_EQ(ov::get_patch_data().size(), patch_blob.size());
}

TEST_F(Overlays, BaseExportsAndEventsKeepTheirFirstRegistration) {
    // The names registered stay for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    ov::register_base_export("test_export", main_a0);
    // The second registration of a name is ignored without an error, and main_a0 stays.
    ov::register_base_export("test_export", main_a1);
    EXPECT_EQ(ov::get_base_export("test_export"), main_a0);
    EXPECT_EQ(ov::get_base_export("missing"), nullptr);
    // A row gives a RAM address instead of a pointer; 0x80801020 resolves to patch_p1. The null
    // name ends the rows.
    const ov::BaseExportRow rows[] = {{"patch_export", 0x80801020}, {nullptr, 0}};
    ov::register_base_exports(rows);
    EXPECT_EQ(ov::get_base_export("patch_export"), patch_p1);

    // Events are appended to those already there, so the indices are checked relative to this
    // count: ev_b, the second new one, gets before + 1.
    const size_t before = ov::num_base_events();
    const char* const events[] = {"ev_a", "ev_b", nullptr};
    ov::register_base_events(events);
    EXPECT_EQ(ov::num_base_events(), before + 2);
    EXPECT_EQ(ov::get_base_event_index("ev_b"), static_cast<int64_t>(before + 1));
    EXPECT_EQ(ov::get_base_event_index("ev_c"), -1);
}

TEST_F(Overlays, DuplicateManualPatchSymbolIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SetUpTestSuite has already registered 0x8F00002C, in the child too. The address alone makes
    // the duplicate, although the function is another one.
    const velkor::ManualPatchSymbol again[] = {{0x8F00002C, velkor_get_level_of_detail}, {0, nullptr}};
    EXPECT_EXIT(ov::register_manual_patch_symbols(again), testing::ExitedWithCode(1),
                "Duplicate manual patch symbol address \\(syms.ld\\)!\n(.|\n)*Exiting with exit status '1'. Function "
                "velkor::overlays::register_manual_patch_symbols, at file overlays:324");
}

TEST(OsReplacements, EnterTheMainSectionsFunctionTable) {
    const auto replacements = velkor::os_replacements();
    constexpr uint32_t ram = 0x80246000;
    std::vector<velkor::FuncEntry> funcs;
    for (const ov::OsReplacement& r : replacements) {
        // Each routine gets an entry at its distance from the section start, for example
        // 0x803223B0 - 0x80246000 = 0xDC3B0. They all begin as main_a0, so a changed pointer shows
        // the replacement.
        funcs.push_back({main_a0, r.vram - ram, 0x40});
    }
    funcs.push_back({main_a1, 0x10, 0x40}); // an ordinary function stays as it is
    // Built after the last push_back, because growing the vector may move its storage and leave
    // funcs.data() dangling.
    velkor::SectionTableEntry main{0x1000, ram, 0xF4580, 0, funcs.data(), funcs.size(), nullptr, 0, 0};
    ov::enter_os_replacements(main, replacements);
    // Entries were pushed in the order of the replacements, so the same index pairs them. Each
    // must get the new function, and its size must drop from 0x40 to 0.
    for (size_t i = 0; i < replacements.size(); ++i) {
        EXPECT_EQ(funcs[i].func, replacements[i].func) << replacements[i].name;
        EXPECT_EQ(funcs[i].rom_size, 0u) << replacements[i].name;
    }
    EXPECT_EQ(funcs.back().func, main_a1);
    EXPECT_EQ(funcs.back().rom_size, 0x40u);
}

TEST(OsReplacementsDeathTest, RoutineWithoutAnEntryIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The only entry is at offset 0, while the routine named in the message would need one at
    // 0xDC3B0. A table that lacks a routine ends the process instead of skipping it.
    std::vector<velkor::FuncEntry> funcs = {{main_a0, 0x0, 0x40}};
    velkor::SectionTableEntry main{0x1000, 0x80246000, 0xF4580, 0, funcs.data(), funcs.size(), nullptr, 0, 0};
    EXPECT_EXIT(ov::enter_os_replacements(main, velkor::os_replacements()), testing::ExitedWithCode(1),
                "No function entry for the OS routine osSetTime_velkor at 0x803223B0");
}
