#pragma once
#include "velkor/game.h"
#include "velkor/platform/clock.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Save memory: a host buffer in the console's byte order, mirrored into the save file
// by a writer thread that gathers writes following each other within 10 ms.
//
// The save mutex guards the buffer and the path; the writer holds it only while it
// writes the file. Lock order: the save mutex is taken alone.
namespace velkor {

/// Bytes of save memory a save type has (0 for none).
size_t save_buffer_size(SaveType type);
bool save_type_allows_eeprom(SaveType type);
bool save_type_allows_sram(SaveType type);

/// The running game's save type, stored at game start.
void set_save_type(SaveType type);
SaveType get_save_type();

/// Sets the path "saves/<game_id>.bin" of the config folder, sizes the buffer for the
/// save type, reads the file and starts the writer. Throws the file-system error of
/// "create_directories" when the folder cannot be made.
void init_saving(uint8_t* rdram, const std::string& game_id);

/// Copies `count` bytes from RDRAM at `vram` into the buffer at `offset` and wakes the
/// writer; bytes past the buffer's end are dropped with a warning.
void save_write_ptr(uint8_t* rdram, int32_t vram, uint32_t offset, uint32_t count);
/// Copies `count` bytes of the buffer at `offset` to RDRAM; past its end they read as 0.
void save_read(uint8_t* rdram, int32_t vram, uint32_t offset, uint32_t count);

/// Creates the save folder, fills the buffer from the file (or its ".bak"), zeros elsewhere.
void read_save_file();
/// Writes the whole buffer through the safe-file scheme; a failure is reported and
/// leaves the previous file in place.
void write_save_file();

/// Waits until the writer has written every pending save, creates the folder, then
/// switches to "saves/<mod_id>/<name>.bin" ("saves/<name>.bin" for an empty mod id) and
/// reads it. Each part must be one plain path component of at most 128 bytes; other
/// names are refused with an error message and false. A folder that cannot be made is
/// reported, keeps the old path and buffer and gives false; nothing is thrown.
bool change_save_file(const std::string& mod_id, const std::string& name);

std::filesystem::path get_save_file_path();
/// Stops the writer (after it has written any pending save) and joins it, if it runs.
void join_saving_thread();
/// The clock the writer gathers a batch of writes on: the monotonic clock, or `clock` (null puts
/// it back), which must outlive its use. For tests.
void set_save_clock(platform::Clock* clock);

} // namespace velkor
