#pragma once
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "velkorinput/motion.h"
#include "velkorinput/profiles.h"

// Controllers as SDL reports them: their identity, the models seen in single-player
// mode, and the registry of the controllers connected now.
namespace velkorinput {

/// The identity of an open controller; the empty identity for null or a closed one.
ControllerGuid get_controller_guid(SDL_GameController* controller);
/// The profile of a connected controller's model; -1 for null, key 0 or no entry.
int32_t get_controller_profile_index(SDL_GameController* controller);

/// Remembers a model that connected in single-player mode without an identity entry.
void add_pending_identity(const ControllerGuid& guid);
size_t get_pending_identity_count();
/// Gives every pending model its own profile and empties the pending set.
void register_unknown_controllers();

struct ControllerState {
    SDL_GameController* controller = nullptr;
    std::array<float, 3> accel{};
    MotionState motion;
    uint64_t previous_gyro_timestamp = 0;
    std::array<float, 2> gyro_aim_accumulating{};
    std::array<float, 2> gyro_aim_published{};
    uint8_t rumble_failed = 0;
};

/// The registry lock: every registry operation takes it, as do polling and rumble.
std::mutex& registry_mutex();
void add_connected_controller(int32_t instance_id, SDL_GameController* controller);
void remove_connected_controller(int32_t instance_id);
SDL_GameController* get_controller_by_instance_id(int32_t instance_id);
/// The record of an instance id, created empty when missing.
std::shared_ptr<ControllerState> get_controller_state(int32_t instance_id);
struct ConnectedController {
    int32_t instance_id;
    std::shared_ptr<ControllerState> state;
};
/// The connected controllers' records in registry order.
std::vector<ConnectedController> snapshot_connected_controllers();

/// Drops every pending identity and registry record; for tests.
void reset_controllers_for_testing();

} // namespace velkorinput
