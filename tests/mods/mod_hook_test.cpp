// Hooks on game functions that no mod replaces: the hooked-function set collected from the
// section tables, its symbol context, and whole loads that recompile the hooked functions
// from a synthetic ROM image and redirect their host functions, or wrap the patch body of a
// function that the program's patches replaced.
#include "mod_link_support.h"

#include "n64velkor/live_generator.h"
#include "n64velkor/symbol_context.h"
#include "velkor/mod_code.h"
#include "velkor/mod_hooking.h"
#include "velkor/mod_hooks.h"
#include "velkor/overlays.h"
#include "velkor/pi.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace velkor::mods;
using namespace velkor::mods::link_test;

namespace {

// Builds a context from a hand-made set and checks each name, address and word against arithmetic
// on the set's entries. No hook or mod is loaded here.
TEST(HookedSymbolContext, FunctionsAndSectionsComeFromTheSetAndTheImage) {
    HookedFunctionSet set;
    // The fourth number is the section's first function: 0 and 2 give functions 0 and 1 to the
    // first section and function 2 to the second. Both relocations must end up in the second
    // section, whose last flag is true.
    set.sections = {{0x1000, 0x80100000, 3, 0, 0, false}, {0x2000, 0x80200000, 5, 2, 0, true}};
    set.functions = {{0, 0x20}, {0x20, 0x40}, {0x10, 8}};
    set.relocs = {{0x14, 0xFFFC, 7, 4}, {0x18, 2, 0x30, 4}};
    std::vector<uint8_t> image(0x3000);
    // The page number is added because i * 7 alone repeats every 256 bytes. With it the byte at
    // 0x1000 is 0x10 and the one at 0x2000 is 0x20, so code taken from the wrong section shows up.
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7 + (i >> 8));

    N64Velkor::SymbolContext context;
    context.hooks.resize(2); // the build starts from an empty context
    build_hooked_symbol_context(context, set, image);

