/*
 * Keeps two tables: the connected controllers by SDL instance ID, and the identities of models
 * that still wait for a profile. Identities are read from SDL and handed to the profile functions,
 * either directly or later through register_unknown_controllers. Connected records are shared
 * pointers guarded by one mutex, which lets other code keep using a record after its controller
 * has left the table.
 */
#include "velkorinput/controllers.h"

#include <unordered_map>

namespace velkorinput {

namespace {

struct Fnv1a {
    template <typename T>
    size_t operator()(T value) const {
        uint64_t hash = 0xcbf29ce484222325ull;
        for (size_t i = 0; i < sizeof(T); i++) {
            hash ^= uint8_t(uint64_t(value) >> (8 * i));
            hash *= 0x100000001b3ull;
        }
        return size_t(hash);
    }
};

std::unordered_map<uint64_t, ControllerGuid, Fnv1a>& pending_identities() {
    static std::unordered_map<uint64_t, ControllerGuid, Fnv1a> pending;
    return pending;
}

// Read or change this map only while holding registry_mutex().
std::unordered_map<int32_t, std::shared_ptr<ControllerState>, Fnv1a>& connected() {
    static std::unordered_map<int32_t, std::shared_ptr<ControllerState>, Fnv1a> records;
    return records;
}

} // namespace

// A null controller or one without a joystick yields key 0, for which the profile lookup answers
// -1.
ControllerGuid get_controller_guid(SDL_GameController* controller) {
    if (controller == nullptr) {
        return {};
    }
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    if (joystick == nullptr) {
        return {};
    }
    const char* serial = SDL_JoystickGetSerial(joystick);
    Uint16 vendor = 0, product = 0, version = 0, crc16 = 0;
    SDL_GetJoystickGUIDInfo(SDL_JoystickGetGUID(joystick), &vendor, &product, &version, &crc16);
    return make_controller_guid(serial != nullptr ? serial : "", vendor, product, version, crc16);
}

int32_t get_controller_profile_index(SDL_GameController* controller) {
    if (controller == nullptr) {
        return -1;
    }
    return get_controller_profile_for_guid(get_controller_guid(controller));
}

// Keyed by model, so a second controller of the same model replaces the first and both end up with
// one profile.
void add_pending_identity(const ControllerGuid& guid) { pending_identities()[guid.key] = guid; }
size_t get_pending_identity_count() { return pending_identities().size(); }

void register_unknown_controllers() {
    for (const auto& [key, guid] : pending_identities()) {
        set_controller_profile(guid, get_or_create_controller_profile(guid));
    }
    pending_identities().clear();
}

// Not recursive: code that holds it must not call the registry functions below, which lock it
// themselves.
std::mutex& registry_mutex() {
    static std::mutex mutex;
    return mutex;
}

void add_connected_controller(int32_t instance_id, SDL_GameController* controller) {
    std::lock_guard lock(registry_mutex());
    auto& record = connected()[instance_id];
    if (!record) {
        record = std::make_shared<ControllerState>();
    }
    record->controller = controller;
}

void remove_connected_controller(int32_t instance_id) {
    std::lock_guard lock(registry_mutex());
    // Drops just the registry's reference; a record still held from a snapshot or from
    // get_controller_state stays valid.
    connected().erase(instance_id);
}

SDL_GameController* get_controller_by_instance_id(int32_t instance_id) {
    std::lock_guard lock(registry_mutex());
    auto it = connected().find(instance_id);
    return it == connected().end() ? nullptr : it->second->controller;
}

// Creates a record for an unknown ID, so the result is not null and sensor data may arrive before
// the controller is added.
std::shared_ptr<ControllerState> get_controller_state(int32_t instance_id) {
    std::lock_guard lock(registry_mutex());
    auto& record = connected()[instance_id];
    if (!record) {
        record = std::make_shared<ControllerState>();
    }
    return record;
}

// Copies the shared pointers under the lock, so the caller can walk the list without holding it.
std::vector<ConnectedController> snapshot_connected_controllers() {
    std::lock_guard lock(registry_mutex());
    std::vector<ConnectedController> out;
    out.reserve(connected().size());
    for (const auto& [id, record] : connected()) {
        out.push_back({id, record});
    }
    return out;
}

void reset_controllers_for_testing() {
    pending_identities().clear();
    std::lock_guard lock(registry_mutex());
    connected().clear();
}

} // namespace velkorinput
