// Texture packs as layers on the recording backend: loading lists of folders and archives,
// preloading, the pool, placeholders and unloading.
#include "cache_fixture.h"
#include "eventually.h"
#include "zip_writer.h"

#include <qeld/textures/replacement_database.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using namespace QELD;
using QELD::test::Bytes;
using QELD::test::FakeCommand;
using QELD::test::FakeSubmission;
using QELD::test::TempDir;
using QELD::test::TextureCacheTest;
namespace fs = std::filesystem;

// One texture of a generated database. The tests here give `path` without an extension, so the
// loader has to find the image that goes with it: "a" in the folder a ends up at a/a.png.
struct Record {
    uint64_t hash;
    std::string path;
    const char* operation = "stall";
};

// The JSON is joined by hand with no escaping, so a path holding a quote or a backslash would
// break it. Version 5 is the highest that replaces anything; passing 6 gives a pack that loads but
// replaces nothing.
std::string database(const std::vector<Record>& records, uint32_t hashVersion = 5) {
    std::string text = R"({"configuration": {"hashVersion": )" + std::to_string(hashVersion) +
                       R"(, "defaultShift": "none"}, "textures": [)";
    for (size_t i = 0; i < records.size(); i++) {
        if (i != 0) text += ", ";
        text += R"({"path": ")" + records[i].path + R"(", "hashes": {"qeld": ")" +
                ReplacementDatabase::hashToString(records[i].hash) + R"("}, "operation": ")" + records[i].operation +
                R"("})";
    }
    return text + "]}";
}

// The side serves as a label and as a cost. Packs are told apart by the width of their image, and
// the byte counts below come to 256 for each row: 1024 for a 4x4 image, 2048 for an 8x8 one.
Bytes png(uint32_t side) { return test::makePNG(side, side, test::patternPixels(side, side)); }

class PackLayers : public TextureCacheTest {
protected:
    // Several packs name this one hash, so the replacement it gets shows which layer won.
    static constexpr uint64_t H = 0x1234;

    // Loads the named entries of `dir` as one list, in the order given, and hands back what the
    // load wrote to stderr. The capture is ended before returning because googletest allows one
    // stderr capture at a time; a test that opened its own around this call would abort.
    bool load(const std::vector<std::string>& names, std::string* err = nullptr) {
        std::vector<ReplacementDirectory> list;
        for (const std::string& name : names) list.push_back({dir.path() / name, name, {}});
        testing::internal::CaptureStderr();
        const bool loaded = cache->loadReplacementDirectories(list);
        const std::string text = testing::internal::GetCapturedStderr();
        if (err != nullptr) *err = text;
        return loaded;
    }
    /// The replacement of `hash` once it came; null when it never did.
    const Texture* waitForReplacement(uint64_t hash) {
        // The result of the wait is dropped on purpose: after a timeout the second lookup gives
        // null, and the caller's assertion reports it at the place where it matters.
        velkor::test::eventually([&] { return replacementOf(hash) != nullptr; });
        return replacementOf(hash);
    }
    // Both returns are plain `auto`, so a reference is turned into a copy before withTextureTable
    // ends. Return sizes and flags from `f`, not pointers into the map.
    template <typename F> auto map(F f) {
        return cache->withTextureTable([&](TextureTable& table) { return f(table.replacementMap); });
    }

    TempDir dir;
};

