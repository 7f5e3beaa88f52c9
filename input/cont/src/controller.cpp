/*
 * Answers the game's controller and rumble calls from the application's callbacks, writing results
 * into game memory or the caller's pad records. A read takes two steps: cont_start_read_data polls
 * and signals the queue, and cont_get_read_data then fetches the buttons and stick of each port.
 * The motor calls share a record in game memory, where motor_init leaves the channel and a status
 * flag that starting and stopping depend on.
 */
#include "ostrakern/controller.h"

#include <algorithm>
#include <cmath>

namespace ostrakern {

namespace {

input_callbacks callbacks;
si_message_sender_t si_sender = nullptr;
uint32_t port_count = max_controller_ports;

constexpr int32_t pfs_status_motor_initialised = 0x08;

// Game addresses are KSEG0/KSEG1; memory holds host-order words, bytes at A ^ 3.
uint32_t physical(uint32_t address) { return address & 0x1FFFFFFF; }
void write_u8(uint8_t* rdram, uint32_t address, uint8_t value) { rdram[physical(address) ^ 3] = value; }
// Within a word the halfwords swap places: the one at offset 0 sits at host offset 2 and the other
// way round. The address must be even.
void write_u16(uint8_t* rdram, uint32_t address, uint16_t value) {
    *reinterpret_cast<uint16_t*>(rdram + (physical(address) ^ 2)) = value;
}
void write_u32(uint8_t* rdram, uint32_t address, uint32_t value) {
    *reinterpret_cast<uint32_t*>(rdram + physical(address)) = value;
}
uint32_t read_u32(const uint8_t* rdram, uint32_t address) {
    return *reinterpret_cast<const uint32_t*>(rdram + physical(address));
}

} // namespace

void set_input_callbacks(const input_callbacks& new_callbacks) { callbacks = new_callbacks; }
void set_si_message_sender(si_message_sender_t sender) { si_sender = sender; }

int32_t cont_init(uint8_t* rdram, uint8_t* bitpattern, uint32_t status_array) {
    port_count = max_controller_ports;
    uint8_t pattern = 0;
    for (uint32_t i = 0; i < port_count; i++) {
        const uint32_t status = status_array + i * 4;
        if (callbacks.get_connected_device_info == nullptr) {
            // Only the error byte changes for a silent port; its type and status bytes keep their
            // old contents.
            write_u8(rdram, status + 3, cont_error_no_response);
            continue;
        }
        const uint64_t info = callbacks.get_connected_device_info(i);
        const uint32_t device = uint32_t(info);
        const uint32_t accessory = uint32_t(info >> 32);
        if (device == 0) {
            write_u8(rdram, status + 3, cont_error_no_response);
            continue;
        }
        write_u16(rdram, status + 0, device == 1 ? 0x0005 : 0);
        write_u8(rdram, status + 2, accessory != 0 ? 1 : 0);
        write_u8(rdram, status + 3, 0);
        // One bit per port that answered: ports 0 and 2 give 0x05.
        pattern |= uint8_t(1u << i);
    }
    if (bitpattern != nullptr) *bitpattern = pattern;
    return 0;
}

int32_t cont_start_read_data(uint8_t* rdram, uint32_t queue) {
    if (callbacks.poll_input) callbacks.poll_input();
    // The poll comes first, so the input is up to date when the game hears that the read is
    // complete.
    if (si_sender) si_sender(rdram, queue);
    return 0;
}

void map_stick_to_gate(float x, float y, int8_t& stick_x, int8_t& stick_y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        stick_x = 0;
        stick_y = 0;
        return;
    }
    // A diagonal can be longer than 1, as (1, 1) is with 1.41; the clamp keeps it on the gate.
    const float m = std::min(1.0f, std::sqrt(x * x + y * y));
    const float angle = std::atan2(y, x);
    // The full turn makes the angle positive for fmod. The fold below then measures it from the
    // nearest axis, 0 to 45 degrees, because the gate's shape repeats in each octant.
    const float t = std::fmod(angle + 6.2831855f, 1.5707964f);
    const float u = t <= 0.7853982f ? t : 1.5707964f - t;
    // The law of sines gives the distance to the gate's edge, scaled by the deflection: about 82
    // along an axis and 98.4 on the diagonal, so (1, 1) truncates to 69 on both axes.
    const float r = 80.7239f / std::sin(3.1415927f - u - 1.3941457f) * m;
    stick_x = int8_t(std::cos(angle) * r);
    stick_y = int8_t(std::sin(angle) * r);
}

void cont_get_read_data(ContPad* pads) {
    for (uint32_t i = 0; i < port_count; i++) {
        ContPad& pad = pads[i];
        uint16_t buttons = 0;
        float x = 0;
        float y = 0;
        if (callbacks.get_input == nullptr || !callbacks.get_input(i, &buttons, &x, &y)) {
            pad.error = cont_error_no_response;
            continue;
        }
        pad.buttons = buttons;
        map_stick_to_gate(x, y, pad.stick_x, pad.stick_y);
        pad.error = 0;
    }
}

int32_t motor_init(uint8_t* rdram, uint32_t queue, uint32_t pfs, int32_t channel) {
    write_u32(rdram, pfs + 4, queue);
    write_u32(rdram, pfs + 8, uint32_t(channel));
    write_u8(rdram, pfs + 0x65, 0xFF);
    // Cleared before the checks, so that after a failed init motor_start and motor_stop return 5
    // and leave the motor alone.
    write_u32(rdram, pfs + 0, 0);
    if (callbacks.get_connected_device_info == nullptr || channel < 0) {
        return 4;
    }
    const uint64_t info = callbacks.get_connected_device_info(uint32_t(channel));
    if (uint32_t(info) != 1) return 4;
    const uint32_t accessory = uint32_t(info >> 32);
    if (accessory == 0) return 1;
    if (accessory != 1) return 11;
    write_u32(rdram, pfs + 0, pfs_status_motor_initialised);
    return 0;
}

namespace {
int32_t motor_switch(uint8_t* rdram, uint32_t pfs, bool on) {
    if ((int32_t(read_u32(rdram, pfs + 0)) & pfs_status_motor_initialised) == 0) {
        return 5;
    }
    if (callbacks.set_rumble) callbacks.set_rumble(read_u32(rdram, pfs + 8), on);
    return 0;
}
} // namespace

int32_t motor_start(uint8_t* rdram, uint32_t pfs) { return motor_switch(rdram, pfs, true); }
int32_t motor_stop(uint8_t* rdram, uint32_t pfs) { return motor_switch(rdram, pfs, false); }

} // namespace ostrakern
