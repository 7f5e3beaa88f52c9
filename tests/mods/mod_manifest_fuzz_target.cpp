// Fuzz entry for manifest parsing: any bytes parse to Good or to one refusal, with and
// without a configuration store, and a manifest that is accepted has a usable id.
#include "velkor/mod_manifest.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    for (const bool with_store : {false, true}) {
        velkor::mods::ModManifest manifest;
        velkor::config::Config config;
        std::string param;
        const velkor::mods::ModOpenError result =
            velkor::mods::parse_manifest(manifest, bytes, param, with_store ? &config : nullptr);
        if (uint32_t(result) >= uint32_t(velkor::mods::ModOpenError::Count)) {
            std::abort();
        }
        if (result == velkor::mods::ModOpenError::Good) {
            if (!velkor::mods::is_plain_file_name(manifest.mod_id) || manifest.mod_game_ids.size() != 1) {
                std::abort();
            }
            for (const velkor::mods::NativeLibraryManifest& library : manifest.native_libraries) {
                if (!velkor::mods::is_plain_file_name(library.name)) {
                    std::abort();
                }
            }
            for (const auto& [id, index] : manifest.dependencies_by_id) {
                if (index >= manifest.dependencies.size() || manifest.dependencies[index].mod_id != id) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
