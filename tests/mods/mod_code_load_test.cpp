// The loader reads each code mod's symbol file and binary and numbers the mods' events.
#include "mod_test_support.h"

#include "symbol_file_builder.h"

#include "velkor/mod_context.h"
#include "velkor/mod_events.h"
#include "velkor/overlays.h"

#include <gtest/gtest.h>

#include <optional>

using namespace velkor::mods;
using namespace velkor::mods::test;

namespace {

// Builds a symbol file in memory with the given number of events, named event0, event1 and so on.
// The bytes go into a string through their iterators, so zero bytes inside the file are kept.
std::string syms_with_events(int events) {
    symbol_file_test::Builder b;
    for (int i = 0; i < events; i++) b.events.push_back(b.name("event" + std::to_string(i)));
    const std::vector<uint8_t> bytes = b.build();
    return {bytes.begin(), bytes.end()};
}

// A field left empty with {} means the file is not written at all, while "" writes a file of zero
// bytes. The tests rely on that difference: {"nobinary", syms, {}} has no binary file, {"a", syms,
// ""} has an empty one.
struct CodeMod {
    std::string id;
    std::optional<std::string> syms;
    std::optional<std::string> binary;
};

class CodeLoad : public testing::Test {
protected:
    // Writes, opens and enables the mods in the given order, which also gives them their mod
    // indices, then returns the errors of one load_mods call. Checks in here are EXPECT, because
    // ASSERT needs a function that returns void.
    std::vector<ModLoadErrorDetails> load(const std::vector<CodeMod>& mods) {
        context.register_game(test_game);
        for (const CodeMod& mod : mods) {
            Files files = {{"mod.json", manifest_json(mod.id).dump()}};
            if (mod.syms) files.emplace_back("mod_syms.bin", *mod.syms);
            if (mod.binary) files.emplace_back("mod_binary.bin", *mod.binary);
            write_folder(folder.root() / mod.id, files);
            std::string param;
            EXPECT_EQ(context.open_mod(folder.root() / mod.id, param, {}, true), ModOpenError::Good);
            context.enable_mod(mod.id, true, false);
        }
        velkor::GameEntry game;
        game.mod_game_id = test_game;
        uint32_t used = 0;
        return context.load_mods(game, "", nullptr, int32_t(0x81000000), used);
    }
    ConfigFolder folder;
    ModContext context;
};

TEST_F(CodeLoad, EventsAreNumberedAcrossModsInLoadOrder) {
    // This program registers no base events, so the first mod's events start at 0.
    ASSERT_EQ(velkor::overlays::num_base_events(), 0u);
    // "plain" takes mod index 1 but adds no events. "a" holds events 0 to 2, so "b", at mod index
    // 2, starts at 3 and the total is 3 + 2 = 5.
    ASSERT_TRUE(load({{"a", syms_with_events(3), ""}, {"plain", {}, {}}, {"b", syms_with_events(2), ""}}).empty());
    EXPECT_EQ(context.get_mod_base_event_index(0), 0u);
    EXPECT_EQ(context.get_mod_base_event_index(2), 3u);
    EXPECT_EQ(context.get_mod_base_event_index(2) + 1, 4u) << "local event 1 of the second mod";
    EXPECT_EQ(num_events(), 5u);
}

TEST_F(CodeLoad, MissingOrBadFilesFailTheLoad) {
    const std::vector<ModLoadErrorDetails> errors =
        load({{"nobinary", syms_with_events(1), {}}, {"bad", "N64VSYMS\x01", ""}, {"good", syms_with_events(1), ""}});
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].mod_id, "nobinary");
    EXPECT_EQ(errors[0].error, ModLoadError::FailedToLoadCode);
    EXPECT_EQ(errors[0].error_param, "Mod has a symbol file but no binary file");
    EXPECT_EQ(errors[1].mod_id, "bad");
    EXPECT_EQ(errors[1].error_param, "Failed to parse mod symbol file");
    // "good" reports no error of its own, yet its single event is gone too: the failure of the
    // other two undoes the whole load.
    EXPECT_EQ(num_events(), 0u) << "a failed load leaves no events";
}

// Files over their caps are refused unread (sparse here), naming their size.
TEST_F(CodeLoad, FilesOverTheirCapsAreRefusedNamingTheirSize) {
    const struct {
        const char* id;
        const char* file;
        uint64_t cap;
        std::string error;
    } cases[] = {
        {"syms", "mod_syms.bin", max_symbols_size,
         "Failed to parse mod symbol file:" +
             member_too_large_text("mod_syms.bin", max_symbols_size + 1, max_symbols_size, "symbol file")},
        {"binary", "mod_binary.bin", max_binary_size,
         "Code mod loading internal error:" +
             member_too_large_text("mod_binary.bin", max_binary_size + 1, max_binary_size, "mod binary")},
    };
    // The steps of load() are repeated here because the files have to grow after they are written
    // and before the mod is opened.
    context.register_game(test_game);
    for (const auto& c : cases) {
        const fs::path root = folder.root() / c.id;
        write_folder(root, {{"mod.json", manifest_json(c.id).dump()}, {"mod_syms.bin", syms_with_events(1)},
                            {"mod_binary.bin", ""}});
        // One byte over the cap is the smallest size that must be refused.
        fs::resize_file(root / c.file, c.cap + 1);
        std::string param;
        // Opening still succeeds with the oversized file in place; the refusal comes later, from
        // load_mods.
        ASSERT_EQ(context.open_mod(root, param, {}, true), ModOpenError::Good);
        context.enable_mod(c.id, true, false);
    }
    velkor::GameEntry game;
    game.mod_game_id = test_game;
    uint32_t used = 0;
    const std::vector<ModLoadErrorDetails> errors = context.load_mods(game, "", nullptr, int32_t(0x81000000), used);
    ASSERT_EQ(errors.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
        EXPECT_EQ(errors[i].mod_id, cases[i].id);
        EXPECT_EQ(errors[i].error_param, cases[i].error);
    }
}

} // namespace
