// Mod code and native libraries as shared objects: the mod code interface, exports that
// must be the library's own, interface versions and libraries found beside the package.
#include "mod_link_support.h"

#include "n64velkor/symbol_file.h"
#include "velkor/mod_code_handle.h"
#include "velkor/overlays.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

#include "own_process.h"

using namespace velkor::mods;
using namespace velkor::mods::link_test;

namespace {

/// A symbol context of functions named `names` (empty: unnamed), one section at 0x80400000.
std::unique_ptr<N64Velkor::SymbolContext> functions_named(const std::vector<std::string>& names) {
    Builder b;
    std::vector<uint32_t> offsets;
    // Functions are 8 bytes apart, the size that function_section gives them: three names give the
    // offsets 0, 8 and 16.
    for (size_t i = 0; i < names.size(); ++i) offsets.push_back(uint32_t(8 * i));
    b.sections = {function_section(0x80400000, offsets)};
    for (size_t i = 0; i < names.size(); ++i) {
        // The export records the position in `names`, so an empty name leaves its function without
        // an export and does not shift the ones after it.
        if (!names[i].empty()) b.exports.push_back({b.name(names[i]), uint32_t(i)});
    }
    const std::vector<uint8_t> syms = b.build();
    // Zero bytes are enough here, 8 for each function. The code that runs comes from the shared
    // library, not from this binary.
    const std::vector<uint8_t> binary(8 * names.size());
    auto context = std::make_unique<N64Velkor::SymbolContext>();
    EXPECT_EQ(N64Velkor::read_symbol_file(syms.data(), syms.size(), binary.data(), binary.size(), {}, *context),
              N64Velkor::SymbolFileStatus::ok);
    return context;
}

/// A private copy of a fixture library, so that each test opens a library of its own.
fs::path copy_of(const velkor::test::TempFolder& folder, const std::string& library) {
    const fs::path path = folder.path() / library;
    fs::copy_file(fixture(library), path);
    return path;
}

// Finds a variable in a library that is already open. RTLD_NOLOAD never loads anything: it gives a
// handle to the loaded copy, or null if there is none, so the values read are those that the code
// handle under test wrote. The reference is not given back, which keeps the returned pointer
// valid.
template <typename T> T* variable(const fs::path& library, const char* name) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << name;
    return handle ? static_cast<T*>(dlsym(handle, name)) : nullptr;
}

// Checks the exported variables of the library directly, because the handle's own getters could
// not show that the mod code received the entry points.
TEST(DynamicLibraryCodeHandle, FullInterfaceGetsTheRuntimeEntryPoints) {
    register_game();
    velkor::test::TempFolder folder("velkor_mod_lib");
    const fs::path library = copy_of(folder, "mod_code_full.so");
    const auto context = functions_named({"twice_plus_one", "name_length"});
    DynamicLibraryCodeHandle handle(library, *context, make_code_mod_abi(12));
    ASSERT_TRUE(handle.good());
    EXPECT_EQ(handle.get_api_version(), 1u);
    EXPECT_EQ(handle.get_base_event_index(), 12u);
    // Function indexes follow the order of the names above: index 0 is `twice_plus_one`, and 2 *
    // 20 + 1 = 41.
    EXPECT_EQ(call(std::get<velkor_func_t*>(handle.get_function(0)), 20), 41);
    EXPECT_EQ(call(std::get<velkor_func_t*>(handle.get_function(1)), 0), 6);

    const CodeModAbi abi = make_code_mod_abi(12);
    // The library's variables hold function pointers of different types. Reading them all as
    // `void*` lets one helper compare them with the entry points in `abi`.
    EXPECT_EQ(*variable<void*>(library, "velkor_trigger_event"), reinterpret_cast<void*>(abi.trigger_event));
    EXPECT_EQ(*variable<void*>(library, "get_function"), reinterpret_cast<void*>(abi.get_function));
    EXPECT_EQ(*variable<void*>(library, "cop0_status_write"), reinterpret_cast<void*>(abi.cop0_status_write));
    EXPECT_EQ(*variable<void*>(library, "cop0_status_read"), reinterpret_cast<void*>(abi.cop0_status_read));
    EXPECT_EQ(*variable<void*>(library, "switch_error"), reinterpret_cast<void*>(abi.switch_error));
    EXPECT_EQ(*variable<void*>(library, "do_break"), reinterpret_cast<void*>(abi.do_break));
    EXPECT_EQ(*variable<int32_t*>(library, "reference_section_addresses"), abi.reference_section_addresses);

    handle.set_local_section_address(1, 0x81000400);
    // The array holds signed 32-bit addresses, so 0x81000400 is compared as the negative number
    // with the same bits.
    EXPECT_EQ(variable<int32_t>(library, "section_addresses")[1], int32_t(0x81000400));
    handle.set_imported_function(2, link_game_add_5);
    EXPECT_EQ(variable<velkor_func_t*>(library, "imported_funcs")[2], &link_game_add_5);
}

