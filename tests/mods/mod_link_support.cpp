/*
 * Gives the linking tests a small made-up game to link mods against, and the tools to write mods
 * to disk and load them. Native functions stand in for the game's code, and static tables place
 * them at game addresses. register_game hands these tables to the runtime and must run before
 * anything looks the functions up. The writers turn a CodeMod into a package or a folder, and
 * Loader takes it from there through scanning, enabling and loading, returning the errors.
 */
#include "mod_link_support.h"

#include "n64velkor/decoder_config.h"
#include "velkor/overlays.h"
#include "velkor/platform/virtual_memory.h"
#include "velkor/runtime.h"

#include <gtest/gtest.h>

#include <array>

extern "C" {
// These functions follow the MIPS calling convention: the first argument is in register 4 and the
// result goes to register 2. Sums are made in 32 bits and then sign-extended, as a 64-bit register
// holds them: 0x7FFFFFF8 + 10 gives 0xFFFFFFFF80000002. `noipa` keeps the compiler from inlining
// or merging them, so a call really goes through the function's address.
[[gnu::noipa, gnu::aligned(16)]] void link_game_add_10(uint8_t*, velkor_context* ctx) {
    ctx->gpr[2] = velkor::sign_extend(uint32_t(ctx->gpr[4]) + 10);
}
[[gnu::noipa, gnu::aligned(16)]] void link_game_add_20(uint8_t*, velkor_context* ctx) {
    ctx->gpr[2] = velkor::sign_extend(uint32_t(ctx->gpr[4]) + 20);
}
[[gnu::noipa, gnu::aligned(16)]] void link_game_patched_body(uint8_t*, velkor_context* ctx) {
    // Lets a test see whether the body ran, which the result alone would not prove.
    ++velkor::mods::link_test::patched_body_calls;
    ctx->gpr[2] = velkor::sign_extend(uint32_t(ctx->gpr[4]) + 1);
}
// Does nothing but forward to the body. The pair is listed in `patch_forwarders`, so the two must
// stay separate functions.
[[gnu::noipa, gnu::aligned(16)]] void link_game_patched(uint8_t* rdram, velkor_context* ctx) {
    link_game_patched_body(rdram, ctx);
}
[[gnu::noipa, gnu::aligned(16)]] void link_game_add_5(uint8_t*, velkor_context* ctx) {
    ctx->gpr[2] = velkor::sign_extend(uint32_t(ctx->gpr[4]) + 5);
}
[[gnu::noipa, gnu::aligned(16)]] void link_game_add_30(uint8_t*, velkor_context* ctx) {
    ctx->gpr[2] = velkor::sign_extend(uint32_t(ctx->gpr[4]) + 30);
}
[[gnu::noipa, gnu::aligned(16)]] void link_game_host_only(uint8_t*, velkor_context* ctx) { ctx->gpr[2] = 0; }
}

