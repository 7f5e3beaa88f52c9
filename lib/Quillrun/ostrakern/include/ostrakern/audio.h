#pragma once
#include <cstdint>

// The audio interface: the game's sample buffers and sample rate go to application
// callbacks, which also tell how much is still queued. Nothing is played here.
namespace ostrakern {

struct audio_callbacks {
    /// Stereo 16-bit samples in playing order (left, right, left, ...); `count` samples.
    void (*queue_samples)(int16_t* samples, uint32_t count) = nullptr;
    /// Stereo frames still queued for the device.
    uint32_t (*get_frames_remaining)() = nullptr;
    void (*set_frequency)(uint32_t frequency) = nullptr;
};

/// Sound buffers must end inside the console's 8 MiB of RDRAM.
constexpr uint32_t audio_rdram_size = 0x800000;

void set_audio_callbacks(const audio_callbacks& callbacks);
/// Sets the sample rate to 48000 Hz.
void init_audio();
void set_audio_frequency(uint32_t frequency);
uint32_t get_audio_frequency();
/// KSEG0 and KSEG1 addresses (0x80000000 up to 0xC0000000) lose their top three bits; others stay.
uint32_t virtual_to_physical(uint32_t address);
/// Hands the `size` bytes of samples at game address `address` to the output; a buffer
/// that does not end inside RDRAM is dropped, with a warning the first time.
void queue_audio_buffer(uint8_t* rdram, uint32_t address, uint32_t size);
/// Bytes still queued less a lead of one 60th of a second; never below 0.
uint32_t get_remaining_audio_bytes();

} // namespace ostrakern
