// The configuration, save-file and path exports, called as mod code calls them: arguments in
// a 512 MiB RDRAM, results in the register context.
#include "mod_test_support.h"

#include "velkor/heap.h"
#include "velkor/mod_api.h"
#include "velkor/mods.h"
#include "velkor/save.h"

#include "velkor/platform/virtual_memory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace velkor::mods;
using namespace velkor::mods::test;
namespace reg = velkor::reg;
namespace config = velkor::config;
using json = nlohmann::json;

namespace {

// Calls the exports that mod code uses for configuration, versions, dependencies, paths and save
// files, and checks what they leave in registers and memory. The fixture reserves RDRAM, starts a
// heap in it, and opens three mods in a fixed order, since the exports identify the calling mod by
// its index. A test writes strings into RDRAM, puts their addresses in the argument registers,
// calls the export and reads v0, f0 or memory. The mod context and the saving state are
// process-wide, so teardown must undo them before the memory is released.
constexpr uint32_t text_vram = 0x80001000;
// Covers 0x80000000 to 0x9FFFFFFF, so 0xA0000000 is the first address past the end.
constexpr uint64_t rdram_bytes = 0x20000000;

json option(const std::string& id, const std::string& type, json extra) {
    json o = {{"id", id}, {"name", id}, {"description", ""}, {"type", type}};
    // The extra fields are merged last, so they can also replace one of the common ones.
    o.update(extra);
    return o;
}

// Mods "m" (index 0, version 3.4.5, with a config schema), "f" (index 1) and "x" (index 2).
class ModApi : public testing::Test {
protected:
    void SetUp() override {
        rdram = static_cast<uint8_t*>(velkor::platform::reserve_memory(rdram_bytes));
        ASSERT_NE(rdram, nullptr);
        ASSERT_TRUE(velkor::platform::commit_memory(rdram, rdram_bytes));
        // The heap starts 16 MiB in, which leaves the low addresses free for the strings and words
        // that tests place by hand.
        ASSERT_TRUE(velkor::init_heap(rdram, 0x81000000));
        velkor::init_context(&ctx);
        ModContext& context = mod_context();
        context.register_game(test_game);
        json m = manifest_json("m");
        m["version"] = "3.4.5";
        // Covers two outcomes of the dependency check: "x" is opened below, while "z" is named
        // here and never opened.
        m["optional_dependencies"] = {"x:1.2.0", "z:1.0.0"};
        m["config_schema"] = {
            {"options",
             {option("e", "Enum", {{"options", {"p", "q"}}, {"default", "p"}}),
              option("n", "Number", {{"min", -1e12}, {"max", 1e12}, {"default", -2.9}}),
              option("b", "Bool", {{"default", true}}), option("s", "String", {{"default", "abc"}}),
              option("s16", "String", {{"default", "0123456789abcdef"}}),
              option("empty", "String", {{"default", ""}})}}};
        // A stored config, so that values can be set.
        write_file(folder.config() / "mod_config" / "m.json", json{{"mod_id", "m"}, {"storage", json::object()}}.dump());
        // The order gives the indices 0, 1 and 2 that the tests pass as the calling mod; opening
        // them in another order would change which mod an export answers for.
        open("m", m);
        open("f", manifest_json("f"));
        open_x("1.10.0");
    }
    void TearDown() override {
        // Joined first, so that no save is still being written while the mods and the memory go
        // away.
        velkor::join_saving_thread();
        // The mod context lives as long as the process; the next test opens the same ids.
        mod_context().unload_mods();
        mod_context().close_mods();
        velkor::platform::release_memory(rdram, rdram_bytes);
    }

    void open(const std::string& id, const json& manifest) {
        const fs::path path = folder.root() / id;
        write_folder(path, {{"mod.json", manifest.dump()}});
        std::string param;
        ASSERT_EQ(mod_context().open_mod(path, param, {}, true), ModOpenError::Good) << param;
        mod_context().enable_mod(id, true, false);
    }
    // Opened last because it also loads the mods opened so far; load_mods returns a list of
    // errors, which must be empty.
    void open_x(const std::string& version) {
        json x = manifest_json("x");
        x["version"] = version;
        open("x", x);
        velkor::GameEntry game;
        game.mod_game_id = test_game;
        uint32_t used = 0;
        ASSERT_TRUE(mod_context().load_mods(game, "", rdram, int32_t(0x81000000), used).empty());
    }

