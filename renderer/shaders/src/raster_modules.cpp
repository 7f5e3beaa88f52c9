/*
 * Looks up embedded raster shader blobs by module and descriptor-indexing flag. A mutex-guarded
 * override table is consulted first, so tests can swap a module at run time. An out-of-range
 * module yields an empty blob, the name "unknown" or no change.
 */
#include "shaders/raster_modules.h"

#include <mutex>

#include "raster_module_headers.inc"

namespace QELD {

namespace {

struct EmbeddedModule {
    const char* name;
    RasterModuleBlob variants[2];
};

// Indexed by the enum's value, so raster_module_list.inc must keep the order of RasterModule; the
// assert below compares just the counts.
const EmbeddedModule Modules[] = {
#define QELD_RASTER_MODULE(name)                                                                                      \
    {#name,                                                                                                           \
     {{qeld_raster_##name##_0, sizeof(qeld_raster_##name##_0)}, {qeld_raster_##name##_1, sizeof(qeld_raster_##name##_1)}}},
#include "raster_module_list.inc"
#undef QELD_RASTER_MODULE
};
static_assert(sizeof(Modules) / sizeof(Modules[0]) == size_t(RasterModule::Count));

std::mutex overrideMutex;
RasterModuleBlob overrides[size_t(RasterModule::Count)][2];

} // namespace

RasterModuleBlob rasterModule(RasterModule module, bool descriptorIndexing) {
    const size_t index = size_t(module);
    if (index >= size_t(RasterModule::Count)) return {};
    {
        std::lock_guard lock(overrideMutex);
        const RasterModuleBlob& override = overrides[index][descriptorIndexing];
        if (override.words != nullptr) return override;
    }
    return Modules[index].variants[descriptorIndexing];
}

const char* rasterModuleName(RasterModule module) {
    const size_t index = size_t(module);
    return index < size_t(RasterModule::Count) ? Modules[index].name : "unknown";
}

void overrideRasterModuleForTesting(RasterModule module, bool descriptorIndexing, RasterModuleBlob blob) {
    const size_t index = size_t(module);
    if (index >= size_t(RasterModule::Count)) return;
    std::lock_guard lock(overrideMutex);
    // A blob with null words brings the embedded module back, since rasterModule() skips such an
    // entry.
    overrides[index][descriptorIndexing] = blob;
}

} // namespace QELD
