/*
 * Performs PI DMA transfers at once on the calling thread, picking ROM or save data by physical
 * address and direction. The hooks and the ROM image are shared by all transfers and should be in
 * place before the first one.
 */
#include "velkor/pi.h"

#include "velkor/recomp.h"
#include "velkor/save.h"

#include "ostrakern/error_handling.h"

#include <cstdio>
#include <stdexcept>

namespace velkor {

namespace {

constexpr uint32_t rom_base = 0x10000000;
// Addresses from here up to rom_base count as SRAM, and those from rom_base upward as ROM.
constexpr uint32_t sram_base = 0x08000000;

// Set before game threads run; read by them.
PiHooks pi_hooks;
// Replaced only while no game code runs (start-up, mod loading).
std::vector<uint8_t> rom_image;

void post_completion(int32_t queue) {
    if (pi_hooks.post_completion_message != nullptr) {
        pi_hooks.post_completion_message(queue, 0);
    }
}

} // namespace

void set_pi_hooks(const PiHooks& hooks) { pi_hooks = hooks; }

void set_rom_contents(std::vector<uint8_t>&& rom) {
    // Holds the previous image until the function ends, so it is freed after the new one is in
    // place. Spans from get_rom taken before the call become invalid.
    std::vector<uint8_t> old = std::move(rom_image);
    rom_image = std::move(rom);
}

std::span<const uint8_t> get_rom() { return rom_image; }

// Expects physical to be at least rom_base. With a 0x1000-byte ROM, reading 0x20 bytes at
// 0x10000FF0 copies 16 bytes and fills the other 16 with zeros.
void do_rom_read(uint8_t* rdram, int32_t vram, uint32_t physical, uint32_t size) {
    const uint64_t rom_offset = static_cast<uint64_t>(physical - rom_base);
    const uint64_t rom_size = rom_image.size();
    const uint64_t available = rom_offset < rom_size ? rom_size - rom_offset : 0;
    if (available < size) {
        std::fprintf(stderr,
                     "[WARN] ROM read of %u bytes at 0x%08X runs past the end of the %llu-byte ROM; the rest reads "
                     "as 0\n",
                     size, physical, static_cast<unsigned long long>(rom_size));
    }
    for (uint64_t i = 0; i < size; ++i) {
        store_u8(rdram, static_cast<uint32_t>(vram) + i, i < available ? rom_image[rom_offset + i] : 0);
    }
}

// Direction 0 reads into rdram and other values write from it. An address below sram_base only
// logs a warning and returns without a completion message.
void do_dma(uint8_t* rdram, int32_t queue, int32_t vram, uint32_t physical, uint32_t size, uint32_t direction) {
    if (physical < sram_base) {
        std::fprintf(stderr,
                     direction == 0 ? "[WARN] PI DMA read from unknown region, phys address 0x%08X\n"
                                    : "[WARN] PI DMA write to unknown region, phys address 0x%08X\n",
                     physical);
        return;
    }
    if (direction == 0) {
        if (physical >= rom_base) {
            if (pi_hooks.on_rom_dma != nullptr) {
                // Runs before the copy and receives the destination without its top three bits:
                // 0x80001000 becomes 0x1000.
                pi_hooks.on_rom_dma(static_cast<uint32_t>(vram) & 0x1FFFFFFF);
            }
            do_rom_read(rdram, vram, physical, size);
        } else {
            if (!save_type_allows_sram(get_save_type())) {
                ostrakern::report_error("Attempted to use SRAM saving with other save type");
                ostrakern::exit_with_status("pi", 284, "do_dma", 1);
            }
            save_read(rdram, vram, physical - sram_base, size);
        }
    } else {
        if (physical >= rom_base) {
            throw std::runtime_error("ROM DMA write unimplemented");
        }
        if (!save_type_allows_sram(get_save_type())) {
            ostrakern::report_error("Attempted to use SRAM saving with other save type");
            ostrakern::exit_with_status("pi", 301, "do_dma", 1);
        }
        save_write_ptr(rdram, vram, physical - sram_base, size);
    }
    // Posted after the copy, so the data is already in rdram when the receiver sees the message.
    post_completion(queue);
}

} // namespace velkor
