/*
 * Runs Config against real files in a temporary folder and checks what load_config and save_config
 * leave on disk, in option values, in callbacks and on stderr. The ConfigFile fixture gives a test
 * an empty application folder and points the process-wide config path at it; graphics() builds the
 * same options anew, so a second Config shows what the first one's file really holds. A file that
 * cannot be used falls back on its backup or the defaults and the load still succeeds, while a
 * validator's refusal or a bad mod id makes it return false.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include "velkor/config.h"
#include "velkor/game.h"
#include "velkor/platform/safe_file.h"
#include "velkor/version.h"

using namespace velkor::config;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are for the byte-for-byte comparisons. A file that is not
// there reads as an empty string, so a wrong path shows up as a mismatch or a parse error.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes the parent folders first, which lets a test write into mod_config before any Config has.
// The temporary stream closes at the end of the statement, so the text is on disk before the next
// load.
void write_text(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The process id and the test's name make the sandbox its own, so tests run in parallel processes
// do not share files; SetUp also clears what an aborted run with the same id left behind.
class ConfigFile : public testing::Test {
protected:
    void SetUp() override {
        // The application folder sits one level down, so that escapes above it stay inside the sandbox.
        sandbox = fs::temp_directory_path() / ("config_test_" + std::to_string(::getpid()) + "_" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        dir = sandbox / "app";
        fs::remove_all(sandbox);
        fs::create_directories(dir);
        velkor::set_config_path(dir);
    }
    void TearDown() override { fs::remove_all(sandbox); }

    // The options shared by most tests, with the defaults they expect: High (1), 1, 1.5, true and
    // "hello". When given, `callbacks` counts the calls of all five callbacks together; the
    // lambdas keep the pointer, so the counter must outlive the Config.
    static Config graphics(int* callbacks = nullptr) {
        Config c("Graphics", "graphics", true);
        c.add_enum_option("level_of_detail", "Level of Detail", "",
                          {{0, "Original", "Original"}, {1, "High", "High"}, {2, "Highest", "Highest"}}, 1);
        c.add_number_option("scale", "Scale", "", -1e10, 1e10, 1, 0, false, 1);
        c.add_number_option("ratio", "Ratio", "", 0, 10, 0.1, 2, false, 1.5);
        c.add_bool_option("vsync", "V-Sync", "", true);
        c.add_string_option("name", "Name", "", "hello");
        if (callbacks != nullptr) {
            for (const char* id : {"level_of_detail", "scale", "ratio", "vsync", "name"}) {
                c.set_option_change_callback(id, [callbacks](auto, auto, auto) { ++*callbacks; });
            }
        }
        return c;
    }

    fs::path sandbox;
    fs::path dir;
};

} // namespace

// With no file there is no earlier value to report, so a callback gets the default as both new and
// old value, with the context Load. The calls come in the order the options were added.
TEST_F(ConfigFile, MissingFileWritesEveryDefaultAndTellsEachCallbackAsALoadWould) {
    Config c = graphics();
    std::vector<std::string> heard;
    for (const char* id : {"level_of_detail", "vsync"}) {
        c.set_option_change_callback(id, [&heard, id](ConfigValueVariant value, ConfigValueVariant old,
                                                      OptionChangeContext context) {
            EXPECT_EQ(value, old);
            heard.push_back(std::string(id) + (context == OptionChangeContext::Load ? " load" : " other"));
        });
    }
    ASSERT_TRUE(c.load_config());
    EXPECT_TRUE(c.is_loaded());
    EXPECT_EQ(heard, (std::vector<std::string>{"level_of_detail load", "vsync load"}));
    // Comparing parsed JSON ignores the order of members and the spacing, and takes 1 and 1.0 as
    // equal; PrecisionZero is what checks that a whole number is written as an integer.
    nlohmann::json written = nlohmann::json::parse(read_text(dir / "graphics.json"));
    EXPECT_EQ(written, nlohmann::json::parse(
                           R"({"level_of_detail":"High","scale":1,"ratio":1.5,"vsync":true,"name":"hello"})"));
    EXPECT_FALSE(fs::exists(dir / "graphics.json.temp"));
}

// Level 2 and ratio 2.25 both differ from their defaults, so finding level 2 in the second Config
// proves that it came from the file. Saving again without a change must give the same bytes, and
// the .bak then holds the file as it was before that second save.
TEST_F(ConfigFile, RoundTripIsByteIdentical) {
    Config c = graphics();
    ASSERT_TRUE(c.load_config());
    c.set_option_value("level_of_detail", uint32_t(2));
    c.set_option_value("ratio", 2.25);
    ASSERT_TRUE(c.save_config());
    const std::string first = read_text(dir / "graphics.json");
    Config again = graphics();
    ASSERT_TRUE(again.load_config());
    EXPECT_EQ(std::get<uint32_t>(again.get_option_value("level_of_detail")), 2u);
    ASSERT_TRUE(again.save_config());
    EXPECT_EQ(read_text(dir / "graphics.json"), first);
    EXPECT_EQ(read_text(dir / "graphics.json.bak"), first);
    EXPECT_NE(first.find("\n    \""), std::string::npos) << "indentation of 4";
}

struct IntegerCase {
    double value;
    int64_t written;
};

// Lets gtest name a failing case by its value instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& os, const IntegerCase& c) { return os << c.value; }

class PrecisionZero : public testing::TestWithParam<IntegerCase> {};

// The option allows -1e10 to 1e10, wider than 32 bits, so the clamp seen here is that of writing
// an integer and not that of the option's range.
TEST_P(PrecisionZero, WritesTruncatedClampedIntegers) {
    const fs::path dir = fs::temp_directory_path() / ("config_precision_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    velkor::set_config_path(dir);
    Config c("x", "precision", false);
    c.add_number_option("n", "N", "", -1e10, 1e10, 1, 0, false, 7);
    c.set_option_value("n", GetParam().value);
    ASSERT_TRUE(c.save_config());
    nlohmann::json written = nlohmann::json::parse(read_text(dir / "precision.json"));
    // Checked before the value is read, because get<int64_t>() would convert a 2.0 in the file
    // without complaint.
    ASSERT_TRUE(written["n"].is_number_integer());
    EXPECT_EQ(written["n"].get<int64_t>(), GetParam().written);
    fs::remove_all(dir);
}

// Fractions are cut toward zero (2.9 gives 2, -2.9 gives -2), 3e9 and -3e9 stop at the ends of
// int32_t, and NaN or infinity, which no integer can hold, comes out as the default 7.
INSTANTIATE_TEST_SUITE_P(Values, PrecisionZero,
                         testing::Values(IntegerCase{2.9, 2}, IntegerCase{-2.9, -2}, IntegerCase{3e9, 2147483647},
                                         IntegerCase{-3e9, -2147483648LL}, IntegerCase{std::nan(""), 7},
                                         IntegerCase{HUGE_VAL, 7}));

// One bad member costs only its own value: the load succeeds, wrong types take their defaults and
// the unknown "extra" is passed over. A number of the right type is kept even outside its range,
// as 12345.678 is for a ratio whose maximum is 10.
TEST_F(ConfigFile, ReadingTakesDefaultsForBadMembers) {
    write_text(dir / "graphics.json",
               R"({"level_of_detail": 2, "scale": "big", "ratio": 12345.678, "vsync": 1, "name": 5, "extra": 1})");
    Config c = graphics();
    ASSERT_TRUE(c.load_config());
    EXPECT_EQ(std::get<uint32_t>(c.get_option_value("level_of_detail")), 1u) << "a number is not a key";
    EXPECT_EQ(std::get<double>(c.get_option_value("scale")), 1.0);
    EXPECT_EQ(std::get<double>(c.get_option_value("ratio")), 12345.678) << "stored as read";
    EXPECT_TRUE(std::get<bool>(c.get_option_value("vsync")));
    EXPECT_EQ(std::get<std::string>(c.get_option_value("name")), "hello");
}

// Enums are stored by key, so "highest" finds "Highest" and gives 2. The value 9 has no key to
// write; the save still succeeds but leaves the member out, and the next load falls back on the
// default 1.
TEST_F(ConfigFile, EnumKeysMatchWithoutCaseAndUnknownValuesAreLeftOut) {
    write_text(dir / "graphics.json", R"({"level_of_detail": "highest"})");
    Config c = graphics();
    ASSERT_TRUE(c.load_config());
    EXPECT_EQ(std::get<uint32_t>(c.get_temp_option_value("level_of_detail")), 2u);

    c.set_option_value("level_of_detail", uint32_t(9));
    ASSERT_TRUE(c.save_config());
    nlohmann::json written = nlohmann::json::parse(read_text(dir / "graphics.json"));
    EXPECT_FALSE(written.contains("level_of_detail"));
    Config again = graphics();
    ASSERT_TRUE(again.load_config());
    EXPECT_EQ(std::get<uint32_t>(again.get_option_value("level_of_detail")), 1u);
}

TEST_F(ConfigFile, BackupIsReadWhenTheFileIsBroken) {
    write_text(dir / "graphics.json", "{ not json");
    write_text(dir / "graphics.json.bak", R"({"name": "from backup"})");
    int callbacks = 0;
    Config c = graphics(&callbacks);
    ASSERT_TRUE(c.load_config());
    EXPECT_EQ(std::get<std::string>(c.get_option_value("name")), "from backup");
    EXPECT_EQ(callbacks, 5) << "every callback runs with context load";
}

// When neither file can be parsed the load still returns true and writes a new graphics.json from
// the defaults. The broken text moves to .invalid, and the broken backup stays untouched, so
// nothing the user had is lost.
TEST_F(ConfigFile, UnreadableFileAndBackupAreKeptAsInvalid) {
    write_text(dir / "graphics.json", "{ \"name\": oops");
    write_text(dir / "graphics.json.bak", "also broken");
    int callbacks = 0;
    Config c = graphics(&callbacks);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(c.load_config());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(callbacks, 5) << "the defaults reach every callback";
    EXPECT_NE(err.find("[WARN]"), std::string::npos);
    EXPECT_EQ(read_text(dir / "graphics.json.invalid"), "{ \"name\": oops");
    EXPECT_EQ(read_text(dir / "graphics.json.bak"), "also broken");
    nlohmann::json written = nlohmann::json::parse(read_text(dir / "graphics.json"));
    EXPECT_EQ(written["name"], "hello");
}

// A settings file that cannot be used is kept aside as ".invalid" byte for byte, saying why; a
// good backup gives the values, and the next save leaves that backup as it was.
TEST_F(ConfigFile, AnUnusableFileIsKeptAsideAndAGoodBackupOutlivesTheNextSave) {
    // The file and the backup carry different names, and the backup turns vsync off against its
    // default of true, so each source can be told apart from the other and from the defaults.
    const std::string object = R"({"name": "from the file"})";
    const std::string backup = R"({"name": "from backup", "vsync": false})";
    const uint64_t over = max_config_file_size + 1;
    // Columns count from 1: the text cut after 13 characters fails at column 14, and an
    // out-of-range number is reported at its last character, 1e999 filling columns 24 to 28. The
    // explicit lengths given to std::string keep the NUL bytes, which a plain literal would end
    // at. A reason that ends in ")" also pins the end of the message's parenthesis; the others
    // match only its beginning.
    const struct {
        std::string text;  // empty: a folder stands in the file's place
        std::string reason;
        uint64_t sparse_size = 0; // the file grown to this size, sparse
    } cases[] = {
        {R"({"name": "cut)", "parse error at line 1, column 14: "},
        {std::string("123\0", 4), "contains a NUL byte at offset 3"},
        {object + std::string("\0junk", 5), "contains a NUL byte at offset " + std::to_string(object.size())},
        {R"(["name"])", "an object is expected, the file holds an array"},
        {"", "it is a folder, not a file"},
        {R"({"name": "x", "scale": 1e999})", "a number is out of range: '1e999' at line 1, column 28)"},
        {R"({"scale": [-1e400]})", "a number is out of range: '-1e400' at line 1, column 17)"},
        {object, "graphics.json is " + std::to_string(over) + " bytes, more than the " + std::to_string(over - 1) +
                     " a config file may hold)",
         over},
    };
    const fs::path file = dir / "graphics.json";
    const fs::path invalid = dir / "graphics.json.invalid";
    const fs::path bak = dir / "graphics.json.bak";
    for (const auto& c : cases) {
        for (const bool with_backup : {false, true}) {
            SCOPED_TRACE(c.reason + (with_backup ? ", good backup" : ", no backup"));
            // A previous case may have left a folder under either of these names, which fs::remove
            // would not delete while it has something inside; the backup is only ever a plain
            // file.
            fs::remove_all(file);
            fs::remove_all(invalid);
            fs::remove(bak);
            if (c.text.empty()) {
                write_text(file / "inside", "x");
            } else {
                write_text(file, c.text);
            }
            // Growing the file pads it with zero bytes without writing them out. The reason
            // expected is still the size and not a NUL byte, so the size has to be judged first.
            if (c.sparse_size != 0) fs::resize_file(file, c.sparse_size);
            if (with_backup) write_text(bak, backup);
            Config config = graphics();
            testing::internal::CaptureStderr();
            ASSERT_TRUE(config.load_config());
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::get<std::string>(config.get_option_value("name")), with_backup ? "from backup" : "hello");
            EXPECT_NE(err.find("[WARN] Config file \"" + file.string() + "\" could not be read (" + c.reason),
                      std::string::npos)
                << err;
            EXPECT_NE(err.find(with_backup ? "its backup \"" + bak.string() + "\" is used" : "the defaults are used"),
                      std::string::npos)
                << err;
            // A folder is known again by the file inside it, and the oversized file by its size
            // alone, which spares reading it whole; the rest are compared byte for byte.
            if (c.text.empty()) {
                EXPECT_EQ(read_text(invalid / "inside"), "x");
            } else if (c.sparse_size != 0) {
                EXPECT_EQ(fs::file_size(invalid), c.sparse_size);
            } else {
                EXPECT_EQ(read_text(invalid), c.text);
            }
            config.set_option_value("name", std::string("saved"));
            ASSERT_TRUE(config.save_config());
            EXPECT_EQ(nlohmann::json::parse(read_text(file))["name"], "saved");
            // The save after a fallback must not replace the good backup. Renaming it over the
            // saved file and loading it shows that it still works as a settings file, with vsync
            // false as proof that its own values were read.
            if (with_backup) {
                EXPECT_EQ(read_text(bak), backup);
                Config old = graphics();
                fs::rename(bak, file);
                ASSERT_TRUE(old.load_config());
                EXPECT_EQ(std::get<std::string>(old.get_option_value("name")), "from backup");
                EXPECT_FALSE(std::get<bool>(old.get_option_value("vsync")));
            }
        }
    }
}

// The file is sound and holds "x", so only the validator's false can stop the load; the option
// keeps its default and the Config stays unloaded.
TEST_F(ConfigFile, ValidatorRefusalChangesNothing) {
    write_text(dir / "graphics.json", R"({"name": "x"})");
    Config c = graphics();
    EXPECT_FALSE(c.load_config([](nlohmann::json&) { return false; }));
    EXPECT_FALSE(c.is_loaded());
    EXPECT_EQ(std::get<std::string>(c.get_option_value("name")), "hello");
}

// A Config made without a name and given an id uses mod_config/<id>.json, where the options sit
// under "storage" beside the mod's id and versions. A file without "storage" still loads, and its
// option's callback hears the default.
TEST_F(ConfigFile, ModConfigFileForm) {
    Config c;
    c.set_id("my_mod");
    c.set_mod_version("1.2.3");
    c.add_bool_option("on", "On", "", true);
    std::vector<OptionChangeContext> contexts;
    c.set_option_change_callback("on", [&](auto, auto, OptionChangeContext ctx) { contexts.push_back(ctx); });
    write_text(dir / "mod_config" / "my_mod.json", R"({"mod_id": "my_mod"})");
    ASSERT_TRUE(c.load_config());
    EXPECT_EQ(contexts, std::vector<OptionChangeContext>{OptionChangeContext::Load});
    ASSERT_TRUE(c.save_config());
    nlohmann::json written = nlohmann::json::parse(read_text(dir / "mod_config" / "my_mod.json"));
    nlohmann::json expected =
        nlohmann::json::parse(R"({"mod_id":"my_mod","mod_version":"1.2.3","storage":{"on":true}})");
    // Taken from the running build, so the expected text needs no change when the version does.
    expected["velkor_version"] = velkor::get_project_version().to_string();
    EXPECT_EQ(written, expected);
}

// A mod's configuration that cannot be used is kept aside saying why, and the mod gets its
// defaults: a number too large for a double and a file over the cap are refusals like the others.
TEST_F(ConfigFile, AnUnusableModConfigurationIsKeptAsideWithItsReason) {
    const fs::path file = dir / "mod_config" / "my_mod.json";
    const fs::path invalid = velkor::path_with_suffix(file, ".invalid");
    const std::string stored = R"({"mod_id": "my_mod", "storage": {"level": 3}})";
    const uint64_t over = max_config_file_size + 1;
    const struct {
        std::string text;
        std::string reason;
        uint64_t sparse_size = 0;
    } cases[] = {
        {R"({"mod_id": "my_mod", "storage": {"level": 1e999}})", "a number is out of range: '1e999' at line 1, column 47)"},
        {R"({"mod_id": "my_mod", "storage": {"level": -1e400}})", "a number is out of range: '-1e400' at line 1, column 48)"},
        {stored, "my_mod.json is " + std::to_string(over) + " bytes, more than the " + std::to_string(over - 1) +
                     " a config file may hold)",
         over},
    };
    // No backup is written here, so the default 5 is the one value left to fall back on. In the
    // oversized case the text itself holds a valid level 3, which would show if the file were used
    // after all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        fs::remove(invalid);
        write_text(file, c.text);
        if (c.sparse_size != 0) fs::resize_file(file, c.sparse_size);
        Config config;
        config.set_id("my_mod");
        config.add_number_option("level", "Level", "", 0, 10, 1, 0, false, 5);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(config.load_config());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::get<double>(config.get_option_value("level")), 5.0);
        EXPECT_NE(err.find("[WARN] Config file \"" + file.string() + "\" could not be read (" + c.reason),
                  std::string::npos)
            << err;
        EXPECT_TRUE(fs::exists(invalid));
        EXPECT_EQ(fs::file_size(invalid), c.sparse_size != 0 ? c.sparse_size : c.text.size());
    }
}

// The ids cover a climb out of the folder, the two dot names, a hidden file, both kinds of
// separator and an empty name. Saving and loading must each refuse them with an error.
TEST_F(ConfigFile, ModConfigIdMustNameOneFile) {
    for (const char* id : {"../evil", "..", ".", ".hidden", "a/b", "a\\b", ""}) {
        Config c;
        c.set_id(id);
        c.add_bool_option("on", "On", "", true);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.save_config()) << id;
        EXPECT_FALSE(c.load_config()) << id;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("[ERROR]"), std::string::npos);
    }
    // The whole sandbox is searched, not just the application folder, because "../evil" could land
    // above mod_config. That folder must not appear either: the id is refused before anything is
    // created.
    std::vector<fs::path> written;
    for (const auto& entry : fs::recursive_directory_iterator(sandbox)) {
        if (entry.path().filename() == "evil.json") written.push_back(entry.path());
    }
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(fs::exists(dir / "mod_config"));
}

// A folder cannot be replaced by the finished file, so the save fails, yet on_save runs once all
// the same. The folder stays in place and no temporary file is left beside it.
TEST_F(ConfigFile, FailedWriteReportsFalseAndStillRunsOnSave) {
    fs::create_directories(dir / "graphics.json");  // a folder where the file should be
    Config c = graphics();
    int saves = 0;
    c.on_save = [&] { saves++; };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.save_config());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(fs::is_directory(dir / "graphics.json"));
    EXPECT_FALSE(fs::exists(dir / "graphics.json.temp"));
}

// A write that fails says why, as the system tells it: an application folder that cannot be
// written (looked at as an ordinary user, since root writes anywhere), a folder where the
// temporary file goes, a full disk.
TEST_F(ConfigFile, AFailedWriteSaysWhy) {
    // `block` puts the obstacle into a fresh application folder, and `as_user` marks the case that
    // root's rights would defeat. The system's reasons are taken from std::error_code, so they
    // follow the wording of the C library the test runs on.
    struct Case {
        const char* what;
        void (*block)(const fs::path& dir);
        bool as_user;
        std::string reason;
    } cases[] = {
        {"an application folder that cannot be written", [](const fs::path& dir) { fs::permissions(dir, fs::perms(0555)); },
         true, std::make_error_code(std::errc::permission_denied).message()},
        {"a folder where the temporary file goes",
         [](const fs::path& dir) { fs::create_directories(dir / "graphics.json.temp"); }, false,
         std::make_error_code(std::errc::is_a_directory).message()},
        {"a full disk", [](const fs::path& dir) { fs::create_symlink("/dev/full", dir / "graphics.json.temp"); },
         false, "the disk is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "a full disk" && !fs::exists("/dev/full")) continue;
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.block(dir);
        Config config = graphics();
        // Only the effective user changes, which lets the process take root back afterwards; run
        // by an ordinary user, the test needs no switch.
        const bool was_root = c.as_user && ::geteuid() == 0;
        if (was_root) {
            ASSERT_EQ(::seteuid(65534), 0);
        }
        testing::internal::CaptureStderr();
        const bool saved = config.save_config();
        const std::string printed = testing::internal::GetCapturedStderr();
        // Root returns before the checks, so that a failed one cannot leave later tests running as
        // the other user.
        if (was_root) {
            ASSERT_EQ(::seteuid(0), 0);
        }
        // Gives back the write permission, without which an ordinary user could not empty the
        // folder for the next case or in TearDown.
        fs::permissions(dir, fs::perms(0755));
        EXPECT_FALSE(saved);
        // The whole of stderr is compared, so a second message or a missing reason fails as well.
        EXPECT_EQ(printed, "[ERROR] Failed to write config file \"" + (dir / "graphics.json").string() + "\": " +
                               c.reason + "\n");
    }
}
