/*
 * Checks how a GBI table is chosen for a microcode in RDRAM. The detection tests write a synthetic
 * microcode into an image, make hash rows from prefixes of that same image and let a manager
 * detect it, so their matches need no real microcode. A text row and a data row must both match
 * and share a descriptor; when no row matches, the name in the data segment may choose a family
 * instead. The printed messages are part of the expected behaviour and are collected with
 * captured(). The last test goes through the interpreter, which keeps its table while the
 * addresses stay the same.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "dl_kit.h"

namespace {

using namespace QELD;
using namespace QELD::test;

struct Output {
    std::string out, err;
};

// Calls must not be nested: GoogleTest allows one capture of each stream at a time. Both captures
// end before the return, so later output reaches the log again.
Output captured(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run();
    Output o;
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

// The longest text prefix hashed in these tests, 0x1430 bytes, ends at 0x11430, well before the
// data segment.
constexpr uint32_t kText = 0x10000, kData = 0x20000;
constexpr const char* kNoMatch =
    "Unable to find a matching GBI in the current database. This game is not supported in HLE.\n";

TEST(GBIDatabase, HoldsTheBuildsByFamilyAndItsRowsSortedBySize) {
    const std::vector<GBIDescriptor>& all = builtInGBIDescriptors();
    EXPECT_EQ(all.size(), 111u);
    uint32_t perFamily[kGBIFamilyCount] = {};
    for (const GBIDescriptor& d : all) perFamily[d.family]++;
    // The index is the family number. The counts add up to 111, so a new descriptor changes both
    // this list and the total above.
    const uint32_t expected[kGBIFamilyCount] = {17, 0, 14, 1, 1, 1, 30, 29, 3, 4, 8, 3};
    EXPECT_TRUE(std::equal(std::begin(perFamily), std::end(perFamily), std::begin(expected)));
    EXPECT_EQ(findGBIDescriptor("F3DEX2.fifo 2.08 (POSLIGHT)")->pointLighting, 1);
    // The 0x100 bit is also what the tests below expect of detected names that contain NoN.
    EXPECT_EQ(findGBIDescriptor("F3DEX2.NoN.fifo 2.08H")->flags, 0x1000100u);
    const GBIDatabase& db = builtInGBIDatabase();
    for (const auto* rows : {&db.textRows, &db.dataRows, &db.dataRowsSecond}) {
        // Rows are compared by size alone, so rows of equal size may stand in either order.
        EXPECT_TRUE(std::is_sorted(rows->begin(), rows->end(),
                                   [](const GBIHashRow& a, const GBIHashRow& b) { return a.size < b.size; }));
        for (const GBIHashRow& row : *rows) {
            for (const GBIDescriptor* d : row.descriptors) EXPECT_NE(d, nullptr);
        }
    }
    EXPECT_EQ(db.textRows.size() + db.dataRows.size() + db.dataRowsSecond.size(), 6u);
    EXPECT_EQ(db.textRows[0].hash, 0xCF55FAE288BFE48Dull);
}

// A rig whose database is made from the prefixes of its own synthetic microcode.
struct DetectionRig {
    // The microcode is written at construction, so a test can hash prefixes of the image straight
    // away. The database starts empty, and with no rows added only the name can lead to a table.
    explicit DetectionRig(const std::string& name = {}) : image(1u << 20) {
        writeSyntheticUCode(image, kText, kData, 7, name);
    }
    RDRAMImage image;
    GBIDatabase database;
    // Makes a new manager from the current rows at each call, so a test can change the database
    // between two detections.
    GBI* detect() {
        manager = std::make_unique<GBIManager>(database);
        return manager->detectGBI(image.data(), image.size(), kText, kData);
    }
    // Kept in the rig so that the manager outlives the call that returned a table. The next
    // detect() replaces it, so a table is read before detecting again.
    std::unique_ptr<GBIManager> manager;
};

TEST(Detection, TheLongestMatchingPrefixWinsAndTheLastSharedDescriptorIsChosen) {
    DetectionRig rig;
    const GBIDescriptor* a = descriptor("F3DEX.NoN 1.21");
    const GBIDescriptor* b = descriptor("F3DEX.NoN 1.22");
    const GBIDescriptor* c = descriptor("F3DEX.NoN 1.23 (Variant)");
    const GBIDescriptor* ex2 = descriptor("F3DEX2.fifo 2.08");
    // Given longest first: the manager sorts.
    rig.database.textRows = {rowFromPrefix(rig.image, kText, 0x1430, {a, b, c}),
                             rowFromPrefix(rig.image, kText, 0x1390, {ex2}), {0x1500, 0x1234, {ex2}}};
    // The 0x1430 text row lists a, b, c and this row lists c, a, ex2, which leaves a and c shared.
    // The text row's order decides, so c is chosen. Had the shorter 0x1390 row won, ex2 would be
    // the shared one and the family 7.
    rig.database.dataRows = {rowFromPrefix(rig.image, kData, 0x800, {c, a, ex2})};
    GBI* table = nullptr;
    EXPECT_EQ(captured([&] { table = rig.detect(); }).err, "");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->family, 6u);
    EXPECT_EQ(table->flags, 0x100u);   // c, the last of the text row's that the data row lists
    EXPECT_EQ(table->constant(G_MTX_PUSH), 0x4u);
    EXPECT_EQ(table->handlers[0xB8], GBIHandlers::endDisplayList);
    // The second data group replaces the first's match.
    rig.database.dataRowsSecond = {rowFromPrefix(rig.image, kData, 0x420, {ex2})};
    // Removes the 0x1430 row. The matching text row is then the one of 0x1390 bytes with ex2
    // alone, so the family must change from 6 to 7.
    rig.database.textRows.erase(rig.database.textRows.begin());
    ASSERT_NE(table = rig.detect(), nullptr);
    EXPECT_EQ(table->family, 7u);
    EXPECT_EQ(table->handlers[0xDF], GBIHandlers::endDisplayList);
    EXPECT_EQ(table->constant(G_MTX_PUSH), 0x1u);
}

TEST(Detection, FailuresPrintTheirTextsAndAnUnknownRowItsHash) {
    // This name chooses no family, so the fallback cannot hide the failures provoked below.
    DetectionRig rig("RSP Gfx ucode L3DEX  1.23 Yoshitaka Yasumoto 1999 Nintendo.");
    const GBIDescriptor* ex2 = descriptor("F3DEX2.fifo 2.08");
    const GBIDescriptor* s2 = descriptor("S2DEX2.fifo 2.06");
    const GBIHashRow text = rowFromPrefix(rig.image, kText, 0x1390, {ex2});
    // A text match without a data match is not enough.
    rig.database.textRows = {text};
    Output o = captured([&] { EXPECT_EQ(rig.detect(), nullptr); });
    EXPECT_EQ(o.err, std::string(kNoMatch) +
                         "Detected name in data: RSP Gfx ucode L3DEX  1.23 Yoshitaka Yasumoto 1999 Nintendo.\n");
    // Now both segments match, but the text row lists only ex2 and the data row only s2. This gets
    // its own message, without the detected name.
    rig.database.dataRows = {rowFromPrefix(rig.image, kData, 0x390, {s2})};
    o = captured([&] { EXPECT_EQ(rig.detect(), nullptr); });
    EXPECT_EQ(o.err, "Unable to find a GBI that is shared between the text and data segment. Is the GBI database "
                     "configured incorrectly?\n");
    // A row with the unknown hash makes detection print the real hash of that many bytes. The size
    // is the one hashed for the first row, so the printed value must equal text.hash.
    rig.database.textRows = {{0x1390, kGBIHashUnknown, {ex2}}};
    o = captured([&] { rig.detect(); });
    char line[64];
    // The cast gives the argument the type that the format expects, whichever 64-bit type the hash
    // has on the platform.
    snprintf(line, sizeof(line), "HASH: 0x%016llXULL SIZE: 0x1390\n", static_cast<unsigned long long>(text.hash));
    EXPECT_EQ(o.out, line);
    // Without "RSP" in the data only the first line.
    DetectionRig silent;
    EXPECT_EQ(captured([&] { EXPECT_EQ(silent.detect(), nullptr); }).err, kNoMatch);
}

TEST(Detection, TheDiagnosticsReadTheSizeWordsInsideRDRAMOnly) {
    const std::string name = "RSP Gfx ucode F3DEX       fifo 2.08  Yoshitaka Yasumoto 1999 Nintendo.";
    DetectionRig rig(name);
    // The text size expected below equals this word plus the next halfword plus one: 0x1000 +
    // 0x387 + 1 = 0x1388.
    rig.image.setWord(kData + 0x410, 0x1000);
    rig.image.setWord(kData + 0x414, 0x0387u << 16);   // the halfword at console offset 0x414
    rig.image.setWord(kData + 0x380, 0x0800u << 16);
    GBIManager manager;
    Output o = captured([&] { EXPECT_EQ(manager.printUCodeDiagnostics(rig.image.data(), rig.image.size(), kData), name); });
    EXPECT_EQ(o.err, "Detected name in data: " + name + "\nDetected text size is 0x1388\nEstimated data size is 0x800\n");
    // A segment whose size words would lie past the end prints the name only.
    const uint32_t nearEnd = rig.image.size() - 0x200;
    // Only 0x200 bytes are left from here, so the size words at 0x380 and 0x410 would lie outside
    // the image while the name still fits.
    rig.image.writeConsoleBytes(nearEnd, name + "\n");
    o = captured([&] { manager.printUCodeDiagnostics(rig.image.data(), rig.image.size(), nearEnd); });
    EXPECT_EQ(o.err, "Detected name in data: " + name + "\n");
}

TEST(Detection, TheNameChoosesAFamilyWhenNoRowMatches) {
    struct Case {
        const char* name;
        int family;   // -1: detection fails
        uint32_t flags;
    };
    // Similar names must be told apart. The 2 after the name moves F3DEX from family 6 to 7 and
    // S2DEX from 9 to 10, while F3DZEX and L3DEX without it choose none. The version number does
    // not stand in for it: F3DEX with 2.08 stays in family 6.
    const Case cases[] = {
        {"RSP Gfx ucode F3DZEX.NoN fifo 2.08J Yoshitaka Yasumoto/Kawasedo 1999.", -1, 0},
        {"RSP Gfx ucode F3DZEX2.NoN.fifo 2.08J Yoshitaka Yasumoto 1999", 8, 0x100},
        {"RSP Gfx ucode L3DEX2.fifo 2.08 Yoshitaka Yasumoto 1999 Nintendo.", 11, 0},
        {"RSP Gfx ucode S2DEX2.fifo 2.08 Yoshitaka Yasumoto 1999 Nintendo.", 10, 0},
        {"RSP Gfx ucode S2DEX  1.07 Yoshitaka Yasumoto 1998 Nintendo.", 9, 0},
        {"RSP Gfx ucode F3DEX.NoN.fifo 2.08 Yoshitaka Yasumoto 1999 Nintendo.", 6, 0x100},
        {"RSP Gfx ucode F3DEX2.NoN.fifo 2.08 Yoshitaka Yasumoto 1999 Nintendo.", 7, 0x100},
        {"RSP Gfx ucode F3DLX2.Rej.fifo 2.08 Yoshitaka Yasumoto 1999 Nintendo.", 7, 0},
        {"RSP Gfx ucode F3DLX.Rej   1.23 Yoshitaka Yasumoto 1998 Nintendo.", 6, 0},
        {"RSP Gfx ucode F3DLP.Rej   1.23 Yoshitaka Yasumoto 1998 Nintendo.", 6, 0},
        {"RSP SW Version: 2.0D, 04-01-96", 2, 0},
        {"RSP SW Version: 2.0H, 02-12-97 NoN", 2, 0x100},
        {"RSP Gfx ucode L3DEX  1.23 Yoshitaka Yasumoto 1998 Nintendo.", -1, 0},
        {"RSP Gfx ucode ZSortp 0.33 Yoshitaka Yasumoto Nintendo.", -1, 0},
        {"RSP SW Version: 1.0", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetectionRig rig(c.name);
        GBI* table = nullptr;
        const Output o = captured([&] { table = rig.detect(); });
        const std::string detected = std::string("Detected name in data: ") + c.name + "\n";
        if (c.family < 0) {
            EXPECT_EQ(table, nullptr);
            EXPECT_EQ(o.err, kNoMatch + detected);
            continue;
        }
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->family, uint32_t(c.family));
        EXPECT_EQ(table->flags, c.flags);
        EXPECT_EQ(table->pointLighting, 0);
        char line[80];
        snprintf(line, sizeof(line), "Using GBI family %d, chosen by the name in the data segment.\n", c.family);
        // Only the first and the last line are compared, which leaves room for size lines between
        // them.
        EXPECT_EQ(o.err.substr(0, detected.size()), detected);
        EXPECT_EQ(o.err.substr(o.err.size() - strlen(line)), line);
    }
}

TEST(Detection, ASegmentNearTheEndMatchesOnlyRowsItHolds) {
    DetectionRig rig;
    const uint32_t nearEnd = rig.image.size() - 0x400;
    const GBIDescriptor* ex2 = descriptor("F3DEX2.fifo 2.08");
    // 0x100 words are 0x400 bytes, which fill the image exactly to its end.
    rig.image.writeWords(nearEnd, std::vector<uint32_t>(0x100, 0x01020304));
    rig.database.textRows = {rowFromPrefix(rig.image, kText, 0x1390, {ex2})};
    // The 0x390 row fits into the 0x400 bytes left; the 0x800 row would reach past the end and has
    // to be passed over, not hashed.
    rig.database.dataRows = {rowFromPrefix(rig.image, nearEnd, 0x390, {ex2}), {0x800, 1, {ex2}}};
    GBIManager manager(rig.database);
    EXPECT_NE(manager.detectGBI(rig.image.data(), rig.image.size(), kText, nearEnd), nullptr);
    // A data address past the end must give no table. The capture only keeps the messages out of
    // the log; they are not compared.
    captured([&] { EXPECT_EQ(manager.detectGBI(rig.image.data(), rig.image.size(), kText, rig.image.size() + 64), nullptr); });
}

TEST(Detection, TheSameAddressesDetectOnceWhileTheResetHookRunsEachTime) {
    // The rig takes its database at construction, before its own RDRAM holds anything, so the rows
    // are hashed from this second image. Both images must be written with the same arguments or no
    // row would match.
    RDRAMImage probe(1u << 20);
    writeSyntheticUCode(probe, kText, kData, 3);
    GBIDatabase database;
    const GBIDescriptor* f3d = descriptor("RSP SW Version: 2.0D, 04-01-96 (F3D SDK 2.0E)");
    database.textRows = {rowFromPrefix(probe, kText, 0x1400, {f3d})};
    database.dataRows = {rowFromPrefix(probe, kData, 0x800, {f3d})};
    // An unknown row prints its line at every detection.
    database.textRows.push_back({0x100, kGBIHashUnknown, {f3d}});
    Rig rig(1u << 20, database);
    writeSyntheticUCode(rig.rdram, kText, kData, 3);
    // Static, so that the lambdas below can count without capturing anything; set to zero by hand
    // because statics keep their values when the test is repeated in one process.
    static int hooks[2];
    hooks[0] = hooks[1] = 0;
    Output o = captured([&] {
        // The first task's addresses mask to 0: no detection, no table.
        rig.loadUCode(0x3, 0x5);
        EXPECT_EQ(rig.interpreter->currentGBI, nullptr);
        rig.loadUCode(kText, kData);
    });
    // One line means one detection, although two loads were made.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1);
    GBI* table = rig.interpreter->currentGBI;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->family, 2u);
    // The hooks are replaced after the first detection, so only the two loads that follow are
    // counted.
    table->resetHooks[0] = [](State&) { hooks[0]++; };
    table->resetHooks[1] = [](State&) { hooks[1]++; };
    o = captured([&] {
        // The low bits are masked off, so 0x10007 is the same text address as 0x10000 and the
        // table is kept.
        rig.loadUCode(kText | 0x7, kData);
        rig.interpreter->loadUCodeGBI(kText, kData, false);
    });
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(rig.interpreter->currentGBI, table);
    EXPECT_EQ(hooks[0], 1);
    EXPECT_EQ(hooks[1], 1);
    EXPECT_EQ(rig.state->rsp.matrixPushBit, 0x4u);
    EXPECT_EQ(rig.state->rsp.shadingSmoothBit, 0x200u);
}

} // namespace