    EXPECT_TRUE(context.hooks.empty());
    EXPECT_EQ(context.code_bytes, image);
    ASSERT_EQ(context.sections.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(context.sections[i].name, "patch_section_" + std::to_string(i));
        EXPECT_EQ(context.sections[i].size, 0u);
        EXPECT_EQ(context.sections[i].rom, set.sections[i].rom);
        EXPECT_EQ(context.sections[i].vram, set.sections[i].ram);
        // Both sections come out relocatable, although the flag in the set is false for the first.
        EXPECT_TRUE(context.sections[i].relocatable);
    }
    struct Expected {
        const char* name;
        uint32_t vram;
        uint32_t rom;
        size_t words;
        uint16_t section;
    };
    // A function's address is its offset added to both bases of its section. Function 2 has offset
    // 0x10, so it lies at 0x80200010 and ROM 0x2010, and its 8 bytes make 2 words. The last column
    // is the section's position in the set, not the 3 or 5 stored in its record.
    const Expected expected[] = {{"patch_function_0", 0x80100000, 0x1000, 8, 0},
                                 {"patch_function_1", 0x80100020, 0x1020, 16, 0},
                                 {"patch_function_2", 0x80200010, 0x2010, 2, 1}};
    ASSERT_EQ(context.functions.size(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        const N64Velkor::SymbolFunction& function = context.functions[k];
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(function.name, expected[k].name);
        EXPECT_EQ(function.vram, expected[k].vram);
        EXPECT_EQ(function.rom, expected[k].rom);
        EXPECT_EQ(function.section_index, expected[k].section);
        ASSERT_EQ(function.words.size(), expected[k].words);
        // The raw bytes are compared, so the words must keep the byte order of the image and must
        // not be swapped to the host's.
        EXPECT_EQ(std::memcmp(function.words.data(), image.data() + expected[k].rom, 4 * expected[k].words), 0);
    }
    EXPECT_TRUE(context.sections[0].relocs.empty());
    ASSERT_EQ(context.sections[1].relocs.size(), 2u);
    const N64Velkor::SymbolReloc& event = context.sections[1].relocs[0];
    // The offset 0x14 becomes an absolute address by adding the section's 0x80200000.
    EXPECT_EQ(event.address, 0x80200014u);
    EXPECT_EQ(event.symbol_index, 7u) << "a relocation against an event names it by its offset";
    EXPECT_EQ(event.target_section, 0xFFFC);
    EXPECT_TRUE(event.reference);
    const N64Velkor::SymbolReloc& call = context.sections[1].relocs[1];
    // For an ordinary target section the third number, 0x30, goes to target_section_offset and
    // symbol_index stays 0. For the event above, the same field of the set went to symbol_index.
    EXPECT_EQ(call.symbol_index, 0u);
    EXPECT_EQ(call.target_section, 2);
    EXPECT_EQ(call.target_section_offset, 0x30u);
    EXPECT_EQ(call.type, 4);
}

// The function starts at 0x1000 + 0x20 = 0x1020 and is 8 bytes long, so the image must reach
// 0x1028.
TEST(HookedSymbolContext, NoCodeIsMadeForAFunctionPastTheImage) {
    HookedFunctionSet set;
    set.sections = {{0x1000, 0x80100000, 0, 0, 0, false}};
    set.functions = {{0x20, 8}};
    set.host_addresses = {0};
    // An image that ends exactly at the function's end is enough, and -1 means that no function
    // lies outside.
    EXPECT_EQ(find_function_outside_image(set, std::vector<uint8_t>(0x1028)), -1);
    const std::vector<uint8_t> short_image(0x1024);
    // Here the second word is cut off. The result is the index of the function in the set, so 0 is
    // a failure and must not be read as "none".
    EXPECT_EQ(find_function_outside_image(set, short_image), 0);
    EXPECT_EQ(compile_hooked_functions(set, short_image), nullptr);
}

// One input list of hooks, each with its slot number, and the set expected from it. If `error` is
// not empty, the other expectations are not compared.
struct CollectCase {
    const char* what;
    std::vector<std::pair<HookTarget, size_t>> hooks;
    std::vector<std::pair<uint32_t, uint32_t>> sections;  ///< rom, first function
    std::vector<uint32_t> function_offsets;
    std::vector<uint64_t> host_addresses;
    // The key is the function's index in the set and the value is the hook slot, so {1, 3} means
    // slot 3 on function 1.
    HookSlotMap entry_hooks;
    HookSlotMap return_hooks;
    size_t patched_hooks = 0;
    std::string error;
};

uint64_t host(velkor_func_t* function) { return reinterpret_cast<uint64_t>(function); }

// Runs the collection alone on the registered tables. Nothing is recompiled or redirected, so only
// the grouping of the hooks and the error texts are tested.
TEST(HookCollection, TheSetHasOneFunctionPerHookedFunctionAndOneRecordPerSection) {
    register_game();
    // Slots 4 and 7 on one function give a single entry, number 0, found in both maps. In the case
    // with the replaced function, slots 0 and 1 go to the patched list and take no index, so the
    // game function hooked by slot 2 is still number 0.
    const CollectCase cases[] = {
        {"an entry and a return hook share the function",
         {{{game_rom, add_10_vram, false}, 4}, {{game_rom, add_10_vram, true}, 7}},
         {{game_rom, 0}}, {add_10_vram - game_vram}, {host(link_game_add_10)}, {{0, 4}}, {{0, 7}}},
        {"two functions of one section",
         {{{game_rom, add_10_vram, false}, 0}, {{game_rom, add_20_vram, true}, 1}},
         {{game_rom, 0}}, {add_10_vram - game_vram, add_20_vram - game_vram},
         {host(link_game_add_10), host(link_game_add_20)}, {{0, 0}}, {{1, 1}}},
        {"two sections in list order",
         {{{game_rom, add_5_vram, false}, 2}, {{second_rom, add_30_vram, false}, 3}},
         {{game_rom, 0}, {second_rom, 1}}, {add_5_vram - game_vram, add_30_vram - second_vram},
         {host(link_game_add_5), host(link_game_add_30)}, {{0, 2}, {1, 3}}, {}},
        {"a function the program's patches replaced goes to the second list",
         {{{game_rom, patched_vram, false}, 0}, {{game_rom, patched_vram, true}, 1}, {{game_rom, add_10_vram, false}, 2}},
         {{game_rom, 0}}, {add_10_vram - game_vram}, {host(link_game_add_10)}, {{0, 2}}, {}, 2},
        {"an unknown section",
         {{{game_rom, add_10_vram, false}, 0}, {{0x7000, 0x80700000, false}, 1}},
         {}, {}, {}, {}, {}, 0, "Function to be hooked does not exist:section: 0x7000 func: 0x80700000"},
        {"no function at the address",
         {{{game_rom, add_10_vram + 4, false}, 0}},
         {}, {}, {}, {}, {}, 0, "Function to be hooked does not exist:section: 0x1000 func: 0x80246e04"},
        {"a host replacement",
         {{{second_rom, host_only_vram, true}, 0}},
         {}, {}, {}, {}, {}, 0, "Function is not hookable:section: 0x3000 func: 0x80300020"},
    };
    for (const CollectCase& c : cases) {
        SCOPED_TRACE(c.what);
        HookedFunctionSet set;
        std::vector<PatchedFunctionHook> patched;
        const std::vector<ModLoadErrorDetails> errors = collect_hooked_base_functions(
            c.hooks, velkor::overlays::get_code_sections_by_rom(), velkor::overlays::get_base_patched_funcs(), set,
            patched);
        // One bad hook fails the collection even when a good one precedes it, as with the unknown
        // section. The mod id is empty, so the error names the section and function but no mod.
        if (!c.error.empty()) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].mod_id, "");
            EXPECT_EQ(errors[0].error, ModLoadError::FailedToLoadCode);
            EXPECT_EQ(errors[0].error_param, c.error);
            continue;
        }
        ASSERT_TRUE(errors.empty()) << errors[0].error_param;
        ASSERT_EQ(set.sections.size(), c.sections.size());
        for (size_t i = 0; i < c.sections.size(); ++i) {
            EXPECT_EQ(set.sections[i].rom, c.sections[i].first);
            EXPECT_EQ(set.sections[i].first_function, c.sections[i].second);
            // The index counts the sections of this set from 0, whatever their place in the game's
            // own table.
            EXPECT_EQ(set.sections[i].original_index, i) << "the slot of the section's load address";
        }
        ASSERT_EQ(set.functions.size(), c.function_offsets.size());
        for (size_t k = 0; k < c.function_offsets.size(); ++k) {
            EXPECT_EQ(set.functions[k].offset, c.function_offsets[k]);
            EXPECT_EQ(set.functions[k].size, 8u);
        }
        // This list runs parallel to `functions`: entry k is the host function that the recompiled
        // function k belongs to.
        EXPECT_EQ(set.host_addresses, c.host_addresses);
        EXPECT_EQ(set.entry_hooks, c.entry_hooks);
        EXPECT_EQ(set.return_hooks, c.return_hooks);
        ASSERT_EQ(patched.size(), c.patched_hooks);
        // Every patched hook in the table is on the same function, so all of them must name patch
        // section 0 and function 0.
        for (const PatchedFunctionHook& hook : patched) {
            EXPECT_EQ(hook.hook.function_vram, patched_vram);
            EXPECT_EQ(hook.patch_section, 0u);
            EXPECT_EQ(hook.patch_function, 0u);
        }
    }
}