// The cases run one after another on the same cache, so each load also has to take down the layers
// of the list before it.
TEST_F(PackLayers, ListsOfPacksBecomeLayers) {
    dir.write("a/qeld.json", database({{H, "a"}}));
    dir.write("a/a.png", png(8));
    dir.write("b/qeld.json", database({{H, "b"}}));
    dir.write("b/b.png", png(16));
    dir.write("z.qdz", velkor::zip::test::writeTestZip(
                           {{.name = "qeld.json", .data = velkor::zip::test::bytesOf(database({{H, "z"}}))},
                            {.name = "z.png", .data = png(4)}}));
    dir.write("v6/qeld.json", database({{H, "v"}}, 6));
    dir.write("v6/v.png", png(2));
    // The texture is in the table before the first list loads and stays there, so each load has to
    // find the replacement for a texture that already exists rather than for one that arrives
    // later.
    ASSERT_TRUE(queue(H, 4, 4, Bytes(32, 1), false));
    cache->waitForGPUUploads();

    struct Case {
        const char* name;
        std::vector<std::string> entries;
        bool result;
        // True for a list of exactly one folder. A single archive leaves it false, as do an empty
        // list and a list of two.
        bool single;
        size_t layers;
        uint32_t width; // of H's replacement, 0 for none
        std::string message;
    };
    // When the second entry fails, the first one goes too: "a" alone gives one layer, "a" with
    // "missing" gives none. A pack with hash version 6 does count as a layer, and as a single
    // directory, although it offers no replacement.
    const Case cases[] = {
        {"an empty list", {}, true, false, 0, 0, ""},
        {"one folder", {"a"}, true, true, 1, 8, ""},
        {"one zip", {"z.qdz"}, true, false, 1, 4, ""},
        {"two folders: the later wins", {"a", "b"}, true, false, 2, 16, ""},
        {"the other order", {"b", "a"}, true, false, 2, 8, ""},
        {"a failing second entry", {"a", "missing"}, false, false, 0, 0,
         "Failed to identify what type of filesystem the path is.\n"},
        {"hash version 6", {"v6"}, true, true, 1, 0,
         "Texture pack " + (dir.path() / "v6").string() + " declares hash version 6, above 5: it replaces nothing.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        EXPECT_EQ(load(c.entries, &err), c.result);
        // The whole text is compared, so an unexpected extra line fails a case that otherwise
        // loads as it should.
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(map([](ReplacementMap& m) { return m.singleDirectory; }), c.single);
        EXPECT_EQ(map([](ReplacementMap& m) { return m.fileSystems.size(); }), c.layers);
        // This counts the entries asked for, not the layers that came of them: after {"a",
        // "missing"} it is 2 while there are 0 file systems.
        EXPECT_EQ(cache->loadedDirectories().size(), c.entries.size());
        if (c.width == 0) {
            EXPECT_FALSE(cache->hasReplacement(H));
            EXPECT_EQ(replacementOf(H), nullptr);
            continue;
        }
        // Neighbouring cases that have a replacement expect different widths (8, 4, 16, 8), so one
        // left over from the previous list shows up as a wrong width instead of passing.
        const Texture* replacement = waitForReplacement(H);
        ASSERT_NE(replacement, nullptr);
        EXPECT_EQ(replacement->width, c.width);
    }
}

TEST_F(PackLayers, EveryPreloadImageIsLoadedWhenLoadingReturnsAndUnloadingClearsThemAll) {
    std::vector<Record> records;
    for (uint64_t i = 0; i < 50; i++) {
        records.push_back({1000 + i, "p/" + std::to_string(i), "preload"});
        dir.write("pack/p/" + std::to_string(i) + ".png", png(4));
    }
    dir.write("pack/qeld.json", database(records));
    // Just the first and the last hash get a texture. The other 48 images have no user, and must
    // be loaded all the same because their operation is "preload".
    ASSERT_TRUE(queue(1000, 4, 4, Bytes(32, 1), false));
    ASSERT_TRUE(queue(1049, 4, 4, Bytes(32, 2), false));
    cache->waitForGPUUploads();
    ASSERT_TRUE(load({"pack"}));
    // Read without waiting: the load may not return before the images are in. A poll here would
    // hide a load that returns too early.
    EXPECT_EQ(map([](ReplacementMap& m) { return m.loadedTextures.size(); }), 50u);
    // Preloaded images count as used even when no texture refers to them, so both totals stand at
    // 50 x 1024 = 51200 bytes.
    EXPECT_EQ(map([](ReplacementMap& m) { return m.usedBytes; }), 50u * 1024);
    EXPECT_EQ(map([](ReplacementMap& m) { return m.cachedBytes; }), 50u * 1024);
    ASSERT_NE(waitForReplacement(1000), nullptr);
    ASSERT_NE(waitForReplacement(1049), nullptr);
    // A preloaded image is not taken from the pool, in contrast to the "stream" images of the pool
    // test below.
    EXPECT_FALSE(slotPooled(1000));

    cache->clearReplacementDirectories();
    // Checked straight after the call, with no wait in between: clearing has to empty the slots,
    // the map and both byte counts before it returns.
    cache->withTextureTable([](TextureTable& table) {
        for (const Texture* replacement : table.replacements) EXPECT_EQ(replacement, nullptr);
        EXPECT_EQ(table.replacementMap.usedBytes, 0u);
        EXPECT_EQ(table.replacementMap.cachedBytes, 0u);
        EXPECT_TRUE(table.replacementMap.loadedTextures.empty());
    });
    EXPECT_FALSE(cache->hasReplacement(1000));
}

// Loading records the preloaded images in the map while it waits for the rest: with all but a
// few held at their fences, more than a chunk of them is already there before loading returns, and
// in the end each image is recorded once with its bytes.
TEST_F(PackLayers, PreloadedImagesEnterTheMapWhileLoadingWaitsForTheRest) {
    // 150 images against 128 passes leave 22 behind the gate, so the load cannot finish until the
    // gate is opened.
    constexpr uint64_t kImages = 150;
    constexpr uint32_t kPassed = 128; // two chunks: whatever the loader took first, one more follows
    cache = std::make_unique<TextureCache>(&direct, &copy, 2, &library);
    std::vector<Record> records;
    for (uint64_t i = 0; i < kImages; i++) {
        records.push_back({1000 + i, "p/" + std::to_string(i), "preload"});
        dir.write("pack/p/" + std::to_string(i) + ".png", png(4));
    }
    dir.write("pack/qeld.json", database(records));
    // The gate is shut before the loader starts; otherwise images could get past their fences
    // uncounted and the load might be over before the test looks.
    device.fenceGate.hold();
    // Atomic because the test thread reads it while the loader runs. `loaded` can be a plain bool
    // since it is read after the join.
    std::atomic<bool> returned{false};
    bool loaded = false;
    // The load blocks until the gate opens, so it needs a thread of its own: called directly, it
    // would keep this thread from ever reaching open().
    std::thread loader([&] {
        loaded = cache->loadReplacementDirectory({dir.path() / "pack", "pack", {}});
        returned = true;
    });
    device.fenceGate.release(kPassed);
    // Kept in a variable rather than asserted: a fatal failure here would leave the test with the
    // thread still joinable, which ends the process, and with the gate shut.
    const bool recordedEarly = velkor::test::eventually(
        [&] { return map([](ReplacementMap& m) { return m.loadedTextures.size(); }) >= TextureCache::kPreloadChunk; });
    // Has to be sampled before the gate opens; a moment later the load may rightly have returned.
    const bool stillLoading = !returned;
    // Opening comes before the join, since the loader waits for the held images and the join waits
    // for the loader.
    device.fenceGate.open();
    loader.join();
    EXPECT_TRUE(recordedEarly) << "no image was recorded while loading waited";
    EXPECT_TRUE(stillLoading) << "loading returned with images held at their fences";
    ASSERT_TRUE(loaded);
    EXPECT_EQ(map([](ReplacementMap& m) { return m.loadedTextures.size(); }), kImages);
    EXPECT_EQ(map([](ReplacementMap& m) { return m.usedBytes; }), kImages * 1024);
    EXPECT_EQ(map([](ReplacementMap& m) { return m.cachedBytes; }), kImages * 1024);
    // Here the textures arrive after the pack, the reverse of the test above, and must still pick
    // up the images that were preloaded.
    ASSERT_TRUE(queue(1000, 4, 4, Bytes(32, 1), false));
    ASSERT_TRUE(queue(1000 + kImages - 1, 4, 4, Bytes(32, 2), false));
    EXPECT_NE(waitForReplacement(1000), nullptr);
    EXPECT_NE(waitForReplacement(1000 + kImages - 1), nullptr);
}

// Follows the two byte counts of the pool. `usedBytes` falls when the last slot lets go of an
// image, `cachedBytes` when the image itself is dropped, and with a budget of 0 that happens at
// the next batch.
TEST_F(PackLayers, APooledTextureStaysUsedUntilEverySlotReleasesItAndALimitOf0EvictsTheUnreferenced) {
    dir.write("pack/qeld.json", database({{1, "p1", "stream"}, {2, "p1", "stream"}, {3, "p2", "stream"}}));
    dir.write("pack/p1.png", png(4)); // 1024 staging bytes
    dir.write("pack/p2.png", png(8)); // 2048
    ASSERT_TRUE(load({"pack"}));
    ASSERT_EQ(cache->replacementMemoryBudget(), 0u);
    // The last argument is what evictTextures measures age from. At 9, texture 1 is 8 behind and
    // goes, while 2 and 3 are 4 behind and stay; at 20 those two are 15 behind and go as well.
    ASSERT_TRUE(queue(1, 4, 4, Bytes(32, 1), false, 1));
    ASSERT_TRUE(queue(2, 4, 4, Bytes(32, 2), false, 5));
    ASSERT_TRUE(queue(3, 4, 4, Bytes(32, 3), false, 5));
    for (uint64_t hash : {1, 2, 3}) ASSERT_NE(waitForReplacement(hash), nullptr) << hash;
    // Hashes 1 and 2 name the same file and share one texture, so the total is 1024 + 2048 = 3072
    // and not 4096.
    EXPECT_EQ(replacementOf(1), replacementOf(2));
    EXPECT_TRUE(slotPooled(1));
    EXPECT_EQ(map([](ReplacementMap& m) { return m.usedBytes; }), 3072u);

    std::vector<uint64_t> evicted;
    ASSERT_TRUE(cache->evictTextures(9, evicted));
    EXPECT_EQ(evicted, (std::vector<uint64_t>{1}));
    EXPECT_EQ(map([](ReplacementMap& m) { return m.usedBytes; }), 3072u) << "slot 2 still holds p1";
    ASSERT_TRUE(cache->evictTextures(20, evicted));
    EXPECT_EQ(map([](ReplacementMap& m) { return m.usedBytes; }), 0u);
    EXPECT_EQ(map([](ReplacementMap& m) { return m.cachedBytes; }), 3072u) << "evicted at the next batch";

    // This texture has no record in the pack. It is queued to give the cache another batch, in
    // which the images nobody refers to are evicted.
    ASSERT_TRUE(queue(99, 4, 4, Bytes(32, 9), false, 20));
    cache->waitForGPUUploads();
    map([](ReplacementMap& m) {
        EXPECT_EQ(m.cachedBytes, 0u);
        EXPECT_TRUE(m.loadedTextures.empty());
        EXPECT_TRUE(m.layerRequestedPaths[0].empty()) << "a later use requests them again";
        return 0;
    });
}

// Neither folder has a database: a pack may consist of a low-mip cache file alone. The first
// file's path is written with a backslash and is looked up with a slash, so paths are normalised
// on the way in.
TEST_F(PackLayers, PlaceholdersAreCopiedFromTheFileAndTheLaterLayersWin) {
    Bytes first, second;
    test::appendLowMipRecord(first, {.width = 4, .height = 4, .format = 71, .mipSizes = {8, 8, 8},
                                     .rowPitches = {8, 8, 8}, .path = "tex\\bc.dds"});
    test::appendLowMipRecord(first, {.width = 2, .height = 2, .format = 28, .mipSizes = {16}, .rowPitches = {8},
                                     .path = "tex/rgba.png"});
    test::appendLowMipRecord(second, {.width = 8, .height = 8, .format = 28, .mipSizes = {256}, .rowPitches = {32},
                                      .path = "tex/rgba.png"});
    dir.write("one/qeld-low-mip-cache.bin", first);
    dir.write("two/qeld-low-mip-cache.bin", second);
    ASSERT_TRUE(load({"one", "two"}));
    map([](ReplacementMap& m) {
        EXPECT_EQ(m.lowMipTextures.size(), 2u);
        EXPECT_EQ(m.lowMipTextures.at("tex/rgba.png").texture->width, 8u) << "the later layer's";
        EXPECT_EQ(m.lowMipTextures.at("tex/bc.dds").texture->mipmaps, 3u);
        // The three levels of bc.dds take 24 bytes and the winning rgba.png 256. The 16 bytes of
        // the overridden record are not counted, and the four copies below show that it is not
        // uploaded either: three levels plus one.
        EXPECT_EQ(m.usedBytes, 24u + 256u);
        EXPECT_EQ(m.cachedBytes, 24u + 256u);
        return 0;
    });
    const std::vector<FakeSubmission> copies = submissionsOf(vlarn::RenderCommandListType::COPY);
    ASSERT_EQ(copies.size(), 1u) << "one submission for every layer";
    const std::vector<FakeCommand> copied = copies[0].all(FakeCommand::Kind::CopyTextureRegion);
    ASSERT_EQ(copied.size(), 4u);
    std::vector<uint32_t> bcRowWidths;
    for (const FakeCommand& command : copied) {
        // Direct3D 12 wants the data of a placed footprint to start at a multiple of 512 bytes, so
        // the levels cannot be packed end to end although they are 8 bytes long.
        EXPECT_EQ(command.src.placedFootprint.offset % 512, 0u);
        if (command.src.placedFootprint.format == vlarn::RenderFormat::BC1_UNORM) {
            bcRowWidths.push_back(command.src.placedFootprint.rowWidth);
        }
    }
    // BC1 stores blocks of 4x4 texels, so the row width of the 2x2 and 1x1 levels is rounded up to
    // a whole block.
    EXPECT_EQ(bcRowWidths, (std::vector<uint32_t>{4, 4, 4})) << "1x1 and 2x2 levels included";
    // One barrier per cache file, before its copies: the later layer's first.
    const std::vector<FakeCommand> barriers = copies[0].all(FakeCommand::Kind::Barriers);
    ASSERT_EQ(barriers.size(), 2u);
    EXPECT_EQ(copies[0].commands[0].kind, FakeCommand::Kind::Barriers);
    EXPECT_EQ(barriers[0].textureBarriers.size(), 1u);
    EXPECT_EQ(barriers[1].textureBarriers.size(), 1u);
}

// A low-mip file is taken whole or not at all: the good record a.png comes first and is dropped
// together with the bad one after it. The pack itself still loads.
TEST_F(PackLayers, ARecordThatMakesNoValidTextureDropsItsFilesPlaceholders) {
    struct Case {
        const char* name;
        test::LowMipRecord record;
    };
    // A 4x4 image has three levels (4, 2, 1), so four sizes are one too many. In the second case
    // the sizes are plausible and the format alone is at fault.
    const Case cases[] = {
        {"more levels than 4 x 4 has", {.width = 4, .height = 4, .format = 28, .mipSizes = {64, 16, 4, 4},
                                        .rowPitches = {16, 8, 4, 4}, .path = "b.png"}},
        {"a format without a texture format", {.width = 4, .height = 4, .format = 0, .mipSizes = {64},
                                               .rowPitches = {16}, .path = "b.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file;
        test::appendLowMipRecord(file, {.width = 2, .height = 2, .format = 28, .mipSizes = {16}, .rowPitches = {8},
                                        .path = "a.png"});
        test::appendLowMipRecord(file, c.record);
        dir.write("pack/qeld-low-mip-cache.bin", file);
        std::string err;
        EXPECT_TRUE(load({"pack"}, &err));
        EXPECT_EQ(err, "Failed to load low mip cache.\n");
        EXPECT_TRUE(map([](ReplacementMap& m) { return m.lowMipTextures.empty(); }));
        EXPECT_EQ(map([](ReplacementMap& m) { return m.cachedBytes; }), 0u);
    }
}

TEST_F(PackLayers, AFileSystemErrorFailsTheLoadWithOneLineAndTheCacheGoesOn) {
    dir.write("bad/qeld.json", database({{H, "loop"}}));
    // The link points at itself. The good pack stands first in the list, so it has been read by
    // the time this one fails and has to be given up again.
    fs::create_symlink("loop.png", dir.path() / "bad/loop.png"); // resolving it fails with a loop
    dir.write("good/qeld.json", database({{H, "g"}}));
    dir.write("good/g.png", png(4));
    std::string err;
    EXPECT_FALSE(load({"good", "bad"}, &err));
    // rfind with position 0 tests for a prefix. The rest of the line is the system's own wording
    // and is left open, but the count below holds it to a single line.
    EXPECT_EQ(err.rfind("Failed to load texture pack " + (dir.path() / "bad").string() + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(map([](ReplacementMap& m) { return m.fileSystems.size(); }), 0u);
    EXPECT_FALSE(cache->hasReplacement(H));
    EXPECT_TRUE(load({"good"}));
    EXPECT_TRUE(cache->hasReplacement(H));
}

// Preload images are requested while the packs are still read: a later pack that fails fails
// the list with nothing of the earlier pack's requests left.
TEST_F(PackLayers, APackFailingAfterAnotherOnesPreloadRequestsLeavesNothingAndTheCacheGoesOn) {
    cache = std::make_unique<TextureCache>(&direct, &copy, 4, &library);
    std::vector<Record> records;
    for (uint64_t i = 0; i < 40; i++) {
        records.push_back({1000 + i, "p/" + std::to_string(i), "preload"});
        dir.write("good/p/" + std::to_string(i) + ".png", png(4));
    }
    dir.write("good/qeld.json", database(records));
    dir.write("bad/qeld.json", database({{H, "loop"}}));
    fs::create_symlink("loop.png", dir.path() / "bad/loop.png"); // listing it fails with a loop
    // The second round starts with the 40 textures of the first round's load, so the failing list
    // has to clear those as well as its own requests.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "nothing loaded before" : "after a load");
        std::string err;
        EXPECT_FALSE(load({"good", "bad"}, &err));
        EXPECT_EQ(err.rfind("Failed to load texture pack " + (dir.path() / "bad").string() + ": ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
        EXPECT_TRUE(cache->pendingStreamRequests().empty());
        // Two sizes are added because both must be 0: no image recorded and no layer kept.
        EXPECT_EQ(map([](ReplacementMap& m) { return m.loadedTextures.size() + m.fileSystems.size(); }), 0u);
        // Only the previous load's textures live on, waiting in the delete list.
        const size_t waiting = cache->withTextureTable([](TextureTable& table) { return table.deleteList.size(); });
        EXPECT_EQ(size_t(device.live.textures), waiting) << "a withdrawn request left its texture";
        ASSERT_TRUE(load({"good"}));
        EXPECT_EQ(map([](ReplacementMap& m) { return m.loadedTextures.size(); }), 40u);
    }
}

TEST_F(PackLayers, AnUnreadableSubFolderFailsTheLoadNamingIt) {
    // Permission bits do not stop root, so the folder could be listed and there would be no error
    // to test.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    dir.write("pack/qeld.json", database({{H, "a"}}));
    // The database does not name this folder; listing the pack is enough to run into it, and one
    // folder that cannot be read fails the whole load.
    dir.write("pack/locked/a.png", png(4));
    ASSERT_EQ(chmod((dir.path() / "pack/locked").c_str(), 0), 0);
    std::string err;
    EXPECT_FALSE(load({"pack"}, &err));
    // The permissions come back before the checks, so the folder can be listed and removed again
    // whatever they find.
    chmod((dir.path() / "pack/locked").c_str(), 0755);
    EXPECT_NE(err.find((dir.path() / "pack/locked").string()), std::string::npos) << err;
    EXPECT_EQ(map([](ReplacementMap& m) { return m.fileSystems.size(); }), 0u);
}

} // namespace
