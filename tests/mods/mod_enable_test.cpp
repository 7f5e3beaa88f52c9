/*
 * Checks how a mod context switches mods on and off, orders them, judges their dependencies and
 * accepts or refuses a load. EnableFixture turns short TestMod descriptions into mod folders on
 * disk, opens them in a new context and logs the content callbacks in one list. Most tests then go
 * through tables of cases, where each case gets a fixture of its own, so no enabled state or order
 * carries over. The order of calls matters in the tests that load: mods are enabled before
 * load_mods, and after a successful load only some of them can still be switched.
 */
#include "mod_test_support.h"

#include "velkor/mod_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velkor::mods;
using namespace velkor::mods::test;

namespace {

// The tests fill this by position, as in {"c", {}, {}, "othergame"}, so the order of the fields is
// part of its use. A dependency is an id, or an id and a minimum version as in "lib:1.2.0".
struct TestMod {
    std::string id;
    std::vector<std::string> dependencies;
    std::vector<std::string> optional_dependencies;
    std::string game = test_game;
    Files extra_files;
    std::string version = "1.0.0";
    bool custom_gamemode = false;
};

// Opens the given mods (folder packages, opened in this order) in a fresh context.
class EnableFixture {
public:
    explicit EnableFixture(const std::vector<TestMod>& mods) {
        context = std::make_unique<ModContext>();
        context->register_game(test_game);
        context->register_game("othergame");
        // The content type is recognised by the file qeld.json. Its callbacks capture this, so the
        // fixture must stay at its address while the context can still call them.
        texture_type = context->register_content_type(
            {"qeld.json", true,
             [this](ModContext&, ModHandle& mod) { calls.push_back("on:" + mod_id_of(mod)); },
             [this](const std::string& id) { calls.push_back("off:" + id); },
             [this](ModContext&) { calls.push_back("reordered"); }});
        for (size_t i = 0; i < mods.size(); i++) {
            const TestMod& wanted = mods[i];
            nlohmann::json manifest = manifest_json(wanted.id);
            manifest["game_id"] = wanted.game;
            manifest["version"] = wanted.version;
            manifest["dependencies"] = wanted.dependencies;
            manifest["optional_dependencies"] = wanted.optional_dependencies;
            manifest["custom_gamemode"] = wanted.custom_gamemode;
            Files files = wanted.extra_files;
            files.emplace_back("mod.json", manifest.dump());
            // The folder name differs from the mod id, for example "10a" for a first mod "a", so
            // the ids the tests use can only come from the manifest.
            const fs::path path = folder.root() / (std::to_string(10 + i) + wanted.id);
            write_folder(path, files);
            std::string param;
            // ASSERT would not compile in a constructor, because it returns a value-less result
            // from a void function; the id and the parameter tell which mod failed.
            EXPECT_EQ(context->open_mod(path, param, {}, true), ModOpenError::Good) << wanted.id << " " << param;
        }
    }

    // Lists the mods that were switched on themselves, in load order and over every game. Mods
    // that are on only because another one needs them are left out; auto_enabled() finds those.
    std::vector<std::string> enabled() {
        std::vector<std::string> ids;
        for (const ModDetails& d : context->get_mod_details("")) {
            if (context->is_mod_enabled(d.mod_id)) ids.push_back(d.mod_id);
        }
        return ids;
    }
    // Takes the ids to ask about from the caller, because an auto-enabled id need not belong to an
    // opened mod and would then be in no list of mods. The result keeps the order of the
    // candidates.
    std::vector<std::string> auto_enabled(const std::vector<std::string>& candidates) {
        std::vector<std::string> ids;
        for (const std::string& id : candidates) {
            if (context->is_mod_auto_enabled(id)) ids.push_back(id);
        }
        return ids;
    }
    std::vector<std::string> order(const std::string& game = "") {
        std::vector<std::string> ids;
        for (const ModDetails& d : context->get_mod_details(game)) ids.push_back(d.mod_id);
        return ids;
    }
    // Loads the test game as it stands, which needs mods that load without errors. The count
    // starts at 1, so the check for 0 proves that load_mods wrote it, and the callback log is
    // emptied so a test sees only what comes after.
    void load_game() {
        velkor::GameEntry game;
        game.mod_game_id = test_game;
        uint32_t used = 1;
        ASSERT_TRUE(context->load_mods(game, "", nullptr, int32_t(0x81000000), used).empty());
        EXPECT_EQ(used, 0u);
        calls.clear();
    }