// The hooking mod: precompiled code whose entry hook adds 1 to a counter in RDRAM and whose
// return hook adds 1 as well and records the hooked function's v0. Both note how often the
// patch body had run.
constexpr uint32_t counter_vram = 0x80100000;
// These two lists live as long as the program and grow with every hook call, so a test that
// compares them has to clear them first.
std::vector<int64_t> returned;
std::vector<uint64_t> body_calls_at_hook;
void count_entry(uint8_t* rdram, velkor_context*) {
    velkor::store_u32(rdram, counter_vram, velkor::load_u32(rdram, counter_vram) + 1);
    // The value tells when the hook ran: 0 is before the patch body and 1 is after it, if the
    // body's counter was zeroed before the call.
    body_calls_at_hook.push_back(patched_body_calls);
}
void count_return(uint8_t* rdram, velkor_context* ctx) {
    // Goes through the entry hook, so a function with both hooks raises the counter by 2 per call.
    count_entry(rdram, ctx);
    // This puts the hooked function's return value into gpr[2], where the next line reads it.
    velkorhook_get_return_s32(rdram, ctx);
    returned.push_back(int64_t(ctx->gpr[2]));
}
// The order matters: the first number of each hook row in the tests is an index into this array, 0
// for entry and 1 for return.
velkor_func_t* hook_functions[] = {count_entry, count_return};
uint32_t hook_event_base = 0;
int32_t* hook_reference_sections = nullptr;
int32_t hook_sections[1];
const PrecompiledCodeRecord hook_record{2, hook_functions, nullptr, nullptr, &hook_event_base, &hook_reference_sections,
                                        hook_sections};

