// The fuzz entries on deterministic mutations of sound inputs: none may crash (run under ASan too).
#include "pack_fixtures.h"
#include "textures_fuzz.h"
#include "zip_fuzz.h"
#include "fuzz_seeds.h"

#include "fake_render.h"
#include <qeld/textures/texture_cache.h>

#include <gtest/gtest.h>

namespace {

using QELD::test::appendLowMipRecord;
using QELD::test::Bytes;
using QELD::test::makeDDS;

// Runs the sound input first, then 3000 mutations of it. The fixed generator seed repeats the same
// mutations on each run, so a crash can be reproduced. There is nothing to expect here, since a
// broken entry ends the program.
void runMutations(int (*entry)(const uint8_t*, size_t), const Bytes& seed, uint32_t rngSeed) {
    entry(seed.data(), seed.size());
    for (const Bytes& mutation : velkorFuzzMutations(seed, 3000, rngSeed)) {
        entry(mutation.data(), mutation.size());
    }
}

TEST(TextureFuzzEntries, SurviveMutatedDDSFiles) {
    // The 56 bytes are a full BC1 mip chain: 32 for 8x8, then 8 each for 4x4, 2x2 and 1x1. The
    // second input takes the extended header and sizes that are not multiples of four, so that
    // both header forms get mutated.
    runMutations(velkorFuzzDDS, makeDDS({.width = 8, .height = 8, .mipCount = 4, .data = Bytes(56, 7)}), 1);
    runMutations(velkorFuzzDDS,
                 makeDDS({.width = 6, .height = 3, .mipCount = 2, .extended = true, .dxgiFormat = 28, .data = Bytes(96, 9)}),
                 2);
}

TEST(TextureFuzzEntries, SurviveMutatedLowMipCaches) {
    Bytes file;
    // The three records differ on purpose: one with two mips and a backslash in its path, one
    // without mips whose path is the entry already put in the map by velkorFuzzLowMipCache, and
    // one after it that is reached only if the reader stays in step.
    appendLowMipRecord(file, {.width = 8, .height = 8, .mipSizes = {32, 8}, .rowPitches = {16, 8}, .path = "a\\b"});
    appendLowMipRecord(file, {.width = 4, .height = 4, .format = 28, .mipSizes = {}, .rowPitches = {}, .path = "known"});
    appendLowMipRecord(file, {.width = 2, .height = 2, .format = 28, .mipSizes = {16}, .rowPitches = {8}, .path = "c"});
    runMutations(velkorFuzzLowMipCache, file, 3);
}

TEST(TextureFuzzEntries, SurviveMutatedDatabases) {
    // The path a/b and the two hashes correspond to names in the fuzz entry's in-memory file
    // system, so that resolving has files to find and does not end at once.
    const std::string text = R"({"configuration":{"configurationVersion":3,"autoPath":"rice","hashVersion":5},
        "textures":[{"path":"a/b","hashes":{"qeld":"0123456789abcdef","rice":"12ab#3#1"},"operation":"stall"},
                    {"hashes":{"qeldv1":"ff"}}],
        "operationFilters":[{"wildcard":"a/*","operation":"preload"}],"shiftFilters":[{"wildcard":"*?*","shift":"none"}],
        "extraFiles":["x"]})";
    runMutations(velkorFuzzDatabase, Bytes(text.begin(), text.end()), 4);
}

// Why each seed of the folder gives no texture, empty for one that gives one.
std::vector<std::string> seedProblems(const std::filesystem::path& seeds) {
    std::vector<std::string> problems;
    // Every seed gets a new device, list and slot, so one result cannot depend on the seed before
    // it.
    for (const std::vector<uint8_t>& seed : velkor::test::read_fuzz_seeds(seeds)) {
        QELD::test::FakeDevice device;
        QELD::test::FakeCommandList list(&device.log);
        std::unique_ptr<vlarn::RenderBuffer> slot;
        std::string problem;
        if (QELD::TextureCache::loadTextureFromBytes(&device, &list, seed, slot, nullptr, nullptr, &problem) == nullptr) {
            // An empty string means success in this list, so a refusal that gave no reason needs a
            // text of its own.
            problems.push_back(problem.empty() ? "refused without a reason" : problem);
        } else {
            problems.emplace_back();
        }
    }
    return problems;
}

TEST(TextureFuzzEntries, SeedPNGImagesGiveTexturesAndMutationsEndCleanly) {
    const std::filesystem::path seeds = TEXTURE_FUZZ_SEEDS "/png";
    for (const std::string& problem : seedProblems(seeds)) {
        EXPECT_EQ(problem, "");
    }
    velkor::test::run_fuzz_seeds(velkorFuzzPNG, seeds, 2000, 5);
}

// The seeds that must be refused: each gives no texture and a reason, and so do mutations of it.
TEST(TextureFuzzEntries, RefusedPNGSeedsGiveNoTextureAndMutationsEndCleanly) {
    const std::filesystem::path seeds = TEXTURE_FUZZ_SEEDS "/png_refused";
    for (const std::string& problem : seedProblems(seeds)) {
        EXPECT_NE(problem, "");
    }
    velkor::test::run_fuzz_seeds(velkorFuzzPNG, seeds, 500, 6);
}

TEST(TextureFuzzEntries, APNGWhoseChunkClaimsMoreThanTheFileHoldsIsRefusedUndecoded) {
    // Needs at least one seed in the folder, and one that loads, as checked below before it is
    // changed.
    std::vector<uint8_t> png = velkor::test::read_fuzz_seeds(TEXTURE_FUZZ_SEEDS "/png").front();
    // The signature and the header chunk take 8 + 25 = 33 bytes, and the next chunk's length and
    // type end at 41.
    ASSERT_GT(png.size(), 41u);
    QELD::test::FakeDevice device;
    QELD::test::FakeCommandList list(&device.log);
    std::unique_ptr<vlarn::RenderBuffer> slot;
    // The unchanged file must load first; otherwise the refusal below could have another cause
    // than the altered length.
    ASSERT_NE(QELD::TextureCache::loadTextureFromBytes(&device, &list, png, slot), nullptr);
    // The chunk after the header (at byte 33) claims 1 GiB.
    png[33] = 0x40;
    EXPECT_EQ(QELD::TextureCache::loadTextureFromBytes(&device, &list, png, slot), nullptr);
    // The texture of the first load was a temporary and is already destroyed, so a count of 0
    // shows that the refused load left none.
    EXPECT_EQ(device.live.textures, 0);
}

} // namespace