    ConfigFolder folder;
    std::unique_ptr<ModContext> context;
    ModContentTypeId texture_type = 0;
    std::vector<std::string> calls;
};

// Enabling m must bring in d and, through d, f. It must not bring in e, which is optional, nor the
// reserved ids "*" and ".". g shares d with m and also needs "absent", which is never opened.
const std::vector<TestMod> dependency_graph = {
    {"m", {"d", "*", "."}, {"e"}},
    {"d", {"f"}, {}},
    {"f", {}, {}},
    {"e", {}, {}},
    {"g", {"d", "absent"}, {}},
};

} // namespace

TEST(ModEnabling, EnablesDependenciesAndKeepsRequiredOnes) {
    using Steps = std::vector<std::pair<std::string, bool>>;
    // The steps are applied in order, and the two lists are the state after the last one.
    struct Case {
        const char* what;
        Steps steps;
        std::vector<std::string> enabled;
        std::vector<std::string> auto_enabled;
    } cases[] = {
        {"required ones, transitively; not optional or reserved ids", {{"m", true}}, {"m"}, {"d", "f"}},
        {"an id that is no opened mod still counts", {{"g", true}}, {"g"}, {"d", "f", "absent"}},
        {"disabling a mod drops what only it needed", {{"m", true}, {"m", false}}, {}, {}},
        {"what another enabled mod needs stays", {{"m", true}, {"g", true}, {"m", false}}, {"g"}, {"d", "f", "absent"}},
        {"disabling a required mod keeps it on", {{"m", true}, {"d", true}, {"d", false}}, {"m"}, {"d", "f"}},
        {"disabling a mod that is not enabled changes nothing", {{"m", true}, {"d", false}}, {"m"}, {"d", "f"}},
        {"unknown ids are ignored", {{"nobody", true}}, {}, {}},
    };
    // Traced for m on, g on, m off: d and f are still needed by g, so they stay auto-enabled, and
    // only m leaves the enabled list.
    for (const Case& c : cases) {
        EnableFixture fixture(dependency_graph);
        for (const auto& [id, on] : c.steps) {
            fixture.context->enable_mod(id, on, false);
        }
        EXPECT_EQ(fixture.enabled(), c.enabled) << c.what;
        EXPECT_EQ(fixture.auto_enabled({"m", "d", "f", "e", "g", "absent", "*", "."}), c.auto_enabled) << c.what;
    }
}

// The index counts only the mods of the named game, and an empty name counts them all. Starting
// from a, x, b, c, where x belongs to another game, moving a to 1 within the test game gives b, a,
// c there and x, b, a, c overall.
TEST(ModEnabling, SettingTheIndexMovesAmongTheModsOfTheGame) {
    struct Case {
        const char* what;
        std::string game;
        std::string id;
        uint64_t index;
        std::vector<std::string> order;
    } cases[] = {
        {"to the front", test_game, "c", 0, {"c", "a", "x", "b"}},
        {"down by one", test_game, "a", 1, {"x", "b", "a", "c"}},
        {"to its own place", test_game, "b", 1, {"a", "x", "b", "c"}},
        {"past the end", test_game, "a", 100, {"x", "b", "c", "a"}},
        {"every game", "", "c", 1, {"a", "c", "x", "b"}},
        {"unknown mod", test_game, "nobody", 0, {"a", "x", "b", "c"}},
    };
    for (const Case& c : cases) {
        EnableFixture fixture({{"a"}, {"x", {}, {}, "othergame"}, {"b"}, {"c"}});
        fixture.context->set_mod_index(c.game, c.id, c.index);
        EXPECT_EQ(fixture.order(), c.order) << c.what;
        // The lookup by id has to agree with the list after every move, for the mods that were
        // shifted along as well.
        for (size_t position = 0; position < c.order.size(); position++) {
            EXPECT_EQ(fixture.context->get_mod_order_index(c.order[position]), position) << c.what;
        }
    }
    EnableFixture fixture({{"a"}, {"x", {}, {}, "othergame"}});
    EXPECT_EQ(fixture.order(test_game), std::vector<std::string>{"a"});
    EXPECT_TRUE(fixture.order("nogame").empty());
}