/// A ROM image of `size` bytes with `jr ra; addiu v0, zero, <n>` at each hooked function.
std::vector<uint8_t> game_rom_image(size_t size) {
    std::vector<uint8_t> image(size);
    // Writes a word with its high byte first and checks the bound for each byte, so an image may
    // end in the middle of a function. With size 0x1e04 the word at 0x1e00 is written and the one
    // at 0x1e04 is dropped.
    auto put = [&](uint32_t rom, uint32_t word) {
        for (int b = 0; b < 4; ++b) {
            if (rom + b < image.size()) image[rom + b] = uint8_t(word >> (24 - 8 * b));
        }
    };
    // The addiu sits in the delay slot of jr, so v0 is set before the function returns. The
    // constants tell ROM code from host code: link_game_add_30 gives 31 for 1 when unhooked, but 7
    // when its ROM code runs.
    auto function = [&](uint32_t rom, uint16_t value) {
        put(rom, 0x03E00008);
        put(rom + 4, 0x24020000u | value);
    };
    function(game_rom + (add_10_vram - game_vram), 5);
    function(game_rom + (add_20_vram - game_vram), 6);
    function(second_rom + (add_30_vram - second_vram), 7);
    return image;
}

/// Writes the hooking mod with `hooks` (function 0 on entry, function 1 on return).
void write_hooking_mod(Loader& loader, std::vector<std::vector<uint32_t>> hooks) {
    CodeMod hooker{"hooker"};
    hooker.syms.sections = {function_section(0x80400000, {0, 8})};
    // The hooks must be in place before the folder is written and the symbols are built, because
    // the hash below covers the built symbols.
    hooker.syms.hooks = std::move(hooks);
    hooker.binary.assign(16, 0);
    write_folder_mod(loader.mods(), hooker, "hooker");
    const std::vector<uint8_t> syms = hooker.syms.build();
    // The zero-filled binary holds no usable hook code. The hash of binary and symbols ties the
    // mod to hook_record, whose host functions run instead, so both must match what was written to
    // the folder.
    loader.context.register_precompiled_mod(hash_mod_code(hooker.binary, syms), hook_record);
}

// The hooks keep their counter in RDRAM, so hooked functions are called with real memory. The
// context starts zeroed, which makes the argument registers 0.
int64_t call_with_rdram(velkor_func_t* function, uint8_t* rdram) {
    velkor_context ctx{};
    function(rdram, &ctx);
    return int64_t(ctx.gpr[2]);
}

using Code = std::array<uint8_t, 16>;
// Copies the first 16 bytes of a function's machine code. A redirect overwrites the start of the
// host function, so comparing two copies shows whether it is in place or has been undone.
Code code_of(velkor_func_t* function) {
    Code code;
    std::memcpy(code.data(), reinterpret_cast<const void*>(function), code.size());
    return code;
}

