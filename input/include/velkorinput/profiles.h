#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "velkorinput/bindings.h"

// Controls profiles (named sets of bindings for one kind of device), the per-player
// choice of profile, controller identities and the controls file "controls.json".
// Used from the main thread; polling reads bindings one 8-byte slot at a time.
namespace velkorinput {

constexpr size_t max_players = 128;

struct ControlsProfile {
    std::string key;
    std::string name;
    InputDevice device = InputDevice::Controller;
    std::array<std::array<InputField, 2>, num_game_inputs> bindings{};
    bool custom = false;
};

/// A controller model recognised across runs: the serial and the GUID's numbers; the key
/// hashes the numbers only, so controllers of one model share it.
struct ControllerGuid {
    uint64_t key = 0;
    std::string serial;
    uint32_t vendor = 0;
    uint32_t product = 0;
    uint32_t version = 0;
    uint32_t crc16 = 0;
};

/// XXH3-64 of vendor, product, version and crc16 as four little-endian 32-bit words.
uint64_t controller_guid_key(uint32_t vendor, uint32_t product, uint32_t version, uint32_t crc16);
/// Builds an identity with its key.
ControllerGuid make_controller_guid(std::string serial, uint32_t vendor, uint32_t product, uint32_t version,
                                    uint32_t crc16);
/// The profile key of a controller model: "SERIAL_<serial>_VID_<v>_PID_<p>_VERSION_<n>_CRC16_<c>".
std::string controller_guid_to_string(const ControllerGuid& guid);
void to_json(nlohmann::json& j, const ControllerGuid& guid);
/// Throws the JSON library's error when a member is missing or of the wrong type.
void from_json(const nlohmann::json& j, ControllerGuid& guid);

struct ControllerProfileEntry {
    ControllerGuid guid;
    int32_t profile;
};

/// Assigns a profile to a controller model; returns the entry's position.
int32_t set_controller_profile(const ControllerGuid& guid, int32_t profile);
/// Position of the model's entry, or -1.
int32_t find_controller_entry(const ControllerGuid& guid);
/// The profile assigned to a model; -1 when the key is 0 or the model has no entry.
int32_t get_controller_profile_for_guid(const ControllerGuid& guid);
/// The model's own profile (key = its string form), created with the controller defaults.
int32_t get_or_create_controller_profile(const ControllerGuid& guid);
const std::vector<ControllerProfileEntry>& get_controller_profile_entries();

int add_profile(const std::string& key, const std::string& name, InputDevice device, bool custom);
int find_profile_index(const std::string& key);
const std::string& get_profile_name(int profile);
InputDevice get_profile_device(int profile);
int get_profile_count();
std::vector<int> get_profile_indices(InputDevice device);
/// The slot's binding; slot 2 or more gives a scratch record of no profile.
InputField& get_input_binding(int profile, GameInput input, size_t slot);
void set_input_binding(int profile, GameInput input, size_t slot, InputField field);
void clear_input_bindings(int profile, GameInput input);
void reset_input_bindings(int profile, InputDevice device, GameInput input);
void reset_profile_bindings(int profile, InputDevice device);
int get_sp_keyboard_profile_index();
int get_sp_controller_profile_index();
void set_player_profile_index(size_t player, int profile, InputDevice device);
int get_player_profile_index(size_t player, InputDevice device);
int find_mp_keyboard_profile_index(size_t player);
int get_mp_keyboard_profile_index(size_t player);
/// False for the menu inputs Toggle Menu and Accept (Menu), which must stay bound.
bool can_clear_input(GameInput input);
bool player_can_switch_input_type(size_t player);

/// The player count outside single-player mode.
size_t get_configured_player_count();

/// The largest controls file read: it holds kilobytes.
constexpr uint64_t max_controls_file_size = uint64_t(16) << 20;

/// Loads "controls.json" (or its backup); false when nothing or not all of it loaded.
bool load_controls(const std::filesystem::path& path);
/// Writes "controls.json" through the safe-file scheme; true when it is on disk.
bool save_controls(const std::filesystem::path& path);
/// Loads one mappings object into a profile; false when the member is missing.
bool load_mappings_from_json(const nlohmann::json& object, int profile, InputDevice device, const std::string& member);

/// Empties the registry; for tests.
void reset_profiles_for_testing();

} // namespace velkorinput
