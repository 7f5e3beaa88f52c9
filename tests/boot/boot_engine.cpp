/*
 * Installs the main and engine segments' functions in the lookup and supplies the engine's tables
 * without a boot. Tables are written into a scratch Image, then read back by game address.
 */
#include "boot_engine.h"

#include "boot_scene.h"
#include "gvda/generated.h"
#include "gvda/records.h"
#include "velkor/overlays.h"

namespace gvda::boot {

EngineFunctions::EngineFunctions() {
    for (size_t s = 0; s < generated::section_table_size; ++s) {
        const velkor::SectionTableEntry& section = generated::section_table[s];
        if (section.ram_addr != rom::engine_vram && section.ram_addr != rom::main_vram) continue;
        for (size_t f = 0; f < section.num_funcs; ++f) {
            const auto vram = static_cast<int32_t>(section.ram_addr + section.funcs[f].offset);
            // The exchange hands back what the address held before, which the destructor needs to
            // restore it.
            saved_.emplace_back(vram, velkor::overlays::exchange_loaded_function(vram, section.funcs[f].func));
        }
    }
}

EngineFunctions::~EngineFunctions() {
    // Undone newest first, so an address exchanged twice ends with its oldest entry.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        velkor::overlays::exchange_loaded_function(it->first, it->second);
    }
}

std::vector<std::pair<uint32_t, uint32_t>> handler_table_words() {
    Image engine(rom::engine_end);
    write_handler_tables(engine);
    std::vector<std::pair<uint32_t, uint32_t>> words;
    for (uint32_t vram = layout_table; vram < object_table + 4 * object::count; vram += 4) {
        words.emplace_back(vram, engine.read_word(engine_offset(vram)));
    }
    return words;
}

void place_engine_data(uint8_t* rdram) {
    Image engine(rom::engine_end);
    write_angle_tables(engine);
    write_handler_tables(engine);
    // Any word in this span that neither writer fills overwrites game memory with zero, since a
    // new Image starts zeroed.
    for (uint32_t vram = records::sine_table; vram < object_table + 4 * object::count; vram += 4) {
        velkor::store_u32(rdram, vram, engine.read_word(engine_offset(vram)));
    }
}

} // namespace gvda::boot
