#pragma once
// DDS replacement images as GPU textures: the texture of the file's upload plan, every mip in one
// staging buffer, one barrier and one copy per mip.
#include <qeld/textures/texture.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace QELD::DDS {

/// Fills the texture record (texture, format, rounded size, mips, `memorySize` = the staging
/// size) and records the upload into `list`. False, with the reason in `problem` when given,
/// when the file is refused by the upload plan (`slot` untouched), or when an object comes back
/// null or the map fails (the texture and the staging buffer made are released, `slot` empty);
/// nothing is recorded then.
bool loadTexture(Texture& texture, vlarn::RenderDevice* device, vlarn::RenderCommandList* list, const uint8_t* bytes,
                 size_t size, vlarn::RenderPool* pool, std::unique_ptr<vlarn::RenderBuffer>& slot,
                 PoolMutex* poolLock, const char** problem = nullptr);

} // namespace QELD::DDS
