// Fuzz entry for the zip reader: index the bytes, then read every entry whole and in chunks.
#include "zip_fuzz.h"

#include <velkor/zip/zip_archive.h>

#include <array>

int velkorFuzzZipArchive(const uint8_t* data, size_t size) {
    velkor::zip::ZipOpenOptions options;
    options.maxEntrySize = 1 << 20;
    auto archive = velkor::zip::ZipArchive::fromMemory(data, size, nullptr, options);
    if (archive == nullptr) {
        return 0;
    }
    std::vector<uint8_t> out;
    for (const velkor::zip::ZipEntry& entry : archive->entries()) {
        (void)archive->readAll(entry, out);
        if (auto reader = archive->openReader(entry)) {
            std::array<uint8_t, 61> chunk{};
            while (reader->read(chunk) > 0) {
            }
        }
    }
    return 0;
}

#ifdef VELKOR_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return velkorFuzzZipArchive(data, size); }
#endif
