/*
 * Checks that the mod list (which mods are enabled, their order and the latest game mode) survives
 * in mods.json, also when that file is damaged or cannot be written. The tests put small packages
 * into folders of their own and open a context there, which scans the packages and then applies
 * the file. Changes go to the context's save thread, which gathers them for a batch time;
 * flushing, moving the file or destroying the context writes what is pending. A manual clock lets
 * a test decide when the batch time ends, and it must outlive the context that uses it.
 */
#include "mod_test_support.h"

#include "velkor/mod_context.h"
#include "velkor/platform/safe_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "eventually.h"
#include "manual_clock.h"

using namespace velkor::mods;
using namespace velkor::mods::test;
using velkor::test::ManualClock;

namespace {

// The save thread's batch time.
constexpr uint64_t batch_ns = 1'000'000'000;

// `enabled_by_default` counts just for a mod that "mod_order" does not list, so it lets the tests
// tell a new mod from a listed one.
void add_mod(const ConfigFolder& folder, const std::string& id, bool enabled_by_default) {
    nlohmann::json manifest = manifest_json(id);
    manifest["enabled_by_default"] = enabled_by_default;
    write_zip(folder.mods() / (id + ".nvm"), {{"mod.json", manifest.dump()}});
}

/// A context on `folder`, its save thread's batch time on `clock` when one is given.
std::unique_ptr<ModContext> scanned_context(const ConfigFolder& folder, ManualClock* clock = nullptr) {
    // The order counts: the clock is set before there is anything to save, the game is registered
    // before its mods are scanned, and the file is applied last, because a scan forgets which mods
    // are enabled.
    auto context = std::make_unique<ModContext>();
    context->set_clock(clock);
    context->register_game(test_game);
    context->set_mods_config_path(folder.mods_json());
    context->scan_mod_folder(folder.mods());
    context->load_mods_config();
    return context;
}

std::vector<std::string> order_of(ModContext& context) {
    std::vector<std::string> ids;
    for (const ModDetails& d : context.get_mod_details("")) {
        ids.push_back(d.mod_id);
    }
    return ids;
}

// The ids come in list order, which need not be the order in which the mods were enabled or
// stored.
std::vector<std::string> enabled_of(ModContext& context) {
    std::vector<std::string> ids;
    for (const std::string& id : order_of(context)) {
        if (context.is_mod_enabled(id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

nlohmann::json read_json(const fs::path& path) { return nlohmann::json::parse(read_text(path)); }

} // namespace

TEST(ModsJson, OrderPutsNewModsFirstThenTheListedOnes) {
    ConfigFolder folder;
    for (const char* id : {"alpha", "beta", "gamma"}) {
        add_mod(folder, id, false);
    }
    // "ghost" is no installed mod and drops out, the unknown key is ignored, and gamma, which the
    // list lacks, goes ahead of beta and alpha.
    write_file(folder.mods_json(), R"({"mod_order": ["beta", "ghost", "alpha"], "extra": 1})");
    auto context = scanned_context(folder);
    EXPECT_EQ(order_of(*context), (std::vector<std::string>{"gamma", "beta", "alpha"}));
    // This looks up an id, the next two calls an index in the order of opening: gamma, opened
    // third, has index 2 and stands at position 0.
    EXPECT_EQ(context->get_mod_order_index("alpha"), 2u);
    EXPECT_EQ(context->get_mod_order_position(0), 2u);  // alpha was opened first
    EXPECT_EQ(context->get_mod_order_position(2), 0u);
}

TEST(ModsJson, EnabledModsAndLatestModeAreReadStrictly) {
    // One wrong element voids the whole list: with ["alpha", 5] not even alpha is enabled, and
    // beta stays off despite its default because "mod_order" lists it. A file that holds an array
    // is not used at all, so beta is new and on by default.
    struct Case {
        const char* file;
        std::vector<std::string> enabled;
        std::string mode;
    } cases[] = {
        {R"({"enabled_mods": ["alpha"], "mod_order": ["alpha", "beta"], "latest_game_mode": "m"})", {"alpha"}, "m"},
        {R"({"enabled_mods": ["alpha", 5], "mod_order": ["alpha", "beta"]})", {}, ""},
        {R"({"enabled_mods": "alpha", "mod_order": ["alpha", "beta"], "latest_game_mode": 5})", {}, ""},
        // Not listed in "mod_order": new, so "enabled_by_default" counts.
        {R"({"enabled_mods": [], "mod_order": ["alpha"]})", {"beta"}, ""},
        {R"([1, 2])", {"beta"}, ""},
    };
    for (const Case& c : cases) {
        ConfigFolder folder;
        add_mod(folder, "alpha", false);
        add_mod(folder, "beta", true);
        write_file(folder.mods_json(), c.file);
        auto context = scanned_context(folder);
        EXPECT_EQ(enabled_of(*context), c.enabled) << c.file;
        EXPECT_EQ(context->get_latest_game_mode(), c.mode) << c.file;
    }
}

TEST(ModsJson, IsWrittenWithItsKeysInOrderAndFourSpaces) {
    ConfigFolder folder;
    add_mod(folder, "alpha", false);
    add_mod(folder, "beta", false);
    {
        auto context = scanned_context(folder);
        context->enable_mod("beta", true, true);
        context->set_latest_game_mode("mode");
    }  // the context writes what it gathered before it goes
    // The keys are not in alphabetical order, as a default nlohmann::json object would write them:
    // "mod_order" stands before "latest_game_mode". The text is compared exactly, so a newline at
    // the end would fail too.
    EXPECT_EQ(read_text(folder.mods_json()),
              "{\n"
              "    \"enabled_mods\": [\n"
              "        \"beta\"\n"
              "    ],\n"
              "    \"mod_order\": [\n"
              "        \"alpha\",\n"
              "        \"beta\"\n"
              "    ],\n"
              "    \"latest_game_mode\": \"mode\"\n"
              "}");
    auto reread = scanned_context(folder);
    EXPECT_EQ(enabled_of(*reread), std::vector<std::string>{"beta"});
    EXPECT_EQ(reread->get_latest_game_mode(), "mode");
}

TEST(ModsJson, ABurstOfChangesIsOneWrite) {
    ConfigFolder folder;
    add_mod(folder, "alpha", false);
    add_mod(folder, "beta", false);
    ManualClock clock;
    auto context = scanned_context(folder, &clock);
    // The manual clock stands still, so the three changes share this instant and their batch ends
    // at exactly one second after it.
    const uint64_t changed_at = clock.now_ns();
    context->enable_mod("alpha", true, true);
    // Moves beta to the front, which is why the saved order is beta, alpha although the scan gave
    // alpha, beta.
    context->set_mod_index("", "beta", 0);
    context->enable_mod("beta", true, true);
    // The save thread gathers until a batch time after the last change, and writes nothing before.
    ASSERT_TRUE(clock.waits_for(changed_at + batch_ns)) << "the save thread never gathered the changes";
    EXPECT_FALSE(fs::exists(folder.mods_json()));
    clock.set(changed_at + batch_ns);
    // The write happens on another thread once the clock has moved, so the test has to poll for
    // the file.
    ASSERT_TRUE(velkor::test::eventually([&] { return fs::exists(folder.mods_json()); }))
        << "the batch was never written";
    // The context writes what it still has before it goes: a second write would keep the first
    // file as ".bak".
    context.reset();
    EXPECT_FALSE(fs::exists(velkor::path_with_suffix(folder.mods_json(), ".bak")));
    const nlohmann::json saved = read_json(folder.mods_json());
    EXPECT_EQ(saved["enabled_mods"], nlohmann::json({"alpha", "beta"}));
    EXPECT_EQ(saved["mod_order"], nlohmann::json({"beta", "alpha"}));
}

// A mods.json that cannot be used is kept aside as ".invalid" byte for byte, saying why; its
// backup is read when it is good, and the next save leaves that backup as it was.
TEST(ModsJson, UnusableFilesAreKeptAsideAndAGoodBackupOutlivesTheNextSave) {
    // Differs from the defaults in both respects: this backup gives the order beta, alpha with
    // alpha enabled, the defaults give alpha, beta with beta enabled. The result therefore shows
    // which source was used.
    const std::string good = R"({"enabled_mods": ["alpha"], "mod_order": ["beta", "alpha"]})";
    const std::string broken_backup = "not json";
    const uint64_t over = velkor::mods::max_mods_config_size + 1;
    // Number errors give the column of the number's last character: in {"enabled_mods": [1e999]}
    // the number spans columns 19 to 23. Strings with a NUL are built with explicit lengths, as
    // they would otherwise end at it. The -1e400 stands under the unrelated key "x", yet the whole
    // file is refused.
    struct Case {
        const char* what;
        std::string main_file;  // empty: a folder stands in its place
        std::string reason;
        uint64_t sparse_size = 0; // the file grown to this size, sparse
    } cases[] = {
        {"cut inside a value", "{\"enabled_mods\": [", "parse error at line 1, column 19: "},
        {"a number then NUL", std::string("123\0", 4), "contains a NUL byte at offset 3"},
        {"an object then NUL and junk", good + std::string("\0junk", 5),
         "contains a NUL byte at offset " + std::to_string(good.size())},
        {"an array", R"(["alpha"])", "an object is expected, the file holds an array"},
        {"a folder", "", "it is a folder, not a file"},
        {"a number too large", R"({"enabled_mods": [1e999]})", "a number is out of range: '1e999' at line 1, column 23"},
        {"a number too small", R"({"mod_order": ["beta"], "x": -1e400})",
         "a number is out of range: '-1e400' at line 1, column 35"},
        {"a byte over the cap", good, "mods.json is " + std::to_string(over) + " bytes, more than the " +
                                          std::to_string(over - 1) + " a mod list file may hold",
         over},
    };
    for (const Case& c : cases) {
        for (const bool good_backup : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (good_backup ? ", good backup" : ", broken backup"));
            ConfigFolder folder;
            add_mod(folder, "alpha", false);
            add_mod(folder, "beta", true);
            const fs::path backup = velkor::path_with_suffix(folder.mods_json(), ".bak");
            const fs::path invalid = velkor::path_with_suffix(folder.mods_json(), ".invalid");
            if (c.main_file.empty()) {
                write_file(folder.mods_json() / "inside", "x");
            } else {
                write_file(folder.mods_json(), c.main_file);
            }
            if (c.sparse_size != 0) {
                // Growing the file adds zero bytes after valid JSON, yet the expected reason is
                // the size and not a NUL byte, so the size is judged before the content.
                fs::resize_file(folder.mods_json(), c.sparse_size);
            }
            write_file(backup, good_backup ? good : broken_backup);
            testing::internal::CaptureStderr();
            std::unique_ptr<ModContext> context;
            EXPECT_NO_THROW(context = scanned_context(folder));
            const std::string warned = testing::internal::GetCapturedStderr();
            // EXPECT_NO_THROW does not end the test, so without this check a throw would lead to a
            // null dereference below. The captured stderr has been taken back by now, so the next
            // case can capture again.
            if (context == nullptr) {
                continue;
            }
            const std::vector<std::string> order = good_backup ? std::vector<std::string>{"beta", "alpha"}
                                                               : std::vector<std::string>{"alpha", "beta"};
            EXPECT_EQ(order_of(*context), order);
            EXPECT_EQ(enabled_of(*context), std::vector<std::string>{good_backup ? "alpha" : "beta"});
            if (c.main_file.empty()) {
                EXPECT_EQ(read_text(invalid / "inside"), "x");
            } else if (c.sparse_size != 0) {
                EXPECT_EQ(fs::file_size(invalid), c.sparse_size);
            } else {
                EXPECT_EQ(read_text(invalid), c.main_file);
            }
            // rfind with position 0 matches just at the start of the text, so nothing may be
            // printed before this warning. The reason is a prefix: more words may follow it, which
            // the search below allows for.
            EXPECT_EQ(warned.rfind("[WARN] Mod list file \"" + folder.mods_json().string() + "\" could not be read (" +
                                       c.reason,
                                   0),
                      0u)
                << warned;
            EXPECT_NE(warned.find("; it was kept as \"" + invalid.string() + "\" and " +
                                  (good_backup ? "its backup \"" + backup.string() + "\" is used\n"
                                               : std::string("the defaults are used\n"))),
                      std::string::npos)
                << warned;

            // The save writes the file anew and leaves the backup as it was.
            context->enable_mod("beta", false, true);
            // With the good backup beta was off already, but the file must still be written, since
            // the bad one was moved away.
            ASSERT_TRUE(context->flush_mods_config());
            EXPECT_EQ(read_text(backup), good_backup ? good : broken_backup);
            EXPECT_EQ(read_json(folder.mods_json())["mod_order"], nlohmann::json(order));
        }
    }
}

TEST(ModsJson, AFailedWriteIsPrintedPassedToTheHandlerAndAnsweredByFlush) {
    ConfigFolder folder;
    add_mod(folder, "alpha", false);
    ManualClock clock;
    auto context = scanned_context(folder, &clock);
    // The handler can run on the save thread as well as during a flush on this one, so a lock
    // guards what it records.
    std::mutex mutex;
    std::vector<fs::path> failures;
    std::vector<std::string> messages;
    context->set_mods_config_failure_handler([&](const fs::path& path, const std::string& message) {
        std::lock_guard lock(mutex);
        failures.push_back(path);
        messages.push_back(message);
    });
    const auto failed = [&] {
        std::lock_guard lock(mutex);
        return failures.size();
    };
    // A folder where the temporary file goes fails every write, for root too.
    const fs::path in_the_way = velkor::path_with_suffix(folder.mods_json(), ".temp");
    fs::create_directories(in_the_way);
    const std::string printed = "[ERROR] Could not save the mod list to \"" + folder.mods_json().string() +
                                "\": " + std::make_error_code(std::errc::is_a_directory).message() + ".\n";

    testing::internal::CaptureStderr();
    context->enable_mod("alpha", true, true);
    ASSERT_TRUE(clock.advance_to_next_wait()) << "the save thread never gathered the change";
    ASSERT_TRUE(velkor::test::eventually([&] { return failed() == 1; })) << "the save thread's failure was not told";
    // The state has not changed since the save thread failed, so flush answers false without a
    // second message or handler call.
    EXPECT_FALSE(context->flush_mods_config()) << "the file does not hold the state";
    // A changed state makes the next flush try again, which brings the total to two failures: one
    // from the save thread and one from flush.
    context->enable_mod("alpha", false, true);
    EXPECT_FALSE(context->flush_mods_config());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), printed + printed);
    ASSERT_EQ(failed(), 2u);
    EXPECT_EQ(failures[0], folder.mods_json());
    EXPECT_EQ("[ERROR] " + messages[0] + "\n", printed);
    EXPECT_FALSE(fs::exists(folder.mods_json()));

    fs::remove(in_the_way);
    context->enable_mod("alpha", true, true);
    EXPECT_TRUE(context->flush_mods_config());
    EXPECT_EQ(read_json(folder.mods_json())["enabled_mods"], nlohmann::json({"alpha"}));
    EXPECT_EQ(failed(), 2u);
}

TEST(ModsJson, AChangeJustBeforeTheContextGoesIsWritten) {
    ConfigFolder folder;
    add_mod(folder, "alpha", false);
    // The temporary context is destroyed at the end of this statement, before the file is looked
    // for; no flush or clock helps the write along.
    scanned_context(folder)->enable_mod("alpha", true, true);
    ASSERT_TRUE(fs::exists(folder.mods_json()));
    EXPECT_EQ(read_json(folder.mods_json())["enabled_mods"], nlohmann::json({"alpha"}));
}

TEST(ModsJson, ARescanWhileABatchIsPendingLosesNothing) {
    ConfigFolder folder;
    add_mod(folder, "alpha", false);
    add_mod(folder, "beta", false);
    write_file(folder.mods_json(), R"({"enabled_mods": ["alpha"], "mod_order": ["alpha", "beta"]})");
    ManualClock clock;
    auto context = scanned_context(folder, &clock);
    // The pending state is alpha and beta. If the batch were taken from the context after the scan
    // below, both would be missing from the file.
    context->enable_mod("beta", true, true);
    // The scan forgets the enabled mods; "mods.json" is applied only later.
    context->scan_mod_folder(folder.mods());
    // The change's batch time passes. The save thread takes the next item (a save of a mod that
    // is not there) only once it has dealt with that batch.
    ASSERT_TRUE(clock.advance_to_next_wait()) << "the save thread never gathered the change";
    context->queue_mod_config_save("absent");
    ASSERT_TRUE(clock.next_wait()) << "the save thread never took the next item";
    EXPECT_EQ(read_json(folder.mods_json())["enabled_mods"], nlohmann::json({"alpha", "beta"}));
    context->load_mods_config();
    EXPECT_EQ(enabled_of(*context), (std::vector<std::string>{"alpha", "beta"}));
    context.reset();
    EXPECT_EQ(read_json(folder.mods_json())["enabled_mods"], nlohmann::json({"alpha", "beta"}));
}

TEST(ModsJson, AChangeQueuedBeforeTheFileMovesIsWrittenToTheOldFileOnly) {
    ConfigFolder first;
    ConfigFolder second;
    add_mod(first, "alpha", false);
    auto context = scanned_context(first);
    context->enable_mod("alpha", true, true);
    // Changing the path writes the pending change to the old file before it returns, which the
    // next line checks without a flush or a wait.
    context->set_mods_config_path(second.mods_json());
    ASSERT_TRUE(fs::exists(first.mods_json()));
    EXPECT_EQ(read_json(first.mods_json())["enabled_mods"], nlohmann::json({"alpha"}));
    // The context writes what its save thread still has before it goes.
    context.reset();
    // A change carried over to the new path would turn up here.
    EXPECT_FALSE(fs::exists(second.mods_json()));
}

TEST(ModsJson, AQueuedModConfigurationIsWrittenToItsFile) {
    ConfigFolder folder;
    nlohmann::json manifest = manifest_json("opts");
    // The extra pair of braces makes "options" an array with one option object; without it the
    // value would be that object itself.
    manifest["config_schema"] = {{"options", {{{"id", "on"}, {"name", "On"}, {"type", "Bool"}}}}};
    write_zip(folder.mods() / "opts.nvm", {{"mod.json", manifest.dump()}});
    {
        auto context = scanned_context(folder);
        context->get_mod_config("opts")->set_option_value("on", true);
        // Once queued on the save thread, the configuration is written at the latest when the
        // context is destroyed at the end of this block.
        context->queue_mod_config_save("opts");
    }
    const nlohmann::json saved = read_json(folder.config() / "mod_config" / "opts.json");
    EXPECT_EQ(saved["mod_id"], "opts");
    EXPECT_EQ(saved["storage"]["on"], true);
}