// Each hook row holds the mod's function index, the section's ROM address, the hooked function's
// address and 1 for a return hook or 0 for an entry hook. `counter` is the increase expected from
// one call.
struct HookRun {
    const char* what;
    std::vector<std::vector<uint32_t>> hooks;
    uint32_t counter;
    std::vector<int64_t> returned;
};

TEST(HookedGameFunctions, HooksRunAroundTheGameCodeRecompiledFromTheRom) {
    const HookRun cases[] = {
        {"an entry hook", {{0, game_rom, add_10_vram, 0}}, 1, {}},
        {"an entry and a return hook", {{0, game_rom, add_10_vram, 0}, {1, game_rom, add_10_vram, 1}}, 2, {5}},
    };
    for (const HookRun& c : cases) {
        SCOPED_TRACE(c.what);
        // The hooked functions are recompiled from these contents during load, so they have to be
        // set first.
        velkor::set_rom_contents(game_rom_image(0x4000));
        returned.clear();
        Loader loader;
        write_hooking_mod(loader, c.hooks);
        ASSERT_EQ(Loader::describe(loader.load()), "");
        velkor::store_u32(loader.rdram.data(), counter_vram, 0);
        EXPECT_EQ(call_with_rdram(link_game_add_10, loader.rdram.data()), 5) << "the game's code ran";
        EXPECT_EQ(velkor::load_u32(loader.rdram.data(), counter_vram), c.counter);
        // This is compared before the second call below, which would append another value.
        EXPECT_EQ(returned, c.returned);
        // The section is placed at game_vram so that the lookup by address on the next line can
        // find the function.
        velkor::overlays::load_overlays(game_rom, int32_t(game_vram), 0x2000);
        EXPECT_EQ(call_with_rdram(::get_function(int32_t(add_10_vram)), loader.rdram.data()), 5);
        // The counter was not reset after the first call, so with both hooks it goes from 2 to 4.
        EXPECT_EQ(velkor::load_u32(loader.rdram.data(), counter_vram), 2 * c.counter)
            << "a call by address reaches the hooks too";
        EXPECT_EQ(call(link_game_add_20, 1), 21) << "an unhooked function is untouched";
    }
}

TEST(HookedGameFunctions, UnloadPutsBackEveryHookedFunctionAndASecondStartLoads) {
    // The copies are taken before the load, while both functions still have their own code.
    const Code add_10_code = code_of(link_game_add_10);
    const Code add_30_code = code_of(link_game_add_30);
    velkor::set_rom_contents(game_rom_image(0x4000));
    Loader loader;
    // The hooks lie in two sections, so restoring has to cover more than one section's functions.
    write_hooking_mod(loader, {{0, game_rom, add_10_vram, 0}, {1, second_rom, add_30_vram, 1}});
    ASSERT_EQ(Loader::describe(loader.load()), "");
    EXPECT_NE(code_of(link_game_add_10), add_10_code);
    EXPECT_EQ(call_with_rdram(link_game_add_30, loader.rdram.data()), 7);

    loader.context.unload_mods();
    EXPECT_EQ(code_of(link_game_add_10), add_10_code);
    EXPECT_EQ(code_of(link_game_add_30), add_30_code);
    // The result is 1 + 30 again instead of the constant 7 from the ROM image.
    EXPECT_EQ(call(link_game_add_30, 1), 31);

    ASSERT_EQ(Loader::describe(loader.load()), "") << "a second start";
    EXPECT_EQ(call_with_rdram(link_game_add_30, loader.rdram.data()), 7);
}

struct PatchHookRun {
    const char* what;
    std::vector<std::vector<uint32_t>> hooks;
    uint32_t counter;
    std::vector<uint64_t> body_calls_at_hook;
    std::vector<int64_t> returned;
};

