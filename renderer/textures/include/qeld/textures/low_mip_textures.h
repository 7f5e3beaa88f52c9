#pragma once
// The GPU side of the low-mip cache: placeholder textures filled straight from the file's bytes.
#include <qeld/textures/low_mip_cache.h>
#include <qeld/textures/replacement_map.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vlarn/render_interface.h"

namespace QELD {

using LowMipPlaceholders = std::unordered_map<std::string, ReplacementMap::LowMipPlaceholder>;

/// Creates a texture for each record whose path `placeholders` lacks, from one upload buffer
/// holding the whole file (left in `slot`, to be kept until the list has run), and records one
/// barrier to copy destinations, then every mip's copy, into `list`; adds their bytes to
/// `byteCounter`. Records of no mips give no texture. False, with `placeholders`, `byteCounter`
/// and `list` untouched, when a format is unknown, a record has more levels than its size allows,
/// an object comes back null or the map fails.
bool uploadLowMipTextures(vlarn::RenderDevice* device, vlarn::RenderCommandList* list, const std::vector<uint8_t>& file,
                          const LowMipMap& records, std::unique_ptr<vlarn::RenderBuffer>& slot,
                          LowMipPlaceholders& placeholders, uint64_t& byteCounter);

} // namespace QELD