// The first argument is the index of the mod whose dependencies are asked about, here "user". It
// is never enabled itself, yet its declared dependencies can be queried.
TEST(ModEnabling, DependencyStatusOfLoadedMods) {
    EnableFixture fixture({{"user", {"lib:1.2.0", "old:1.2.0", "gone"}, {"maybe"}},
                           {"lib", {}, {}, test_game, {}, "1.2.0-rc"},
                           {"old", {}, {}, test_game, {}, "1.1.9"}});
    EXPECT_EQ(fixture.context->is_dependency_met(0, "lib"), 2);  // nothing loaded yet
    fixture.context->enable_mod("lib", true, false);
    fixture.context->enable_mod("old", true, false);
    velkor::GameEntry game;
    game.mod_game_id = test_game;
    uint32_t used = 0;
    fixture.context->load_mods(game, "", nullptr, int32_t(0x81000000), used);
    // The results seen here are 0 for met, 1 for an id the mod does not declare, 2 for one that is
    // not loaded and 3 for a version that is too low. "lib" at 1.2.0-rc satisfies 1.2.0, while
    // "old" at 1.1.9 does not.
    EXPECT_EQ(fixture.context->is_dependency_met(0, "lib"), 0);  // a suffix plays no part
    EXPECT_EQ(fixture.context->is_dependency_met(0, "old"), 3);
    EXPECT_EQ(fixture.context->is_dependency_met(0, "gone"), 2);
    EXPECT_EQ(fixture.context->is_dependency_met(0, "undeclared"), 1);
}

TEST(ModEnabling, LoadingChecksRequiredDependenciesButNotReservedIds) {
    EnableFixture fixture({{"user", {"lib:2.0.0", "*", "missing"}, {"maybe"}}, {"lib"}});
    // Only "user" is switched on; "lib" is loaded because user requires it, as the captured output
    // shows.
    fixture.context->enable_mod("user", true, false);
    velkor::GameEntry game;
    game.mod_game_id = test_game;
    uint32_t used = 0;
    testing::internal::CaptureStdout();
    const std::vector<ModLoadErrorDetails> errors =
        fixture.context->load_mods(game, "", nullptr, int32_t(0x81000000), used);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading mod user\nLoading mod lib\n");
    // Neither "*" nor the optional "maybe" is reported, so two errors remain, in the order in
    // which the manifest names the dependencies.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].error, ModLoadError::WrongDependencyVersion);
    EXPECT_EQ(errors[0].error_param, "requires mod \"lib\" 2.0.0, got 1.0.0");
    EXPECT_EQ(errors[1].error, ModLoadError::MissingDependency);
    EXPECT_EQ(errors[1].error_param, "missing");
    // A failed load leaves nothing loaded: every mod can still be switched.
    fixture.context->enable_mod("user", false, false);
    EXPECT_FALSE(fixture.context->is_mod_enabled("user"));
}

TEST(ModEnabling, OnceAGameIsLoadedOnlyRuntimeToggleableModsOfItSwitch) {
    EnableFixture fixture({{"code", {}, {}, test_game, {{"mod_syms.bin", "s"}}},
                           {"pack", {}, {}, test_game, {{"qeld.json", "{}"}}},
                           {"otherpack", {}, {}, "othergame", {{"qeld.json", "{}"}}},
                           {"plain"}});
    // The game is loaded with no mod enabled, so every switch below is one made at runtime.
    fixture.load_game();
    for (const char* id : {"code", "pack", "otherpack", "plain"}) {
        fixture.context->enable_mod(id, true, false);
    }
    // "code" is refused because it carries a symbol file, and "otherpack" because it belongs to
    // another game. "plain" does switch, but without qeld.json it causes no callback.
    EXPECT_EQ(fixture.enabled(), (std::vector<std::string>{"pack", "plain"}));
    EXPECT_EQ(fixture.calls, std::vector<std::string>{"on:pack"});
    fixture.context->enable_mod("pack", false, false);
    // Moving the pack reports a reorder even though it has just been disabled.
    fixture.context->set_mod_index("", "pack", 0);
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"on:pack", "off:pack", "reordered"}));
}