// Here the host function is an entry forwarder to a patch body. The hooks must wrap that body, and
// the ROM code of the replaced function must not run.
TEST(HookedPatchFunctions, HooksRunAroundThePatchBody) {
    const Code entry_code = code_of(link_game_patched);
    // With both hooks the counter rises by 2, the body count reads 0 and then 1, and the return
    // hook sees 1, the body's result for a zero argument. In the last case the entry hook is on a
    // game function that is not called, so only the return hook counts.
    const PatchHookRun cases[] = {
        {"an entry hook", {{0, game_rom, patched_vram, 0}}, 1, {0}, {}},
        {"a return hook", {{1, game_rom, patched_vram, 1}}, 1, {1}, {1}},
        {"an entry and a return hook", {{0, game_rom, patched_vram, 0}, {1, game_rom, patched_vram, 1}}, 2, {0, 1}, {1}},
        {"beside a hooked game function", {{0, game_rom, add_10_vram, 0}, {1, game_rom, patched_vram, 1}}, 1, {1}, {1}},
    };
    for (const PatchHookRun& c : cases) {
        SCOPED_TRACE(c.what);
        velkor::set_rom_contents(game_rom_image(0x4000));
        Loader loader;
        write_hooking_mod(loader, c.hooks);
        ASSERT_EQ(Loader::describe(loader.load()), "");
        velkor_func_t* const by_table = velkor::overlays::get_function_by_section_rom(game_rom, int32_t(patched_vram));
        // The hooks are reached through the forwarder's own code and not through a changed table
        // entry, so calls by table, by address and by direct reference all run them.
        ASSERT_EQ(by_table, link_game_patched) << "the tables name the entry forwarder";
        velkor::overlays::load_overlays(game_rom, int32_t(game_vram), 0x2000);
        for (velkor_func_t* function : {by_table, ::get_function(int32_t(patched_vram))}) {
            // All four records are reset for each way of calling, since both calls must give the
            // same numbers on their own.
            velkor::store_u32(loader.rdram.data(), counter_vram, 0);
            returned.clear();
            body_calls_at_hook.clear();
            patched_body_calls = 0;
            EXPECT_EQ(call_with_rdram(function, loader.rdram.data()), 1) << "the patch body ran";
            EXPECT_EQ(patched_body_calls, 1u);
            EXPECT_EQ(velkor::load_u32(loader.rdram.data(), counter_vram), c.counter);
            EXPECT_EQ(body_calls_at_hook, c.body_calls_at_hook) << "entry hooks before the body, return hooks after";
            EXPECT_EQ(returned, c.returned) << "the return hook reads the body's v0";
        }
        // The last pass of the loop may have left a value here, which would hide whether the
        // direct call of the body ran a hook.
        returned.clear();
        EXPECT_EQ(call(link_game_patched_body, 4), 5) << "the body itself runs no hook";
        EXPECT_TRUE(returned.empty());

        // Unloading at the end of each case gives the next one an unhooked forwarder to start
        // from.
        loader.context.unload_mods();
        EXPECT_EQ(code_of(link_game_patched), entry_code) << "unload puts the forwarder back";
        EXPECT_EQ(call(link_game_patched, 4), 5);
    }
}

TEST(HookedPatchFunctions, ASecondStartHooksThePatchFunctionAgain) {
    velkor::set_rom_contents(game_rom_image(0x4000));
    Loader loader;
    write_hooking_mod(loader, {{0, game_rom, patched_vram, 0}});
    ASSERT_EQ(Loader::describe(loader.load()), "");
    loader.context.unload_mods();
    ASSERT_EQ(Loader::describe(loader.load()), "");
    velkor::store_u32(loader.rdram.data(), counter_vram, 0);
    EXPECT_EQ(call_with_rdram(link_game_patched, loader.rdram.data()), 1);
    // A count of 1 shows that the second start did not stack a second wrapper on top of the first.
    EXPECT_EQ(velkor::load_u32(loader.rdram.data(), counter_vram), 1u);
}

// Returns an empty trampoline, which makes the wrapping of patch functions fail during a load.
N64Velkor::Trampoline no_trampoline(N64Velkor::TrampolineTarget*, uint64_t) { return {}; }

