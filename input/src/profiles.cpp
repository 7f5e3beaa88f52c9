/*
 * Owns the control profiles, each with two binding slots per game input, and remembers which
 * profile each player and each known controller uses. Profiles are referred to by their index in
 * one Registry; they are only appended, so an index stays valid until the test reset.
 * load_controls creates the two single-player profiles, then reads the file's profiles, and last
 * its controller list, which names profiles by key. Before the first load the single-player
 * indices are -1. save_controls writes keys instead of indices, so the order may differ on the
 * next load.
 */
#include "velkorinput/profiles.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <xxhash.h>

#include "velkor/json_text.h"
#include "velkor/platform/safe_file.h"

namespace velkorinput {

namespace {

using json = nlohmann::json;

// Both maps store positions in the vectors beside them. Removing or reordering elements would make
// these, and the indices held by callers, point at the wrong entry.
struct Registry {
    std::vector<ControlsProfile> profiles;
    std::unordered_map<std::string, int> by_key;
    std::vector<int> custom_controller;
    std::vector<int> custom_keyboard;
    // The inner index is 0 for the controller profile and 1 for the keyboard profile.
    std::array<std::array<int, 2>, max_players> player_profiles;
    int sp_keyboard = -1;
    int sp_controller = -1;
    std::vector<ControllerProfileEntry> controller_entries;
    std::unordered_map<uint64_t, size_t> controller_entry_by_key;
    InputField scratch{};

