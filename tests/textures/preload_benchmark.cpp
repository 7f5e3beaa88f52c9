// Preloading a zip pack of 500 PNG images of 64 x 64 on 1, 2 and 4 stream threads, against the
// same reads and decodes in a plain loop, in images per second, on the recording backend (its
// logs off). A round runs the plain loop before each of the three preloads, back to back, so that
// a change of machine load touches them alike and every preload starts from the same state (one
// that follows another cache's teardown runs slower); each figure is the median of its rounds,
// each ratio the median of the ratios of one round, taken against the round's one-thread preload
// (and, for that one, the plain loop run just before it). A goal not met is reported; only a pack
// that does not load, or loads short, ends the program with status 1.
//   preload_benchmark [rounds]
#include "fake_render.h"
#include "pack_fixtures.h"
#include "zip_writer.h"

#include <qeld/platform.h>
#include <qeld/shaderlib/shader_library.h>
#include <qeld/textures/replacement_database.h>
#include <qeld/textures/texture_cache.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace QELD;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kImages = 500;

constexpr uint32_t kThreadCounts[] = {1, 2, 4};
// The stream threads' own priority (below normal): the plain loop runs at it too, so that a loaded
// machine favours neither side.
constexpr uint32_t kStreamPriority = 2;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printFigure(const char* label, const std::vector<double>& values, const char* unit) {
    printf("%s %.0f %s (min %.0f, max %.0f)\n", label, median(values), unit,
           *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
}

void printRatio(const char* label, const std::vector<double>& values, double goal) {
    const double mid = median(values);
    printf("%s %.2fx (min %.2fx, max %.2fx)", label, mid, *std::min_element(values.begin(), values.end()),
           *std::max_element(values.begin(), values.end()));
    if (goal > 0) printf("; goal >= %.2fx %s", goal, mid >= goal ? "met" : "NOT met");
    printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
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
    // The recording backend without its call and submission logs: both are shared by every
    // thread, and the benchmark measures the pack's threads, not the logs' lock.
    device.log.enabled = false;
    device.submissionLog.enabled = false;
    vlarn::RenderWorker direct{&device, "Texture Direct", vlarn::RenderCommandListType::DIRECT};
    vlarn::RenderWorker copy{&device, "Texture Copy", vlarn::RenderCommandListType::COPY};
    ShaderLibrary library{false, false};
    library.textureDecodePipeline = std::make_unique<test::FakePipeline>();
    library.textureDecodeLayout = std::make_unique<test::FakePipelineLayout>();

    // Images per second of one preload on `threads` stream threads, or 0 when the pack did not load whole.
    auto preload = [&](uint32_t threads) -> double {
        TextureCache cache(&direct, &copy, threads, &library);
        // The clock starts once the new threads wait for work, as the plain loop starts after its setup.
        cache.waitForStreamThreads(false);
        const Clock::time_point start = Clock::now();
        if (!cache.loadReplacementDirectory({pack, "pack", {}})) {
            fprintf(stderr, "the pack did not load\n");
            return 0;
        }
        const double rate = kImages / seconds(start);
        const size_t loaded =
            cache.withTextureTable([](TextureTable& table) { return table.replacementMap.loadedTextures.size(); });
        if (loaded != kImages) {
            fprintf(stderr, "%zu of %u images were preloaded\n", loaded, kImages);
            return 0;
        }
        return rate;
    };
    // The same reads, decodes and uploads in a plain loop on this thread; the textures are kept,
    // as the cache keeps what it preloads.
    auto plainLoop = [&]() -> double {
        std::unique_ptr<FileSystemZip> files = FileSystemZip::create(pack);
        vlarn::RenderWorker worker{&device, "One Thread", vlarn::RenderCommandListType::COPY};
        std::unique_ptr<vlarn::RenderBuffer> uploadBuffer;
        std::vector<uint8_t> bytes;
        std::vector<std::unique_ptr<Texture>> textures;
        textures.reserve(kImages);
        const Clock::time_point start = Clock::now();
        for (uint32_t i = 0; i < kImages; i++) {
            if (!files->loadAll("images/" + std::to_string(i) + ".png", bytes)) return 0;
            worker.commandList->begin();
            std::unique_ptr<Texture> texture =
                TextureCache::loadTextureFromBytes(worker.device, worker.commandList.get(), bytes, uploadBuffer);
            worker.commandList->end();
            if (texture == nullptr) return 0;
            worker.execute();
            worker.wait();
            textures.push_back(std::move(texture));
        }
        return kImages / seconds(start);
    };

    (void)setCurrentThreadPriority(kStreamPriority);
    std::vector<double> plain;
    std::vector<double> threaded[std::size(kThreadCounts)];
    std::vector<double> ratios[std::size(kThreadCounts)];
    // One round unmeasured, to warm the caches and the allocator.
    for (int round = -1; round < rounds; round++) {
        double plainRates[std::size(kThreadCounts)];
        double rates[std::size(kThreadCounts)];
        for (size_t t = 0; t < std::size(kThreadCounts); t++) {
            plainRates[t] = plainLoop();
            if (plainRates[t] == 0) {
                fprintf(stderr, "the plain loop could not read or decode an image\n");
                return 1;
            }
            rates[t] = preload(kThreadCounts[t]);
            if (rates[t] == 0) return 1;
        }
        if (round < 0) continue;
        for (size_t t = 0; t < std::size(kThreadCounts); t++) {
            plain.push_back(plainRates[t]);
            threaded[t].push_back(rates[t]);
            ratios[t].push_back(t == 0 ? rates[0] / plainRates[0] : rates[t] / rates[0]);
        }
    }

    printf("%u images, %d rounds, medians:\n", kImages, rounds);
    printFigure("plain loop, one thread:   ", plain, "images/s");
    printFigure("preload, 1 stream thread: ", threaded[0], "images/s");
    printFigure("preload, 2 stream threads:", threaded[1], "images/s");
    printFigure("preload, 4 stream threads:", threaded[2], "images/s");
    printRatio("1 stream thread / plain loop:", ratios[0], 0);
    printRatio("2 stream threads / 1:        ", ratios[1], 1.6);
    printRatio("4 stream threads / 1:        ", ratios[2], 2.5);
    return 0;
}
