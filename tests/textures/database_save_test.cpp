// Editing and saving the database of a loaded pack folder, and the manual replacement of a texture.
#include "cache_fixture.h"
#include "eventually.h"
#include "kill_loop.h"
#include "zip_writer.h"

#include <qeld/textures/database_file.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace QELD;
using QELD::test::Bytes;
using QELD::test::TempDir;
using QELD::test::TextureCacheTest;
namespace fs = std::filesystem;

// The hash of the first record of kDatabase, which stores it as 16 hexadecimal digits.
constexpr uint64_t H = 0xabc;

// Two records: one with a path, given without extension, and one with an empty path. The default
// shift is "none", unlike the Half that the cache reports when no editable folder is loaded, so
// the two states can be told apart.
const std::string kDatabase = R"({"configuration": {"defaultShift": "none", "defaultOperation": "stall"},
    "textures": [{"path": "img", "hashes": {"qeld": "0000000000000abc"}},
                 {"path": "", "hashes": {"qeld": "00000000000000ff"}}]})";

// A file that cannot be opened reads as an empty string, so callers compare the content or check
// for emptiness.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sorted, as directory_iterator gives no fixed order. A subfolder appears by name, without its
// files.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes png(uint32_t side) { return test::makePNG(side, side, test::patternPixels(side, side)); }

class PackEditing : public TextureCacheTest {
protected:
    bool loadFolder(const std::string& name) {
        return cache->loadReplacementDirectory({dir.path() / name, name, {}});
    }
    template <typename F> bool waitFor(F condition) { return velkor::test::eventually(condition); }
    // Returns a snapshot by value; later edits do not show in it, so tests call it again after a
    // change.
    ReplacementDatabase database() {
        return cache->withTextureTable([](TextureTable& t) { return t.replacementMap.database; });
    }

    TempDir dir;
};

TEST_F(PackEditing, SavingKeepsThePreviousFileAsOld) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> before; // file, content
        std::vector<std::string> after;
        std::string old; // content of "qeld.json.old"
    };
    // The cases follow the old copy: with no previous file none is made, a previous file becomes
    // it, and an existing old copy holding "older" is overwritten by the previous file. The full
    // folder listing also shows that no intermediate file stays behind.
    const Case cases[] = {
        {"no previous file", {{"img.png", "x"}}, {"img.png", "qeld.json"}, ""},
        {"a previous file", {{"qeld.json", kDatabase}}, {"qeld.json", "qeld.json.old"}, kDatabase},
        {"an older old file", {{"qeld.json", kDatabase}, {"qeld.json.old", "older"}}, {"qeld.json", "qeld.json.old"},
         kDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty folder, or the files of the preceding case would appear in the
        // listing.
        fs::remove_all(dir.path() / "pack");
        for (const auto& [file, content] : c.before) dir.write("pack/" + file, content);
        ASSERT_TRUE(loadFolder("pack"));
        ASSERT_TRUE(cache->saveReplacementDatabase());
        EXPECT_EQ(filesIn(dir.path() / "pack"), c.after);
        const std::string saved = read(dir.path() / "pack/qeld.json");
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved.back(), '\n');
        EXPECT_EQ(ReplacementDatabase(nlohmann::json::parse(saved)).textures.size(), c.old.empty() ? 0u : 2u);
        if (!c.old.empty()) {
            EXPECT_EQ(read(dir.path() / "pack/qeld.json.old"), c.old);
        }
    }
}

TEST_F(PackEditing, AFailedRenameLeavesTheOldDatabaseWhole) {
    dir.write("pack/qeld.json", kDatabase);
    // The members not set here keep their defaults, so the steps before the last rename really
    // happen on disk.
    DatabaseFileOperations failing;
    // Only the rename onto "qeld.json" fails, as a full disk or a crash would leave it.
    failing.rename = [](const fs::path& from, const fs::path& to, std::error_code& error) {
        if (to.filename() == "qeld.json") {
            error = std::make_error_code(std::errc::io_error);
        } else {
            fs::rename(from, to, error);
        }
    };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(replaceDatabaseFile(dir.path() / "pack", [](std::ostream& out) { return bool(out << "{}\n"); },
                                     failing));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("rename"), std::string::npos) << err;
    // The database must still be under its own name although the step that makes "qeld.json.old"
    // has already run, so that step cannot simply move the file away.
    EXPECT_EQ(read(dir.path() / "pack/qeld.json"), kDatabase);
    EXPECT_FALSE(fs::exists(dir.path() / "pack/qeld.json.new"));
    // A writer that fails changes nothing at all.
    EXPECT_FALSE(replaceDatabaseFile(dir.path() / "pack", [](std::ostream&) { return false; }));
    // The old copy comes from the first, interrupted save; the second call, whose writer reports
    // failure, leaves both files as they were.
    EXPECT_EQ(filesIn(dir.path() / "pack"), (std::vector<std::string>{"qeld.json", "qeld.json.old"}));
    EXPECT_EQ(read(dir.path() / "pack/qeld.json"), kDatabase);
}

