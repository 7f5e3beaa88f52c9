/*
 * Exercises the zip reader against archives built in memory, often with one chosen defect or
 * variation, and checks both the bytes read and the exact error. Many tests are tables: a row
 * holds the entry or bytes to build and the expected outcome, and a loop opens it, looks entries
 * up and reads them. A few tests go through real files, where a temporary directory, libzip or an
 * injected fault supplies the conditions. Errors come back through out parameters, so some tests
 * start them at a value that the call must replace.
 */
#include "zip_fuzz.h"
#include "zip_writer.h"

#include <velkor/zip/zip_archive.h>

#include "file_faults.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

using namespace velkor::zip;
using namespace velkor::zip::test;
namespace fs = std::filesystem;

// Only a pointer and a length go to the archive, so the tests keep the vector in a local or a
// table row that outlives it. With no options in the call, the default limits apply.
std::unique_ptr<ZipArchive> openBytes(const std::vector<uint8_t>& bytes, ZipError* error = nullptr) {
    return ZipArchive::fromMemory(bytes.data(), bytes.size(), error);
}

// Joins lookup and read into one result. The error pointer is written on both paths and must not
// be null; a missing name gives NotFound, otherwise it carries what readAll returned. The vector
// comes back as readAll left it even after a failure, so a test that expects it empty also checks
// that no partial data stays behind.
std::vector<uint8_t> readEntry(const ZipArchive& archive, const std::string& name, ZipError* error) {
    const ZipEntry* entry = archive.find(name);
    if (entry == nullptr) {
        *error = ZipError::NotFound;
        return {};
    }
    std::vector<uint8_t> out;
    *error = archive.readAll(*entry, out);
    return out;
}

// Gives a test its own directory, named by process id and test name so that test processes running
// side by side do not share files. It must be created inside a running test, because
// current_test_info() is null elsewhere. A second one in the same test would get the same path,
// and its constructor would wipe the first one's files.
class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("velkor_zip_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a killed run may have left a directory of this name; starting
        // empty keeps its files out of the test.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// An empty vector still creates the file, which the empty.zip case needs, and an existing file is
// truncated. The stream closes on return, so the file can be opened straight afterwards.
void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(ZipArchive, ReadsEverySupportedMethodByteExact) {
    const std::vector<uint8_t> big = sampleBytes(300000, 1);
    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "zip64" : "plain");
        const auto bytes = writeTestZip({{.name = "stored.bin", .data = big, .method = 0, .zip64 = zip64},
                                         {.name = "deflate.bin", .data = big, .method = 8, .zip64 = zip64},
                                         {.name = "zstd.bin", .data = big, .method = 93, .zip64 = zip64},
                                         {.name = "empty.txt", .data = {}, .method = 8, .zip64 = zip64},
                                         {.name = "empty.bin", .data = {}, .method = 0, .zip64 = zip64}},
                                        {.zip64EndRecord = zip64, .comment = "pack"});
        auto archive = openBytes(bytes);
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(archive->entries().size(), 5u);
        for (const char* name : {"stored.bin", "deflate.bin", "zstd.bin"}) {
            ZipError error;
            EXPECT_EQ(readEntry(*archive, name, &error), big) << name;
            EXPECT_EQ(error, ZipError::None) << name;
        }
        // An empty result alone would prove little, since readEntry also returns an empty vector
        // for a missing name; the None check separates an empty member from a failed read.
        ZipError error;
        for (const char* name : {"empty.txt", "empty.bin"}) {
            EXPECT_TRUE(readEntry(*archive, name, &error).empty());
            EXPECT_EQ(error, ZipError::None) << name;
        }
    }
}

