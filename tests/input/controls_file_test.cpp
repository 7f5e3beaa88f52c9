/*
 * Writes controls files to a temporary folder, loads them and checks the resulting profiles,
 * bindings, controller entries and warnings. Most checks follow one path: text goes to disk,
 * load_controls reads it into the shared profile state, and the getters or captured stderr show
 * what became of it. That state outlives a single test, so it is reset before a test and again
 * wherever a later load must start from nothing. The closing test needs no file and checks
 * controller identity alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <xxhash.h>

#include "velkorinput/profiles.h"

using namespace velkorinput;
namespace fs = std::filesystem;

namespace {

class ControlsFile : public testing::Test {
protected:
    // The folder name carries the process id so that parallel runs do not collide. It is removed
    // before it is created because an aborted run with the same id may have left files behind. The
    // controls file itself is not created, so a test that writes nothing loads from a missing
    // path.
    void SetUp() override {
        reset_profiles_for_testing();
        dir = fs::temp_directory_path() / ("controls_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = dir / "controls.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next call reads it. Binary mode keeps NUL bytes and line ends as given.
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Compares both binding slots of the inputs with the device's default mapping. An input with a
    // single default must have an empty second slot. The input at index except is skipped; its
    // default value, num_game_inputs, equals no index, so then nothing is skipped.
    static void expect_defaults(int profile, InputDevice device, size_t except = num_game_inputs) {
        for (size_t i = 0; i < num_game_inputs; i++) {
            if (i == except) continue;
            const auto& defaults = get_default_mapping(device, GameInput(i));
            EXPECT_EQ(get_input_binding(profile, GameInput(i), 0), defaults[0]) << i;
            EXPECT_EQ(get_input_binding(profile, GameInput(i), 1), defaults.size() > 1 ? defaults[1] : InputField{})
                << i;
        }
    }

    fs::path dir;
    fs::path path;
};

} // namespace

TEST_F(ControlsFile, FirstStartGivesTheSinglePlayerDefaults) {
    // The return value is false because no file was read, but the default profiles must exist all
    // the same.
    EXPECT_FALSE(load_controls(path));
    const int keyboard = get_sp_keyboard_profile_index();
    const int controller = get_sp_controller_profile_index();
    EXPECT_EQ(get_profile_name(keyboard), "Keyboard (SP)");
    EXPECT_EQ(get_player_profile_index(0, InputDevice::Keyboard), keyboard);
    EXPECT_EQ(get_player_profile_index(0, InputDevice::Controller), controller);
    expect_defaults(keyboard, InputDevice::Keyboard);
    expect_defaults(controller, InputDevice::Controller);
}

TEST_F(ControlsFile, OlderFormKeepsItsBindings) {
    // This form has no version and names the device at the top level. Input A gets key 4 where the
    // default is 44, so it is left out of the comparison with the defaults below; inputs the file
    // does not mention must still have theirs.
    write(R"({"keyboard": {"A": [{"input_type": 1, "input_id": 4}]}})");
    EXPECT_TRUE(load_controls(path));
    const int keyboard = get_sp_keyboard_profile_index();
    EXPECT_EQ(get_input_binding(keyboard, GameInput::A, 0), (InputField{1, 4}));
    EXPECT_EQ(get_input_binding(keyboard, GameInput::A, 1), InputField{});
    expect_defaults(keyboard, InputDevice::Keyboard, size_t(GameInput::A));
    expect_defaults(get_sp_controller_profile_index(), InputDevice::Controller);
}

TEST_F(ControlsFile, ProfilesMergeByKeyAndNeedADevice) {
    // Two entries share the key pad: the first one's name and device stay, while the second one's
    // mappings replace the earlier ones. Numbers are converted on the way, 44.9 to 44 and true to
    // 1. The entry without a device is not added.
    write(R"({"version": 3, "controllers": [], "profiles": [
        {"key": "pad", "name": "First", "device": "Controller", "custom": true,
         "mappings": {"A": [{"input_type": 3, "input_id": 5}, {"input_type": 3, "input_id": 6}]}},
        {"key": "pad", "name": "Second", "device": "Keyboard",
         "mappings": {"A": [{"input_type": 1, "input_id": 44.9}, {"input_type": 1, "input_id": true}]}},
        {"key": "nodevice", "name": "X"},
        {"key": "", "name": "X", "device": "Keyboard"}
    ]})");
    EXPECT_TRUE(load_controls(path));
    const int pad = find_profile_index("pad");
    ASSERT_GE(pad, 0);
    EXPECT_EQ(get_profile_name(pad), "First");
    EXPECT_EQ(get_profile_device(pad), InputDevice::Controller);
    EXPECT_EQ(get_profile_indices(InputDevice::Controller), std::vector<int>{pad});
    EXPECT_EQ(get_input_binding(pad, GameInput::A, 0), (InputField{1, 44}));
    EXPECT_EQ(get_input_binding(pad, GameInput::A, 1), (InputField{1, 1}));
    EXPECT_EQ(find_profile_index("nodevice"), -1);
    EXPECT_EQ(get_profile_count(), 3);
}

// A key code or input type that its 32-bit field cannot hold is refused with the loader's line,
// never cut down to another key (4294967300 would be 4, the key A); a profile for a device other
// than Keyboard or Controller is skipped with a line of its own.
TEST_F(ControlsFile, BindingsOutsideTheirFieldsAndUnknownDevicesAreSkipped) {
    // One binding as JSON text, whether the loader accepts it, and what slot 0 must then hold; a
    // refused binding leaves the slot empty.
    struct Case {
        const char* binding;
        bool kept;
        InputField field;
    };
    // The values sit on both sides of the limits. Cut to 32 bits, -4294967292 would also become 4
    // and the type 4294967297 would become 1. The id is signed, so 2147483648 is one too many,
    // while 2147483647.9 loses its fraction and just fits. The type is unsigned: -1 is refused and
    // 4294967295 is its largest value.
    const Case cases[] = {
        {R"({"input_type": 1, "input_id": 4294967300})", false, {}},
        {R"({"input_type": 1, "input_id": -4294967292})", false, {}},
        {R"({"input_type": 1, "input_id": 2147483648})", false, {}},
        {R"({"input_type": 1, "input_id": 2147483648.5})", false, {}},
        {R"({"input_type": 4294967297, "input_id": 4})", false, {}},
        {R"({"input_type": -1, "input_id": 4})", false, {}},
        {R"({"input_type": 1, "input_id": 2147483647})", true, {1, 2147483647}},
        {R"({"input_type": 1, "input_id": 2147483647.9})", true, {1, 2147483647}},
        {R"({"input_type": 4, "input_id": -2147483648})", true, {4, INT32_MIN}},
        {R"({"input_type": 4294967295, "input_id": 0})", true, {4294967295u, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        reset_profiles_for_testing();
        write(std::string(R"({"version": 3, "controllers": [], "profiles": [
            {"key": "mine", "name": "Mine", "device": "Keyboard",
             "mappings": {"A": [)") + c.binding + R"(, {"input_type": 1, "input_id": 7}]}}]})");
        // Capturing starts right before the load, so the text compared below is the loader's
        // output alone. An accepted binding must print nothing.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(load_controls(path));
        const std::string err = testing::internal::GetCapturedStderr();
        const int mine = find_profile_index("mine");
        ASSERT_GE(mine, 0);
        EXPECT_EQ(get_input_binding(mine, GameInput::A, 0), c.field);
        // The second binding stays in slot 1 even when the first is refused; it does not move up
        // into the gap.
        EXPECT_EQ(get_input_binding(mine, GameInput::A, 1), (InputField{1, 7}));
        EXPECT_EQ(err, c.kept ? "" : "[WARN] controls.json: skipping a malformed binding of A\n");
    }

    reset_profiles_for_testing();
    // One profile with an unknown device does not spoil the file: the load still succeeds and the
    // profile after it is read.
    write(R"({"version": 3, "controllers": [], "profiles": [
        {"key": "pad", "name": "Pad", "device": "Gamepad", "mappings": {}},
        {"key": "keys", "name": "Keys", "device": "Keyboard", "mappings": {}}]})");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(load_controls(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[WARN] controls.json: skipping the profile pad: its device \"Gamepad\" is neither Keyboard nor "
              "Controller\n");
    EXPECT_EQ(find_profile_index("pad"), -1);
    EXPECT_GE(find_profile_index("keys"), 0);
}

TEST_F(ControlsFile, VersionWithoutProfilesFallsBackToDefaults) {
    // A version number alone is not enough to count as a loaded file, so the result is false and
    // both single-player profiles get their defaults.
    write(R"({"version": 3})");
    EXPECT_FALSE(load_controls(path));
    expect_defaults(get_sp_keyboard_profile_index(), InputDevice::Keyboard);
    expect_defaults(get_sp_controller_profile_index(), InputDevice::Controller);
}

// A controls file that cannot be used is kept aside as ".invalid" byte for byte, saying why; a good
// backup is read instead, and the next save leaves that backup as it was.
TEST_F(ControlsFile, AnUnusableFileIsKeptAsideWithItsReasonAndAGoodBackupOutlivesTheNextSave) {
    // The backup binds A to 4 and not to the default 44, which lets the checks tell a loaded
    // backup from plain defaults.
    const std::string good_backup = R"({"keyboard": {"A": [{"input_type": 1, "input_id": 4}]}})";
    // This text loads as valid JSON by itself, so in the cases built on it only the added NUL
    // bytes or the size can be the cause of the refusal.
    const std::string object = R"({"keyboard": {}})";
    const uint64_t over = max_controls_file_size + 1;
    // The reason is matched as the start of the text in the warning's parentheses. A reason that
    // ends in a closing parenthesis therefore pins the whole message, while the parse error leaves
    // the parser's own wording open. Strings with a NUL are built with an explicit length, since
    // they would otherwise end at that byte.
    const struct {
        std::string text;  // empty: a folder stands in the file's place
        std::string reason;
        uint64_t sparse_size = 0; // the file grown to this size, sparse
    } cases[] = {
        {"[1,2,3]", "an object is expected, the file holds an array"},
        {"\"keyboard\"", "an object is expected, the file holds a string"},
        {"{ not json", "parse error at line 1, column 4: "},
        {std::string("123\0", 4), "contains a NUL byte at offset 3"},
        {object + std::string("\0junk", 5), "contains a NUL byte at offset " + std::to_string(object.size())},
        {"", "it is a folder, not a file"},
        {R"({"keyboard": {"A": [{"input_type": 1, "input_id": 1e999}]}})",
         "a number is out of range: '1e999' at line 1, column 55)"},
        {R"({"version": -1e400})", "a number is out of range: '-1e400' at line 1, column 18)"},
        {object, "controls.json is " + std::to_string(over) + " bytes, more than the " + std::to_string(over - 1) +
                     " a controls file may hold)",
         over},
    };
    const fs::path invalid = dir / "controls.json.invalid";
    const fs::path backup = dir / "controls.json.bak";
    for (const auto& c : cases) {
        for (const bool with_backup : {false, true}) {
            SCOPED_TRACE(c.reason + (with_backup ? ", good backup" : ", no backup"));
            reset_profiles_for_testing();
            // The folder case leaves a non-empty directory here, which fs::remove would refuse to
            // delete, hence remove_all.
            fs::remove_all(invalid);
            fs::remove(backup);
            if (c.text.empty()) {
                // The inner folder makes the directory non-empty, so the check below can see that
                // its contents moved along with it.
                fs::create_directories(path / "inside");
            } else {
                write(c.text);
            }
            // Growing the file adds zero bytes without writing them out, so passing the size limit
            // by one byte costs little time.
            if (c.sparse_size != 0) fs::resize_file(path, c.sparse_size);
            if (with_backup) std::ofstream(backup, std::ios::binary) << good_backup;
            testing::internal::CaptureStderr();
            // The result is true only when the backup could stand in for the unusable file.
            EXPECT_EQ(load_controls(path), with_backup);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find("[WARN] Controls file \"" + path.string() + "\" could not be read (" + c.reason),
                      std::string::npos)
                << err;
            EXPECT_NE(err.find("; it was kept as \"" + invalid.string() + "\""), std::string::npos) << err;
            // The bad file must be moved, not copied, so nothing is left at the path for the save
            // below to overwrite.
            EXPECT_FALSE(fs::exists(path));
            if (c.text.empty()) {
                EXPECT_TRUE(fs::is_directory(invalid / "inside"));
            } else if (c.sparse_size != 0) {
                // Only the size is compared here, which avoids reading a file larger than the
                // limit into memory.
                EXPECT_EQ(fs::file_size(invalid), c.sparse_size);
            } else {
                std::ifstream kept(invalid, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text);
            }
            const int keyboard = get_sp_keyboard_profile_index();
            if (with_backup) {
                EXPECT_EQ(get_input_binding(keyboard, GameInput::A, 0), (InputField{1, 4}));
                ASSERT_TRUE(save_controls(path));
                std::ifstream kept_backup(backup, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept_backup), {}), good_backup);
            } else {
                expect_defaults(keyboard, InputDevice::Keyboard);
            }
            expect_defaults(get_sp_controller_profile_index(), InputDevice::Controller);
            // With a backup, the save above left a file at this path. It has to go, or the folder
            // case could not create a directory there. Without one the path is already absent, and
            // fs::remove then just returns false.
            fs::remove(path);
        }
    }
}

TEST_F(ControlsFile, WrongTypesAreSkippedWithAWarning) {
    // The custom raw string delimiter is needed because the name Keyboard (SP) is followed by a
    // quote, which would end a plain raw string. The document mixes a number in place of a
    // profile, a numeric key, a string as a binding, a quoted input type and a guid with fields
    // left out; the valid parts around them must still load.
    write(R"json({"version": 3, "profiles": [
        5,
        {"key": 7, "name": "Bad", "device": "Keyboard"},
        {"key": "keyboard_sp", "name": "Keyboard (SP)", "device": "Keyboard",
         "mappings": {"A": ["x", {"input_type": "1", "input_id": 2}], "B": [{"input_type": 1, "input_id": 5}]}}
      ],
      "controllers": [
        {"guid": {"serial": "", "vendor": 1}, "profile": "keyboard_sp"},
        {"guid": {"serial": "s", "vendor": 1, "product": 2, "version": 3, "crc16": 4}, "profile": "keyboard_sp"}
      ]})json");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(load_controls(path));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[WARN] controls.json: "), std::string::npos);
    const int keyboard = get_sp_keyboard_profile_index();
    EXPECT_EQ(get_input_binding(keyboard, GameInput::B, 0), (InputField{1, 5}));
    // Only the complete guid makes an entry, and product 2 shows which of the two it was.
    ASSERT_EQ(get_controller_profile_entries().size(), 1u);
    EXPECT_EQ(get_controller_profile_entries()[0].guid.product, 2u);
}

TEST_F(ControlsFile, SaveThenLoadRoundTrips) {
    // No file exists yet, so this call only sets up the default profiles that the save will write.
    load_controls(path);
    const int custom = add_profile("mine", "My Pad", InputDevice::Controller, true);
    // Starting from the defaults and then changing Z and clearing A puts default, changed and
    // empty bindings into one saved file.
    reset_profile_bindings(custom, InputDevice::Controller);
    set_input_binding(custom, GameInput::Z, 1, {3, 7});
    clear_input_bindings(custom, GameInput::A);
    const ControllerGuid guid = make_controller_guid("abc", 0x45e, 0x2ea, 0x408, 0x1234);
    set_controller_profile(guid, custom);
    ASSERT_TRUE(save_controls(path));
    const std::string first = read();
    // An id of 0 must be written out, not dropped as if it were absent.
    EXPECT_NE(first.find(R"("input_id": 0,)"), std::string::npos);

    reset_profiles_for_testing();
    EXPECT_TRUE(load_controls(path));
    const int loaded = find_profile_index("mine");
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(get_input_binding(loaded, GameInput::Z, 1), (InputField{3, 7}));
    EXPECT_EQ(get_input_binding(loaded, GameInput::A, 0), InputField{});
    // The index is compared with the newly loaded profile, not with custom, since indices need not
    // be the same after a reset.
    EXPECT_EQ(get_controller_profile_for_guid(guid), loaded);
    ASSERT_TRUE(save_controls(path));
    // Saving what was just loaded must give the same bytes, which shows that the load lost nothing
    // and that the order written is stable.
    EXPECT_EQ(read(), first);

    // This JSON type sorts its keys, so the comparison shows which members exist, not their order
    // in the file. The guid is stored as decimal ids, 0x45e as 1118 and 0x2ea as 746, without the
    // hash key.
    nlohmann::json doc = nlohmann::json::parse(first);
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"controllers", "profiles", "version"}));
    EXPECT_EQ(doc["controllers"][0]["guid"].dump(), R"({"crc16":4660,"product":746,"serial":"abc","vendor":1118,"version":1032})");
}

TEST_F(ControlsFile, MultiplayerKeyboardProfilesStartUnbound) {
    // Asking twice for player 0 must give one profile, not two. The key counts players from 0, the
    // displayed name from 1.
    const int mp = get_mp_keyboard_profile_index(0);
    EXPECT_EQ(get_mp_keyboard_profile_index(0), mp);
    EXPECT_EQ(find_profile_index("keyboard_mp_player_0"), mp);
    EXPECT_EQ(get_profile_name(mp), "Keyboard (Player 1)");
    for (size_t i = 0; i < num_game_inputs; i++) EXPECT_EQ(get_input_binding(mp, GameInput(i), 0), InputField{});
    set_input_binding(mp, GameInput::A, 0, {1, 4});
    // The device passed in decides what a reset does. Keyboard returns this profile to unbound,
    // whereas Controller fills in the controller defaults even though it is a keyboard profile.
    reset_profile_bindings(mp, InputDevice::Keyboard);
    EXPECT_EQ(get_input_binding(mp, GameInput::A, 0), InputField{});
    reset_profile_bindings(mp, InputDevice::Controller);
    expect_defaults(mp, InputDevice::Controller);
}

TEST_F(ControlsFile, ScratchSlotBelongsToNoProfile) {
    load_controls(path);
    const int keyboard = get_sp_keyboard_profile_index();
    // Slot 2 lies past the two real slots: writing there is accepted and changes neither of them.
    // A game input of 24 throws instead.
    set_input_binding(keyboard, GameInput::A, 2, {1, 9});
    EXPECT_EQ(get_input_binding(keyboard, GameInput::A, 0), (InputField{1, 44}));
    EXPECT_EQ(get_input_binding(keyboard, GameInput::A, 1), InputField{});
    EXPECT_THROW(set_input_binding(keyboard, GameInput(24), 0, {}), std::out_of_range);
}

TEST(ControllerIdentity, KeyAndTextForm) {
    reset_profiles_for_testing();
    // The ids in little-endian order, so 0x45e starts with 5e 04. The serial is not among the
    // hashed bytes.
    uint8_t bytes[16] = {0x5e, 0x04, 0, 0, 0xea, 0x02, 0, 0, 0x08, 0x04, 0, 0, 0x34, 0x12, 0, 0};
    const ControllerGuid a = make_controller_guid("one", 0x45e, 0x2ea, 0x408, 0x1234);
    EXPECT_EQ(a.key, XXH3_64bits(bytes, 16));
    EXPECT_EQ(controller_guid_to_string(a), "SERIAL_one_VID_1118_PID_746_VERSION_1032_CRC16_4660");
    EXPECT_EQ(controller_guid_to_string(make_controller_guid("", 1, 2, 3, 4)), "SERIAL__VID_1_PID_2_VERSION_3_CRC16_4");
    const ControllerGuid zero = make_controller_guid("", 0, 0, 0, 0);
    EXPECT_NE(zero.key, 0u);

    // Two pads of one model share an entry.
    const ControllerGuid b = make_controller_guid("two", 0x45e, 0x2ea, 0x408, 0x1234);
    // Both calls return entry 0 because the key ignores the serial, so the second replaces the
    // profile number 3 with 5 for both pads.
    EXPECT_EQ(set_controller_profile(a, 3), 0);
    EXPECT_EQ(set_controller_profile(b, 5), 0);
    EXPECT_EQ(get_controller_profile_entries().size(), 1u);
    EXPECT_EQ(get_controller_profile_for_guid(a), 5);
    EXPECT_EQ(get_controller_profile_for_guid(ControllerGuid{}), -1);

    const int profile = get_or_create_controller_profile(a);
    EXPECT_EQ(get_profile_name(profile), "Controller");
    EXPECT_EQ(get_input_binding(profile, GameInput::A, 0), (InputField{3, 0}));
    EXPECT_EQ(get_or_create_controller_profile(a), profile);
    // The profile key carries the serial, so another pad of the model has a profile of its own.
    EXPECT_NE(get_or_create_controller_profile(b), profile);
}
