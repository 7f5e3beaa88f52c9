#pragma once
#include <cstdint>
#include <span>
#include <vector>

// The cartridge as the game reads it by peripheral-interface DMA: the ROM image and
// the SRAM window of the save memory.
namespace velkor {

/// What peripheral DMA calls outside this library: the renderer's DMA hook (given the
/// vram & 0x1FFFFFFF of a ROM read) and the poster of the completion message to the
/// game's queue (message 0, with the PI event's retry setting). Either may be null.
struct PiHooks {
    void (*on_rom_dma)(uint32_t address) = nullptr;
    void (*post_completion_message)(int32_t queue, uint32_t message) = nullptr;
};
void set_pi_hooks(const PiHooks& hooks);

/// Makes `rom` (big-endian) the ROM image; the previous image is released. Called
/// before game code runs or while it waits.
void set_rom_contents(std::vector<uint8_t>&& rom);
std::span<const uint8_t> get_rom();

/// Copies ROM bytes from (physical - 0x10000000) to RDRAM at `vram`; bytes past the
/// image's end read as 0 (with one warning for the transfer).
void do_rom_read(uint8_t* rdram, int32_t vram, uint32_t physical, uint32_t size);

/// direction 0: cartridge to RDRAM, 1: RDRAM to cartridge. ROM reads and SRAM reads
/// and writes post the completion message; anything else warns or fails as it must.
void do_dma(uint8_t* rdram, int32_t queue, int32_t vram, uint32_t physical, uint32_t size, uint32_t direction);

} // namespace velkor