TEST(ModEnabling, CustomGameModesAreCounted) {
    EnableFixture fixture({{"a", {}, {}, test_game, {}, "1.0.0", true},
                           {"b", {}, {}, test_game, {}, "1.0.0", true},
                           {"c", {}, {}, "othergame", {}, "1.0.0", true},
                           {"plain"}});
    fixture.context->enable_mod("a", true, false);
    // The flag decides whether mods that are not enabled count too. Only "a" is on, so the test
    // game has 2 with the flag and 1 without; the empty name adds "c" of the other game and makes
    // 3.
    EXPECT_EQ(fixture.context->count_custom_gamemodes(test_game, true), 2u);
    EXPECT_EQ(fixture.context->count_custom_gamemodes(test_game, false), 1u);
    EXPECT_EQ(fixture.context->count_custom_gamemodes("", true), 3u);
    EXPECT_EQ(fixture.context->count_custom_gamemodes("nogame", true), 0u);
}

namespace velkor::detail {
// Kept outside the unnamed namespace, since inside it this would declare a separate function local
// to this file.
void set_project_version(const Version& version);
}

// The minimum is 1.2.3. Program version 1.2.3-rc still reaches it, because the suffix is not
// compared, while 1.2.2 falls short by one patch number.
TEST(ModLoading, TheProgramVersionMustReachTheMinimum) {
    struct Case {
        velkor::Version program;
        bool loads;
    } cases[] = {
        {{1, 2, 3, ""}, true},
        {{1, 3, 0, ""}, true},
        {{1, 2, 3, "-rc"}, true},
        {{1, 2, 2, ""}, false},
    };
    for (const Case& c : cases) {
        velkor::detail::set_project_version(c.program);
        EnableFixture fixture({{"needy"}});
        // This manifest is written by hand because TestMod has no field for the minimum version.
        // "needy" is opened but never enabled, so the errors can only concern "picky".
        nlohmann::json manifest = manifest_json("picky");
        manifest["minimum_velkor_version"] = "1.2.3";
        write_folder(fixture.folder.root() / "picky", {{"mod.json", manifest.dump()}});
        std::string param;
        ASSERT_EQ(fixture.context->open_mod(fixture.folder.root() / "picky", param, {}, true), ModOpenError::Good);
        fixture.context->enable_mod("picky", true, false);
        velkor::GameEntry game;
        game.mod_game_id = test_game;
        uint32_t used = 0;
        testing::internal::CaptureStdout();
        const std::vector<ModLoadErrorDetails> errors =
            fixture.context->load_mods(game, "", nullptr, int32_t(0x81000000), used);
        // The text itself is not needed, but the capture must be ended in every round, since
        // GoogleTest allows one capture of stdout at a time.
        testing::internal::GetCapturedStdout();
        if (c.loads) {
            EXPECT_TRUE(errors.empty()) << c.program.to_string();
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.program.to_string();
            EXPECT_EQ(errors[0].mod_id, "picky");
            EXPECT_EQ(errors[0].error, ModLoadError::MinimumVelkorVersionNotMet);
            EXPECT_EQ(errors[0].error_param, "1.2.3");
        }
    }
    // A game that was never registered gives a single error, and its mod_id field then holds the
    // id of the game.
    velkor::GameEntry unknown;
    unknown.mod_game_id = "nogame";
    uint32_t used = 0;
    EnableFixture fixture({});
    const std::vector<ModLoadErrorDetails> errors = fixture.context->load_mods(unknown, "", nullptr, 0, used);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].error, ModLoadError::InvalidGame);
    EXPECT_EQ(errors[0].mod_id, "nogame");
}