struct HookFailure {
    const char* what;
    size_t rom_size;
    std::vector<std::vector<uint32_t>> hooks;
    std::string expected;
    bool without_forwarders = false;
    bool without_trampolines = false;
};

// Each case fails at a different step of the load, and after each one the host code, the game
// index and the hook slots must be as they were before.
TEST(HookedGameFunctions, FailuresLeaveEveryGameFunctionAsItWas) {
    // In the first case the function covers 0x1e00 to 0x1e08 and the image ends at 0x1e04. In the
    // second, add_10 fits but add_30 starts at 0x3010, past 0x2000. The last case fails only after
    // the game functions were redirected, so those redirects have to be undone.
    const HookFailure cases[] = {
        {"the ROM image ends inside the hooked function", 0x1e04, {{0, game_rom, add_10_vram, 0}},
         "Function is not hookable:section: 0x1000 func: 0x80246e00"},
        {"the second hooked function lies past the image", 0x2000,
         {{0, game_rom, add_10_vram, 0}, {1, second_rom, add_30_vram, 1}},
         "Function is not hookable:section: 0x3000 func: 0x80300010"},
        {"a hook on a host replacement", 0x4000, {{0, game_rom, add_10_vram, 0}, {0, second_rom, host_only_vram, 0}},
         "Function is not hookable:section: 0x3000 func: 0x80300020"},
        {"a hook on a patch function that has no entry forwarder", 0x4000,
         {{0, game_rom, add_10_vram, 0}, {0, game_rom, patched_vram, 0}},
         "Function hooks are currently unavailable in this project:section: 0x1000 func: 0x80246df8", true},
        {"no trampoline for the patch function after the game function's redirect", 0x4000,
         {{0, game_rom, add_10_vram, 0}, {1, second_rom, add_30_vram, 1}, {0, game_rom, patched_vram, 0}},
         "Code mod loading internal error", false, true},
    };
    const Code add_10_code = code_of(link_game_add_10);
    const Code add_30_code = code_of(link_game_add_30);
    const Code patched_code = code_of(link_game_patched);
    for (const HookFailure& c : cases) {
        SCOPED_TRACE(c.what);
        velkor::set_rom_contents(game_rom_image(c.rom_size));
        Loader loader;
        if (c.without_forwarders) velkor::overlays::register_patch_forwarders({});
        if (c.without_trampolines) set_wrapping_trampoline_maker(no_trampoline);
        write_hooking_mod(loader, c.hooks);
        // The text starts with a colon because the mod id in front of it is empty.
        EXPECT_EQ(Loader::describe(loader.load()), ": Failed to load mod code (" + c.expected + ")\n");
        // Both overrides are global, so they are lifted before the second start and before the
        // next case.
        velkor::overlays::register_patch_forwarders(patch_forwarders);
        set_wrapping_trampoline_maker(nullptr);
        EXPECT_EQ(code_of(link_game_add_10), add_10_code);
        EXPECT_EQ(code_of(link_game_add_30), add_30_code);
        EXPECT_EQ(code_of(link_game_patched), patched_code);
        EXPECT_EQ(loader.context.get_loaded_game_index(), -1);
        EXPECT_EQ(hook_slot_count(), 0u);

        // Only these two cases can load now, because their cause was just lifted. In the others
        // the short image or the unhookable target is still there.
        if (!c.without_forwarders && !c.without_trampolines) continue;
        ASSERT_EQ(Loader::describe(loader.load()), "") << "a second start";
        velkor::store_u32(loader.rdram.data(), counter_vram, 0);
        call_with_rdram(link_game_add_10, loader.rdram.data());
        // Both remaining cases have an entry hook on add_10, so one call raises the counter to 1.
        // This shows that the failed start left nothing behind that blocks or doubles a hook.
        EXPECT_EQ(velkor::load_u32(loader.rdram.data(), counter_vram), 1u);
    }
}

} // namespace
