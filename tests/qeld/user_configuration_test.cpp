/*
 * Checks the renderer's configuration record on three levels: as JSON through streams, as values
 * clamped by validate, and as a file with its ".bak" and ".invalid" neighbours. The stream tests
 * start from the default record, apply a change and compare whole records, so a field that moves
 * by accident fails too. The file tests share a fixture that gives each test its own folder. They
 * follow a file through load and save: a missing one is created from the defaults, and an unusable
 * one stays in place until a save sets it aside. Standard error is captured where the wording or
 * the silence of a message is part of the behaviour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "eventually.h"
#include "qeld/user_configuration.h"

namespace QELD {
namespace {

using Config = UserConfiguration;

// Binary mode keeps every byte, including NULs and line ends, so results can be compared exactly.
// A file that cannot be opened gives an empty string and no error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Replaces any earlier contents but does not create folders, so a test must make the parent folder
// first. The stream is flushed and closed on return, before the code under test opens the file.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream stream(path, std::ios::binary);
    stream << text;
}

std::string written(const Config& config) {
    std::ostringstream stream;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(writeUserConfiguration(config, stream));
    return stream.str();
}

TEST(UserConfiguration, DefaultsAreWrittenExactlyAsTheGoldenFile) {
    // The whole text is compared, so key order, indentation and number format are fixed along with
    // the values.
    EXPECT_EQ(written(Config()), readFile(QELD_TEST_DATA_DIR "/qeld_defaults.json"));
}

TEST(UserConfiguration, EveryFieldSurvivesAWriteAndARead) {
    Config config;
    config.graphicsAPI = Config::GraphicsAPI::Vulkan;
    config.resolution = Config::Resolution::Manual;
    config.displayBuffering = 1;
    config.antialiasing = Config::Antialiasing::MSAA8X;
    // A value with many digits shows that doubles are written with enough precision to read back
    // as the same double. The aspect targets below do the same.
    config.resolutionMultiplier = 3.1415926535;
    config.downsampleMultiplier = 4;
    config.filtering = Config::Filtering::Linear;
    config.aspectRatio = Config::AspectRatio::Manual;
    config.aspectTarget = 2.3333333333333335;
    config.extAspectRatio = Config::AspectRatio::Expand;
    config.extAspectTarget = 0.1000000001;
    config.upscale2D = Config::Upscale2D::All;
    config.threePointFiltering = false;
    config.refreshRate = Config::RefreshRate::Manual;
    config.refreshRateTarget = 144;
    config.internalColorFormat = Config::InternalColorFormat::High;
    config.hardwareResolve = Config::HardwareResolve::Disabled;
    config.idleWorkActive = false;
    config.developerMode = true;
    std::istringstream stream(written(config));
    Config read;
    ASSERT_TRUE(readUserConfiguration(read, stream));
    // One comparison covers the whole record, so a field that is written but not read back, or the
    // reverse, shows up here when its value above differs from the default.
    EXPECT_EQ(read, config);
}

TEST(UserConfiguration, ValuesOutsideTheTablesWriteTheFirstString) {
    Config config;
    // Casting builds values that no enumerator has, one above the table and one below it. Both
    // must fall to the first string and not index outside the table.
    config.graphicsAPI = Config::GraphicsAPI(9);
    config.hardwareResolve = Config::HardwareResolve(-1);
    const nlohmann::json object = Config::writeJson(config);
    EXPECT_EQ(object.at("graphicsAPI"), "D3D12");
    EXPECT_EQ(object.at("hardwareResolve"), "Disabled");
    // The JSON number types matter as well: a multiplier stays a float and a refresh rate stays an
    // integer.
    EXPECT_TRUE(object.at("resolutionMultiplier").is_number_float());
    EXPECT_TRUE(object.at("refreshRateTarget").is_number_integer());
}

// A JSON text and the fields it should change. Since expect starts from the defaults, an empty
// function means the text changes nothing.
struct ReadCase {
    const char* text;
    std::function<void(Config&)> expect; // applied to the defaults
};

TEST(UserConfiguration, ReadsKeysByTheirRules) {
    // An enumeration given an unknown string, a wrong letter case or another JSON type takes its
    // first value, not its default. A fraction read into an integer is cut toward zero: 59.9 gives
    // 59 and -59.9 gives -59. A JSON integer too wide for 32 bits keeps its low bits: 4294967298
    // is 2^32 + 2 and gives 2, while -4294967295 is -2^32 + 1 and gives 1. A float out of range
    // stops at the nearest limit, so 1e30 gives INT32_MAX.
    const ReadCase cases[] = {
        {R"({})", [](Config&) {}},
        {R"({"configuration": {}})", [](Config&) {}},
        {R"({"configuration": {"graphicsAPI": "vulkan"}})", [](Config& c) { c.graphicsAPI = Config::GraphicsAPI::D3D12; }},
        {R"({"configuration": {"graphicsAPI": 1}})", [](Config& c) { c.graphicsAPI = Config::GraphicsAPI::D3D12; }},
        {R"({"configuration": {"resolution": true}})", [](Config& c) { c.resolution = Config::Resolution::Original; }},
        {R"({"configuration": {"filtering": "Sharp"}})", [](Config& c) { c.filtering = Config::Filtering::Nearest; }},
        {R"({"configuration": {"graphicsAPI": "Metal"}})", [](Config& c) { c.graphicsAPI = Config::GraphicsAPI::Metal; }},
        {R"({"configuration": {"displayBuffering": 7}})", [](Config& c) { c.displayBuffering = 7; }},
        {R"({"configuration": {"refreshRateTarget": 59.9}})", [](Config& c) { c.refreshRateTarget = 59; }},
        {R"({"configuration": {"refreshRateTarget": -59.9}})", [](Config& c) { c.refreshRateTarget = -59; }},
        {R"({"configuration": {"downsampleMultiplier": 4294967298}})", [](Config& c) { c.downsampleMultiplier = 2; }},
        {R"({"configuration": {"downsampleMultiplier": -4294967295}})", [](Config& c) { c.downsampleMultiplier = 1; }},
        {R"({"configuration": {"refreshRateTarget": 1e30}})", [](Config& c) { c.refreshRateTarget = INT32_MAX; }},
        {R"({"configuration": {"refreshRateTarget": -1e30}})", [](Config& c) { c.refreshRateTarget = INT32_MIN; }},
        {R"({"configuration": {"aspectTarget": 2, "extAspectTarget": 1.5}})",
         [](Config& c) {
             // A JSON integer is accepted for a floating-point field, so 2 reads as 2.0.
             c.aspectTarget = 2.0;
             c.extAspectTarget = 1.5;
         }},
        {R"({"configuration": {"extAspectRatio": "Expand", "threePointFiltering": false, "unknown": [1]}})",
         [](Config& c) {
             // The unknown key beside these two is ignored, whatever type it holds.
             c.extAspectRatio = Config::AspectRatio::Expand;
             c.threePointFiltering = false;
         }},
        {R"({"other": 1})", [](Config&) {}},
    };
    for (const ReadCase& c : cases) {
        Config expected;
        c.expect(expected);
        std::istringstream stream(c.text);
        Config read;
        read.developerMode = true; // overwritten by every successful read
        testing::internal::CaptureStderr();
        EXPECT_TRUE(readUserConfiguration(read, stream)) << c.text;
        // A successful read prints nothing, even when it replaced an unknown string or cut a
        // number.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.text;
        EXPECT_EQ(read, expected) << c.text;
    }
}

TEST(UserConfiguration, BadFilesGiveTheDefaultsAndFalse) {
    const std::string parseError = "JSON parsing error: ";
    // Valid by itself, so in the row that adds a NUL and junk only the added bytes can cause the
    // refusal.
    const std::string object = R"({"configuration": {"graphicsAPI": "Vulkan"}})";
    // Each input is paired with the start of its message. Texts holding a NUL are built with an
    // explicit length, since a plain literal would end there. NUL offsets count from 0, so "123"
    // puts it at 3. The parser's columns count from 1 and name the last character read: in the
    // 1e999 row the number fills columns 36 to 40, so column 40 is reported.
    const std::pair<std::string, std::string> bad[] = {
        {"", parseError},
        {R"({"configuration": {)", parseError},
        {R"({"configuration": {"graphicsAPI": "Vulkan",}})", parseError},
        {R"({"configuration": {"displayBuffering": "1"}})", parseError},
        {R"({"configuration": {"displayBuffering": true}})", parseError},
        {R"({"configuration": {"aspectTarget": "wide"}})", parseError},
        {R"({"configuration": {"aspectTarget": false}})", parseError},
        {R"({"configuration": {"developerMode": 1}})", parseError},
        {R"({"configuration": {"graphicsAPI": "Vulkan", "idleWorkActive": null}})", parseError},
        {R"({"configuration": []})", parseError},
        {R"({"configuration": null})", parseError},
        // A NUL byte would end the parser's input early; a valid document must be an object.
        {std::string("123\0", 4), "qeld.json: contains a NUL byte at offset 3"},
        {object + std::string("\0junk", 5), "qeld.json: contains a NUL byte at offset " + std::to_string(object.size())},
        {R"([])", "qeld.json: an object is expected, the file holds an array"},
        // The reading path's words for a number too large for a double.
        {R"({"configuration": {"aspectTarget": 1e999}})",
         "JSON parsing error: a number is out of range: '1e999' at line 1, column 40\n"},
        {R"({"configuration": {"resolutionMultiplier": -1e400}})",
         "JSON parsing error: a number is out of range: '-1e400' at line 1, column 49\n"},
        {R"(null)", "qeld.json: an object is expected, the file holds null"},
        {R"("configuration")", "qeld.json: an object is expected, the file holds a string"},
    };
    for (const auto& [text, prefix] : bad) {
        std::istringstream stream(text);
        Config read;
        read.graphicsAPI = Config::GraphicsAPI::Vulkan;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readUserConfiguration(read, stream)) << text;
        const std::string message = testing::internal::GetCapturedStderr();
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << text << ": " << message;
        // Exactly one line for each failure, whatever the parser's own text contains.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        // Nothing read before the error may survive: the row with "Vulkan" ahead of a null
        // idleWorkActive must still end as the full default record.
        EXPECT_EQ(read, Config()) << text;
    }
}

TEST(UserConfiguration, TypeErrorsCarryTheLibraryText) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"configuration": {"displayBuffering": "1"}})", "type must be number, but is string"},
        {R"({"configuration": {"developerMode": 1}})", "type must be boolean, but is number"},
        {R"({"configuration": [1]})", "cannot use value() with array"},
    };
    for (const auto& [text, expected] : cases) {
        std::istringstream stream(text);
        Config read;
        testing::internal::CaptureStderr();
        readUserConfiguration(read, stream);
        const std::string message = testing::internal::GetCapturedStderr();
        // Searched for anywhere in the message, because other text comes before the library's
        // words.
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
}

// set spoils a default record, and expect then edits a copy of the spoiled one. Fields that expect
// does not name must therefore come through validate unchanged.
struct ClampCase {
    const char* what;
    std::function<void(Config&)> set;
    std::function<void(Config&)> expect; // applied to a copy of the record before validation
};

TEST(UserConfiguration, ValidateClampsEveryField) {
    using GA = Config::GraphicsAPI;
    // Numbers move to the nearer end of their range: 64.5 becomes 32, and a refresh rate of 5
    // becomes 10. The lower aspect limit is 0.1 held as a float and widened to double, hence
    // 0.10000000149011612; a plain 0.1 would compare unequal. Metal lies inside the table but is
    // not supported here, so it becomes Automatic, as 9 does, while -1 becomes the first entry.
    const ClampCase cases[] = {
        {"resolutionMultiplier 64.5", [](Config& c) { c.resolutionMultiplier = 64.5; },
         [](Config& c) { c.resolutionMultiplier = 32.0; }},
        {"resolutionMultiplier -3", [](Config& c) { c.resolutionMultiplier = -3; },
         [](Config& c) { c.resolutionMultiplier = 0.0; }},
        {"downsampleMultiplier 0", [](Config& c) { c.downsampleMultiplier = 0; },
         [](Config& c) { c.downsampleMultiplier = 1; }},
        {"downsampleMultiplier 33", [](Config& c) { c.downsampleMultiplier = 33; },
         [](Config& c) { c.downsampleMultiplier = 32; }},
        {"refreshRateTarget 5", [](Config& c) { c.refreshRateTarget = 5; }, [](Config& c) { c.refreshRateTarget = 10; }},
        {"refreshRateTarget 5000", [](Config& c) { c.refreshRateTarget = 5000; },
         [](Config& c) { c.refreshRateTarget = 1000; }},
        {"aspectTarget 0", [](Config& c) { c.aspectTarget = 0; },
         [](Config& c) { c.aspectTarget = 0.10000000149011612; }},
        {"extAspectTarget 1000", [](Config& c) { c.extAspectTarget = 1000; },
         [](Config& c) { c.extAspectTarget = 100.0; }},
        {"displayBuffering 7", [](Config& c) { c.displayBuffering = 7; }, [](Config& c) { c.displayBuffering = 1; }},
        {"displayBuffering -2", [](Config& c) { c.displayBuffering = -2; }, [](Config& c) { c.displayBuffering = 0; }},
        {"Metal", [](Config& c) { c.graphicsAPI = GA::Metal; }, [](Config& c) { c.graphicsAPI = GA::Automatic; }},
        {"graphicsAPI 9", [](Config& c) { c.graphicsAPI = GA(9); }, [](Config& c) { c.graphicsAPI = GA::Automatic; }},
        {"graphicsAPI -1", [](Config& c) { c.graphicsAPI = GA(-1); }, [](Config& c) { c.graphicsAPI = GA::D3D12; }},
        {"enumerations above their tables",
         [](Config& c) {
             // 3 is one past the last entry of this table. Here and in the lines below, a value
             // above the table becomes its last entry, however far above it lies.
             c.resolution = Config::Resolution(3);
             c.antialiasing = Config::Antialiasing(4);
             c.filtering = Config::Filtering(7);
             c.aspectRatio = Config::AspectRatio(3);
             c.extAspectRatio = Config::AspectRatio(100);
             c.upscale2D = Config::Upscale2D(3);
             c.refreshRate = Config::RefreshRate(3);
             c.internalColorFormat = Config::InternalColorFormat(3);
             c.hardwareResolve = Config::HardwareResolve(3);
         },
         [](Config& c) {
             c.resolution = Config::Resolution::Manual;
             c.antialiasing = Config::Antialiasing::MSAA8X;
             c.filtering = Config::Filtering::AntiAliasedPixelScaling;
             c.aspectRatio = Config::AspectRatio::Manual;
             c.extAspectRatio = Config::AspectRatio::Manual;
             c.upscale2D = Config::Upscale2D::All;
             c.refreshRate = Config::RefreshRate::Manual;
             c.internalColorFormat = Config::InternalColorFormat::Automatic;
             c.hardwareResolve = Config::HardwareResolve::Automatic;
         }},
        {"booleans untouched",
         [](Config& c) {
             // A boolean has no range to clamp, so both values must pass through as they are.
             c.threePointFiltering = false;
             c.developerMode = true;
         },
         [](Config&) {}},
    };
    for (const ClampCase& c : cases) {
        Config config;
        c.set(config);
        // The copy is taken after set and before validate, so it holds the spoiled values that
        // expect then corrects.
        Config expected = config;
        c.expect(expected);
        config.validate();
        EXPECT_EQ(config, expected) << c.what;
    }

    // NaN compares false with both limits, so the clamps let it through. It cannot be a row in the
    // table above, because NaN is unequal to itself and the record comparison would fail.
    Config nan;
    nan.resolutionMultiplier = NAN;
    nan.aspectTarget = NAN;
    nan.validate();
    EXPECT_TRUE(std::isnan(nan.resolutionMultiplier));
    EXPECT_TRUE(std::isnan(nan.aspectTarget));
}

TEST(UserConfiguration, SampleCountsAndApiQueries) {
    using AA = Config::Antialiasing;
    // The count doubles with each step, 1, 2, 4 and 8. Values on either side of the table count as
    // 1, so a bad value means no multisampling and never a sample count of 0.
    const std::pair<AA, uint32_t> counts[] = {{AA::None, 1}, {AA::MSAA2X, 2}, {AA::MSAA4X, 4},
                                              {AA::MSAA8X, 8}, {AA(4), 1},     {AA(-1), 1}};
    for (const auto& [value, samples] : counts) {
        Config config;
        config.antialiasing = value;
        EXPECT_EQ(config.msaaSampleCount(), samples) << int(value);
        EXPECT_EQ(Config::antialiasingSampleCount(value), samples) << int(value);
    }
    using GA = Config::GraphicsAPI;
    EXPECT_EQ(Config::resolveGraphicsAPI(GA::Automatic), GA::Vulkan);
    EXPECT_EQ(Config::resolveGraphicsAPI(GA::D3D12), GA::Vulkan);
    EXPECT_EQ(Config::resolveGraphicsAPI(GA::Vulkan), GA::Vulkan);
    // Resolving does not ask whether an API is supported: Metal comes back as itself. It is
    // validate that turns Metal into Automatic, which then resolves to Vulkan.
    EXPECT_EQ(Config::resolveGraphicsAPI(GA::Metal), GA::Metal);
    EXPECT_TRUE(Config::isGraphicsAPISupported(GA::Vulkan));
    EXPECT_TRUE(Config::isGraphicsAPISupported(GA::Automatic));
    EXPECT_FALSE(Config::isGraphicsAPISupported(GA::Metal));
}

TEST(UserConfiguration, WritingToAFailedStreamIsReported) {
    std::ostringstream stream;
    // With badbit already set each insertion fails, so the writer has to look at the state of the
    // stream to notice.
    stream.setstate(std::ios::badbit);
    EXPECT_FALSE(writeUserConfiguration(Config(), stream));
}

// Gives each test a private folder and a path inside it, and removes the folder afterwards whether
// the test passed or not.
class UserConfigurationFile : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("qeld_config_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left. A folder that
        // does not exist is not an error here.
        std::filesystem::remove_all(folder);
        // Neither "nested" nor the file exists yet. Tests that put a file there create the parent
        // folder first, and the others leave that to the code under test.
        path = folder / "nested" / "qeld.json";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Added after the full name, giving "qeld.json.bak"; replacing the extension would give
    // "qeld.bak".
    std::filesystem::path bak() const { return path.string() + ".bak"; }

    std::filesystem::path folder;
    std::filesystem::path path;
};

TEST_F(UserConfigurationFile, MissingFileGetsTheDefaultsWritten) {
    Config config;
    // A marker value: the load must reset the record passed in as well as write the file.
    config.developerMode = true;
    EXPECT_EQ(loadOrCreateUserConfigurationFile(path, config), UserConfigurationFileState::Missing);
    EXPECT_EQ(config, Config());
    EXPECT_EQ(readFile(path), readFile(QELD_TEST_DATA_DIR "/qeld_defaults.json"));
    // No ".temp" neighbour may be left once the file is in place.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".temp"));
    // The second load finds what the first one wrote, so the state changes from Missing to Loaded.
    EXPECT_EQ(loadOrCreateUserConfigurationFile(path, config), UserConfigurationFileState::Loaded);
}

TEST_F(UserConfigurationFile, ABrokenFileIsKeptAndTheRendererRunsOnDefaults) {
    std::filesystem::create_directories(path.parent_path());
    const std::string broken = "{\"configuration\": {\"graphicsAPI\": \"Vulkan\",,}}\n";
    writeFile(path, broken);
    Config config;
    config.graphicsAPI = Config::GraphicsAPI::Vulkan;
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadOrCreateUserConfigurationFile(path, config), UserConfigurationFileState::Invalid);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("JSON parsing error: "), std::string::npos) << messages;
    EXPECT_EQ(config, Config());
    EXPECT_EQ(readFile(path), broken) << "the file must not be overwritten with the defaults";
    // Loading alone must not turn the broken text into a backup.
    EXPECT_FALSE(std::filesystem::exists(bak()));

    // A later save replaces it and keeps the user's text as ".invalid", never as the backup.
    config.refreshRateTarget = 120;
    ASSERT_TRUE(saveUserConfigurationFile(path, config));
    EXPECT_EQ(readFile(path.string() + ".invalid"), broken);
    EXPECT_FALSE(std::filesystem::exists(bak()));
    Config read;
    // This loader does not create a file, so Loaded proves that the save above wrote one.
    EXPECT_EQ(loadUserConfigurationFile(path, read), UserConfigurationFileState::Loaded);
    EXPECT_EQ(read.refreshRateTarget, 120);
}

// A file that does not read, over a good backup: the save leaves the backup as it was, and the
// file's text goes to ".invalid".
TEST_F(UserConfigurationFile, ASaveOverAnUnreadableFileKeepsTheGoodBackup) {
    std::filesystem::create_directories(path.parent_path());
    const std::string good = R"({"configuration": {"refreshRateTarget": 75}})";
    const std::string object = R"({"configuration": {"refreshRateTarget": 90}})";
    // Three kinds of damage: a document cut short, valid JSON that is not an object, and a good
    // object followed by a NUL and junk. The last would look fine to a check that stopped at the
    // NUL.
    for (const std::string& broken : {std::string(R"({"configuration": {"refreshRateTarget": 9)"), std::string("[]"),
                                      object + std::string("\0junk", 5)}) {
        SCOPED_TRACE(broken);
        // Removes the copy kept by the previous round, so the check below can only see the one
        // made in this round.
        std::filesystem::remove(path.string() + ".invalid");
        writeFile(path, broken);
        writeFile(bak(), good);
        Config config;
        testing::internal::CaptureStderr();
        // The good backup is not used here: a main file that exists but does not read gives
        // Invalid and the defaults.
        EXPECT_EQ(loadOrCreateUserConfigurationFile(path, config), UserConfigurationFileState::Invalid);
        EXPECT_EQ(readFile(path), broken) << "left in place while the renderer runs";
        config.refreshRateTarget = 120;
        ASSERT_TRUE(saveUserConfigurationFile(path, config));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(readFile(bak()), good);
        EXPECT_EQ(readFile(path.string() + ".invalid"), broken);
        Config read;
        // The backup is read through the stream reader, since loading by path would go to the main
        // file first.
        std::ifstream backup(bak(), std::ios::binary);
        ASSERT_TRUE(readUserConfiguration(read, backup));
        EXPECT_EQ(read.refreshRateTarget, 75);
    }
}

// A folder where the file or its backup should be is no file to read, and stops nothing.
TEST_F(UserConfigurationFile, AFolderInPlaceOfTheBackupIsUnreadable) {
    // Makes the parent folders too, but no main file. The load therefore goes on to the backup and
    // finds the folder.
    std::filesystem::create_directories(bak());
    Config config;
    testing::internal::CaptureStderr();
    // Invalid, not Missing: something stands in the backup's place, even though it cannot be read.
    EXPECT_EQ(loadOrCreateUserConfigurationFile(path, config), UserConfigurationFileState::Invalid);
    const std::string messages = testing::internal::GetCapturedStderr();
    // The message must name the backup, the item that could not be read, and not the main path.
    EXPECT_NE(messages.find("\"" + bak().string() + "\" is kept as it is and the renderer runs on its defaults: it is "
                            "a folder, not a file."),
              std::string::npos)
        << messages;
    EXPECT_EQ(config, Config());
}

// A file that cannot be used is refused in one line naming it and why, without waiting on a
// writer or reading past 16 MiB; the renderer runs on its defaults, the file stays as it was
// until a save keeps it as ".invalid".
TEST_F(UserConfigurationFile, AFileThatCannotBeUsedIsNamedWithWhyAndLeftAsItIs) {
    // One byte above this limit is the smallest size that must be refused, and the size used
    // below.
    constexpr uint64_t kCap = uint64_t(16) << 20;
    const std::string large = "qeld.json is " + std::to_string(kCap + 1) + " bytes, more than the " +
                              std::to_string(kCap) + " a renderer configuration may hold";
    // make puts the unusable thing at the path, and reason is how the explanation in the message
    // must begin.
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::string reason;
    } cases[] = {
        {"larger than 16 MiB",
         [](const std::filesystem::path& at) {
             // Begins with a valid configuration, so the size is the first thing wrong with it.
             // Growing the file then adds zero bytes up to the limit plus one.
             writeFile(at, R"({"configuration": {"refreshRateTarget": 90}})");
             std::filesystem::resize_file(at, kCap + 1); // sparse
         },
         large},
        {"a link to /dev/zero", [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); },
         "it is not a regular file"},
        {"a FIFO", [](const std::filesystem::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         "it is not a regular file"},
        {"a parse error", [](const std::filesystem::path& at) { writeFile(at, "{\"configuration\": {,}}"); },
         "JSON parsing error: parse error at line 1, column 20: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(path.parent_path());
        // An ASSERT that fails inside make returns only from the lambda, so the test body carries
        // on.
        c.make(path);
        // symlink_status looks at the link itself, so the link to /dev/zero is recorded as a link
        // and not as the device behind it.
        const auto before = std::filesystem::symlink_status(path).type();
        // Only a regular file has a size to ask for. 0 stands for "no size to compare" in the
        // check further down.
        const uint64_t size = before == std::filesystem::file_type::regular ? std::filesystem::file_size(path) : 0;
        testing::internal::CaptureStderr();
        // Runs on another thread because opening a FIFO to read normally blocks until a writer
        // appears, which would hang the whole test.
        auto loading = std::async(std::launch::async, [this] {
            Config config;
            config.developerMode = true;
            const UserConfigurationFileState state = loadOrCreateUserConfigurationFile(path, config);
            return std::make_pair(state, config);
        });
        if (loading.wait_for(velkor::test::hang_bound) != std::future_status::ready) {
            ADD_FAILURE() << "the read waits on the file";
            // Opening and closing the write end releases a reader stuck on the FIFO, so that get
            // below can return. With O_NONBLOCK the open fails at once if nobody is reading, hence
            // the test of fd.
            const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK); // a waiting reader gets end of file
            if (fd >= 0) close(fd);
        }
        const auto [state, config] = loading.get();
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(state, UserConfigurationFileState::Invalid);
        EXPECT_EQ(config, Config());
        const std::string line = "QELD: the configuration \"" + path.string() +
                                 "\" is kept as it is and the renderer runs on its defaults: " + c.reason;
        // Compared from the start only, as a parse error goes on with the library's own details.
        EXPECT_EQ(messages.rfind(line, 0), 0u) << messages;
        EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), before) << "the file must stay as it was";
        if (size != 0) EXPECT_EQ(std::filesystem::file_size(path), size);
        // Asks about the link itself, so a ".invalid" link with a missing target would count as
        // present too.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path.string() + ".invalid")));

        testing::internal::CaptureStderr();
        ASSERT_TRUE(saveUserConfigurationFile(path, config));
        testing::internal::GetCapturedStderr();
        // The same type as before shows that the item itself was moved aside: a FIFO is still a
        // FIFO and a link is still a link, where a copy of the contents would be a regular file.
        EXPECT_EQ(std::filesystem::symlink_status(path.string() + ".invalid").type(), before);
        Config read;
        // The path now holds an ordinary file again, whatever stood there before.
        EXPECT_EQ(loadUserConfigurationFile(path, read), UserConfigurationFileState::Loaded);
    }
}

TEST_F(UserConfigurationFile, ReadsAreValidatedAndFallBackToTheBackup) {
    std::filesystem::create_directories(path.parent_path());
    // Only the backup exists, and two of its values need correcting: Metal becomes Automatic and 5
    // becomes 10. A value from the backup is validated like one from the main file.
    writeFile(bak(), R"({"configuration": {"graphicsAPI": "Metal", "refreshRateTarget": 5}})");
    Config config;
    EXPECT_EQ(loadOrCreateUserConfigurationFile(path, config), UserConfigurationFileState::Loaded);
    EXPECT_EQ(config.graphicsAPI, Config::GraphicsAPI::Automatic);
    EXPECT_EQ(config.refreshRateTarget, 10);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a configuration was found, so no defaults are written";
}

TEST_F(UserConfigurationFile, WithoutAPathNothingIsReadOrWritten) {
    Config config;
    config.developerMode = true;
    // An empty path counts as a missing file. The record is still reset to the defaults, so the
    // caller can go on with it.
    EXPECT_EQ(loadOrCreateUserConfigurationFile({}, config), UserConfigurationFileState::Missing);
    EXPECT_EQ(config, Config());
    EXPECT_FALSE(saveUserConfigurationFile({}, config));
}

TEST_F(UserConfigurationFile, AnUnwritablePlaceFailsTheSave) {
    std::filesystem::create_directories(folder);
    // A regular file where the parent folder belongs makes creating that folder fail for any user,
    // including root, whom permission bits would not stop.
    writeFile(folder / "nested", "a file where the folder should be");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saveUserConfigurationFile(path, Config()));
    // The wording belongs to the system, so the test only asks that something was printed.
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace QELD