TEST(ZipArchive, ChunkedReaderMatchesWholeRead) {
    const std::vector<uint8_t> data = sampleBytes(70001, 2);
    for (const uint16_t method : {0, 8, 93}) {
        const auto bytes = writeTestZip({{.name = "a", .data = data, .method = method}});
        auto archive = openBytes(bytes);
        ASSERT_NE(archive, nullptr);
        auto reader = archive->openReader(*archive->find("a"));
        ASSERT_NE(reader, nullptr);
        std::vector<uint8_t> out;
        // 70001 bytes make 17 chunks of 4093 with 420 left over, so some read has to return less
        // than a full chunk, and the loop must append n bytes rather than the whole array.
        std::array<uint8_t, 4093> chunk{};
        int64_t n = 0;
        // Zero marks the end and a negative value a failure; both leave the loop, which is why n
        // is checked after it.
        while ((n = reader->read(chunk)) > 0) {
            out.insert(out.end(), chunk.begin(), chunk.begin() + n);
        }
        EXPECT_EQ(n, 0) << zipErrorText(reader->error());
        EXPECT_EQ(out, data) << "method " << method;
    }
}

// Damaged entries: each one is either left out of the index, with its reason, or fails to read;
// none crashes.
TEST(ZipArchive, DamagedEntriesAreAbsentOrFail) {
    const std::vector<uint8_t> data = sampleBytes(5000, 3);
    std::vector<uint8_t> truncatedZstd = zstdFrame(data);
    // The cut is made after compressing, so the stream begins correctly and then stops short,
    // which puts the failure in the decompressor and not in the directory checks.
    truncatedZstd.resize(truncatedZstd.size() / 2);
    std::vector<uint8_t> truncatedDeflate = rawDeflate(data);
    truncatedDeflate.resize(truncatedDeflate.size() / 2);

    using Reason = ZipLeftOut::Reason;
    // One damaged entry and its expected fate. An entry that is listed has to fail on reading with
    // readError; one that is not listed gives NotFound there, and leftOut with leftOutError say
    // what was recorded instead. Both keep their defaults for listed entries and for the
    // directory, which is neither indexed nor reported.
    struct Case {
        const char* what;
        TestZipEntry entry;
        bool listed;
        ZipError readError;
        std::optional<Reason> leftOut = std::nullopt;
        ZipError leftOutError = ZipError::None;
    };
    // What can be disproved without touching the data keeps an entry out of the index: a stored
    // member with 5000 bytes but 4000 declared, or an offset of 1048576 in an archive far smaller
    // than that. What only decompressing can show leaves it listed, so a deflate member declared
    // as 5001 or 4999 bytes is found but fails with SizeMismatch. A bad local signature also
    // appears only at read time.
    const std::vector<Case> cases = {
        {"unsupported method", {.name = "x", .data = data, .method = 12}, false, ZipError::NotFound,
         Reason::UnsupportedMethod, ZipError::UnsupportedMethod},
        {"bad local signature", {.name = "x", .data = data, .localSignature = 0x04034b51}, true, ZipError::BadLocalHeader},
        {"truncated zstd frame", {.name = "x", .data = data, .method = 93, .rawPayload = truncatedZstd}, true,
         ZipError::DecompressFailed},
        {"truncated deflate stream", {.name = "x", .data = data, .method = 8, .rawPayload = truncatedDeflate}, true,
         ZipError::DecompressFailed},
        {"zstd frame shorter than declared", {.name = "x", .data = data, .method = 93, .declaredUncompressedSize = 5001},
         true, ZipError::SizeMismatch},
        {"deflate shorter than declared", {.name = "x", .data = data, .method = 8, .declaredUncompressedSize = 5001},
         true, ZipError::SizeMismatch},
        {"deflate longer than declared", {.name = "x", .data = data, .method = 8, .declaredUncompressedSize = 4999},
         true, ZipError::SizeMismatch},
        {"stored sizes disagree", {.name = "x", .data = data, .declaredUncompressedSize = 4000}, false,
         ZipError::NotFound, Reason::Damaged, ZipError::SizeMismatch},
        {"offset past the end", {.name = "x", .data = data, .declaredOffset = 1u << 20}, false, ZipError::NotFound,
         Reason::Damaged, ZipError::DataOutOfRange},
        {"compressed size past the end", {.name = "x", .data = data, .method = 8, .declaredCompressedSize = 1u << 20},
         false, ZipError::NotFound, Reason::Damaged, ZipError::DataOutOfRange},
        {"malformed extra field",
         {.name = "x", .data = data, .method = 8, .centralExtra = {0x01, 0x00, 0x10, 0x00, 0x01, 0x02}}, false,
         ZipError::NotFound, Reason::Damaged, ZipError::BadExtraField},
        {"declared size 2^40", {.name = "x", .data = data, .method = 8, .declaredUncompressedSize = uint64_t(1) << 40},
         false, ZipError::NotFound, Reason::TooLarge},
        {"encrypted", {.name = "x", .data = data, .flags = 1}, false, ZipError::NotFound, Reason::Encrypted,
         ZipError::Encrypted},
        {"parent directory", {.name = "../x", .data = data}, false, ZipError::NotFound, Reason::UnsafeName},
        {"absolute", {.name = "/x", .data = data}, false, ZipError::NotFound, Reason::UnsafeName},
        {"drive letter", {.name = "C:/x", .data = data}, false, ZipError::NotFound, Reason::UnsafeName},
        {"directory", {.name = "x/", .data = {}}, false, ZipError::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A sound member follows the damaged one in every archive, to show that skipping or
        // failing on one entry does not disturb its neighbour.
        TestZipEntry good{.name = "good", .data = data, .method = 8};
        const auto bytes = writeTestZip({c.entry, good});
        auto archive = openBytes(bytes);
        ASSERT_NE(archive, nullptr);
        const std::string& name = c.entry.name;
        EXPECT_EQ(archive->find(name) != nullptr, c.listed);
        EXPECT_EQ(archive->entries().size(), c.listed ? 2u : 1u);
        ZipError error;
        const auto out = readEntry(*archive, name, &error);
        EXPECT_EQ(error, c.readError) << zipErrorText(error);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(readEntry(*archive, "good", &error), data);
        // Every file entry that is not indexed is kept as left out, with the reason.
        const ZipLeftOut* leftOut = archive->findLeftOut(name);
        // This has to be an ASSERT: the block below dereferences both leftOut and c.leftOut, and
        // agreement here means that either both are set or neither is.
        ASSERT_EQ(leftOut != nullptr, c.leftOut.has_value());
        EXPECT_EQ(archive->leftOut().size(), leftOut != nullptr ? 1u : 0u);
        if (leftOut != nullptr) {
            EXPECT_EQ(leftOut->reason, *c.leftOut);
            EXPECT_EQ(leftOut->error, c.leftOutError) << zipErrorText(leftOut->error);
            const bool tooLarge = c.leftOut == Reason::TooLarge;
            EXPECT_EQ(leftOut->uncompressedSize,
                      tooLarge ? uint64_t(1) << 40 : c.entry.declaredUncompressedSize.value_or(data.size()));
            // openBytes passes no options, so the limit reported for the 2^40 entry is the default
            // maxEntrySize; for the other reasons no limit was involved and it stays 0.
            EXPECT_EQ(leftOut->cap, tooLarge ? ZipOpenOptions().maxEntrySize : 0);
            EXPECT_EQ(leftOut->method, c.entry.method);
        }
    }
}

// Every entry left out is named with its reason.
TEST(ZipArchive, LeftOutEntriesAreDescribed) {
    // The values are positional: name, reason, uncompressed size, error, cap, method. A message
    // adds only what fits its reason: the error text for damage, size and cap for a member that is
    // too large, the method number for an unsupported method.
    const ZipLeftOut damaged{"a/b.png", ZipLeftOut::Reason::Damaged, 10, ZipError::DataOutOfRange};
    const ZipLeftOut encrypted{"c.json", ZipLeftOut::Reason::Encrypted, 10, ZipError::Encrypted};
    const ZipLeftOut unsafe{"../d", ZipLeftOut::Reason::UnsafeName, 10, ZipError::None};
    const ZipLeftOut large{"e.png", ZipLeftOut::Reason::TooLarge, 10000000000, ZipError::None, 1073741824};
    const ZipLeftOut lzma{"f.png", ZipLeftOut::Reason::UnsupportedMethod, 10, ZipError::UnsupportedMethod, 0, 14};
    EXPECT_EQ(describeLeftOut(damaged, "/p/pack.qdz"),
              "a/b.png in archive /p/pack.qdz is damaged (entry data lies outside the archive)");
    EXPECT_EQ(describeLeftOut(encrypted, "/p/pack.qdz"), "c.json in archive /p/pack.qdz is encrypted");
    EXPECT_EQ(describeLeftOut(unsafe, "/p/pack.qdz"), "../d in archive /p/pack.qdz has a name that leads out of the archive");
    EXPECT_EQ(describeLeftOut(large, "/p/pack.qdz"),
              "e.png in archive /p/pack.qdz is 10000000000 bytes, more than the 1073741824 a member of an archive may "
              "hold");
    EXPECT_EQ(describeLeftOut(lzma, "/p/pack.qdz"), "f.png in archive /p/pack.qdz uses an unsupported compression method (14)");
}

// Every read compares the data with its recorded checksum, whole or streamed; the good twin of
// each damaged member reads as before, and so does the member after it.
TEST(ZipArchive, ReadsCompareTheDataWithItsChecksum) {
    const std::vector<uint8_t> data = sampleBytes(5000, 10);
    // Flipping one bit keeps the length at 5000, so the size checks pass and only the checksum can
    // tell the two contents apart.
    std::vector<uint8_t> changed = data;
    changed[1234] ^= 0x20;
    const uint32_t crc = uint32_t(crc32(0, data.data(), uInt(data.size())));
    struct Case {
        const char* what;
        TestZipEntry entry;
        ZipError error;
    };
    // Rows with changed bytes keep the checksum of the original data, so the stream decodes
    // without complaint to the wrong content. crc ^ 1 is certain to differ from the right value,
    // and 1 is wrong for an empty member because the CRC-32 of no bytes is 0. A local extra length
    // of 4 with no such field moves the start of the data by 4 while its size stays, so the read
    // ends in bytes that belong to what follows.
    const Case cases[] = {
        {"stored, a byte changed", {.name = "x", .data = data, .rawPayload = changed}, ZipError::ChecksumMismatch},
        {"deflated, a byte changed", {.name = "x", .data = data, .method = 8, .rawPayload = rawDeflate(changed)},
         ZipError::ChecksumMismatch},
        {"zstd, a byte changed", {.name = "x", .data = data, .method = 93, .rawPayload = zstdFrame(changed)},
         ZipError::ChecksumMismatch},
        {"deflated, another checksum recorded", {.name = "x", .data = data, .method = 8, .declaredCrc = crc ^ 1},
         ZipError::ChecksumMismatch},
        {"empty, another checksum recorded", {.name = "x", .data = {}, .declaredCrc = 1}, ZipError::ChecksumMismatch},
        {"stored, the local header names an extra field it does not hold",
         {.name = "x", .data = data, .declaredLocalExtraLength = 4}, ZipError::ChecksumMismatch},
        {"stored", {.name = "x", .data = data}, ZipError::None},
        {"deflated", {.name = "x", .data = data, .method = 8}, ZipError::None},
        {"zstd", {.name = "x", .data = data, .method = 93}, ZipError::None},
        {"empty", {.name = "x", .data = {}}, ZipError::None},
    };
    const std::vector<uint8_t> after = sampleBytes(300, 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = writeTestZip({c.entry, {.name = "after", .data = after, .method = 8}});
        auto archive = openBytes(bytes);
        ASSERT_NE(archive, nullptr);
        ZipError error;
        const std::vector<uint8_t> whole = readEntry(*archive, "x", &error);
        EXPECT_EQ(error, c.error) << zipErrorText(error);
        EXPECT_EQ(whole, c.error == ZipError::None ? c.entry.data : std::vector<uint8_t>());

        auto reader = archive->openReader(*archive->find("x"));
        ASSERT_NE(reader, nullptr);
        std::array<uint8_t, 1000> chunk{};
        int64_t n = 0;
        // The reader can only judge the checksum after the last byte, so chunks may arrive before
        // the mismatch shows as -1; the loop drains them, and the result that ended it is checked
        // below.
        while ((n = reader->read(chunk)) > 0) {
        }
        EXPECT_EQ(n, c.error == ZipError::None ? 0 : -1);
        EXPECT_EQ(reader->error(), c.error) << zipErrorText(reader->error());
        EXPECT_EQ(reader->read(chunk), c.error == ZipError::None ? 0 : -1) << "the end stays where it was";
        EXPECT_EQ(readEntry(*archive, "after", &error), after);
    }
    EXPECT_STREQ(zipErrorText(ZipError::ChecksumMismatch), "the entry data does not match its checksum");
}

// The central directory is read to the end its end record gives: headers past the count, or
// bytes a header does not account for, refuse the archive; a signature record may end it.
TEST(ZipArchive, TheWholeCentralDirectoryIsRead) {
    const std::vector<TestZipEntry> entries = {{.name = "a", .data = bytesOf("first")},
                                               {.name = "b", .data = bytesOf("second"), .method = 8},
                                               {.name = "c", .data = bytesOf("third")}};
    std::vector<TestZipEntry> shortComment = entries;
    // The text has 8 bytes and 4 are declared, so 4 bytes remain between the final header and the
    // end record. Using the last entry means no following header is misplaced; only a check that
    // the directory is used up can notice it.
    shortComment[2].comment = "last one";
    shortComment[2].declaredCommentLength = 4;
    std::vector<TestZipEntry> commented = entries;
    commented[1].comment = "middle";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ZipError error;
    };
    const Case cases[] = {
        {"whole", writeTestZip(entries), ZipError::None},
        {"zip64 end record", writeTestZip(entries, {.zip64EndRecord = true}), ZipError::None},
        {"file comments", writeTestZip(commented), ZipError::None},
        {"a signature record after the headers", writeTestZip(entries, {.digitalSignature = bytesOf("sig")}),
         ZipError::None},
        {"count one too low", writeTestZip(entries, {.declaredEntryCount = 2}), ZipError::BadCentralDirectory},
        {"zip64 count one too low", writeTestZip(entries, {.zip64EndRecord = true, .declaredEntryCount = 2}),
         ZipError::BadCentralDirectory},
        {"a file comment longer than its length", writeTestZip(shortComment), ZipError::BadCentralDirectory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Count is not an outcome that a row expects, so the comparison below also proves that a
        // successful open writes None.
        ZipError error = ZipError::Count;
        auto archive = openBytes(c.bytes, &error);
        EXPECT_EQ(error, c.error) << zipErrorText(error);
        EXPECT_EQ(archive != nullptr, c.error == ZipError::None);
        if (archive != nullptr) {
            EXPECT_EQ(archive->entries().size(), 3u);
        }
    }
}

// An end record that does not hold up (one inside the archive comment, or one after what looks
// like a ZIP64 locator) does not hide the archive's own; data before the archive whose offsets
// were not moved stays refused.
TEST(ZipArchive, TheEndRecordThatHoldsUpIsTaken) {
    const std::vector<TestZipEntry> entries = {{.name = "a", .data = bytesOf("outer"), .method = 8},
                                               {.name = "b", .data = sampleBytes(3000, 12)}};
    // These complete archives are put into the comment of the outer one, so a backward search from
    // the end of the file meets their end record first.
    const std::vector<uint8_t> inner = writeTestZip({{.name = "inner", .data = bytesOf("inner")}});
    const std::vector<uint8_t> inner64 =
        writeTestZip({{.name = "inner", .data = bytesOf("inner")}}, {.zip64EndRecord = true});
    std::vector<TestZipEntry> locatorLike = entries;
    // The comment of the last entry lies directly before the end record, which is where a ZIP64
    // locator would stand. The 4 signature bytes and 16 zero bytes make up a locator's full 20
    // bytes.
    locatorLike[1].comment = std::string("PK\x06\x07", 4) + std::string(16, '\0');
    std::vector<uint8_t> trailing = writeTestZip(entries);
    trailing.insert(trailing.end(), 100, 'x');
    std::vector<uint8_t> stub = bytesOf("#!/bin/sh\nexit 0\n");
    const std::vector<uint8_t> plain = writeTestZip(entries);
    // The 17 bytes of script in front push everything back without changing the recorded offsets,
    // so the directory is no longer where the end record says.
    stub.insert(stub.end(), plain.begin(), plain.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ZipError error;
    };
    const Case cases[] = {
        {"a zip in the comment", writeTestZip(entries, {.comment = std::string(inner.begin(), inner.end())}),
         ZipError::None},
        {"a zip64 end in the comment", writeTestZip(entries, {.comment = std::string(inner64.begin(), inner64.end())}),
         ZipError::None},
        {"locator signature before the end record", writeTestZip(locatorLike), ZipError::None},
        {"bytes after the archive", trailing, ZipError::None},
        {"data before the archive", stub, ZipError::BadCentralDirectory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipError error = ZipError::Count;
        auto archive = openBytes(c.bytes, &error);
        EXPECT_EQ(error, c.error) << zipErrorText(error);
        if (c.error != ZipError::None) {
            EXPECT_EQ(archive, nullptr);
            continue;
        }
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(archive->entries().size(), 2u);
        // The inner archive is valid too, so the entry count and the text "outer" are what show
        // which end record was taken.
        EXPECT_EQ(readEntry(*archive, "a", &error), bytesOf("outer"));
        EXPECT_EQ(readEntry(*archive, "b", &error), sampleBytes(3000, 12));
    }
}

// One name that stands for two file entries refuses the archive, naming it: which of the two a
// lookup means cannot be told. Names are the same as the index compares them, byte for byte after
// "\" became "/": names that differ in letter case or by a leading "./" are two names, and a
// directory entry or a name that leads out of the archive (never looked up) names no file.
TEST(ZipArchive, AnArchiveWithARepeatedNameIsRefusedNamingIt) {
    // Each entry holds its own name as data. A flags value of 1 marks it as encrypted, which lets
    // a row build a twin that the index would leave out.
    const auto entry = [](const char* name, uint16_t flags = 0) {
        return TestZipEntry{.name = name, .data = bytesOf(name), .flags = flags};
    };
    struct Case {
        const char* what;
        std::vector<TestZipEntry> entries;
        // The name is given in its converted form, as the message prints it: the row with
        // dir\a.dds and dir/a.dds reports dir/a.dds.
        std::string repeated; // empty: the archive opens
        std::string found = {};
    };
    const std::vector<Case> cases = {
        {"one name twice", {entry("mod.json"), entry("b"), entry("mod.json")}, "mod.json"},
        {"a backslash and a slash", {entry("dir\\a.dds"), entry("dir/a.dds")}, "dir/a.dds"},
        {"a twin the index leaves out", {entry("x", 1), entry("x")}, "x"},
        {"a name that leads out, twice", {entry("../x"), entry("../x"), entry("y")}, "", "y"},
        {"letter case", {entry("a.png"), entry("A.png")}, "", "A.png"},
        {"a leading ./", {entry("./a.png"), entry("a.png")}, "", "a.png"},
        {"a directory twice", {entry("d/"), entry("d/"), entry("d/a")}, "", "d/a"},
        {"a backslash alone", {entry("dir\\a.dds")}, "", "dir/a.dds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipError error = ZipError::None;
        std::string reason;
        const auto bytes = writeTestZip(c.entries);
        auto archive = ZipArchive::fromMemory(bytes.data(), bytes.size(), &error, {}, &reason);
        if (!c.repeated.empty()) {
            EXPECT_EQ(archive, nullptr);
            EXPECT_EQ(error, ZipError::RepeatedName);
            EXPECT_EQ(reason, "the archive has two members named " + c.repeated);
            continue;
        }
        ASSERT_NE(archive, nullptr) << reason;
        EXPECT_NE(archive->find(c.found), nullptr);
        // The index stores the converted name, so an entry written with a backslash is both found
        // and named with a slash.
        EXPECT_EQ(archive->find(c.found)->name, c.found);
    }
    // An archive on disk says the same, and its error's text is the code's.
    TempDir dir;
    writeFile(dir.path() / "twice.zip", writeTestZip(cases[0].entries));
    ZipError error = ZipError::None;
    std::string reason;
    EXPECT_EQ(ZipArchive::open(dir.path() / "twice.zip", &error, {}, nullptr, &reason), nullptr);
    EXPECT_EQ(reason, "the archive has two members named mod.json");
    EXPECT_STREQ(zipErrorText(error), "two members have the same name");
}

TEST(ZipArchive, DestinationMustHoldTheWholeEntry) {
    const auto data = sampleBytes(100, 4);
    const auto bytes = writeTestZip({{.name = "a", .data = data, .method = 8}});
    auto archive = openBytes(bytes);
    ASSERT_NE(archive, nullptr);
    // One byte short of the entry's 100. The 0xAA filling shows that the refusal comes before
    // anything is written: a partial decompression would leave other values in the buffer.
    std::vector<uint8_t> small(99, 0xAA);
    EXPECT_EQ(archive->read(*archive->find("a"), small), ZipError::BufferTooSmall);
    EXPECT_EQ(small, std::vector<uint8_t>(99, 0xAA));
}

TEST(ZipArchive, RejectsWhatIsNotAnArchive) {
    const auto good = writeTestZip({{.name = "a", .data = bytesOf("abc")}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ZipError error;
    };
    std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
    std::vector<uint8_t> badDirectory = good;
    // An end record without a comment takes the last 22 bytes; 16 bytes into it is the directory
    // offset, and 10 bytes into it the total entry count. Both positions would shift if this
    // archive were given a comment.
    badDirectory[good.size() - 22 + 16] = 0xF0; // directory offset past the end record
    std::vector<uint8_t> badCount = good;
    badCount[good.size() - 22 + 10] = 5; // more entries than the directory holds
    const std::vector<Case> cases = {
        {"empty", {}, ZipError::NotAZip},
        {"text", bytesOf("not a zip file at all, just text"), ZipError::NotAZip},
        {"truncated end record", truncated, ZipError::NotAZip},
        {"directory out of range", badDirectory, ZipError::BadCentralDirectory},
        {"entry count too large", badCount, ZipError::BadCentralDirectory},
    };
    for (const Case& c : cases) {
        ZipError error = ZipError::None;
        EXPECT_EQ(openBytes(c.bytes, &error), nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(ZipArchive, ReadsAnArchiveWrittenByLibzip) {
    TempDir dir;
    const fs::path path = dir.path() / "other.zip";
    const std::vector<uint8_t> big = sampleBytes(200000, 5);
    const std::vector<uint8_t> small = bytesOf("hello pack");
    int zipError = 0;
    zip_t* writer = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
    ASSERT_NE(writer, nullptr);
    auto add = [&](const char* name, const std::vector<uint8_t>& data, int32_t method) {
        // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees
        // it and reads it when zip_close writes the archive. Both data vectors must therefore live
        // until then.
        zip_source_t* source = zip_source_buffer(writer, data.data(), data.size(), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(writer, name, source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        ASSERT_EQ(zip_set_file_compression(writer, zip_uint64_t(index), method, 9), 0);
    };
    add("textures/big.dds", big, ZIP_CM_DEFLATE);
    add("small.txt", small, ZIP_CM_STORE);
    ASSERT_GE(zip_dir_add(writer, "empty", ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(writer), 0);

    ZipError error = ZipError::None;
    auto archive = ZipArchive::open(path, &error);
    ASSERT_NE(archive, nullptr) << zipErrorText(error);
    EXPECT_EQ(archive->entries().size(), 2u);
    EXPECT_EQ(readEntry(*archive, "textures/big.dds", &error), big);
    EXPECT_EQ(readEntry(*archive, "small.txt", &error), small);
    EXPECT_EQ(archive->find("textures/big.dds")->crc32, uint32_t(crc32(0, big.data(), uInt(big.size()))));
}

// A file that cannot be mapped gives its reason, silently, and an archive open names it; a FIFO is
// refused at once, never waited on for a writer; an empty file holds no archive.
TEST(MappedFile, SaysWhyAFileCannotBeMapped) {
    TempDir dir;
    writeFile(dir.path() / "empty.zip", {});
    writeFile(dir.path() / "locked.zip", writeTestZip({{.name = "a", .data = sampleBytes(10, 1)}}));
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.zip").c_str(), 0600), 0);
    fs::create_directories(dir.path() / "folder.zip");
    // The suite runs as root: the refusal a user without access meets comes through the seam.
    const velkor::test::FileFaults locked(velkor::platform::FileOperation::Read, EACCES,
                                          [](const fs::path& path) { return path.filename() == "locked.zip"; });
    struct Case {
        const char* name;
        std::errc error; // {} for none
        ZipError zipError;
    };
    // MappedFile::open answers false for empty.zip too, but with a cleared error code, so an empty
    // file is told apart from a system failure and the archive reports NotAZip in place of
    // OpenFailed.
    const Case cases[] = {
        {"missing.zip", std::errc::no_such_file_or_directory, ZipError::OpenFailed},
        {"locked.zip", std::errc::permission_denied, ZipError::OpenFailed},
        {"pipe.zip", std::errc::no_such_device, ZipError::OpenFailed},
        {"folder.zip", std::errc::is_a_directory, ZipError::OpenFailed},
        {"empty.zip", std::errc(), ZipError::NotAZip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path() / c.name;
        testing::internal::CaptureStderr();
        MappedFile file;
        EXPECT_FALSE(file.open(path));
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.error(), c.error == std::errc() ? std::error_code() : std::make_error_code(c.error));
        ZipError error = ZipError::None;
        // Starts at io_error, which no row expects, so the comparison below shows that open
        // replaces it, including with a cleared code for empty.zip.
        std::error_code systemError = std::make_error_code(std::errc::io_error);
        EXPECT_EQ(ZipArchive::open(path, &error, {}, &systemError), nullptr);
        EXPECT_EQ(error, c.zipError) << zipErrorText(error);
        EXPECT_EQ(systemError, file.error());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(ZipArchive, OpensFromDiskAndKeepsTheMapping) {
    TempDir dir;
    const auto data = sampleBytes(1000, 6);
    writeFile(dir.path() / "a.zip", writeTestZip({{.name = "a", .data = data, .method = 93}}));
    auto archive = ZipArchive::open(dir.path() / "a.zip");
    ASSERT_NE(archive, nullptr);
    fs::remove(dir.path() / "a.zip"); // the mapping outlives the name
    ZipError error;
    EXPECT_EQ(readEntry(*archive, "a", &error), data);
}

TEST(ZipArchive, SurvivesMutatedArchives) {
    const auto seed = writeTestZip({{.name = "s", .data = sampleBytes(3000, 7)},
                                    {.name = "d", .data = sampleBytes(3000, 8), .method = 8},
                                    {.name = "z", .data = sampleBytes(3000, 9), .method = 93, .zip64 = true}},
                                   {.zip64EndRecord = true});
    // The fixed seed 17 produces the same 3000 copies on every run, so a failure can be repeated.
    // The loop states no expected result for a copy; it only has to get through all of them.
    for (const auto& mutation : velkorFuzzMutations(seed, 3000, 17)) {
        velkorFuzzZipArchive(mutation.data(), mutation.size());
    }
}

TEST(SafeRelativeName, Table) {
    // Only a whole component of two dots is refused, so a..b/c and ..a pass. a/../b fails although
    // it would resolve to a name inside, and a backslash counts as a separator, so \x is absolute
    // and a\..\b is refused like its slash form.
    const std::pair<const char*, bool> cases[] = {
        {"a/b.dds", true}, {"a..b/c", true}, {"..a", true},    {"", false},       {"/etc/hostname", false},
        {"..", false},     {"a/../b", false}, {"a\\..\\b", false}, {"C:/x", false}, {"\\x", false},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(isSafeRelativeName(name), safe) << name;
    }
}

} // namespace