TEST(PackDatabaseFile, AKillDuringASaveLeavesTheDatabaseAndItsOldCopyWhole) {
    TempDir dir;
    fs::create_directories(dir.path() / "pack");
    constexpr size_t size = size_t(1) << 20;
    // The loop gets the save itself, the paths of the database and its old copy, and the size of a
    // whole version (1 MiB), so a partly written file can be told from a complete one.
    const velkor::test::KillLoopFigures figures = velkor::test::run_kill_loop(
        [&](uint64_t version) {
            return replaceDatabaseFile(dir.path() / "pack", [&](std::ostream& out) {
                return bool(out << velkor::test::versioned_content(version, size));
            });
        },
        dir.path() / "pack/qeld.json", dir.path() / "pack/qeld.json.old", size, 100);
    EXPECT_EQ(figures.kills, 100);
}

TEST_F(PackEditing, AZipOrTwoFoldersCannotBeEdited) {
    dir.write("a/qeld.json", kDatabase);
    dir.write("b/qeld.json", kDatabase);
    dir.write("b/img.png", png(4));
    dir.write("z.qdz", velkor::zip::test::writeTestZip({{.name = "qeld.json", .data = velkor::zip::test::bytesOf(kDatabase)},
                                                         {.name = "img.png", .data = png(4)}}));
    const std::vector<std::vector<ReplacementDirectory>> lists = {
        {{dir.path() / "z.qdz", "z", {}}},
        {{dir.path() / "a", "a", {}}, {dir.path() / "b", "b", {}}},
    };
    for (const auto& list : lists) {
        ASSERT_TRUE(cache->loadReplacementDirectories(list));
        EXPECT_FALSE(cache->saveReplacementDatabase());
        cache->setReplacementDefaultShift(ReplacementShift::None);
        // The packs say "none" in their files, yet the database open to editing stays at Half with
        // no records. Setting None and still reading Half thus shows that the call had no effect.
        EXPECT_EQ(database().configuration.defaultShift, ReplacementShift::Half) << "unchanged";
        EXPECT_TRUE(database().textures.empty());
        // The image exists in the archive and in folder b, so the refusal is not for want of a
        // file.
        EXPECT_FALSE(cache->addReplacement(H, "img.png", ReplacementShift::None));
    }
    EXPECT_EQ(filesIn(dir.path() / "a"), (std::vector<std::string>{"qeld.json"}));
    EXPECT_EQ(filesIn(dir.path() / "b"), (std::vector<std::string>{"img.png", "qeld.json"}));
}

TEST_F(PackEditing, ADefaultShiftChangeRematchesTheSlots) {
    dir.write("pack/qeld.json", kDatabase);
    dir.write("pack/img.png", png(8));
    ASSERT_TRUE(queue(H, 4, 4, Bytes(32, 1), false));
    cache->waitForGPUUploads();
    ASSERT_TRUE(loadFolder("pack"));
    TextureUse use;
    // A replacement may appear some time after the load returns, so the test polls; `use` then
    // holds the answer of the last call, which the next line checks.
    ASSERT_TRUE(waitFor([&] { return cache->useTexture(H, 1, use) && use.hasReplacement; }));
    EXPECT_FALSE(use.shiftedByHalf);
    cache->setReplacementDefaultShift(ReplacementShift::Half);
    EXPECT_TRUE(waitFor([&] { return cache->useTexture(H, 1, use) && use.shiftedByHalf; }));
    // A record's own shift wins over the default.
    cache->setReplacementShift(H, ReplacementShift::None);
    EXPECT_TRUE(waitFor([&] { return cache->useTexture(H, 1, use) && !use.shiftedByHalf; }));
    EXPECT_EQ(database().findTexture(H).shift, ReplacementShift::None);
}

