#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Applying a mod's "patch.bps" (the published BPS format) to the ROM image. The three
// checksums of the footer are not examined.
namespace velkor::mods {

/// The largest target size accepted: the size of committed RDRAM.
constexpr uint64_t max_rom_patch_target_size = 512ull * 1024 * 1024;

/// 0 applied (`output` holds the patched image), 1 malformed patch, 2 the patch is for a
/// source of another size. On 1 or 2 `output` is unchanged.
int apply_rom_patch(std::span<const uint8_t> source, std::span<const uint8_t> patch, std::vector<uint8_t>& output);

/// The read state of a patch being applied.
struct BpsState {
    std::span<const uint8_t> source;
    std::span<const uint8_t> patch;
    size_t q = 0;            ///< read position in the patch
    int64_t source_relative = 0;
    int64_t target_relative = 0;
    uint64_t target_size = 0;
    std::vector<uint8_t> output;
};

/// SourceCopy of `length` bytes; false when its offset leaves the source.
bool bps_source_copy(BpsState& state, uint64_t length);
/// TargetCopy of `length` bytes; false when its offset is not inside the output so far.
bool bps_target_copy(BpsState& state, uint64_t length);

} // namespace velkor::mods
