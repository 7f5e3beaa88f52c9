#pragma once
#include "velkor/recomp.h"

#include <cstdint>
#include <optional>
#include <string>

// The configuration, save-file and path exports of the mod API. Game addresses are the
// low 32 bits of a register, sign-extended; each must lie in committed RDRAM, else the
// export gives 0 or writes nothing and prints one "[WARN]" line. No exception leaves one.
namespace velkor::mods {

/// The NUL-terminated game string at `address`; none when it does not lie wholly in RDRAM.
std::optional<std::string> get_string_argument(uint8_t* rdram, uint64_t address);

/// Registers the ten exports, the seven that take the calling mod's index as ext exports.
void register_config_exports();

} // namespace velkor::mods

extern "C" {
void velkor_get_config_u32(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index);
void velkor_get_config_double(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index);
void velkor_get_config_string(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index);
void velkor_free_config_string(uint8_t* rdram, velkor_context* ctx);
void velkor_get_mod_version(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index);
void velkor_change_save_file(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index);
void velkor_get_save_file_path(uint8_t* rdram, velkor_context* ctx);
void velkor_get_mod_folder_path(uint8_t* rdram, velkor_context* ctx);
void velkor_get_mod_file_path(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index);
void velkor_is_dependency_met(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index);
}
