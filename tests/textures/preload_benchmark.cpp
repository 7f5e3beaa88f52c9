// Preloading a zip pack of 500 PNG images of 64 x 64 on two stream threads, against the same
// reads and decodes on one thread, in images per second, on the recording backend.
#include "fake_render.h"
#include "pack_fixtures.h"
#include "zip_writer.h"

#include <qeld/shaderlib/shader_library.h>
#include <qeld/textures/replacement_database.h>
#include <qeld/textures/texture_cache.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace QELD;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kImages = 500;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

} // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qeld_preload_benchmark_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct Remove {
        std::filesystem::path path;
        ~Remove() { std::filesystem::remove_all(path); }
    } remove{folder};
    std::vector<velkor::zip::test::TestZipEntry> entries;
    std::string database = R"({"configuration": {"defaultOperation": "preload"}, "textures": [)";
    for (uint32_t i = 0; i < kImages; i++) {
        const std::string name = "images/" + std::to_string(i);
        entries.push_back({.name = name + ".png", .data = test::makePNG(64, 64, test::patternPixels(64, 64, i))});
        database += (i != 0 ? ", " : "") + std::string(R"({"path": ")") + name + R"(", "hashes": {"qeld": ")" +
                    ReplacementDatabase::hashToString(i + 1) + R"("}})";
    }
    database += "]}";
    entries.push_back({.name = "qeld.json", .data = velkor::zip::test::bytesOf(database)});
    const std::filesystem::path pack = folder / "pack.qdz";
    {
        const std::vector<uint8_t> zip = velkor::zip::test::writeTestZip(entries);
        std::ofstream out(pack, std::ios::binary);
        out.write(reinterpret_cast<const char*>(zip.data()), std::streamsize(zip.size()));
    }

    test::FakeDevice device;
    vlarn::RenderWorker direct{&device, "Texture Direct", vlarn::RenderCommandListType::DIRECT};
    vlarn::RenderWorker copy{&device, "Texture Copy", vlarn::RenderCommandListType::COPY};
    ShaderLibrary library{false, false};
    library.textureDecodePipeline = std::make_unique<test::FakePipeline>();
    library.textureDecodeLayout = std::make_unique<test::FakePipelineLayout>();

    // The best of three rounds each.
    double twoThreads = 0, oneThread = 0;
    for (int round = 0; round < 3; round++) {
        TextureCache cache(&direct, &copy, 2, &library);
        const Clock::time_point start = Clock::now();
        if (!cache.loadReplacementDirectory({pack, "pack", {}})) {
            fprintf(stderr, "the pack did not load\n");
            return 1;
        }
        twoThreads = std::max(twoThreads, kImages / seconds(start));
        const size_t loaded =
            cache.withTextureTable([](TextureTable& table) { return table.replacementMap.loadedTextures.size(); });
        if (loaded != kImages) {
            fprintf(stderr, "%zu of %u images were preloaded\n", loaded, kImages);
            return 1;
        }
    }

    for (int round = 0; round < 3; round++) {
        std::unique_ptr<FileSystemZip> files = FileSystemZip::create(pack);
        vlarn::RenderWorker worker{&device, "One Thread", vlarn::RenderCommandListType::COPY};
        std::unique_ptr<vlarn::RenderBuffer> uploadBuffer;
        std::vector<uint8_t> bytes;
        const Clock::time_point start = Clock::now();
        for (uint32_t i = 0; i < kImages; i++) {
            if (!files->loadAll("images/" + std::to_string(i) + ".png", bytes)) return 1;
            worker.commandList->begin();
            std::unique_ptr<Texture> texture =
                TextureCache::loadTextureFromBytes(worker.device, worker.commandList.get(), bytes, uploadBuffer);
            worker.commandList->end();
            if (texture == nullptr) return 1;
            worker.execute();
            worker.wait();
        }
        oneThread = std::max(oneThread, kImages / seconds(start));
    }

    printf("preload, two stream threads: %.0f images/s\n", twoThreads);
    printf("same decodes, one thread:    %.0f images/s\n", oneThread);
    if (twoThreads <= oneThread) {
        printf("two threads did not beat one\n");
        return 1;
    }
    printf("two threads are %.2fx one\n", twoThreads / oneThread);
    return 0;
}
