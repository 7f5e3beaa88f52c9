#pragma once
// A fake game of host functions, RDRAM with a guard page, and code mod packages made at
// test time: symbol files, binaries and the fixture shared objects beside them.
#include "mod_test_support.h"
#include "symbol_file_builder.h"

#include "velkor/mod_context.h"
#include "velkor/recomp.h"
#include "velkor/sections.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velkor::mods::link_test {

namespace fs = std::filesystem;
using symbol_file_test::Builder;
using symbol_file_test::Section;

// The game: a section at ROM 0x1000, vram 0x80246000. Each function returns a0 plus its
// own amount in v0.
inline constexpr uint32_t game_rom = 0x1000;
inline constexpr uint32_t game_vram = 0x80246000;
inline constexpr uint32_t patched_vram = 0x80246df8; ///< also a function of the program's own patches
inline constexpr uint32_t add_10_vram = 0x80246e00;
inline constexpr uint32_t add_20_vram = 0x80246e10;
inline constexpr uint32_t add_5_vram = 0x80246e20;   ///< what mods call by reference
extern "C" velkor_func_t link_game_add_10, link_game_add_20, link_game_patched, link_game_add_5;
/// The patch function's body (v0 = a0 + 1) behind its entry forwarder `link_game_patched`,
/// which the tables name; it counts its calls.
extern "C" velkor_func_t link_game_patched_body;
extern uint64_t patched_body_calls;
/// The forwarder-to-body table of the test game.
extern const PatchForwarder patch_forwarders[1];
// A second section at ROM 0x3000, vram 0x80300000: add_30, and a host replacement (ROM size 0).
inline constexpr uint32_t second_rom = 0x3000;
inline constexpr uint32_t second_vram = 0x80300000;
inline constexpr uint32_t add_30_vram = 0x80300010;
inline constexpr uint32_t host_only_vram = 0x80300020;
extern "C" velkor_func_t link_game_add_30, link_game_host_only;

/// Registers the game, "base_plain" (v0 = a0 + 7) and the extended "base_ext" (v0 = the
/// mod index), and clears the loaded functions.
void register_game();

/// Calls a host function with a0 and returns v0.
int64_t call(velkor_func_t* function, int64_t a0, int64_t a1 = 0);

/// 512 MiB of RDRAM with an inaccessible page after it.
class Rdram {
public:
    Rdram();
    ~Rdram();
    uint8_t* data() const { return base; }
    uint32_t word(uint32_t vram) const;
    uint8_t byte(uint32_t vram) const;

private:
    uint8_t* base = nullptr;
    size_t reserved = 0;
};

inline fs::path fixture(const std::string& file) { return fs::path(MOD_FIXTURE_DIR) / file; }

/// A code mod's package contents.
struct CodeMod {
    std::string id;
    Builder syms;
    std::vector<uint8_t> binary;
    nlohmann::json manifest = test::manifest_json(id);
};

/// Writes `mod` as "<id>.offline.nvm" with `library` beside it as "<id>.offline.so" (no
/// library when empty).
void write_offline_mod(const fs::path& folder, CodeMod& mod, const std::string& library);
/// Writes `mod` as the folder package `file_name`.
void write_folder_mod(const fs::path& folder, CodeMod& mod, const std::string& file_name);

/// A mod context over a mods folder of its own, loading the test game: a context of its
/// own, or the program's one context (which the handlers of mod code ask).
class Loader {
public:
    explicit Loader(bool program_context = false)
        : own(program_context ? nullptr : std::make_unique<ModContext>()),
          context(program_context ? mod_context() : *own) {
        register_game();
    }
    /// Puts the game functions back for the next test of the process.
    ~Loader() { context.unload_mods(); }
    fs::path mods() const { return folder.mods(); }
    /// Scans the mods folder, enables every mod and loads them.
    std::vector<ModLoadErrorDetails> load(uint32_t& used);
    std::vector<ModLoadErrorDetails> load() {
        uint32_t used = 0;
        return load(used);
    }
    /// One line per error: mod id, load error text and detail.
    static std::string describe(const std::vector<ModLoadErrorDetails>& errors);

    test::ConfigFolder folder;
    std::unique_ptr<ModContext> own;
    ModContext& context;
    Rdram rdram;
};

/// One function section of `size` bytes at `vram` with functions at the given offsets (8
/// bytes each), and a binary of zeros that holds it.
Section function_section(uint32_t vram, std::vector<uint32_t> offsets);

} // namespace velkor::mods::link_test