namespace velkor::mods::link_test {

uint64_t patched_body_calls = 0;

const PatchForwarder patch_forwarders[] = {{link_game_patched, link_game_patched_body}};

namespace {

void base_plain(uint8_t*, velkor_context* ctx) { ctx->gpr[2] = velkor::sign_extend(uint32_t(ctx->gpr[4]) + 7); }
// Returns the mod index it was given, so that a test can check which one the runtime passed.
void base_ext(uint8_t*, velkor_context* ctx, uint64_t mod_index) { ctx->gpr[2] = mod_index; }

// Offsets are relative to the start of the section, hence the subtraction of its address. The
// tables below keep plain pointers to these arrays, which is why the arrays have static lifetime.
std::array<FuncEntry, 4> game_functions = {{{link_game_add_10, add_10_vram - game_vram, 8},
                                            {link_game_add_20, add_20_vram - game_vram, 8},
                                            {link_game_patched, patched_vram - game_vram, 8},
                                            {link_game_add_5, add_5_vram - game_vram, 8}}};
std::array<FuncEntry, 2> second_functions = {{{link_game_add_30, add_30_vram - second_vram, 8},
                                              {link_game_host_only, host_only_vram - second_vram, 0}}};
std::array<SectionTableEntry, 2> game_sections = {
    {{game_rom, game_vram, 0x2000, 0, game_functions.data(), game_functions.size(), nullptr, 0, 0},
     {second_rom, second_vram, 0x100, 0, second_functions.data(), second_functions.size(), nullptr, 0, 1}}};
// The same native function is also in the game's table at `patched_vram`, so it can be reached
// both as a game function and as a patch.
std::array<FuncEntry, 1> patch_functions = {{{link_game_patched, 0, 8}}};
std::array<SectionTableEntry, 1> patch_sections = {
    {{0x9000, 0x80801000, 0x100, 0, patch_functions.data(), patch_functions.size(), nullptr, 0, 0}}};

} // namespace

// The static variable makes the registrations happen once per process, however many tests call
// this. Setting up the overlays and the decoder is repeated on each call, so a test starts from a
// fresh state there.
void register_game() {
    static const bool registered = [] {
        overlays::register_overlays({game_sections.data(), game_sections.size(), game_sections.size()}, {});
        const uint8_t patch_blob[8] = {};
        overlays::register_patches(patch_blob, sizeof patch_blob, patch_sections.data(), patch_sections.size());
        overlays::register_patch_forwarders(patch_forwarders);
        overlays::register_base_export("base_plain", base_plain);
        overlays::register_ext_base_export("base_ext", base_ext);
        return true;
    }();
    (void)registered;
    overlays::init_overlays();
    configure_mips_decoder();
}

// Starts from zeroed registers and passes a null memory pointer, so it suits functions that work
// on registers alone.
int64_t call(velkor_func_t* function, int64_t a0, int64_t a1) {
    velkor_context ctx{};
    ctx.gpr[4] = uint64_t(a0);
    ctx.gpr[5] = uint64_t(a1);
    function(nullptr, &ctx);
    return int64_t(ctx.gpr[2]);
}

Rdram::Rdram() {
    // One page more than is committed below, so the memory is followed by a page without backing.
    reserved = rdram_commit_size + platform::page_size();
    base = static_cast<uint8_t*>(platform::reserve_memory(reserved));
    if (base == nullptr || !platform::commit_memory(base, rdram_commit_size)) {
        ADD_FAILURE() << "no RDRAM";
    }
}

Rdram::~Rdram() { platform::release_memory(base, reserved); }

uint32_t Rdram::word(uint32_t vram) const { return load_u32(base, vram); }
uint8_t Rdram::byte(uint32_t vram) const { return load_u8(base, vram); }

namespace {

test::Files package_files(CodeMod& mod) {
    // Building needs a mutable symbol builder, which is why the mod is not taken as const. The
    // strings are made from iterator ranges, so zero bytes inside the binary data survive.
    const std::vector<uint8_t> syms = mod.syms.build();
    return {{"mod.json", mod.manifest.dump()},
            {"mod_syms.bin", std::string(syms.begin(), syms.end())},
            {"mod_binary.bin", std::string(mod.binary.begin(), mod.binary.end())}};
}

} // namespace

// The package and its library share the stem `<id>.offline`, and an empty `library` leaves the
// package without one.
void write_offline_mod(const fs::path& folder, CodeMod& mod, const std::string& library) {
    test::write_zip(folder / (mod.id + ".offline.nvm"), package_files(mod));
    if (!library.empty()) {
        fs::copy_file(fixture(library), folder / (mod.id + ".offline.so"), fs::copy_options::overwrite_existing);
    }
}

void write_folder_mod(const fs::path& folder, CodeMod& mod, const std::string& file_name) {
    test::write_folder(folder / file_name, package_files(mod));
}

// The order matters: the scan needs a registered game, and mods can be enabled after the scan has
// found them. Everything found is enabled. Standard output is captured during the load to keep its
// messages out of the test log.
std::vector<ModLoadErrorDetails> Loader::load(uint32_t& used) {
    context.register_game(test::test_game);
    context.scan_mod_folder(mods());
    for (const ModDetails& details : context.get_mod_details(test::test_game)) {
        context.enable_mod(details.mod_id, true, false);
    }
    GameEntry game;
    game.mod_game_id = test::test_game;
    testing::internal::CaptureStdout();
    std::vector<ModLoadErrorDetails> errors = context.load_mods(game, "", rdram.data(), int32_t(0x81000000), used);
    testing::internal::GetCapturedStdout();
    return errors;
}

// One line per error, in the order given, and an empty string for none, so a test can compare the
// whole outcome at once.
std::string Loader::describe(const std::vector<ModLoadErrorDetails>& errors) {
    std::string text;
    for (const ModLoadErrorDetails& error : errors) {
        text += error.mod_id + ": " + error_to_string(error.error) + " (" + error.error_param + ")\n";
    }
    return text;
}

Section function_section(uint32_t vram, std::vector<uint32_t> offsets) {
    Section section;
    section.vram = vram;
    for (uint32_t offset : offsets) {
        section.functions.emplace_back(offset, 8);
        // The section ends 8 bytes after its highest function, whatever the order of the offsets:
        // {0, 16, 8} gives a size of 24.
        section.size = std::max(section.size, offset + 8);
    }
    return section;
}

} // namespace velkor::mods::link_test
