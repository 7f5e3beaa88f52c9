/*
 * Attaches virtual controllers through SDL and checks how the input layer identifies them: by a
 * hash of their ids, by a text form and by the profile they lead to. A test that needs a
 * controller attaches a VirtualPad, then calls pump() so that the hot-plug event is handled, and
 * only then looks the controller up by its instance id. The last test also sends a binding through
 * a saved file.
 */
#include "input_fixture.h"

#include <filesystem>

#include <xxhash.h>

using namespace input_test;
namespace fs = std::filesystem;

namespace {

class Controllers : public InputTest {};

// Lays the four ids out as little-endian 32-bit words, so 0x1234 becomes 34 12 00 00, and hashes
// the 16 bytes. Shifting byte by byte keeps the result independent of the host's byte order.
uint64_t expected_key(uint32_t vendor, uint32_t product, uint32_t version, uint32_t crc16) {
    const uint8_t bytes[16] = {uint8_t(vendor),       uint8_t(vendor >> 8),   uint8_t(vendor >> 16),
                               uint8_t(vendor >> 24), uint8_t(product),       uint8_t(product >> 8),
                               uint8_t(product >> 16), uint8_t(product >> 24), uint8_t(version),
                               uint8_t(version >> 8), uint8_t(version >> 16), uint8_t(version >> 24),
                               uint8_t(crc16),        uint8_t(crc16 >> 8),    uint8_t(crc16 >> 16),
                               uint8_t(crc16 >> 24)};
    return XXH3_64bits(bytes, sizeof(bytes));
}

TEST_F(Controllers, VirtualPadIdentityKeyAndText) {
    VirtualPad pad;
    pad.attach(0x1234, 0xABCD);
    pump();
    SDL_GameController* controller = get_controller_by_instance_id(pad.instance_id());
    ASSERT_NE(controller, nullptr);
    const ControllerGuid guid = get_controller_guid(controller);
    Uint16 vendor, product, version, crc16;
    // The pad sets only vendor and product, so version and crc16 are read back from SDL instead of
    // being written here as constants.
    SDL_GetJoystickGUIDInfo(SDL_JoystickGetGUID(pad.joystick), &vendor, &product, &version, &crc16);
    EXPECT_EQ(guid.vendor, 0x1234u);
    EXPECT_EQ(guid.product, 0xABCDu);
    EXPECT_EQ(guid.key, expected_key(0x1234, 0xABCD, version, crc16));
    EXPECT_EQ(guid.serial, "");
    // The text form prints ids in decimal (0x1234 is 4660, 0xABCD is 43981), and the empty serial
    // leaves two underscores in a row.
    EXPECT_EQ(controller_guid_to_string(guid), "SERIAL__VID_4660_PID_43981_VERSION_" + std::to_string(version) +
                                                   "_CRC16_" + std::to_string(crc16));
    // Outside single-player mode a new model gets its own profile with the controller defaults.
    const int profile = get_controller_profile_index(controller);
    ASSERT_GE(profile, 0);
    EXPECT_EQ(get_profile_name(profile), "Controller");
    EXPECT_EQ(find_profile_index(controller_guid_to_string(guid)), profile);
    EXPECT_EQ(get_input_binding(profile, GameInput::A, 0), (InputField{3, 0}));
}

TEST_F(Controllers, TwoPadsOfOneModelShareAnEntry) {
    VirtualPad a, b;
    a.attach(0x1234, 0x0001);
    b.attach(0x1234, 0x0001);
    pump();
    // One entry serves both pads, yet each keeps a controller handle of its own.
    EXPECT_EQ(get_controller_profile_entries().size(), 1u);
    EXPECT_NE(get_controller_by_instance_id(a.instance_id()), get_controller_by_instance_id(b.instance_id()));
    EXPECT_EQ(get_controller_profile_index(get_controller_by_instance_id(a.instance_id())),
              get_controller_profile_index(get_controller_by_instance_id(b.instance_id())));
}

TEST_F(Controllers, NullControllerHasNoIdentity) {
    EXPECT_EQ(get_controller_guid(nullptr).key, 0u);
    EXPECT_EQ(get_controller_profile_index(nullptr), -1);
    EXPECT_EQ(get_controller_by_instance_id(999), nullptr);
    remove_connected_controller(999); // nothing happens
}

TEST_F(Controllers, IdentitySurvivesTheControlsFile) {
    const fs::path dir = fs::temp_directory_path() / ("controller_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    VirtualPad pad;
    pad.attach(0x4321, 0x0042);
    pump();
    SDL_GameController* controller = get_controller_by_instance_id(pad.instance_id());
    const int profile = get_controller_profile_index(controller);
    ASSERT_GE(profile, 0);
    set_input_binding(profile, GameInput::Z, 1, {3, 7});
    ASSERT_TRUE(save_controls(dir / "controls.json"));

    // Dropping the profiles held in memory means the binding checked below can only come from the
    // file. The controller stays open, so the same handle has to find its profile again.
    reset_profiles_for_testing();
    ASSERT_TRUE(load_controls(dir / "controls.json"));
    const int loaded = get_controller_profile_index(controller);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(get_input_binding(loaded, GameInput::Z, 1), (InputField{3, 7}));
    fs::remove_all(dir);
}

} // namespace
