// Checks a texture pack: opens the folder or archive, reads and resolves "qeld.json", lists every
// hash and low-mip record, and checks every image as the loader does (read as the loader reads
// it, header first; a PNG's chunks, their CRC and its size, or a DDS file's upload plan; with
// --decode a PNG is decoded too). Exits 1 when anything failed, naming each archive member left
// out (damaged, encrypted, too large, in a compression method the reader lacks, or named to lead
// out of the archive) and each refused image.
#include <qeld/textures/dds.h>
#include <qeld/textures/png.h>
#include <qeld/textures/replacement_pack.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::string checkImage(QELD::FileSystem& fileSystem, const std::string& path, bool decode) {
    std::vector<uint8_t> bytes;
    if (std::string problem = QELD::loadPackImage(fileSystem, path, bytes); !problem.empty()) {
        return problem;
    }
    if (bytes.size() >= 4 && memcmp(bytes.data(), "DDS ", 4) == 0) {
        QELD::DDS::UploadPlan plan;
        const QELD::DDS::Error error = QELD::DDS::planUpload(bytes.data(), bytes.size(), plan);
        return error == QELD::DDS::Error::None ? std::string() : QELD::DDS::errorText(error);
    }
    if (!decode) {
        return QELD::PNG::check(bytes.data(), bytes.size(), QELD::DDS::kMaxTextureDimension);
    }
    QELD::PNG::Image image;
    return QELD::PNG::decode(bytes.data(), bytes.size(), QELD::DDS::kMaxTextureDimension, image);
}

int run(int argc, char** argv) {
    const bool decode = argc > 1 && strcmp(argv[1], "--decode") == 0;
    const int first = decode ? 2 : 1;
    if (argc - first < 1 || argc - first > 2 || strcmp(argv[first], "--help") == 0) {
        fprintf(stderr, "Usage: %s [--decode] PACK [BASE_PATH]\n"
                        "  PACK is a texture pack folder or archive; BASE_PATH is the folder inside an archive\n"
                        "  that holds the pack. --decode decodes every PNG image as well.\n",
                argv[0]);
        return 2;
    }
    const char* packPath = argv[first];
    QELD::ReplacementPack pack;
    if (!QELD::loadReplacementPack(std::filesystem::path(packPath), argc - first == 2 ? argv[first + 1] : "", 0,
                                   pack)) {
        return 1;
    }
    // The loader has named each member left out.
    const auto* archive = dynamic_cast<const QELD::FileSystemZip*>(pack.fileSystem.get());
    const size_t leftOut = archive != nullptr ? archive->leftOutFiles().size() : 0;
    bool failed = pack.databaseFailed || pack.lowMipCacheFailed || leftOut != 0;
    printf("pack %s (%s)\n", packPath, pack.isArchive ? "archive" : "directory");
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
        const std::string problem = checkImage(*pack.fileSystem, image, decode);
        if (!problem.empty()) {
            fprintf(stderr, "%s: %s\n", image.c_str(), problem.c_str());
            bad++;
        }
    }
    printf("images checked %zu, failed %zu\n", images.size(), bad);
    if (leftOut != 0) {
        printf("members left out %zu\n", leftOut);
    }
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
