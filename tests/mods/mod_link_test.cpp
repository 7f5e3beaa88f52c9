// Linking code mods with the program, each other and the game: imports, callbacks,
// replaced game functions, conflicts, undoing a failed load, and whole loads of every
// kind of mod code.
#include "mod_link_support.h"

#include "mips_fixture.h"
#include "n64velkor/symbol_context.h"
#include "velkor/mod_code.h"
#include "velkor/mod_code_handle.h"
#include "velkor/mod_events.h"
#include "velkor/mod_hooks.h"
#include "velkor/overlays.h"
#include "velkor/pi.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

using namespace velkor::mods;
using namespace velkor::mods::link_test;

namespace {

// "beta" exports name_length (v0 = 6). "zeta", loaded after it, exports twice_plus_one
// (v0 = 2 a0 + 1) and call_import (v0 = import a1 of a0, plus 1000) and puts them in
// place of add_10 and add_20.
CodeMod beta_mod() {
    CodeMod mod{"beta"};
    mod.syms.sections = {function_section(0x80400000, {0})};
    mod.syms.exports = {{mod.syms.name("name_length"), 0}};
    mod.binary.assign(8, 0);
    return mod;
}

// Entries refer to each other by position, so reordering a table changes what the tests below
// select. The second number of an import or dependency event indexes `dependencies`; the first of
// a replacement is the mod's function.
CodeMod zeta_mod() {
    CodeMod mod{"zeta"};
    // The fatal error for an unmet import names the mod by this display name, not by its id.
    mod.manifest["display_name"] = "A";
    mod.manifest["dependencies"] = {"beta:1.0.0"};
    // No mod "d" is written by these tests, so the load has to accept its absence and leave
    // imports f and g unmet.
    mod.manifest["optional_dependencies"] = {"d:1.0.0"};
    Builder& b = mod.syms;
    b.sections = {function_section(0x80400000, {0, 8})};
    b.exports = {{b.name("twice_plus_one"), 0}, {b.name("call_import"), 1}};
    // Index 0, "*", stands for the program's base exports, 1, ".", for this mod itself, 2 for beta
    // and 3 for the absent d.
    b.dependencies = {b.name("*"), b.name("."), b.name("beta"), b.name("d")};
    // call_import picks an entry by its position here: a1 = 0 is base_plain, 3 is name_length from
    // beta, 4 and 5 are the two that cannot be met.
    b.imports = {{b.name("base_plain"), 0}, {b.name("base_ext"), 0}, {b.name("twice_plus_one"), 1},
                 {b.name("name_length"), 2},  {b.name("f"), 3},        {b.name("g"), 3}};
    b.events = {b.name("zeta_event")};
    b.dependency_events = {{b.name("zeta_event"), 1}};
    b.callbacks = {{0, 0}};
    // The last number holds the flags. With bit 0 clear, a function that the program's own patches
    // replaced would be refused.
    b.replacements = {{0, game_rom, add_10_vram, 0}, {1, game_rom, add_20_vram, 0}};
    mod.binary.assign(16, 0);
    return mod;
}

// The mods are taken by value because write_offline_mod wants a modifiable reference, so callers
// can pass temporaries. Both use one library, yet function 0 is name_length in beta and
// twice_plus_one in zeta.
void write_pair(const Loader& loader, CodeMod beta, CodeMod zeta) {
    write_offline_mod(loader.mods(), beta, "mod_code_full.so");
    write_offline_mod(loader.mods(), zeta, "mod_code_full.so");
}

TEST(ModLinking, ImportsOfEveryKindAndReplacedFunctionsRunTheModsCode) {
    Loader loader;
    write_pair(loader, beta_mod(), zeta_mod());
    ASSERT_EQ(Loader::describe(loader.load()), "");
    EXPECT_EQ(call(link_game_add_10, 20), 41) << "the replaced game function runs the mod's function";
    // call_import adds 1000 to what the import returns: 3 + 7 = 10 gives 1010, zeta's mod index 1
    // gives 1001, 2 * 3 + 1 = 7 gives 1007, and name_length gives 1006 whatever a0 is.
    EXPECT_EQ(call(link_game_add_20, 3, 0), 1010) << "a base export";
    EXPECT_EQ(call(link_game_add_20, 3, 1), 1001) << "an extended base export gets the mod index";
    EXPECT_EQ(call(link_game_add_20, 3, 2), 1007) << "the mod's own export";
    EXPECT_EQ(call(link_game_add_20, 3, 3), 1006) << "another mod's export";
    EXPECT_EQ(num_events(), 1u);
    EXPECT_EQ(loader.context.get_loaded_game_index(), 0);
}

TEST(ModLinking, RepeatedLoadChangesNothingAndReportsTheFirstSize) {
    Loader loader;
    CodeMod plain = beta_mod();
    write_offline_mod(loader.mods(), plain, "mod_code_full.so");
    uint32_t used = 0;
    ASSERT_EQ(Loader::describe(loader.load(used)), "");
    ASSERT_EQ(used, 0x410u);
    velkor::GameEntry game;
    game.mod_game_id = test::test_game;
    uint32_t again = 0;
    testing::internal::CaptureStdout();
    // The size goes into a variable that starts at zero, so 0x410 must come from this second call
    // and not from the first load's output.
    EXPECT_TRUE(loader.context.load_mods(game, "", loader.rdram.data(), int32_t(0x81000000), again).empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Mods already loaded!\n");
    EXPECT_EQ(again, 0x410u) << "a mod that replaces nothing is not placed again";
}

TEST(ModLinkingDeathTest, CallingAnUnmetOptionalImportEndsTheProgram) {
    // With a context of the loader's own, the handler would look in a different one and not find
    // the mod whose name it prints.
    Loader loader(true);
    write_pair(loader, beta_mod(), zeta_mod());
    ASSERT_EQ(Loader::describe(loader.load()), "");
    // EXPECT_EXIT runs the call in a child process, so the mods stay loaded here for the second
    // call. The ^ and $ hold the child's whole error output to this text, while the second pattern
    // only has to occur in it.
    EXPECT_EXIT(call(link_game_add_20, 0, 4), testing::ExitedWithCode(1),
                "^Fatal error in mod \"A\": Called function \"f\" in unmet optional dependency \"d\"\\.\n"
                "Exiting with exit status '1'\\. Function unmet_dependency_handler, at file "
                "lib/Quillrun/libvelkor/src/mods:2907\n$");
    EXPECT_EXIT(call(link_game_add_20, 0, 5), testing::ExitedWithCode(1), "Called function \"g\" in unmet");
}

// One way to break linking: `change` edits the mods before they are packaged, and `expected` is
// the error text with its detail, without the mod id and wrapping that the loop adds.
struct LinkError {
    const char* what;
    std::function<void(CodeMod& beta, CodeMod& zeta)> change;
    std::string expected;
};

TEST(ModLinking, FailuresNameWhatCouldNotBeLinked) {
    // In the first case beta takes add_10 before zeta, whose own replacement of it then conflicts.
    // The import and event cases keep the dependency index and change the name, so the dependency
    // is found and the lookup inside it fails.
    const LinkError cases[] = {
        {"a function another mod replaced first",
         [](CodeMod& beta, CodeMod&) { beta.syms.replacements = {{0, game_rom, add_10_vram, 0}}; },
         "Conflicts with other mod:beta"},
        {"a function the program's own patches replaced",
         [](CodeMod&, CodeMod& zeta) { zeta.syms.replacements = {{0, game_rom, patched_vram, 0}}; },
         "Attempted to replace a function that's been patched by the base velkor:section: 0x1000 func: 0x80246df8"},
        {"no such game function",
         [](CodeMod&, CodeMod& zeta) { zeta.syms.replacements = {{0, 0x2000, 0x1234, 0}}; },
         "Function to be replaced does not exist:section: 0x2000 func: 0x00001234"},
        {"an absent base export",
         [](CodeMod&, CodeMod& zeta) { zeta.syms.imports[0] = {zeta.syms.name("no_such"), 0}; },
         "Imported function not found:*:no_such"},
        {"an absent export of another mod",
         [](CodeMod&, CodeMod& zeta) { zeta.syms.imports[3] = {zeta.syms.name("missing"), 2}; },
         "Imported function not found:beta:missing"},
        {"an absent own event",
         [](CodeMod&, CodeMod& zeta) { zeta.syms.dependency_events[0] = {zeta.syms.name("nothing"), 1}; },
         "Event for callback not found:.:nothing"},
    };
    for (const LinkError& c : cases) {
        SCOPED_TRACE(c.what);
        // A loader for each case puts the game functions back when the case ends, so a replacement
        // made in one does not conflict in the next.
        Loader loader;
        CodeMod beta = beta_mod();
        CodeMod zeta = zeta_mod();
        c.change(beta, zeta);
        write_pair(loader, std::move(beta), std::move(zeta));
        EXPECT_EQ(Loader::describe(loader.load()), "zeta: Failed to load mod code (" + c.expected + ")\n");
    }
}

TEST(ModLinking, FlagBitZeroReplacesWhatThePatchesReplaced) {
    Loader loader;
    CodeMod zeta = zeta_mod();
    // The same replacement with flags 0 is refused in the cases above. With bit 0 set, the call
    // below gives 2 * 4 + 1 = 9 instead of the patch body's 4 + 1 = 5.
    zeta.syms.replacements = {{0, game_rom, patched_vram, 1}};
    write_pair(loader, beta_mod(), std::move(zeta));
    ASSERT_EQ(Loader::describe(loader.load()), "");
    EXPECT_EQ(call(link_game_patched, 4), 9);
}

// A code handle that only records what linking hands it.
class RecordingCodeHandle final : public ModCodeHandle {
public:
    bool good() override { return true; }
    uint32_t get_api_version() override { return 1; }
    void set_imported_function(size_t, CodeFunction) override { ++imports; }
    CodeModLoadError resolve_reference_symbols(const N64Velkor::SymbolContext&, std::string&) override {
        return CodeModLoadError::Good;
    }
    uint32_t get_base_event_index() override { return 0; }
    void set_local_section_address(size_t, uint32_t) override {}
    CodeFunction get_function(size_t) override { return link_game_add_5; }
    int imports = 0;
};

TEST(ModLinking, AnImportFromAnUnlistedDependencyIsAnInternalError) {
    // base_plain has to be registered, or the first import would fail before the one under test is
    // reached.
    register_game();
    test::ConfigFolder folder;
    ModContext context;
    ModManifest manifest;
    manifest.mod_id = "lone";
    ModHandle mod(context, std::move(manifest), {}, {}, {}, {});
    // The manifest above lists no dependencies, so "ghost" is named by the symbols alone, while
    // "*" needs no such entry.
    mod.recompiler_context->dependency_names = {"*", "ghost"};
    mod.recompiler_context->imports = {{"base_plain", {}, 0}, {"f", {}, 1}};
    auto handle = std::make_unique<RecordingCodeHandle>();
    // The reference is taken before the unique_ptr is moved. From then on `mod` owns the handle,
    // so the counter may be read just as long as `mod` lives.
    RecordingCodeHandle& recording = *handle;
    mod.code_handle = std::move(handle);
    std::string detail;
    EXPECT_EQ(context.resolve_code_dependencies(mod, 0, {}, detail), CodeModLoadError::InternalError);
    EXPECT_EQ(detail, "Failed to find import dependency while loading code: ghost");
    EXPECT_EQ(recording.imports, 1) << "the import before it was bound";
}

TEST(ModLinking, LateFailureRestoresEveryReplacedFunction) {
    std::array<uint8_t, 16> add_10_code{};
    std::array<uint8_t, 16> add_20_code{};
    // Replacing a function changes its machine code in place, so the first 16 bytes are saved
    // before the load and compared after it has failed.
    std::memcpy(add_10_code.data(), reinterpret_cast<const void*>(link_game_add_10), 16);
    std::memcpy(add_20_code.data(), reinterpret_cast<const void*>(link_game_add_20), 16);

    Loader loader;
    CodeMod beta = beta_mod();
    beta.syms.replacements = {{0, game_rom, add_10_vram, 0}, {0, game_rom, add_20_vram, 0}};
    beta.syms.events = {beta.syms.name("beta_event")};
    // beta's dependency list holds just ".", so its own event uses dependency index 0, where
    // zeta's uses 1.
    beta.syms.dependencies = {beta.syms.name(".")};
    beta.syms.dependency_events = {{beta.syms.name("beta_event"), 0}};
    beta.syms.callbacks = {{0, 0}};
    CodeMod zeta = zeta_mod();
    // zeta would otherwise clash with beta over add_10 and fail for that reason instead of the
    // missing import.
    zeta.syms.replacements.clear();
    zeta.syms.imports[0] = {zeta.syms.name("no_such"), 0}; // fails after beta is linked
    write_pair(loader, beta, zeta);

    ASSERT_EQ(loader.load().size(), 1u);
    EXPECT_EQ(std::memcmp(add_10_code.data(), reinterpret_cast<const void*>(link_game_add_10), 16), 0);
    EXPECT_EQ(std::memcmp(add_20_code.data(), reinterpret_cast<const void*>(link_game_add_20), 16), 0);
    // 1 + 10 shows that the restored code also runs as before; beta's name_length would give 6.
    EXPECT_EQ(call(link_game_add_10, 1), 11);
    EXPECT_EQ(num_events(), 0u);
    EXPECT_EQ(hook_slot_count(), 0u);
    EXPECT_EQ(loader.context.get_loaded_game_index(), -1);

    // Without the failing package, the same context scans and loads again, so state left behind by
    // the failed load would show here.
    fs::remove(loader.mods() / "zeta.offline.nvm");
    ASSERT_EQ(Loader::describe(loader.load()), "") << "a second start works";
    EXPECT_EQ(call(link_game_add_10, 1), 6);
    EXPECT_EQ(call(link_game_add_20, 1), 6);
}

/// A folder package of MIPS code assembled now, for the live recompiler.
void write_live_mod(const fs::path& package, const std::string& id, const mips_fixture::ModSource& source) {
    const mips_fixture::ModFiles files = mips_fixture::build_mod(source);
    test::write_folder(package, {{"mod.json", test::manifest_json(id).dump()},
                                 {"mod_syms.bin", std::string(files.syms.begin(), files.syms.end())},
                                 {"mod_binary.bin", std::string(files.binary.begin(), files.binary.end())}});
}

/// "live": puts v0 = -a0 in place of add_5.
void write_negating_mod(const fs::path& package) {
    // subu sits in the delay slot of jr, so it runs before the return takes effect, and v0 holds 0
    // - a0 when the caller goes on.
    mips_fixture::ModSource source("fn negate\n  jr $ra\n  subu $v0, $zero, $a0\nendfn negate\n");
    source.replacements = {{0, game_rom, add_5_vram, 0}};
    write_live_mod(package, "live", source);
}

// Precompiled code found by hash: one function, v0 = 3 a0.
void times_three(uint8_t*, velkor_context* ctx) { ctx->gpr[2] = velkor::sign_extend(uint32_t(ctx->gpr[4]) * 3); }
velkor_func_t* precompiled_functions[] = {times_three};
velkor_func_t* precompiled_imports[1];
velkor_func_t* precompiled_references[1];
uint32_t precompiled_event_base = 0;
int32_t* precompiled_reference_sections = nullptr;
int32_t precompiled_sections[1];
// The record holds addresses, not values: loading writes the event base, the section table
// pointer, the references and the section addresses through it into the globals above, where the
// test reads them.
const PrecompiledCodeRecord precompiled_record{1,
                                               precompiled_functions,
                                               precompiled_imports,
                                               precompiled_references,
                                               &precompiled_event_base,
                                               &precompiled_reference_sections,
                                               precompiled_sections};

TEST(ModLoad, LibraryPrecompiledAndLiveModsEachReplaceAGameFunction) {
    Loader loader;
    CodeMod library = beta_mod();
    // Both the id and the manifest have to change, as the manifest was made from "beta" when the
    // mod was constructed.
    library.id = "library";
    library.manifest = test::manifest_json("library");
    library.syms = Builder{};
    library.syms.sections = {function_section(0x80400000, {0})};
    library.syms.exports = {{library.syms.name("twice_plus_one"), 0}};
    library.syms.replacements = {{0, game_rom, add_10_vram, 0}};
    write_offline_mod(loader.mods(), library, "mod_code_full.so");

    CodeMod precompiled{"precompiled"};
    precompiled.syms.sections = {function_section(0x80400000, {0})};
    // The target is an offset within the game section: 0x80246e20 - 0x80246000 = 0xe20 in the
    // section at ROM 0x1000, which is add_5. Reference slot 0 is filled from it.
    precompiled.syms.sections[0].relocs = {{0, 4, add_5_vram - game_vram, game_rom}};
    precompiled.syms.events = {precompiled.syms.name("ping")};
    precompiled.syms.replacements = {{0, game_rom, add_20_vram, 0}};
    precompiled.binary.assign(8, 0);
    write_folder_mod(loader.mods(), precompiled, "precompiled");
    const std::vector<uint8_t> syms = precompiled.syms.build();
    // The record is found by a hash of the binary and the symbols, so it must be computed from the
    // same contents as the package and registered before the load.
    loader.context.register_precompiled_mod(hash_mod_code(precompiled.binary, syms), precompiled_record);

    write_negating_mod(loader.mods() / "zlive");

    ASSERT_EQ(Loader::describe(loader.load()), "");
    EXPECT_EQ(call(link_game_add_10, 20), 41);
    EXPECT_EQ(call(link_game_add_20, 5), 15);
    EXPECT_EQ(call(link_game_add_5, 9), -9);
    EXPECT_EQ(precompiled_event_base, 0u) << "the first mod's events start after the base events";
    EXPECT_EQ(precompiled_reference_sections, velkor::overlays::section_addresses);
    EXPECT_EQ(precompiled_references[0], &link_game_add_5) << "the reference walk fills the record's table";
    // The library mod is placed first, at 0x81000000, and takes 0x410 bytes, so the next mod's
    // section begins right behind it.
    EXPECT_EQ(precompiled_sections[0], int32_t(0x81000410));

    testing::internal::CaptureStdout();
    loader.context.scan_mod_folder(loader.mods());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(call(link_game_add_5, 9), -9) << "a rescan keeps the generated code the game jumps into";
}

// Precompiled code whose one function records a0 each time it runs as a hook.
std::vector<int64_t> hook_log;
// Leaves the registers alone, so the function that carries the hook still sees its own a0.
void record_hook(uint8_t*, velkor_context* ctx) { hook_log.push_back(int64_t(ctx->gpr[4])); }
velkor_func_t* hook_functions[] = {record_hook};
uint32_t hook_event_base = 0;
int32_t* hook_reference_sections = nullptr;
int32_t hook_sections[1];
const PrecompiledCodeRecord hook_record{1, hook_functions, nullptr, nullptr, &hook_event_base, &hook_reference_sections,
                                        hook_sections};

struct HookCase {
    const char* what;
    bool rom;
    uint32_t hooked_vram;
    bool library_replaces; ///< else a live-recompiled mod replaces add_5
    std::string expected;
};

TEST(ModLoad, HooksRunInTheReplacementThatCarriesThem) {
    // add_10 lies at ROM 0x1000 + 0xe00 = 0x1e00, past an image of 0x100 bytes, so it cannot be
    // recompiled with the hook. That error names no mod, hence nothing before its colon. When a
    // library replaces the function, the error falls on the library and not on the hooker.
    const HookCase cases[] = {
        {"carried by a live-recompiled replacement", true, add_5_vram, false, ""},
        {"no ROM image to recompile from", false, add_5_vram, false,
         "hooker: Failed to load mod code (Function hooks are currently unavailable in this project)\n"},
        {"on a function that no mod replaces, past the ROM image", true, add_10_vram, false,
         ": Failed to load mod code (Function is not hookable:section: 0x1000 func: 0x80246e00)\n"},
        {"on a function a library mod replaces", true, add_5_vram, true,
         "library: Failed to load mod code (Offline recompiled mod has a function hooked by another mod)\n"},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.what);
        hook_log.clear();
        // The ROM contents belong to the program and outlive the loader, so each case sets its own
        // before it loads.
        velkor::set_rom_contents(std::vector<uint8_t>(c.rom ? 0x100 : 0));
        Loader loader;
        CodeMod hooker{"hooker"};
        hooker.syms.sections = {function_section(0x80400000, {0})};
        hooker.syms.hooks = {{0, game_rom, c.hooked_vram, 0}};
        hooker.binary.assign(8, 0);
        write_folder_mod(loader.mods(), hooker, "hooker");
        const std::vector<uint8_t> syms = hooker.syms.build();
        loader.context.register_precompiled_mod(hash_mod_code(hooker.binary, syms), hook_record);
        if (c.library_replaces) {
            CodeMod library{"library"};
            library.syms.sections = {function_section(0x80400000, {0})};
            library.syms.exports = {{library.syms.name("twice_plus_one"), 0}};
            library.syms.replacements = {{0, game_rom, add_5_vram, 0}};
            library.binary.assign(8, 0);
            write_offline_mod(loader.mods(), library, "mod_code_full.so");
        } else {
            write_negating_mod(loader.mods() / "live");
        }
        EXPECT_EQ(Loader::describe(loader.load()), c.expected);
        if (c.expected.empty()) {
            EXPECT_EQ(call(link_game_add_5, 9), -9);
            // The single entry shows that the hook ran once and with the caller's a0; the -9 above
            // shows that the replacement still did its work.
            EXPECT_EQ(hook_log, std::vector<int64_t>{9});
        }
    }
}

TEST(ModLoad, EveryFailingModIsReported) {
    Loader loader;
    CodeMod alpha = beta_mod();
    alpha.id = "alpha";
    alpha.manifest = test::manifest_json("alpha");
    write_offline_mod(loader.mods(), alpha, "");
    // The .dll matters just by its name beside the package: it adds the "found" hint to the
    // message about the absent .so.
    test::write_file(loader.mods() / "alpha.offline.dll", "MZ");
    write_live_mod(loader.mods() / "omega", "omega", mips_fixture::ModSource("fn f\n  sync\n  jr $ra\n  nop\nendfn f\n"));
    const std::string library = fs::absolute(loader.mods() / "alpha.offline.so").string();
    // Two lines in one result show that the load goes on after alpha fails and still tries to
    // recompile omega.
    EXPECT_EQ(Loader::describe(loader.load()),
              "alpha: Failed to load mod code (Failed to load offline mod library:" + library +
                  " (found alpha.offline.dll: Windows libraries cannot be loaded here))\n"
                  "omega: Failed to load mod code (Failed to recompile mod)\n");
}

} // namespace