// The interface is all or nothing. This library has the other variables, but they must all keep
// their initial zero when `do_break` is missing, so everything has to be looked up before the
// first write.
TEST(DynamicLibraryCodeHandle, WithoutDoBreakNothingIsWritten) {
    register_game();
    velkor::test::TempFolder folder("velkor_mod_lib");
    const fs::path library = copy_of(folder, "mod_code_no_break.so");
    DynamicLibraryCodeHandle handle(library, *functions_named({"twice_plus_one"}), make_code_mod_abi(12));
    EXPECT_FALSE(handle.good());
    EXPECT_EQ(*variable<uint32_t>(library, "base_event_index"), 0u);
    for (const char* name : {"velkor_trigger_event", "get_function", "cop0_status_write", "cop0_status_read",
                             "switch_error", "reference_section_addresses"}) {
        EXPECT_EQ(*variable<void*>(library, name), nullptr) << name;
    }
}

struct FunctionNames {
    const char* what;
    std::vector<std::string> names;
    bool good;
};

// The lookup must accept symbols of the mod library alone. dlsym on a handle also searches the
// libraries it depends on, so a plain lookup of `strlen` would find the one in libc and bind a mod
// function to it.
TEST(DynamicLibraryCodeHandle, FunctionsAreFoundByNameOrIndexInTheLibraryItself) {
    register_game();
    const FunctionNames cases[] = {
        {"unnamed functions as mod_func_<index>", {"", ""}, true},
        {"a third unnamed function the library lacks", {"", "", ""}, false},
        {"a name only libc defines", {"twice_plus_one", "strlen"}, false},
        {"a name only the program defines", {"twice_plus_one", "link_game_add_5"}, false},
    };
    for (const FunctionNames& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case gives the library a new file. The dynamic loader would
        // otherwise return the copy that is already loaded, with the variables the previous case
        // had set.
        velkor::test::TempFolder folder("velkor_mod_lib");
        DynamicLibraryCodeHandle handle(copy_of(folder, "mod_code_full.so"), *functions_named(c.names),
                                        make_code_mod_abi(0));
        ASSERT_EQ(handle.good(), c.good);
        if (c.good) {
            // The fixture's `mod_func_0` returns 100 and `mod_func_1` returns 101, so the results
            // show that each index reached its own function.
            EXPECT_EQ(call(std::get<velkor_func_t*>(handle.get_function(0)), 0), 100);
            EXPECT_EQ(call(std::get<velkor_func_t*>(handle.get_function(1)), 0), 101);
        }
    }
}

// -1 means that no version was given and leaves the text alone. Other unsupported values are
// written as unsigned 32-bit numbers, so -2 becomes 4294967296 - 2 = 4294967294.
TEST(CheckDllApiVersion, OnlyVersionOneIsGood) {
    std::string text;
    EXPECT_EQ(check_dll_api_version(1, text), CodeModLoadError::Good);
    EXPECT_EQ(check_dll_api_version(-1, text), CodeModLoadError::NoSpecifiedApiVersion);
    EXPECT_EQ(text, "");
    EXPECT_EQ(check_dll_api_version(-2, text), CodeModLoadError::UnsupportedApiVersion);
    EXPECT_EQ(text, "4294967294");
}

// Native libraries, through a whole load: one code mod whose only function returns what
// native import 0 returns, plus 1000.
struct NativeCase {
    const char* what;
    // Becomes `native_libraries` in the manifest: library names without an extension, each with
    // the list of its exports.
    nlohmann::json libraries;
    // Placed beside the package. These may differ from `libraries`, which is how a row leaves out
    // a dependency or offers a file of the wrong kind.
    std::vector<std::string> files;
    std::string expected; ///< the error line, or empty
    // Includes the 1000 that the mod adds: the library's 41 gives 1041, and 77 gives 1077. Ignored
    // when an error is expected.
    int64_t result = 0;   ///< what the mod's function returns then
};

