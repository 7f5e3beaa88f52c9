// Checks a texture pack: opens the folder or archive, reads and resolves "qeld.json", lists every
// hash and low-mip record, and checks the header of every image. Exits 1 when anything failed.
#include <qeld/textures/dds.h>
#include <qeld/textures/replacement_pack.h>
#include <qeld/textures/texture.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The PNG signature and a first IHDR chunk with dimensions inside the device limit.
const char* checkPng(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || memcmp(bytes.data(), kSignature, 8) != 0) {
        return "missing PNG signature";
    }
    if (bytes.size() < 24 || memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return "missing PNG header chunk";
    }
    auto be32 = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
               bytes[at + 3];
    };
    const uint32_t width = be32(16), height = be32(20);
    if (width == 0 || height == 0 || width > QELD::DDS::kMaxTextureDimension ||
        height > QELD::DDS::kMaxTextureDimension) {
        return "PNG dimensions outside 1 to the device limit";
    }
    if (uint64_t(width) * height > QELD::kMaxPNGPixels) {
        return "PNG of more pixels than an image may decode to";
    }
    return nullptr;
}

const char* checkImage(QELD::FileSystem& fileSystem, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!fileSystem.loadAll(path, bytes)) {
        return "cannot be read";
    }
    if (bytes.size() >= 4 && memcmp(bytes.data(), "DDS ", 4) == 0) {
        QELD::DDS::UploadPlan plan;
        const QELD::DDS::Error error = QELD::DDS::planUpload(bytes.data(), bytes.size(), plan);
        return error == QELD::DDS::Error::None ? nullptr : QELD::DDS::errorText(error);
    }
    return checkPng(bytes);
}

int run(int argc, char** argv) {
    if (argc < 2 || argc > 3 || strcmp(argv[1], "--help") == 0) {
        fprintf(stderr, "Usage: %s PACK [BASE_PATH]\n"
                        "  PACK is a texture pack folder or archive; BASE_PATH is the folder inside an archive\n"
                        "  that holds the pack.\n",
                argv[0]);
        return 2;
    }
    QELD::ReplacementPack pack;
    if (!QELD::loadReplacementPack(std::filesystem::path(argv[1]), argc == 3 ? argv[2] : "", 0, pack)) {
        return 1;
    }
    bool failed = pack.databaseFailed || pack.lowMipCacheFailed;
    printf("pack %s (%s)\n", argv[1], pack.isArchive ? "archive" : "directory");
    if (!pack.database) {
        printf("no database\n");
    } else {
        printf("hash version %u, %zu records, %zu hashes\n", pack.database->configuration.hashVersion,
               pack.database->textures.size(), pack.layerMap.size());
    }

    std::map<uint64_t, const QELD::ReplacementResolvedPath*> sorted;
    for (const auto& [hash, entry] : pack.layerMap) {
        sorted.emplace(hash, &entry);
    }
    for (const auto& [hash, entry] : sorted) {
        printf("%016" PRIx64 " %s %s %s\n", hash, entry->relativePath.c_str(), QELD::toString(entry->operation),
               QELD::toString(entry->shift));
    }

    std::map<std::string, const QELD::LowMipTexture*> lowMips;
    for (const auto& [path, texture] : pack.lowMipTextures) {
        lowMips.emplace(path, &texture);
    }
    for (const auto& [path, texture] : lowMips) {
        printf("low-mip %s %ux%u format %u mips %u bytes %" PRIu64 "\n", path.c_str(), texture->width,
               texture->height, texture->format, texture->mipCount, texture->byteSize);
    }

    // Every image the pack holds, and every image the database names.
    std::vector<std::string> images;
    for (const auto& [hash, entry] : sorted) {
        images.push_back(entry->relativePath);
    }
    for (QELD::FileSystemIterator it = pack.fileSystem->begin(), end = pack.fileSystem->end(); it != end; ++it) {
        std::string extension = std::filesystem::path(*it).extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
        if (extension == ".dds" || extension == ".png") {
            images.push_back(*it);
        }
    }
    std::sort(images.begin(), images.end());
    images.erase(std::unique(images.begin(), images.end()), images.end());
    size_t bad = 0;
    for (const std::string& image : images) {
        if (const char* problem = checkImage(*pack.fileSystem, image)) {
            fprintf(stderr, "%s: %s\n", image.c_str(), problem);
            bad++;
        }
    }
    printf("images checked %zu, failed %zu\n", images.size(), bad);
    return failed || bad != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
