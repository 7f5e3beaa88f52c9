#pragma once
#include <cstdint>

#include "ostrakern/ostrakern.h"

// Host side of the game's controller and rumble routines: controller status, reads
// through the application's input callbacks, the console's stick gate, and the motor.
namespace ostrakern {

/// One controller read as the game's pad record holds it.
struct ContPad {
    uint16_t buttons = 0;
    int8_t stick_x = 0;
    int8_t stick_y = 0;
    uint8_t error = 0;
    uint8_t padding = 0;
};
static_assert(sizeof(ContPad) == 6);

constexpr uint32_t max_controller_ports = 4;
constexpr uint8_t cont_error_no_response = 8;

void set_input_callbacks(const input_callbacks& callbacks);

/// What a controller read sends to the game when it completes; until the console OS
/// message queues exist it is set by whoever owns them (null sends nothing).
using si_message_sender_t = void (*)(uint8_t* rdram, uint32_t queue);
void set_si_message_sender(si_message_sender_t sender);

int32_t cont_init(uint8_t* rdram, uint8_t* bitpattern, uint32_t status_array);
int32_t cont_start_read_data(uint8_t* rdram, uint32_t queue);
/// Fills one record per port; a port without input keeps its buttons and stick.
void cont_get_read_data(ContPad* pads);
int32_t motor_init(uint8_t* rdram, uint32_t queue, uint32_t pfs, int32_t channel);
int32_t motor_start(uint8_t* rdram, uint32_t pfs);
int32_t motor_stop(uint8_t* rdram, uint32_t pfs);

/// Maps a stick in [-1, 1] onto the console's octagonal gate; NaN or infinite gives (0, 0).
void map_stick_to_gate(float x, float y, int8_t& stick_x, int8_t& stick_y);

} // namespace ostrakern