TEST_F(PackEditing, AddReplacementAppliesAFileAndRecordsIt) {
    dir.write("pack/qeld.json", kDatabase);
    dir.write("pack/sub/manual.png", png(16));
    ASSERT_TRUE(queue(0x77, 4, 4, Bytes(32, 1), false));
    cache->waitForGPUUploads();
    ASSERT_TRUE(loadFolder("pack"));
    Bytes damaged = png(16);
    damaged.back() ^= 1; // IEND's CRC
    dir.write("pack/sub/damaged.png", damaged);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cache->addReplacement(0x77, "sub/missing.png", ReplacementShift::None));
    EXPECT_FALSE(cache->addReplacement(0x77, "sub/damaged.png", ReplacementShift::None));
    const std::string pack = (dir.path() / "pack").string();
    // The messages are compared whole and in order. IEND has no data, so it takes 4 + 4 + 4 = 12
    // bytes for length, type and CRC, and as the last chunk it starts at size - 12.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Image sub/missing.png of texture pack " + pack + " is not used: the file is empty or not in the pack.\n"
              "Image sub/damaged.png of texture pack " + pack + " is not used: chunk IEND at offset " +
                  std::to_string(damaged.size() - 12) + " fails its CRC.\n");
    EXPECT_TRUE(database().findTexture(0x77).path.empty()) << "nothing was recorded";
    // The backslash given here becomes a slash in the record.
    ASSERT_TRUE(cache->addReplacement(0x77, "sub\\manual.png", ReplacementShift::Half));
    TextureUse use;
    ASSERT_TRUE(waitFor([&] { return cache->useTexture(0x77, 1, use) && use.hasReplacement; }));
    // 16 replacement texels over 4 original ones on each side.
    EXPECT_EQ(use.scale, (std::array<float, 2>{4.0f, 4.0f}));
    EXPECT_TRUE(use.shiftedByHalf);
    const ReplacementTexture record = database().findTexture(0x77);
    EXPECT_EQ(record.path, "sub/manual.png");
    EXPECT_EQ(record.hashes.qeld, "0000000000000077");
    EXPECT_EQ(record.operation, ReplacementOperation::Auto);
    EXPECT_TRUE(cache->hasReplacement(0x77));
}

TEST_F(PackEditing, RemovingUnusedEntriesKeepsThoseWithAPathOrAFile) {
    dir.write("pack/qeld.json", kDatabase);
    ASSERT_TRUE(loadFolder("pack"));
    ASSERT_EQ(database().textures.size(), 2u);
    // The record for abc stays because its path is "img", though the pack has no such image on
    // disk; the one for ff has an empty path and goes.
    cache->removeUnusedReplacements();
    const ReplacementDatabase after = database();
    ASSERT_EQ(after.textures.size(), 1u);
    EXPECT_EQ(after.textures[0].path, "img");
    EXPECT_EQ(after.findTexture(0xff).hashes.qeld, "") << "the index is rebuilt";
}

TEST_F(PackEditing, PoolStatisticsText) {
    // 3 * 1024 * 1024 / 2 is 1,572,864 bytes, printed as 1.5 MB below. 5 * 1024 * 1024 / 4 is
    // exactly 1.25 MB, which comes out as 1.2 with one decimal.
    cache->setTexturePoolLimit(3 * 1024 * 1024 / 2);
    const TextureCache::MemoryStats stats = cache->getMemoryStats();
    EXPECT_EQ(stats.limit, 3u * 1024 * 1024 / 2);
    EXPECT_EQ(TextureCache::formatMemoryStats({1024 * 1024, 5 * 1024 * 1024 / 4, stats.limit}),
              "Texture Pool Used: 1.0 MB\nTexture Pool Cached: 1.2 MB\nTexture Pool Limit: 1.5 MB\n");
    // The time goes in as microseconds: 2500 is 2.5 ms, printed with six decimals.
    EXPECT_EQ(TextureCache::formatAverageStreamTime(2500), "Average Texture Stream: 2.500000ms\n");
    EXPECT_EQ(cache->getAverageStreamTime(), 0u) << "no file read yet";
}

} // namespace
