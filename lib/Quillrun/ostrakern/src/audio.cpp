#include "ostrakern/audio.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "state.h"
#include "velkor/platform/unchecked_reads.h"

namespace ostrakern {

namespace {

std::atomic<uint32_t> g_sample_rate{48000};
std::atomic<bool> g_outside_rdram_warned{false};
constexpr float lead_in_factor = 0.5f;

} // namespace

void set_audio_callbacks(const audio_callbacks& callbacks) { detail::state().audio = callbacks; }

void init_audio() { set_audio_frequency(48000); }

void set_audio_frequency(uint32_t frequency) {
    if (auto set_frequency = detail::state().audio.set_frequency) {
        set_frequency(frequency);
    }
    g_sample_rate.store(frequency);
}

uint32_t get_audio_frequency() { return g_sample_rate.load(); }

uint32_t virtual_to_physical(uint32_t address) {
    if (address >= 0x80000000u && address < 0xC0000000u) {
        return address & 0x1FFFFFFFu;
    }
    return address;
}

void queue_audio_buffer(uint8_t* rdram, uint32_t address, uint32_t size) {
    const uint32_t phys = address & 0x1FFFFFFFu;
    const bool in_kseg = address >= 0x80000000u && address < 0xC0000000u;
    if (!in_kseg || phys > audio_rdram_size || size > audio_rdram_size - phys) {
        if (!g_outside_rdram_warned.exchange(true)) {
            std::fprintf(stderr, "ostrakern: a sound buffer outside RDRAM (0x%08X, %u bytes) isn't played\n", address,
                         size);
        }
        return;
    }
    const uint32_t count = size / 2;
    auto queue_samples = detail::state().audio.queue_samples;
    if (count == 0 || queue_samples == nullptr) {
        return;
    }
    // RDRAM holds the game's words in host order, so the halfword at game address A lies
    // at A ^ 2: in place, each stereo frame would play right before left.
    thread_local std::vector<int16_t> samples;
    samples.resize(count);
    {
        // The copy reads RDRAM as the console's audio DMA does, while the RSP's audio tasks
        // go on writing the game's sound buffers, which the game hands over by its own timing.
        const velkor::platform::UncheckedReads sound_buffers;
        for (uint32_t i = 0; i < count; ++i) {
            std::memcpy(&samples[i], rdram + ((phys + 2 * i) ^ 2), sizeof(int16_t));
        }
    }
    queue_samples(samples.data(), count);
}

uint32_t get_remaining_audio_bytes() {
    auto frames_remaining = detail::state().audio.get_frames_remaining;
    const uint32_t queued = frames_remaining != nullptr ? frames_remaining() * 4 : 100;
    const uint32_t lead = uint32_t(float(g_sample_rate.load() / 60) * (lead_in_factor + 0.5f));
    return queued < lead ? 0 : queued - lead;
}

} // namespace ostrakern