    void put_string(uint32_t vram, const std::string& text) {
        // The loop runs one step past the text to store the terminating NUL.
        for (size_t i = 0; i <= text.size(); i++) {
            velkor::store_u8(rdram, vram + i, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        }
    }
    std::string string_at(uint64_t vram) { return get_string_argument(rdram, vram).value_or("<outside>"); }
    // The size the heap was asked for, read from the block's fragment header.
    uint32_t block_fragment_size(uint64_t vram) {
        velkor::HeapFragment fragment;
        // The fragment header lies directly before the address that the heap hands out, so
        // stepping back by the header size reaches it.
        std::memcpy(&fragment, velkor::rdram_ptr(rdram, vram) - velkor::heap_fragment_header_size,
                    sizeof(fragment));
        return fragment.size;
    }
    void call_with_id(void (*fn)(uint8_t*, velkor_context*, uint64_t), const std::string& id, uint64_t mod = 0) {
        put_string(text_vram, id);
        ctx.gpr[reg::a0] = velkor::sign_extend(text_vram);
        // A value no export here should return, so a function that leaves v0 untouched fails the
        // check instead of passing on an old zero.
        ctx.gpr[reg::v0] = 0x5555;
        fn(rdram, &ctx, mod);
    }

    ConfigFolder folder;
    uint8_t* rdram = nullptr;
    velkor_context ctx{};
};

TEST_F(ModApi, ConfigValuesByType) {
    config::Config* config = mod_context().get_mod_config("m");
    ASSERT_NE(config, nullptr);
    struct Case {
        const char* id;
        std::optional<config::ConfigValueVariant> value; // set before the reads
        uint64_t u32;
        double number;
        std::optional<std::string> text;
        uint32_t block = 0; // fragment of the returned string: asked size + 16
    };
    // Order matters for "n": its default is read first, then the value set by the next row. As
    // u32, -2.9 truncates to -2, and 3.0e10, too large for 32 bits, gives 0x80000000
    // sign-extended. The string "abc" needs 3 + 1 + 16 = 20 bytes and fits a 32-byte fragment; 16
    // characters need 33 and take 64.
    const Case cases[] = {
        {"e", uint32_t{0x80000000}, 0xFFFFFFFF80000000ull, 2147483648.0, {}},
        {"n", {}, static_cast<uint64_t>(int64_t{-2}), -2.9, {}},
        {"n", 3.0e10, 0xFFFFFFFF80000000ull, 3.0e10, {}},
        {"b", {}, 1, 1.0, {}},
        {"s", {}, 0, 0.0, "abc", 32},
        {"s16", {}, 0, 0.0, "0123456789abcdef", 64},
        {"empty", {}, 0, 0.0, "", 32},
        {"undeclared", {}, 0, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.value) {
            config->set_option_value(c.id, *c.value);
        }
        call_with_id(velkor_get_config_u32, c.id);
        EXPECT_EQ(ctx.gpr[reg::v0], c.u32);
        // All bits set read as NaN, which equals no expected number, so a result that was never
        // written cannot pass, even where 0.0 is expected.
        ctx.fpr[0] = ~uint64_t{0};
        call_with_id(velkor_get_config_double, c.id);
        EXPECT_EQ(velkor::get_f64(&ctx, 0), c.number);
        call_with_id(velkor_get_config_string, c.id);
        if (!c.text) {
            // Options that are not strings, and unknown ones, give a null address, so there is no
            // block to inspect or free.
            EXPECT_EQ(ctx.gpr[reg::v0], 0u);
            continue;
        }
        const uint64_t block = ctx.gpr[reg::v0];
        EXPECT_EQ(block >> 32, 0xFFFFFFFFu) << "a sign-extended KSEG0 address";
        EXPECT_EQ(string_at(block), *c.text);
        EXPECT_EQ(block_fragment_size(block), c.block);
        ctx.gpr[reg::a0] = block;
        velkor_free_config_string(rdram, &ctx);
        // The header is read again after the free; only its being a multiple of 32 is checked, not
        // an exact size.
        EXPECT_EQ(block_fragment_size(block) % 32, 0u);
    }
    ctx.gpr[reg::a0] = 0;
    velkor_free_config_string(rdram, &ctx); // does nothing
}

TEST_F(ModApi, VersionAndDependencyStatus) {
    constexpr uint32_t words = 0x80002000;
    ctx.gpr[reg::a0] = velkor::sign_extend(words);
    ctx.gpr[reg::a1] = velkor::sign_extend(words + 8);
    // The addresses are deliberately not in ascending order: minor goes to +8 and patch to +4, so
    // an export that wrote three consecutive words from a0 would fail.
    ctx.gpr[reg::a2] = velkor::sign_extend(words + 4);
    velkor_get_mod_version(rdram, &ctx, 0);
    EXPECT_EQ(velkor::load_u32(rdram, words), 3u);
    EXPECT_EQ(velkor::load_u32(rdram, words + 8), 4u);
    EXPECT_EQ(velkor::load_u32(rdram, words + 4), 5u);

    call_with_id(velkor_is_dependency_met, "x");
    // Components compare as numbers, so 10 is above 2; compared as text, "1.10.0" would sort below
    // "1.2.0". The result 0 means met.
    EXPECT_EQ(ctx.gpr[reg::v0], 0u); // 1.10.0 against 1.2.0
    call_with_id(velkor_is_dependency_met, "z");
    // Declared by "m" but not opened.
    EXPECT_EQ(ctx.gpr[reg::v0], 2u);
    call_with_id(velkor_is_dependency_met, "y");
    // Not among the dependencies that "m" declares.
    EXPECT_EQ(ctx.gpr[reg::v0], 1u);
    // Closes the mods and opens them again in the same order, so "m" is still index 0, now with an
    // "x" older than the 1.2.0 it asks for.
    mod_context().close_mods();
    open("m", json::parse(read_text(folder.root() / "m" / "mod.json")));
    open("f", manifest_json("f"));
    open_x("1.1.9");
    call_with_id(velkor_is_dependency_met, "x");
    EXPECT_EQ(ctx.gpr[reg::v0], 3u);
}

// Runs `body` with standard error captured; returns the "[WARN]" lines.
template <typename Body>
std::vector<std::string> warnings(Body&& body) {
    testing::internal::CaptureStderr();
    body();
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    size_t at = 0;
    // If the last line has no newline, `end` is npos: substr takes the rest, and the next find
    // from npos ends the loop.
    while ((at = err.find("[WARN]", at)) != std::string::npos) {
        const size_t end = err.find('\n', at);
        lines.push_back(err.substr(at, end - at));
        at = end;
    }
    return lines;
}

TEST_F(ModApi, AddressesOutsideRdramAndAFullHeapGiveZeroAndWriteNothing) {
    // The last bytes of RDRAM without a NUL.
    for (uint32_t vram = 0x9FFFFFF8; vram != 0xA0000000; vram++) velkor::store_u8(rdram, vram, 'k');
    // In turn: null, just below RDRAM, the first address past it, the unterminated string, and an
    // address with stray upper bits.
    for (uint64_t address : {uint64_t{0}, uint64_t{0x7FFFFFF0}, uint64_t{0xFFFFFFFFA0000000}, uint64_t{0x9FFFFFF8},
                             uint64_t{0x12345678A0000000}}) {
        SCOPED_TRACE(address);
        for (auto fn : {velkor_get_config_u32, velkor_get_config_string, velkor_is_dependency_met}) {
            ctx.gpr[reg::a0] = address;
            ctx.gpr[reg::v0] = 0x5555;
            const std::vector<std::string> lines = warnings([&] { fn(rdram, &ctx, 0); });
            EXPECT_EQ(ctx.gpr[reg::v0], 0u);
            ASSERT_EQ(lines.size(), 1u);
        }
    }
    // One version word passing the end: none is written.
    constexpr uint32_t words = 0x80002000;
    ctx.gpr[reg::a0] = velkor::sign_extend(words);
    ctx.gpr[reg::a1] = velkor::sign_extend(words + 4);
    // A word here would need bytes up to 0xA0000001. The first two addresses are valid, so their
    // staying zero shows that the three are checked before the first write.
    ctx.gpr[reg::a2] = velkor::sign_extend(0x9FFFFFFE);
    const std::vector<std::string> lines = warnings([&] { velkor_get_mod_version(rdram, &ctx, 0); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("velkor_get_mod_version"), std::string::npos);
    EXPECT_EQ(velkor::load_u32(rdram, words), 0u);
    EXPECT_EQ(velkor::load_u32(rdram, words + 4), 0u);

    // A full heap.
    while (velkor::alloc(rdram, 16) != nullptr) {
    }
    // A copy, not a reference, so that it keeps the count from before the failing calls.
    const velkor::HeapHeader before = *velkor::get_heap();
    for (auto fn : {velkor_get_save_file_path, velkor_get_mod_folder_path}) {
        ctx.gpr[reg::v0] = 0x5555;
        EXPECT_EQ(warnings([&] { fn(rdram, &ctx); }).size(), 1u);
        EXPECT_EQ(ctx.gpr[reg::v0], 0u);
    }
    call_with_id(velkor_get_config_string, "s");
    EXPECT_EQ(ctx.gpr[reg::v0], 0u);
    EXPECT_EQ(velkor::get_heap()->allocated, before.allocated);
}

TEST_F(ModApi, PathsAndSaveFiles) {
    // The save type is set before saving starts, and the slot file is written before the switch,
    // so that its content can be loaded.
    velkor::set_save_type(velkor::SaveType::Sram);
    velkor::init_saving(rdram, "game");
    const fs::path saves = folder.config() / "saves";
    write_file(saves / "m" / "slot2.bin", "SAVE");
    put_string(text_vram, "slot2");
    ctx.gpr[reg::a0] = velkor::sign_extend(text_vram);
    velkor_change_save_file(rdram, &ctx, 0);
    // The name is resolved to saves, then the calling mod's id, then the name with ".bin".
    EXPECT_EQ(velkor::get_save_file_path(), saves / "m" / "slot2.bin");
    velkor_get_save_file_path(rdram, &ctx);
    EXPECT_EQ(string_at(ctx.gpr[reg::v0]), fs::absolute(saves / "m" / "slot2.bin").string());
    velkor_get_mod_folder_path(rdram, &ctx);
    EXPECT_EQ(string_at(ctx.gpr[reg::v0]), fs::absolute(folder.mods()).string());
    // The index 1 asks for the folder that "f" was opened from.
    velkor_get_mod_file_path(rdram, &ctx, 1);
    EXPECT_EQ(string_at(ctx.gpr[reg::v0]), fs::absolute(folder.root() / "f").string());

    // Copies four bytes from the save buffer into RDRAM and returns them, so the tests see the
    // loaded content, not just the path.
    auto buffer = [&] {
        velkor::save_read(rdram, 0x80003000, 0, 4);
        std::string bytes;
        for (uint32_t i = 0; i < 4; i++) bytes.push_back(static_cast<char>(velkor::load_u8(rdram, 0x80003000 + i)));
        return bytes;
    };
    EXPECT_EQ(buffer(), "SAVE");
    // Names with a separator or a colon, and the dot names, could lead out of the mod's own save
    // folder. Each must give one warning and leave the current file selected.
    for (const char* refused : {"../x", "a/b", "..", ".", ":", "c:x", "a\\b"}) {
        SCOPED_TRACE(refused);
        put_string(text_vram, refused);
        EXPECT_EQ(warnings([&] { velkor_change_save_file(rdram, &ctx, 0); }).size(), 1u);
        EXPECT_EQ(velkor::get_save_file_path(), saves / "m" / "slot2.bin");
    }
    // A file where the folder of mod "f" would go: the old save and its buffer stay.
    write_file(saves / "f", "not a folder");
    put_string(text_vram, "slot1");
    EXPECT_NO_THROW(velkor_change_save_file(rdram, &ctx, 1));
    EXPECT_EQ(velkor::get_save_file_path(), saves / "m" / "slot2.bin");
    EXPECT_EQ(buffer(), "SAVE");
    // A name without a file gives a zero buffer.
    put_string(text_vram, "fresh");
    velkor_change_save_file(rdram, &ctx, 0);
    EXPECT_EQ(velkor::get_save_file_path(), saves / "m" / "fresh.bin");
    // The four zeros also show that "SAVE" from the previous slot is not carried over.
    EXPECT_EQ(buffer(), std::string(4, '\0'));
}

} // namespace
