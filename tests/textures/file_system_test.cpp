/*
 * Checks the two sources a texture pack is read from, a zip archive and a folder, and
 * readPackImage, which reads an image through either. The tests build real archives and folders in
 * a temporary directory and use them through the common FileSystem calls: iterate, canonical path,
 * size, load. Both sources report paths relative to the pack's root and refuse ones that lead out
 * of it. A load that cannot deliver the data returns false. They differ on names: the archive
 * compares them exactly, while the folder ignores case and answers with the spelling on disk.
 */
#include "pack_fixtures.h"
#include "zip_writer.h"

#include <qeld/textures/file_system.h>
#include <qeld/textures/png.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <set>

namespace {

using namespace QELD;
using QELD::test::Bytes;
using QELD::test::TempDir;
using velkor::zip::test::bytesOf;
using velkor::zip::test::sampleBytes;
using velkor::zip::test::TestZipEntry;
using velkor::zip::test::writeTestZip;
namespace fs = std::filesystem;

std::vector<std::string> listed(FileSystem& fileSystem) {
    std::vector<std::string> names;
    for (FileSystemIterator it = fileSystem.begin(), end = fileSystem.end(); it != end; ++it) {
        names.push_back(*it);
    }
    return names;
}

// Writes the archive as pack.qdz in `dir`, replacing one made before; the result is null when it
// cannot be opened, which the tests check before use.
std::unique_ptr<FileSystemZip> zipOf(const TempDir& dir, const std::vector<TestZipEntry>& entries,
                                     const std::string& basePath = {}) {
    dir.write("pack.qdz", writeTestZip(entries));
    return FileSystemZip::create(dir.path() / "pack.qdz", basePath);
}

TEST(FileSystemZip, ListsThePackUnderItsBasePath) {
    TempDir dir;
    // The base path matches whole folder names, so "packed/" is not under "pack", and c.dds at the
    // top is not either. Backslashes count as separators. Method 8 is deflate and can be read; 14
    // cannot, so odd.bin is treated as absent.
    auto zip = zipOf(dir,
                     {{.name = "pack/a.dds", .data = bytesOf("a")},
                      {.name = "pack\\sub\\b.png", .data = bytesOf("b"), .method = 8},
                      {.name = "packed/b.dds", .data = bytesOf("x")},
                      {.name = "c.dds", .data = bytesOf("c")},
                      {.name = "pack/odd.bin", .data = bytesOf("o"), .method = 14}},
                     "pack");
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(listed(*zip), (std::vector<std::string>{"a.dds", "sub/b.png"}));
    EXPECT_TRUE(zip->exists("sub/b.png"));
    EXPECT_FALSE(zip->exists("odd.bin")) << "unsupported method";
    EXPECT_EQ(zip->getSize("odd.bin"), 0u);
    EXPECT_FALSE(zip->exists("c.dds"));
    EXPECT_FALSE(zip->exists("A.dds")) << "archives compare names exactly";
    Bytes out(1);
    EXPECT_TRUE(zip->load("sub/b.png", out.data(), out.size()));
    EXPECT_EQ(out, bytesOf("b"));
    // This is the reader's own number for the compression, not the zip method, which was 8.
    EXPECT_EQ(zip->findEntry("sub/b.png")->compression, 1);
}

TEST(FileSystemZip, LoadFailsInsteadOfReturningStaleBytes) {
    TempDir dir;
    const Bytes data = sampleBytes(1000, 1);
    auto zip = zipOf(dir, {{.name = "ok.dds", .data = data, .method = 93},
                           {.name = "short.dds", .data = data, .method = 93, .declaredUncompressedSize = 1001},
                           {.name = "deflate-short.dds", .data = data, .method = 8, .declaredUncompressedSize = 1001}});
    ASSERT_NE(zip, nullptr);
    // One byte longer than the data, so the members that declare 1001 bytes fail because their
    // data ends early and not for lack of room.
    Bytes out(1001, 0xEE);
    EXPECT_FALSE(zip->load("ok.dds", out.data(), 999)) << "destination one byte short";
    EXPECT_EQ(out[0], 0xEE) << "nothing read";
    EXPECT_TRUE(zip->load("ok.dds", out.data(), 1000));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    EXPECT_FALSE(zip->load("short.dds", out.data(), out.size()));
    EXPECT_FALSE(zip->load("deflate-short.dds", out.data(), out.size()));
    EXPECT_FALSE(zip->load("missing.dds", out.data(), out.size()));
}

// A member whose data fails its checksum does not load, with the reader's reason; its good twin
// loads. Members under the base path that the archive holds damaged or encrypted are named.
TEST(FileSystemZip, DamagedMembersFailToLoadAndAreNamed) {
    TempDir dir;
    const Bytes data = sampleBytes(1000, 2);
    Bytes changed = data;
    // One bit differs. The changed bytes are stored, deflated and zstd-packed correctly under the
    // checksum of the unchanged ones, so unpacking works and the checksum alone catches it.
    changed[500] ^= 4;
    // short.dds declares 10 bytes for 1000, and secret.dds has flag bit 0 set, which marks
    // encryption in a zip. q/outside.dds has the same damage as short.dds but lies outside the
    // base path, so leftOutFiles() does not name it.
    auto zip = zipOf(dir,
                     {{.name = "p/stored.dds", .data = data, .rawPayload = changed},
                      {.name = "p/deflated.dds", .data = data, .method = 8, .rawPayload = velkor::zip::test::rawDeflate(changed)},
                      {.name = "p/zstd.dds", .data = data, .method = 93, .rawPayload = velkor::zip::test::zstdFrame(changed)},
                      {.name = "p/twin.dds", .data = data, .method = 8},
                      {.name = "p/short.dds", .data = data, .declaredUncompressedSize = 10},
                      {.name = "p/secret.dds", .data = data, .flags = 1},
                      {.name = "q/outside.dds", .data = data, .declaredUncompressedSize = 10}},
                     "p");
    ASSERT_NE(zip, nullptr);
    Bytes out(1000);
    for (const char* name : {"stored.dds", "deflated.dds", "zstd.dds"}) {
        std::string problem;
        EXPECT_FALSE(zip->load(name, out.data(), out.size(), &problem)) << name;
        EXPECT_EQ(problem, "the entry data does not match its checksum") << name;
    }
    EXPECT_TRUE(zip->load("twin.dds", out.data(), out.size()));
    EXPECT_EQ(out, data);
    std::vector<uint8_t> all;
    std::string problem;
    // A damaged member is left out of the pack, so loading it reports an absent file; the damage
    // itself is told by leftOutFiles().
    EXPECT_FALSE(zip->loadAll("short.dds", all, &problem));
    EXPECT_EQ(problem, "the file is not in the pack");
    const std::string archive = (dir.path() / "pack.qdz").string();
    EXPECT_EQ(zip->leftOutFiles(),
              (std::vector<std::string>{
                  "p/short.dds in archive " + archive + " is damaged (the entry data does not match its declared size)",
                  "p/secret.dds in archive " + archive + " is encrypted"}));
    EXPECT_EQ(zip->location(), archive);
}

TEST(FileSystemZip, CanonicalFormsStayInsideThePack) {
    TempDir dir;
    auto zip = zipOf(dir, {{.name = "a.dds", .data = bytesOf("a")}});
    ASSERT_NE(zip, nullptr);
    // An archive answers for a missing file with the path as given, where a folder answers with an
    // empty string. In the last case "a/.." is back at the root and the second ".." leaves it.
    EXPECT_EQ(zip->makeCanonical("missing/B.png"), "missing/B.png");
    EXPECT_EQ(zip->makeCanonical("../x"), "");
    EXPECT_EQ(zip->makeCanonical("/etc/hostname"), "");
    EXPECT_EQ(zip->makeCanonical("a/../../x"), "");
}

// An archive that does not open says why, in words of the archive or of the system, and prints
// nothing itself.
TEST(FileSystemZip, ArchivesThatDoNotOpenSayWhy) {
    TempDir dir;
    dir.write("empty.qdz", Bytes{});
    dir.write("text.qdz", std::string("not a zip"));
    Bytes lying = writeTestZip({{.name = "a.dds", .data = bytesOf("a")}});
    // The end record is 22 bytes without a comment and holds the offset at its bytes 16 to 19, so
    // 22 - 16 = 6 from the end is the lowest byte. Flipping its lowest bit moves the offset by
    // one.
    lying[lying.size() - 6] ^= 0x01; // the end record's offset of the central directory
    dir.write("lying.qdz", lying);
    const std::pair<const char*, std::string> cases[] = {
        {"empty.qdz", "not a zip archive"},
        {"text.qdz", "not a zip archive"},
        {"lying.qdz", "the central directory is damaged"},
        {"missing.qdz", std::make_error_code(std::errc::no_such_file_or_directory).message()},
    };
    for (const auto& [name, reason] : cases) {
        std::string problem;
        testing::internal::CaptureStderr();
        EXPECT_EQ(FileSystemZip::create(dir.path() / name, "", &problem), nullptr) << name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
        EXPECT_EQ(problem, reason) << name;
    }
}

TEST(FileSystemDirectory, IteratesRegularFilesOnly) {
    TempDir dir;
    fs::create_directories(dir.path() / "only/dirs");
    // With nothing but folders inside, the walk must be at its end at once instead of stopping at
    // a folder.
    EXPECT_TRUE(FileSystemDirectory(dir.path()).begin() == FileSystemDirectory(dir.path()).end());
    dir.write("a.dds", std::string("a"));
    dir.write("sub/deeper/b.png", std::string("b"));
    FileSystemDirectory directory(dir.path());
    std::vector<std::string> names = listed(directory);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.dds", "sub/deeper/b.png"}));
}

TEST(FileSystemDirectory, FoldsCaseLikeACaseInsensitiveDisk) {
    TempDir dir;
    dir.write("Textures/a.dds", std::string("abc"));
    FileSystemDirectory directory(dir.path());
    EXPECT_TRUE(directory.exists("textures/A.DDS"));
    // Folder and file names are both matched without regard to case, and the result has the
    // spelling found on disk.
    EXPECT_EQ(directory.makeCanonical("textures/A.DDS"), "Textures/a.dds");
    EXPECT_EQ(directory.getSize("TEXTURES/a.dds"), 3u);
    Bytes out(3);
    EXPECT_TRUE(directory.load("textures/a.DDS", out.data(), 3));
    EXPECT_EQ(out, bytesOf("abc"));
    EXPECT_EQ(directory.makeCanonical("textures/missing.dds"), "");
    EXPECT_FALSE(directory.exists("textures/missing.dds"));
    EXPECT_FALSE(directory.exists(""));
}

TEST(FileSystemDirectory, ShortReadsFail) {
    TempDir dir;
    dir.write("a.dds", std::string("abc"));
    FileSystemDirectory directory(dir.path());
    Bytes out(4, 0);
    // The file has 3 bytes; asking for 4 fails, asking for exactly 3 works.
    EXPECT_FALSE(directory.load("a.dds", out.data(), 4));
    EXPECT_TRUE(directory.load("a.dds", out.data(), 3));
    EXPECT_FALSE(directory.load("missing.dds", out.data(), 1));
}

TEST(FileSystemDirectory, RefusesPathsThatLeaveTheRoot) {
    TempDir dir;
    dir.write("outside.dds", std::string("secret"));
    dir.write("pack/inside.dds", std::string("fine"));
    // Three links: to a file outside the pack, to one inside, and from the pack back to its parent
    // folder, which holds the pack itself.
    fs::create_symlink(dir.path() / "outside.dds", dir.path() / "pack/link-out.dds");
    fs::create_symlink("inside.dds", dir.path() / "pack/link-in.dds");
    fs::create_directory_symlink(dir.path(), dir.path() / "pack/up");
    FileSystemDirectory directory(dir.path() / "pack");
    Bytes out(6);
    // The paths leave by "..", by an absolute name, through a file link and through a folder link.
    // One byte is asked for and `out` holds six, so the loads do not fail for lack of room.
    for (const std::string& path : std::vector<std::string>{"../outside.dds", "/etc/hostname", dir.path().string() + "/outside.dds",
                                   "link-out.dds", "up/outside.dds", "sub/../../outside.dds"}) {
        EXPECT_FALSE(directory.exists(path)) << path;
        EXPECT_EQ(directory.getSize(path), 0u) << path;
        EXPECT_FALSE(directory.load(path, out.data(), 1)) << path;
        EXPECT_EQ(directory.makeCanonical(path), "") << path;
    }
    // Where the path ends is what counts: a link inside takes the name of its target, and going up
    // and back into the pack is allowed.
    EXPECT_EQ(directory.makeCanonical("link-in.dds"), "inside.dds");
    EXPECT_EQ(directory.makeCanonical("../pack/inside.dds"), "inside.dds");
    std::vector<std::string> names = listed(directory);
    std::sort(names.begin(), names.end());
    // link-in.dds is listed under its own name. Nothing comes from `up`; following it would lead
    // from the parent into the pack and to `up` again.
    EXPECT_EQ(names, (std::vector<std::string>{"inside.dds", "link-in.dds"}));
}


// A PNG as large as a valid file of its header gets: `text` bytes of tEXt chunks before the
// image, whose rows are stored uncompressed in IDAT chunks of one byte each.
Bytes spreadPNG(uint32_t width, uint32_t height, size_t text) {
    const Bytes plain = test::makePNG(width, height, test::patternPixels(width, height));
    // 33 is 8 bytes of signature plus 25 of IHDR: length 4, type 4, data 13, CRC 4.
    Bytes out(plain.begin(), plain.begin() + 33); // the signature and the 8-bit RGBA header
    constexpr size_t kTextChunk = size_t(1) << 20;
    for (size_t done = 0; done < text; done += kTextChunk) {
        Bytes data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
        data.resize(std::min(kTextChunk, text - done), 'x');
        const Bytes chunk = test::pngChunk("tEXt", data);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    const Bytes pixels = test::patternPixels(width, height);
    Bytes rows;
    for (uint32_t y = 0; y < height; y++) {
        rows.push_back(0); // no filter
        rows.insert(rows.end(), pixels.begin() + std::ptrdiff_t(y) * width * 4,
                    pixels.begin() + std::ptrdiff_t(y + 1) * width * 4);
    }
    // compress2 takes the room in storedSize and puts the number of bytes written there, so the
    // loop below stops at the real end of the data and not at the upper bound.
    Bytes stored(compressBound(uLong(rows.size())));
    uLongf storedSize = uLongf(stored.size());
    EXPECT_EQ(compress2(stored.data(), &storedSize, rows.data(), uLong(rows.size()), Z_NO_COMPRESSION), Z_OK);
    // A data byte costs 13 in the file, 12 of them framing. For 512x256 the rows are 256 * (1 +
    // 2048) = 524,544 bytes, which makes more than 6.8 million.
    for (uLongf i = 0; i < storedSize; i++) {
        const Bytes chunk = test::pngChunk("IDAT", {stored[i]});
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    const Bytes end = test::pngChunk("IEND", {});
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

// A pack image is judged by its first bytes before it is read whole: a member that inflates to
// zeros, or whose header names an image far smaller than the size it declares, is refused
// naming it, and no buffer of the declared size is ever made. Folder and archive alike. A valid
// file is read whatever its text chunks and its framing take.
TEST(PackImages, AreJudgedByTheirHeaderBeforeTheyAreReadWhole) {
    TempDir dir;
    const uint64_t declared = uint64_t(1) << 30;
    const Bytes good = test::makePNG(4, 4, test::patternPixels(4, 4));
    Bytes padded = test::makePNG(1, 1, test::patternPixels(1, 1));
    padded.resize(4096, 0);
    const Bytes dds = test::makeDDS({.width = 4, .height = 4, .data = Bytes(64, 1)});
    // The real content is just `front`, while the member declares 1 GiB, so reading it whole would
    // also fail, but after making the buffer.
    auto lying = [&](const char* name, const Bytes& front) {
        return TestZipEntry{.name = name, .data = front, .method = 8, .declaredUncompressedSize = declared};
    };
    dir.write("pack.qdz", writeTestZip({lying("zeros.png", Bytes(4096, 0)), lying("padded.png", padded),
                                        lying("big.dds", dds), {.name = "good.png", .data = good, .method = 8}}));
    dir.write("folder/padded.png", padded);
    fs::resize_file(dir.path() / "folder/padded.png", declared); // sparse
    dir.write("folder/good.png", good);
    const Bytes text = spreadPNG(4, 4, size_t(5) << 20);
    const Bytes framed = spreadPNG(512, 256, 0);
    dir.write("folder/text.png", text);
    dir.write("folder/framed.png", framed);
    std::unique_ptr<FileSystem> zip = FileSystemZip::create(dir.path() / "pack.qdz");
    ASSERT_NE(zip, nullptr);
    FileSystemDirectory folder(dir.path() / "folder");
    const std::string archive = (dir.path() / "pack.qdz").string();
    const std::string declares = "it declares " + std::to_string(declared) + " bytes, more than ";
    struct Case {
        FileSystem* fileSystem;
        const char* path;
        std::string problem; // empty: read whole
        const Bytes* whole = nullptr; // what it reads as, `good` when none
    };
    const Case cases[] = {
        {zip.get(), "zeros.png", "missing PNG signature"},
        {zip.get(), "padded.png", declares + "a 1x1 image needs"},
        {zip.get(), "big.dds", declares + "a 4x4 image needs"},
        {zip.get(), "good.png", ""},
        // A folder's file has its size, no declared one.
        {&folder, "padded.png", "it is " + std::to_string(declared) + " bytes, more than a 1x1 image needs"},
        {&folder, "good.png", ""},
        {&folder, "text.png", "", &text},
        {&folder, "framed.png", "", &framed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<uint8_t> bytes;
        testing::internal::CaptureStderr();
        const bool read = readPackImage(*c.fileSystem, c.path, bytes);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, c.problem.empty());
        if (c.problem.empty()) {
            // Compared with == inside EXPECT_TRUE, so a mismatch prints the size and not megabytes
            // of content.
            EXPECT_TRUE(bytes == (c.whole != nullptr ? *c.whole : good)) << "read " << bytes.size() << " bytes";
            EXPECT_EQ(err, "");
            PNG::Image image;
            // An empty message means success; this also proves that the two oversized test files
            // are valid PNGs.
            EXPECT_EQ(PNG::decode(bytes.data(), bytes.size(), 16384, image), "");
        } else {
            EXPECT_EQ(err, "Image " + std::string(c.path) + " of texture pack " + c.fileSystem->location() +
                               " is not used: " + c.problem + ".\n");
            // Capacity is checked because clear() does not shrink it: a buffer of 1 GiB that was
            // made and then emptied would still show.
            EXPECT_LT(bytes.capacity(), size_t(1) << 20) << "a buffer of the declared size was made";
        }
    }
}

} // namespace