    Registry() {
        // Index 0 is a real profile, so -1 has to mark a player without one.
        for (auto& p : player_profiles) p = {-1, -1};
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

// Negative indices are rejected before the cast, which would turn them into huge values. Functions
// built on this one throw for a bad index instead of returning an error.
ControlsProfile& profile_at(int profile) {
    Registry& r = registry();
    if (profile < 0 || size_t(profile) >= r.profiles.size()) {
        throw std::out_of_range("Profile index out of range: " + std::to_string(profile));
    }
    return r.profiles[size_t(profile)];
}

size_t input_index(GameInput input) {
    const size_t index = size_t(input);
    if (index >= num_game_inputs) {
        throw std::out_of_range("Game input out of range: " + std::to_string(index));
    }
    return index;
}

// The number in the key starts at 0 while the displayed name starts at 1: player 0 has
// keyboard_mp_player_0 and is shown as Player 1.
std::string mp_keyboard_key(size_t player) { return "keyboard_mp_player_" + std::to_string(player); }

void warn(const std::string& what) { std::fprintf(stderr, "[WARN] controls.json: %s\n", what.c_str()); }

// Reads an integer member the way the file's writer stores it: numbers truncate, a boolean
// input id counts as 0 or 1. Anything else is a type error, and so is a value that its 32-bit
// field cannot hold (T, the field's type): cut down to the field, it would name another key.
template <typename T>
bool read_integer(const json& binding, const char* name, bool allow_bool, T& out) {
    auto it = binding.find(name);
    if (it == binding.end()) {
        return false;
    }
    int64_t value = 0;
    // Tested first because the library also reports unsigned numbers as integers, and one above
    // the int64_t range would wrap if read as signed.
    if (it->is_number_unsigned()) {
        const uint64_t v = it->get<uint64_t>();
        if (v > uint64_t(std::numeric_limits<T>::max())) {
            return false;
        }
        value = int64_t(v);
    } else if (it->is_number_integer()) {
        value = it->get<int64_t>();
    } else if (it->is_number_float()) {
        const double v = it->get<double>();
        if (!(v > -9.3e18 && v < 9.3e18)) {
            return false;
        }
        value = int64_t(v);
    } else if (allow_bool && it->is_boolean()) {
        value = it->get<bool>() ? 1 : 0;
    } else {
        return false;
    }
    if (value < int64_t(std::numeric_limits<T>::min()) || value > int64_t(std::numeric_limits<T>::max())) {
        return false;
    }
    // Written only on success, so a failed read leaves the caller's field as it was.
    out = T(value);
    return true;
}

// Inputs without a default end up with empty slots, so nothing of the earlier bindings remains.
void reset_all_inputs(int profile, InputDevice device) {
    for (size_t i = 0; i < num_game_inputs; i++) {
        reset_input_bindings(profile, device, GameInput(i));
    }
}

// Needs the indices that load_controls sets; with -1 the lookup would throw.
void reset_single_player_defaults() {
    reset_all_inputs(get_sp_keyboard_profile_index(), InputDevice::Keyboard);
    reset_all_inputs(get_sp_controller_profile_index(), InputDevice::Controller);
}

} // namespace

// Bytes are taken by shifting, lowest first, so the hash input does not depend on the machine's
// byte order: 0x1234 becomes 34 12 00 00.
uint64_t controller_guid_key(uint32_t vendor, uint32_t product, uint32_t version, uint32_t crc16) {
    uint8_t bytes[16];
    const uint32_t words[4] = {vendor, product, version, crc16};
    for (size_t w = 0; w < 4; w++) {
        for (size_t b = 0; b < 4; b++) {
            bytes[w * 4 + b] = uint8_t(words[w] >> (8 * b));
        }
    }
    return XXH3_64bits(bytes, sizeof(bytes));
}

// The serial is stored but does not enter the key, so two controllers that differ only by serial
// share one key.
ControllerGuid make_controller_guid(std::string serial, uint32_t vendor, uint32_t product, uint32_t version,
                                    uint32_t crc16) {
    return ControllerGuid{controller_guid_key(vendor, product, version, crc16), std::move(serial), vendor, product,
                          version, crc16};
}

// This text serves as a profile key in the saved file, so changing its form would cut existing
// profiles off from their controllers. Unlike the numeric key it includes the serial. Numbers
// print as signed: 0xFFFFFFFF becomes -1.
std::string controller_guid_to_string(const ControllerGuid& guid) {
    return "SERIAL_" + guid.serial + "_VID_" + std::to_string(int32_t(guid.vendor)) + "_PID_" +
           std::to_string(int32_t(guid.product)) + "_VERSION_" + std::to_string(int32_t(guid.version)) + "_CRC16_" +
           std::to_string(int32_t(guid.crc16));
}

// The hash key is not written, because from_json computes it again from the four numbers.
void to_json(json& j, const ControllerGuid& guid) {
    j = json{{"serial", guid.serial},
             {"vendor", guid.vendor},
             {"product", guid.product},
             {"version", guid.version},
             {"crc16", guid.crc16}};
}

// A missing member or a wrong type throws a json exception, which load_controls catches for each
// controller.
void from_json(const json& j, ControllerGuid& guid) {
    guid = make_controller_guid(j.at("serial").get<std::string>(), j.at("vendor").get<uint32_t>(),
                                j.at("product").get<uint32_t>(), j.at("version").get<uint32_t>(),
                                j.at("crc16").get<uint32_t>());
}

// Returns the position of the entry, not of the profile. A known key only gets its profile
// replaced and keeps the identity stored first.
int32_t set_controller_profile(const ControllerGuid& guid, int32_t profile) {
    Registry& r = registry();
    auto it = r.controller_entry_by_key.find(guid.key);
    if (it != r.controller_entry_by_key.end()) {
        r.controller_entries[it->second].profile = profile;
        return int32_t(it->second);
    }
    r.controller_entries.push_back({guid, profile});
    // Must follow the push_back, since the position is derived from the new size.
    r.controller_entry_by_key[guid.key] = r.controller_entries.size() - 1;
    return int32_t(r.controller_entries.size() - 1);
}

int32_t find_controller_entry(const ControllerGuid& guid) {
    Registry& r = registry();
    auto it = r.controller_entry_by_key.find(guid.key);
    return it == r.controller_entry_by_key.end() ? -1 : int32_t(it->second);
}

int32_t get_controller_profile_for_guid(const ControllerGuid& guid) {
    // A key of 0 is treated as no identity and is not looked up.
    if (guid.key == 0) {
        return -1;
    }
    const int32_t entry = find_controller_entry(guid);
    return entry < 0 ? -1 : registry().controller_entries[size_t(entry)].profile;
}

int32_t get_or_create_controller_profile(const ControllerGuid& guid) {
    const std::string key = controller_guid_to_string(guid);
    int index = find_profile_index(key);
    if (index >= 0) {
        return index;
    }
    // Defaults are applied only to a newly created profile, so bindings the player has changed are
    // not overwritten.
    index = add_profile(key, "Controller", InputDevice::Controller, false);
    reset_all_inputs(index, InputDevice::Controller);
    return index;
}

const std::vector<ControllerProfileEntry>& get_controller_profile_entries() { return registry().controller_entries; }

// An existing key returns its index and ignores the other arguments, so a profile's name, device
// and custom flag stay as first registered. Loading relies on this to fill the built-in profiles
// from the file.
int add_profile(const std::string& key, const std::string& name, InputDevice device, bool custom) {
    Registry& r = registry();
    auto it = r.by_key.find(key);
    if (it != r.by_key.end()) {
        return it->second;
    }
    ControlsProfile profile;
    profile.key = key;
    profile.name = name;
    profile.device = device;
    profile.custom = custom;
    r.profiles.push_back(std::move(profile));
    const int index = int(r.profiles.size() - 1);
    r.by_key[key] = index;
    // Only custom profiles enter these lists, and get_profile_indices returns nothing else.
    if (custom) {
        if (device == InputDevice::Controller) r.custom_controller.push_back(index);
        else if (device == InputDevice::Keyboard) r.custom_keyboard.push_back(index);
    }
    return index;
}

int find_profile_index(const std::string& key) {
    Registry& r = registry();
    auto it = r.by_key.find(key);
    return it == r.by_key.end() ? -1 : it->second;
}

const std::string& get_profile_name(int profile) { return profile_at(profile).name; }
InputDevice get_profile_device(int profile) { return profile_at(profile).device; }
int get_profile_count() { return int(registry().profiles.size()); }

std::vector<int> get_profile_indices(InputDevice device) {
    switch (device) {
        case InputDevice::Controller: return registry().custom_controller;
        case InputDevice::Keyboard: return registry().custom_keyboard;
        default: return {};
    }
}

// The reference points into the profile vector, so it must not be held across an add_profile call,
// which may move the elements. The input is checked first: a bad one throws even if the slot is
// bad too.
InputField& get_input_binding(int profile, GameInput input, size_t slot) {
    const size_t index = input_index(input);
    if (slot >= 2) {
        // Gives the caller a valid reference for a bad slot without exposing a profile's binding.
        return registry().scratch;
    }
    return profile_at(profile).bindings[index][slot];
}

// A bad slot is ignored, while a bad input or profile index throws.
void set_input_binding(int profile, GameInput input, size_t slot, InputField field) {
    const size_t index = input_index(input);
    if (slot >= 2) {
        return;
    }
    profile_at(profile).bindings[index][slot] = field;
}

void clear_input_bindings(int profile, GameInput input) {
    set_input_binding(profile, input, 0, {});
    set_input_binding(profile, input, 1, {});
}

// Both slots are written either way: with a single default, the second slot is emptied.
void reset_input_bindings(int profile, InputDevice device, GameInput input) {
    const std::vector<InputField>& defaults = get_default_mapping(device, input);
    set_input_binding(profile, input, 0, defaults.size() > 0 ? defaults[0] : InputField{});
    set_input_binding(profile, input, 1, defaults.size() > 1 ? defaults[1] : InputField{});
}

// A multiplayer keyboard profile is reset to no bindings instead of the defaults.
void reset_profile_bindings(int profile, InputDevice device) {
    if (device == InputDevice::Keyboard) {
        for (size_t player = 0; player < get_configured_player_count(); player++) {
            // Uses the lookup that does not create, so resetting one profile cannot add others.
            if (find_mp_keyboard_profile_index(player) == profile) {
                for (size_t i = 0; i < num_game_inputs; i++) clear_input_bindings(profile, GameInput(i));
                return;
            }
        }
    }
    reset_all_inputs(profile, device);
}

int get_sp_keyboard_profile_index() { return registry().sp_keyboard; }
int get_sp_controller_profile_index() { return registry().sp_controller; }

// An invalid player is ignored. The profile index is stored unchecked, and -1 deselects.
void set_player_profile_index(size_t player, int profile, InputDevice device) {
    if (player >= max_players) {
        return;
    }
    if (device == InputDevice::Controller) registry().player_profiles[player][0] = profile;
    else if (device == InputDevice::Keyboard) registry().player_profiles[player][1] = profile;
}

int get_player_profile_index(size_t player, InputDevice device) {
    if (player >= max_players) {
        return -1;
    }
    if (device == InputDevice::Controller) return registry().player_profiles[player][0];
    if (device == InputDevice::Keyboard) return registry().player_profiles[player][1];
    return -1;
}

int find_mp_keyboard_profile_index(size_t player) { return find_profile_index(mp_keyboard_key(player)); }

// Creates the profile on first request, so unlike the find function above it can grow the profile
// vector.
int get_mp_keyboard_profile_index(size_t player) {
    const int existing = find_mp_keyboard_profile_index(player);
    if (existing >= 0) {
        return existing;
    }
    return add_profile(mp_keyboard_key(player), "Keyboard (Player " + std::to_string(player + 1) + ")",
                       InputDevice::Keyboard, false);
}

// Only reports the rule. clear_input_bindings does not check it, so callers must ask first.
bool can_clear_input(GameInput input) {
    return input != GameInput::TOGGLE_MENU && input != GameInput::ACCEPT_MENU;
}

bool player_can_switch_input_type(size_t) { return false; }

// Returns false without changing anything when the member is absent, which leaves the choice of
// defaults to the caller. Once the member exists the result is true, even if single bindings were
// skipped or its value is not an object, in which case every input gets its default.
bool load_mappings_from_json(const json& object, int profile, InputDevice device, const std::string& member) {
    if (!object.is_object()) {
        return false;
    }
    auto found = object.find(member);
    if (found == object.end()) {
        return false;
    }
    const json& mappings = *found;
    for (size_t i = 0; i < num_game_inputs; i++) {
        const GameInput input = GameInput(i);
        const std::string& name = get_input_enum_name(input);
        auto entry = mappings.is_object() ? mappings.find(name) : mappings.end();
        if (mappings.is_object() && entry != mappings.end() && entry->is_array()) {
            // Entries beyond the second are ignored. A short array leaves the remaining slot as it
            // was, and so does a malformed binding.
            for (size_t slot = 0; slot < 2 && slot < entry->size(); slot++) {
                const json& binding = (*entry)[slot];
                InputField field;
                if (!binding.is_object() || !read_integer(binding, "input_type", false, field.input_type) ||
                    !read_integer(binding, "input_id", true, field.input_id)) {
                    warn("skipping a malformed binding of " + name);
                    continue;
                }
                set_input_binding(profile, input, slot, field);
            }
        } else {
            // An input that the file does not list, or lists as something other than an array,
            // gets its default bindings.
            reset_input_bindings(profile, device, input);
        }
    }
    return true;
}

bool load_controls(const std::filesystem::path& path) {
    Registry& r = registry();
    // Registered before the file is read, so these indices exist on every path, and a profile in
    // the file with the same key fills this one instead of adding another.
    r.sp_keyboard = add_profile("keyboard_sp", "Keyboard (SP)", InputDevice::Keyboard, false);
    r.sp_controller = add_profile("controller_sp", "Controller (SP)", InputDevice::Controller, false);
    set_player_profile_index(0, r.sp_keyboard, InputDevice::Keyboard);
    set_player_profile_index(0, r.sp_controller, InputDevice::Controller);

    // Only an object is a controls file; anything else counts as unreadable and is kept aside.
    json document;
    if (!velkor::read_json_object_with_backup(path, "Controls file", max_controls_file_size, document)) {
        reset_single_player_defaults();
        return false;
    }

    // Without a version the document holds just two mapping sets at its top level, and no profile
    // or controller lists.
    if (!document.contains("version")) {
        if (!load_mappings_from_json(document, r.sp_keyboard, InputDevice::Keyboard, "keyboard")) {
            reset_all_inputs(r.sp_keyboard, InputDevice::Keyboard);
        }
        if (!load_mappings_from_json(document, r.sp_controller, InputDevice::Controller, "controller")) {
            reset_all_inputs(r.sp_controller, InputDevice::Controller);
        }
        return true;
    }

    auto profiles = document.find("profiles");
    if (profiles == document.end() || !profiles->is_array()) {
        // Without profiles the player would be left with no bindings at all.
        warn("no \"profiles\" list; using the default bindings");
        reset_single_player_defaults();
        return false;
    }
    for (const json& element : *profiles) {
        if (!element.is_object()) {
            warn("skipping a profile that is not an object");
            continue;
        }
        // An absent member is accepted and leaves the text empty; only a wrong type fails. The
        // check for empty texts further down handles absence.
        auto string_member = [&](const char* name, std::string& out) {
            auto it = element.find(name);
            if (it == element.end()) return true;
            if (!it->is_string()) return false;
            out = it->get<std::string>();
            return true;
        };
        std::string key;
        std::string name;
        std::string device_text;
        bool has_device = element.contains("device");
        bool custom = false;
        auto custom_it = element.find("custom");
        if (!string_member("key", key) || !string_member("name", name) ||
            (has_device && !string_member("device", device_text)) ||
            (custom_it != element.end() && !custom_it->is_boolean())) {
            warn("skipping a profile with a member of the wrong type");
            continue;
        }
        if (custom_it != element.end()) {
            custom = custom_it->get<bool>();
        }
        // Incomplete profiles are passed over without a warning, unlike those with a wrong type or
        // an unknown device.
        if (key.empty() || name.empty() || !has_device) {
            continue;
        }
        if (device_text != "Keyboard" && device_text != "Controller") {
            warn("skipping the profile " + key + ": its device \"" + device_text +
                 "\" is neither Keyboard nor Controller");
            continue;
        }
        const InputDevice device = device_text == "Keyboard" ? InputDevice::Keyboard : InputDevice::Controller;
        const int index = add_profile(key, name, device, custom);
        // A profile without mappings would otherwise keep whatever bindings it had, so it is given
        // the defaults.
        if (!load_mappings_from_json(element, index, device, "mappings")) {
            reset_all_inputs(index, device);
        }
    }

    // Read after the profiles because each entry names its profile by key, which must be
    // registered by then to be found.
    auto controllers = document.find("controllers");
    if (controllers == document.end() || !controllers->is_array()) {
        // The profiles read so far stay in place; false reports only that the document was
        // incomplete.
        return false;
    }
    for (const json& element : *controllers) {
        if (!element.is_object()) {
            continue;
        }
        auto guid_it = element.find("guid");
        auto profile_it = element.find("profile");
        if (guid_it == element.end() || !guid_it->is_object() || profile_it == element.end() ||
            !profile_it->is_string()) {
            continue;
        }
        const int index = find_profile_index(profile_it->get<std::string>());
        // A controller whose profile is unknown is left out, so no entry is stored with an invalid
        // index.
        if (index < 0) {
            continue;
        }
        ControllerGuid guid;
        // Caught inside the loop, so one malformed identity does not stop the controllers after it
        // from loading.
        try {
            guid = guid_it->get<ControllerGuid>();
        } catch (const json::exception& e) {
            warn(std::string("skipping a controller identity: ") + e.what());
            continue;
        }
        set_controller_profile(guid, index);
    }
    return true;
}

bool save_controls(const std::filesystem::path& path) {
    Registry& r = registry();
    json document = json::object();
    // Loading checks only that this member exists, not its value. Without it the file would be
    // read as the flat layout.
    document["version"] = 3;
    json profiles = json::array();
    for (const ControlsProfile& profile : r.profiles) {
        json mappings = json::object();
        for (size_t i = 0; i < num_game_inputs; i++) {
            json slots = json::array();
            // Empty slots are written too, so a binding the player cleared does not return as a
            // default on the next load.
            for (const InputField& field : profile.bindings[i]) {
                slots.push_back(json{{"input_id", field.input_id}, {"input_type", field.input_type}});
            }
            mappings[get_input_enum_name(GameInput(i))] = std::move(slots);
        }
        profiles.push_back(json{{"custom", profile.custom},
                                {"device", profile.device == InputDevice::Keyboard ? "Keyboard" : "Controller"},
                                {"key", profile.key},
                                {"mappings", std::move(mappings)},
                                {"name", profile.name}});
    }
    document["profiles"] = std::move(profiles);
    json controllers = json::array();
    for (const ControllerProfileEntry& entry : r.controller_entries) {
        // Entries keep a plain index, so its range is checked before it is used to look up the
        // profile's key.
        const bool valid = entry.profile >= 0 && size_t(entry.profile) < r.profiles.size();
        controllers.push_back(json{{"guid", entry.guid}, {"profile", valid ? r.profiles[size_t(entry.profile)].key : ""}});
    }
    document["controllers"] = std::move(controllers);
    // The whole text is built before the write begins, so an exception from dump leaves the
    // existing file untouched.
    return velkor::write_file_with_backup(path, document.dump(4));
}

// Indices and references obtained earlier no longer apply after this, and the single-player
// indices are -1 until the next load.
void reset_profiles_for_testing() { registry() = Registry{}; }

} // namespace velkorinput