TEST(NativeLibraries, LoadFromBesideThePackage) {
    // Loaded libraries stay for the process, and the cases rely on which were loaded before.
    VELKOR_TEST_IN_OWN_PROCESS();
    const NativeCase cases[] = {
        {"one library", {{"libnative_a", {"native_value"}}}, {"libnative_a.so"}, "", 1041},
        // Before it is found: a library once loaded stays, and its name then satisfies others.
        {"the dependency missing", {{"libnative_user", {"native_user"}}}, {"libnative_user.so"},
         "Failed to load mod library:libnative_user.so"},
        {"a dependency found through $ORIGIN", {{"libnative_user", {"native_user"}}},
         {"libnative_user.so", "libnative_helper.so"}, "", 1077},
        {"version 2", {{"libapi2", {"native_value"}}}, {"libapi2.so"}, "Mod DLL has an unsupported API version:libapi2.so:2"},
        {"no version", {{"libnoapi", {"native_value"}}}, {"libnoapi.so"},
         "Mod DLL does not specify an API version:libnoapi.so"},
        {"the same export twice", {{"libnative_a", {"native_value"}}, {"libnative_b", {"native_value"}}},
         {"libnative_a.so", "libnative_b.so"}, "Duplicate exports in mod:native_value"},
        {"an export the library lacks", {{"libnative_a", {"native_user"}}}, {"libnative_a.so"},
         "Failed to find native export:libnative_a:native_user"},
        {"an export only libc has", {{"libnative_a", {"strlen"}}}, {"libnative_a.so"},
         "Failed to find native export:libnative_a:strlen"},
        {"a Windows library alone", {{"libnative_a", {"native_value"}}}, {"libnative_a.dll"},
         "Failed to load mod library:libnative_a.so (found libnative_a.dll: Windows libraries cannot be loaded here)"},
    };
    for (const NativeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Loader loader;
        CodeMod mod{"native"};
        mod.manifest["native_libraries"] = c.libraries;
        mod.syms.sections = {function_section(0x80400000, {0})};
        mod.syms.exports = {{mod.syms.name("call_import"), 0}};
        // The single dependency is `.`, and the import is met by the libraries that the mod's own
        // manifest lists.
        mod.syms.dependencies = {mod.syms.name(".")};
        // The mod imports the first export listed for the first library, so a row with one library
        // needs no import name of its own.
        const std::string import = c.libraries.begin().value()[0];
        mod.syms.imports = {{mod.syms.name(c.libraries.size() == 2 ? "native_value" : import), 0}};
        mod.binary.assign(8, 0);
        write_offline_mod(loader.mods(), mod, "mod_code_full.so");
        for (const std::string& file : c.files) {
            // A stub is enough for a Windows library, because the load is expected to stop at its
            // name. Real fixtures are copied unchanged.
            if (file.ends_with(".dll")) test::write_file(loader.mods() / file, "MZ");
            else fs::copy_file(fixture(file), loader.mods() / file);
        }
        const std::vector<ModLoadErrorDetails> errors = loader.load();
        if (c.expected.empty()) {
            ASSERT_EQ(Loader::describe(errors), "");
            // 0x81000000 is the load address that Loader::load passes to load_mods, and the mod's
            // only function has offset 0. The signed cast gives the address the form that
            // get_function takes.
            velkor_func_t* function = ::get_function(int32_t(0x81000000));
            ASSERT_NE(function, nullptr);
            EXPECT_EQ(call(function, 0, 0), c.result);
        } else {
            EXPECT_EQ(Loader::describe(errors), "native: Failed to load mod code (" + c.expected + ")\n");
        }
    }
}

TEST(NativeLibraries, ScanningLoadsNoLibrary) {
    Loader loader;
    const fs::path marker = loader.folder.root() / "marker";
    // Tells the marker library which file to create, so it has to be set before anything could
    // load that library.
    setenv("VELKOR_TEST_MARKER", marker.c_str(), 1);
    CodeMod mod{"marked"};
    // nlohmann::json cannot express an empty array with braces, so array() builds it.
    mod.manifest["native_libraries"] = {{"libmarker", nlohmann::json::array()}};
    // The same fixture serves as the mod's code and as its native library, so opening either one
    // during the scan would create the marker.
    write_offline_mod(loader.mods(), mod, "libmarker.so");
    fs::copy_file(fixture("libmarker.so"), loader.mods() / "libmarker.so");
    loader.context.register_game(test::test_game);
    testing::internal::CaptureStdout();
    const std::vector<ModOpenErrorDetails> failures = loader.context.scan_mod_folder(loader.mods());
    testing::internal::GetCapturedStdout();
    for (const ModOpenErrorDetails& f : failures) ADD_FAILURE() << f.mod_path << " " << error_to_string(f.error) << " " << f.error_param;
    // Shows that the scan accepted the mod. Otherwise a missing marker would merely mean that the
    // mod had been rejected early.
    EXPECT_EQ(loader.context.get_mod_details(test::test_game).size(), 1u);
    EXPECT_FALSE(fs::exists(marker));
    // The marker library does write it once loaded.
    DynamicLibrary library(loader.mods() / "libmarker.so");
    ASSERT_TRUE(library.loaded());
    EXPECT_TRUE(fs::exists(marker));
}

} // namespace
