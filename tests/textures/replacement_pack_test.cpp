/*
 * Reads texture packs from folders and archives built in a temporary directory, first through
 * loadReplacementPack and then through the checker program, run as a separate process. The loader
 * tests compare both the resulting pack and the captured stderr, since a pack can load and still
 * report that its database or low-mip cache was refused. The preload test passes a sink and
 * records when paths are requested and withdrawn. The checker tests judge the printed lines and
 * the exit status: 0 for a good pack, 1 when something in it is refused, 2 when no pack is named.
 */
#include "eventually.h"
#include "file_faults.h"
#include "pack_fixtures.h"
#include "zip_writer.h"

#include <qeld/textures/replacement_pack.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace QELD;
using QELD::test::appendLowMipRecord;
using QELD::test::Bytes;
using QELD::test::makeDDS;
using QELD::test::TempDir;
using velkor::zip::test::bytesOf;
using velkor::zip::test::rawDeflate;
using velkor::zip::test::TestZipEntry;
using velkor::zip::test::writeTestZip;
namespace fs = std::filesystem;

// The two textures differ in how they get their settings. ui/button has no extension, is preloaded
// through the filter and takes the default shift; world/rock.dds names its file, streams by
// default and sets its own shift. Other tests edit this text, searching for `b1"` or using its
// length, so a change here can reach them.
const char* kDatabase = R"({"configuration":{"configurationVersion":3,"hashVersion":5,"defaultOperation":"stream"},
    "operationFilters":[{"wildcard":"ui/*","operation":"preload"}],
    "textures":[{"path":"ui/button","hashes":{"qeld":"00000000000000b1"}},
                {"path":"world/rock.dds","hashes":{"qeld":"00000000000000a2"},"shift":"none"}]})";

// 32 bytes are what an 8x8 image needs at 8 bytes for each of its four 4x4 blocks.
Bytes validImage() { return makeDDS({.width = 8, .height = 8, .data = Bytes(32, 1)}); }

// The path is written with a backslash on purpose; the tests look it up as world/rock.dds.
Bytes lowMipCache() {
    Bytes file;
    appendLowMipRecord(file, {.width = 4, .height = 4, .mipSizes = {8}, .rowPitches = {8}, .path = "world\\rock.dds"});
    return file;
}

// The database can be swapped while the images and the low-mip cache stay, so a test can point
// other records at the same files.
void writePack(const TempDir& dir, const std::string& database = kDatabase) {
    dir.write("pack/qeld.json", database);
    dir.write("pack/ui/button.dds", validImage());
    dir.write("pack/world/rock.dds", validImage());
    dir.write("pack/qeld-low-mip-cache.bin", lowMipCache());
}

// `err` is kept even when `ok` is true, because a pack that loads without its database says so
// there and nowhere in the return value.
struct Loaded {
    bool ok;
    std::string err;
    ReplacementPack pack;
};

// The layer index passed is 1, not 0, so that a test can tell an index that was carried into the
// entries from one left at zero. `base` is the folder inside the pack that is taken as its root.
Loaded load(const fs::path& path, const std::string& base = {}) {
    Loaded out;
    testing::internal::CaptureStderr();
    out.ok = loadReplacementPack(path, base, 1, out.pack);
    out.err = testing::internal::GetCapturedStderr();
    return out;
}

TEST(ReplacementPack, LoadsADirectoryPack) {
    TempDir dir;
    writePack(dir);
    Loaded r = load(dir.path() / "pack");
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.pack.isArchive);
    EXPECT_EQ(r.pack.hashVersion, 5u);
    ASSERT_EQ(r.pack.layerMap.size(), 2u);
    EXPECT_EQ(r.pack.layerMap.at(0xb1).relativePath, "ui/button.dds");
    EXPECT_EQ(r.pack.layerMap.at(0xb1).layerIndex, 1u);
    // The streamed texture is in the layer map but not here: only preload paths are requested
    // while the pack is read.
    EXPECT_EQ(r.pack.requestedPaths, (std::set<std::string>{"ui/button.dds"}));
    EXPECT_EQ(r.pack.lowMipTextures.count("world/rock.dds"), 1u);
    EXPECT_EQ(r.pack.lowMipBytes, 8u);
}

// The image outside "inner" has the very name the database asks for and must be ignored, so the
// entry ends in .png, not .dds, and its path leaves out the base. Deflate (8) and Zstandard (93)
// members are mixed. The three bytes "png" will do as an image, since loading a pack does not
// decode its images.
TEST(ReplacementPack, LoadsAnArchiveWithABasePath) {
    TempDir dir;
    dir.write("pack.qdz", writeTestZip({{.name = "inner/qeld.json", .data = bytesOf(kDatabase), .method = 8},
                                        {.name = "inner/ui/button.png", .data = bytesOf("png"), .method = 93},
                                        {.name = "ui/button.dds", .data = validImage()}}));
    Loaded r = load(dir.path() / "pack.qdz", "inner");
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_TRUE(r.pack.isArchive);
    ASSERT_EQ(r.pack.layerMap.size(), 1u);
    EXPECT_EQ(r.pack.layerMap.at(0xb1).relativePath, "ui/button.png");
}

// Failures fall into two groups. If the path cannot be opened as a file system the load returns
// false; if the database or the low-mip cache is bad, the pack loads without that part. In both
// groups the maps must end up empty.
TEST(ReplacementPack, FailuresAndTheirMessages) {
    TempDir dir;
    writePack(dir);
    Bytes archive = writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase)}});
    // The end record of an archive without a comment is 22 bytes long, so cutting 30 takes it away
    // along with the tail of the central directory. Nothing then marks the file as a zip.
    archive.resize(archive.size() - 30);
    dir.write("truncated.qdz", archive);
    dir.write("badjson/qeld.json", std::string("{\"textures\":[{\"path\":5}]}"));
    dir.write("syntax/qeld.json", std::string("{ nope"));
    // The signature differs from the standard 0x04034b50 in its last digit. The central directory
    // is intact, so the archive opens and the error appears when the member is read.
    dir.write("damaged.qdz", writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase), .localSignature = 0x04034b51}}));
    std::string changed = kDatabase;
    // The 1 of "b1" becomes a 2, which leaves the length and the JSON valid. The checksum is the
    // one thing that can tell: without it the pack would load with a hash that is not its own.
    changed[changed.find("b1\"") + 1] = '2'; // one byte of a hash: the database would load as another
    dir.write("changed.qdz", writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase), .method = 8,
                                            .rawPayload = rawDeflate(bytesOf(changed))}}));
    // The member holds 3 bytes and declares 2. The database here is good, but the map stays empty
    // because neither of its textures is in the archive.
    dir.write("member.qdz", writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase)},
                                          {.name = "ui/a.png", .data = bytesOf("png"), .declaredUncompressedSize = 2}}));
    // The named image exists, so it is the version alone that keeps the layer map empty. The pack
    // loader says nothing about it; the line about version 6 comes when the pack is loaded through
    // the texture cache.
    dir.write("future/qeld.json", std::string(R"({"configuration":{"hashVersion":6},"textures":[{"path":"a","hashes":{"qeld":"1"}}]})"));
    dir.write("future/a.dds", validImage());
    dir.write("badlowmip/qeld-low-mip-cache.bin", std::string("LOMC\x09"));
    // A NUL byte would end the parser's input: what comes before it names a texture that is there.
    const std::string nulDatabase = std::string(kDatabase) + std::string("\0junk", 5);
    // Each line names the database it is about: a folder's file by its path, an archive's member
    // by the archive.
    const auto inFolder = [&](const char* pack) { return (dir.path() / pack / "qeld.json").string() + ": "; };
    const auto inArchive = [&](const char* pack) {
        return "qeld.json in archive " + (dir.path() / pack).string() + ": ";
    };
    // The NUL is the first byte after the valid text, so its zero-based offset equals the length
    // of that text.
    const std::string nul = "contains a NUL byte at offset " + std::to_string(std::string(kDatabase).size()) + "\n";
    dir.write("nul/qeld.json", nulDatabase);
    dir.write("nul/ui/button.dds", validImage());
    dir.write("nul.qdz", writeTestZip({{.name = "qeld.json", .data = bytesOf(nulDatabase)},
                                       {.name = "ui/button.dds", .data = validImage()}}));
    dir.write("array/qeld.json", std::string(R"([{"path":"ui/button"}])"));
    // Numbers too large for a double, and bytes that the log line must not carry raw.
    dir.write("huge/qeld.json", std::string(R"({"configuration":{"hashVersion":1e999}})"));
    dir.write("negative.qdz", writeTestZip({{.name = "qeld.json", .data = bytesOf(R"({"textures":[-1e400]})")}}));
    // Twelve characters come before the first raw byte, hence column 13 in the expected message,
    // where the byte appears as the text \xFF.
    dir.write("raw/qeld.json", std::string("{\"textures\":\xff\xfe}"));
    Bytes lying = writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase)}});
    // In the 22-byte end record the offset field starts at byte 16, which is 6 from the end.
    // Flipping its lowest bit moves the directory by one byte, so the end record is found but what
    // it points to does not parse.
    lying[lying.size() - 6] ^= 0x01; // the end record's offset of the central directory
    dir.write("lying.qdz", lying);
    dir.write("locked.qdz", writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase)}}));
    // The fault is injected rather than set through permissions, so it works for root too. The
    // filter limits it to the one archive, which is otherwise good, and the object has to live
    // until the loop below is done.
    const velkor::test::FileFaults locked(velkor::platform::FileOperation::Read, EACCES,
                                          [](const fs::path& path) { return path.filename() == "locked.qdz"; });
    // An archive that cannot be opened gives two lines: the reason, then the general failure. The
    // line count in the loop takes its number from this text.
    const auto cannotOpen = [&](const char* name, const std::string& reason) {
        return "Texture pack " + (dir.path() / name).string() + " cannot be opened: " + reason +
               ".\nFailed to load file system as a pack for replacements.\n";
    };

    struct Case {
        const char* what;
        fs::path path;
        bool ok;
        // A prefix of the expected output. An empty one matches whatever is printed, so for "hash
        // version 6" it is the line count of 0 that proves the load silent.
        std::string messageStart;
    };
    const Case cases[] = {
        {"truncated archive", dir.path() / "truncated.qdz", false, cannotOpen("truncated.qdz", "not a zip archive")},
        {"archive whose end record lies", dir.path() / "lying.qdz", false,
         cannotOpen("lying.qdz", "the central directory is damaged")},
        {"archive that cannot be read", dir.path() / "locked.qdz", false,
         cannotOpen("locked.qdz", std::make_error_code(std::errc::permission_denied).message())},
        {"missing path", dir.path() / "missing", false, "Failed to identify what type of filesystem the path is.\n"},
        {"database of the wrong shape", dir.path() / "badjson", true, inFolder("badjson") + "JSON parsing error: "},
        {"database that is not JSON", dir.path() / "syntax", true, inFolder("syntax") + "JSON parsing error: "},
        {"database with a NUL byte", dir.path() / "nul", true, inFolder("nul") + nul},
        {"archived database with a NUL byte", dir.path() / "nul.qdz", true, inArchive("nul.qdz") + nul},
        {"database that is an array", dir.path() / "array", true,
         inFolder("array") + "an object is expected, the file holds an array\n"},
        {"database with a number too large", dir.path() / "huge", true,
         inFolder("huge") + "JSON parsing error: a number is out of range: '1e999' at line 1, column 37\n"},
        {"archived database with a number too small", dir.path() / "negative.qdz", true,
         inArchive("negative.qdz") + "JSON parsing error: a number is out of range: '-1e400' at line 1, column 19\n"},
        {"database with raw bytes", dir.path() / "raw", true,
         inFolder("raw") +
             "JSON parsing error: parse error at line 1, column 13: syntax error while parsing value - invalid literal; "
         "last read: '\"textures\":\\xFF'\n"},
        {"database that cannot be read", dir.path() / "damaged.qdz", true,
         "Failed to read qeld.json in archive " + (dir.path() / "damaged.qdz").string() + ": bad local file header.\n"},
        {"database with a changed byte", dir.path() / "changed.qdz", true,
         "Failed to read qeld.json in archive " + (dir.path() / "changed.qdz").string() +
             ": the entry data does not match its checksum.\n"},
        {"a member the archive holds damaged", dir.path() / "member.qdz", true,
         "ui/a.png in archive " + (dir.path() / "member.qdz").string() +
             " is damaged (the entry data does not match its declared size).\n"},
        {"hash version 6", dir.path() / "future", true, ""},
        {"bad low-mip cache", dir.path() / "badlowmip", true, "Failed to load low mip cache.\n"},
    };
    for (const Case& c : cases) {
        Loaded r = load(c.path);
        EXPECT_EQ(r.ok, c.ok) << c.what;
        EXPECT_EQ(r.err.rfind(c.messageStart, 0), 0u) << c.what << ": " << r.err;
        // A prefix that stops in the middle of a line has no newline of its own and still stands
        // for one line, hence the minimum of 1. The two-line messages count as 2.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'),
                  c.messageStart.empty() ? 0 : std::max<long>(1, std::count(c.messageStart.begin(), c.messageStart.end(), '\n')))
            << c.what;
        EXPECT_TRUE(r.pack.layerMap.empty()) << c.what;
        EXPECT_TRUE(r.pack.lowMipTextures.empty()) << c.what;
    }
}

// A FIFO, or a folder, named like a pack file is not one: the pack loads without waiting
// for a writer, and neither the database nor the texture is taken from it.
TEST(ReplacementPack, EntriesThatAreNotRegularFilesCountAsAbsent) {
    TempDir dir;
    fs::create_directories(dir.path() / "fifos");
    fs::create_directories(dir.path() / "textures/ui");
    const std::vector<fs::path> fifos = {dir.path() / "fifos/qeld.json", dir.path() / "fifos/qeld-low-mip-cache.bin",
                                         dir.path() / "textures/ui/button.dds"};
    // The database names a FIFO, a folder and a regular file. The regular one is the control: it
    // shows that the other two are passed over one by one and the database is not refused as a
    // whole.
    dir.write("textures/qeld.json", std::string(R"({"textures":[{"path":"ui/button","hashes":{"qeld":"b1"}},
        {"path":"world/rock.dds","hashes":{"qeld":"a2"}},{"path":"good","hashes":{"qeld":"c3"}}]})"));
    dir.write("textures/good.dds", validImage());
    fs::create_directories(dir.path() / "textures/world/rock.dds");
    for (const fs::path& fifo : fifos) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
    }
    // Opening a FIFO for reading blocks until somebody writes to it. The load therefore runs on
    // another thread with a time limit, so a loader that waits is reported as a failure and does
    // not hang the test run.
    auto loadAtOnce = [&](const fs::path& path) {
        auto loading = std::async(std::launch::async, [path] { return load(path); });
        if (loading.wait_for(velkor::test::hang_bound) != std::future_status::ready) {
            ADD_FAILURE() << path << " waits for a writer";
            // After a timeout the blocked reader is let go through whichever FIFO it waits on;
            // without this the get() below would wait with it.
            for (const fs::path& fifo : fifos) {
                // With O_NONBLOCK, opening for writing fails at once when a FIFO has no reader, so
                // the FIFOs nobody waits on give a negative descriptor and are skipped.
                const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); // a waiting reader gets end of file
                if (fd >= 0) close(fd);
            }
        }
        return loading.get();
    };

    Loaded fifo = loadAtOnce(dir.path() / "fifos");
    ASSERT_TRUE(fifo.ok) << fifo.err;
    EXPECT_EQ(fifo.err, "");
    // Absent is different from failed: there is no database, yet neither failure flag is set and
    // nothing is printed.
    EXPECT_FALSE(fifo.pack.database.has_value());
    EXPECT_FALSE(fifo.pack.databaseFailed);
    EXPECT_FALSE(fifo.pack.lowMipCacheFailed);

    Loaded textures = loadAtOnce(dir.path() / "textures");
    ASSERT_TRUE(textures.ok) << textures.err;
    EXPECT_EQ(textures.err, "");
    ASSERT_TRUE(textures.pack.database.has_value());
    EXPECT_EQ(textures.pack.layerMap.count(0xb1), 0u) << "a FIFO";
    EXPECT_EQ(textures.pack.layerMap.count(0xa2), 0u) << "a folder";
    ASSERT_EQ(textures.pack.layerMap.size(), 1u);
    EXPECT_EQ(textures.pack.layerMap.at(0xc3).relativePath, "good.dds");
}

TEST(ReplacementPack, FileSystemErrorsAreCaught) {
    TempDir dir;
    writePack(dir, R"({"textures":[{"path":"loop","hashes":{"qeld":"1"}}]})");
    fs::create_symlink("loop.dds", dir.path() / "pack/loop.dds"); // resolving it fails with a loop
    ReplacementPack pack;
    // A marker value. The load has to leave the caller's pack as it was when it fails, which a
    // pack at its default values could not show.
    pack.hashVersion = 77;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadReplacementPack(dir.path() / "pack", "", 0, pack));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Failed to load texture pack " + (dir.path() / "pack").string() + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(pack.hashVersion, 77u) << "nothing installed";
}

// Preload paths go to the sink as they are found; a pack that fails after one withdraws them
// while its file system still answers, and only then.
TEST(ReplacementPack, PreloadPathsAreHandedOutWhileReadingAndWithdrawnOnAFailure) {
    // Failed means the loader returned false; Raised means the exception thrown by the sink came
    // out of the call to the caller.
    enum class Ends { Loaded, Failed, Raised };
    const struct {
        const char* name;
        bool loopFirst;      // the pack cannot be listed: it fails before any request
        // Compared with the number of requests accepted so far, so 1 lets the first path in and
        // throws on the second.
        size_t sinkFailsAt;  // the request that raises (SIZE_MAX: none)
        Ends ends;
        std::vector<std::string> requested;
        int withdrawals;
    } cases[] = {
        {"reads whole", false, SIZE_MAX, Ends::Loaded, {"ui/button.dds", "world/rock.dds"}, 0},
        {"the second request fails", false, 1, Ends::Raised, {"ui/button.dds"}, 1},
        {"fails before any request", true, SIZE_MAX, Ends::Failed, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new directory, so the link of the last case cannot be met by another
        // one.
        TempDir dir;
        // With "preload" as the default operation both textures are requested, and neither path
        // has an extension, so the sink must be given the names that were found.
        writePack(dir, R"({"configuration":{"defaultOperation":"preload"},"textures":[
            {"path":"ui/button","hashes":{"qeld":"b1"}},{"path":"world/rock","hashes":{"qeld":"a2"}}]})");
        if (c.loopFirst) fs::create_symlink("loop.dds", dir.path() / "pack/loop.dds"); // listing it fails with a loop
        std::vector<std::string> requested;
        FileSystem* requestedFrom = nullptr;
        int withdrawals = 0;
        PreloadSink sink;
        sink.request = [&](FileSystem& fileSystem, const std::string& path) {
            if (requested.size() == c.sinkFailsAt) throw std::runtime_error("no room for the request");
            requestedFrom = &fileSystem;
            requested.push_back(path);
        };
        sink.withdraw = [&] {
            withdrawals++;
            // Asking the file system for a file shows that it still answers: queued requests refer
            // to it, so they have to be withdrawn before a failing load lets it go.
            EXPECT_TRUE(requestedFrom != nullptr && requestedFrom->exists("ui/button.dds"))
                << "withdrawn after its file system went";
        };
        ReplacementPack pack;
        // Starts as Raised because an exception skips the assignment inside the try block and
        // leaves this value standing.
        Ends ends = Ends::Raised;
        testing::internal::CaptureStderr();
        try {
            ends = loadReplacementPack(dir.path() / "pack", "", 0, pack, sink) ? Ends::Loaded : Ends::Failed;
        } catch (const std::runtime_error&) {
        }
        // Placed after the catch so that the capture ends on both ways out; left open, it would
        // make the next case's capture abort.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(requested, c.requested);
        EXPECT_EQ(withdrawals, c.withdrawals);
        if (c.ends == Ends::Loaded) {
            // The pointer seen by the sink must be the one the pack ends up owning. If the file
            // system were copied or opened again, requests made during reading would refer to one
            // that is gone.
            EXPECT_EQ(pack.fileSystem.get(), requestedFrom) << "the requests read the pack's own file system";
            // `requestedPaths` is a sorted set while `requested` is in order of arrival, so the
            // comparison holds because the expected paths are listed alphabetically.
            EXPECT_EQ(std::vector<std::string>(pack.requestedPaths.begin(), pack.requestedPaths.end()), c.requested);
        }
    }
}

// The checker, run as a user runs it.
struct CheckerRun {
    // The exit code, or -1 when the program could not be started through the pipe or did not exit
    // normally, for example because a signal ended it.
    int status;
    std::string out;
};

// The arguments go to a shell as they are, so a path with a space would be split in two. stderr is
// joined to stdout because the loader's messages and the checker's own lines are both looked for
// in `out`.
CheckerRun runChecker(const std::string& arguments) {
    const std::string command = std::string(QELD_PACK_CHECK) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    CheckerRun run{-1, {}};
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    size_t n;
    // The output is read to its end before pclose: a checker with more to say than the pipe holds
    // would otherwise be cut off, and its exit status with it.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.out.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PackChecker, ListsAGoodPack) {
    TempDir dir;
    writePack(dir);
    const CheckerRun run = runChecker((dir.path() / "pack").string());
    EXPECT_EQ(run.status, 0) << run.out;
    // A listed line has the hash, the file found, the operation and the shift. Here "stream" comes
    // from the database's default and "none" from the record itself.
    EXPECT_NE(run.out.find("00000000000000a2 world/rock.dds stream none\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("00000000000000b1 ui/button.dds preload half\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("low-mip world/rock.dds 4x4 format 71 mips 1 bytes 8\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("images checked 2, failed 0\n"), std::string::npos) << run.out;
}

TEST(PackChecker, ReportsFailures) {
    TempDir dir;
    writePack(dir);
    // An 8x8 image has at most four levels (8, 4, 2, 1), so a count of 9 cannot be right.
    dir.write("pack/world/rock.dds", makeDDS({.width = 8, .height = 8, .mipCount = 9, .data = Bytes(32)}));
    // No record names this file and its extension is in capitals; the checker must still look at
    // it. That makes three images, of which this one and rock.dds fail.
    dir.write("pack/unlisted.PNG", std::string("junk"));
    Bytes archive = writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase)}});
    archive.resize(archive.size() / 2);
    dir.write("truncated.qdz", archive);
    // The second argument of the checker is the base path inside the archive, and the failure is
    // reported relative to it, without the "p/".
    dir.write("zipped.qdz", writeTestZip({{.name = "p/qeld.json", .data = bytesOf(kDatabase)},
                                          {.name = "p/ui/button.png", .data = bytesOf("not a png")}}));

    const CheckerRun badImage = runChecker((dir.path() / "pack").string());
    EXPECT_EQ(badImage.status, 1);
    EXPECT_NE(badImage.out.find("world/rock.dds: more mips than the dimensions allow\n"), std::string::npos)
        << badImage.out;
    EXPECT_NE(badImage.out.find("unlisted.PNG: missing PNG signature\n"), std::string::npos) << badImage.out;
    EXPECT_NE(badImage.out.find("images checked 3, failed 2\n"), std::string::npos) << badImage.out;

    const CheckerRun truncated = runChecker((dir.path() / "truncated.qdz").string());
    EXPECT_EQ(truncated.status, 1);
    EXPECT_NE(truncated.out.find("Failed to load file system as a pack for replacements.\n"), std::string::npos)
        << truncated.out;

    const CheckerRun zipped = runChecker((dir.path() / "zipped.qdz").string() + " p");
    EXPECT_EQ(zipped.status, 1);
    EXPECT_NE(zipped.out.find("ui/button.png: missing PNG signature\n"), std::string::npos) << zipped.out;

    // Wrong usage has a status of its own, so a script can tell it from a pack that failed the
    // check.
    EXPECT_EQ(runChecker("").status, 2);
}

// The checker judges images as the loader does: a PNG whose critical chunk fails its CRC is
// named, and with --decode so is one only the decoder refuses; in an archive, a member whose data
// fails its checksum and one the archive holds damaged are named too. Each fails the check.
TEST(PackChecker, NamesEveryRefusedImageAndDamagedMember) {
    TempDir dir;
    writePack(dir);
    Bytes badCRC = test::makePNG(4, 4, test::patternPixels(4, 4));
    // The second chunk is IDAT. It starts at 33, after the 8-byte signature and the 25 bytes of
    // IHDR, which is the offset the checker reports.
    const size_t idat = test::pngChunks(badCRC)[1].second;
    // A chunk begins with 4 bytes of length and 4 of type, so +9 is its second data byte. The
    // structure stays readable and just the CRC no longer fits.
    badCRC[idat + 9] ^= 1;
    Bytes notZlib = test::pngHeaderOnly(4, 4);
    // 33 bytes are the signature and IHDR. The chunks added after them are well formed, but the
    // IDAT data is no zlib stream, which shows only when the image is decoded.
    notZlib.resize(33);
    for (const Bytes& chunk : {test::pngChunk("IDAT", Bytes(40, 0x33)), test::pngChunk("IEND", {})}) {
        notZlib.insert(notZlib.end(), chunk.begin(), chunk.end());
    }
    dir.write("pack/ui/bad.png", badCRC);
    dir.write("pack/ui/garbage.png", notZlib);

    const CheckerRun folder = runChecker((dir.path() / "pack").string());
    EXPECT_EQ(folder.status, 1) << folder.out;
    EXPECT_NE(folder.out.find("ui/bad.png: chunk IDAT at offset 33 fails its CRC\n"), std::string::npos) << folder.out;
    // Without --decode this image has to pass: four images are checked and one fails. With the
    // option the same four give two failures.
    EXPECT_EQ(folder.out.find("ui/garbage.png"), std::string::npos) << folder.out;
    EXPECT_NE(folder.out.find("images checked 4, failed 1\n"), std::string::npos) << folder.out;
    const CheckerRun decoded = runChecker("--decode " + (dir.path() / "pack").string());
    EXPECT_EQ(decoded.status, 1) << decoded.out;
    EXPECT_NE(decoded.out.find("ui/garbage.png: the decoder refuses it: "), std::string::npos) << decoded.out;
    EXPECT_NE(decoded.out.find("images checked 4, failed 2\n"), std::string::npos) << decoded.out;

    const Bytes good = test::makePNG(4, 4, test::patternPixels(4, 4));
    Bytes changed = good;
    changed[changed.size() / 2] ^= 1;
    const fs::path archive = dir.path() / "members.qdz";
    // Three members, three outcomes. a.png is stored with a changed byte under the checksum of the
    // good data and fails when read; b.png declares 8 bytes and is left out of the archive's
    // members; c.png is good. So two images are checked, one fails and one member is left out.
    dir.write("members.qdz", writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase)},
                                           {.name = "ui/a.png", .data = good, .rawPayload = changed},
                                           {.name = "ui/b.png", .data = good, .declaredUncompressedSize = 8},
                                           {.name = "ui/c.png", .data = good, .method = 8}}));
    const CheckerRun members = runChecker(archive.string());
    EXPECT_EQ(members.status, 1) << members.out;
    EXPECT_NE(members.out.find("ui/a.png: the entry data does not match its checksum\n"), std::string::npos)
        << members.out;
    EXPECT_NE(members.out.find("ui/b.png in archive " + archive.string() +
                               " is damaged (the entry data does not match its declared size).\n"),
              std::string::npos)
        << members.out;
    EXPECT_NE(members.out.find("images checked 2, failed 1\n"), std::string::npos) << members.out;
    EXPECT_NE(members.out.find("members left out 1\n"), std::string::npos) << members.out;
    // The option does not count as a pack, so giving it alone is wrong usage.
    EXPECT_EQ(runChecker("--decode").status, 2);
}

// A member the archive leaves out, over the size cap (never inflated) or named to lead out of the
// archive, is named by the loader's line and fails the check; so does a member that declares far
// more bytes than its header can need, refused before it is read whole.
TEST(PackChecker, MembersLeftOutOrLargerThanTheirHeaderNeedsFailTheCheck) {
    TempDir dir;
    const Bytes good = test::makePNG(4, 4, test::patternPixels(4, 4));
    Bytes padded = test::makePNG(1, 1, test::patternPixels(1, 1));
    // The file still begins with a complete 1x1 PNG, so its header can be read and compared with
    // the size the member declares.
    padded.resize(4096, 0);
    // 10737418240 bytes, ten times the cap for one member and more than a 32-bit size field can
    // hold, hence the zip64 entry.
    const uint64_t bomb = uint64_t(10) << 30;
    const fs::path archive = dir.path() / "pack.qdz";
    // padded.png declares 2^30 bytes, exactly the cap, so it is not left out like the bomb and
    // reaches the check against its header. With button.png that makes two images checked and one
    // failed; the bomb and the escaping name are the two left out.
    dir.write("pack.qdz", writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase)},
                                        {.name = "ui/button.png", .data = good},
                                        {.name = "ui/bomb.png", .data = Bytes(64, 0), .method = 8,
                                         .declaredUncompressedSize = bomb, .zip64 = true},
                                        {.name = "../escape.png", .data = good},
                                        {.name = "ui/padded.png", .data = padded, .method = 8,
                                         .declaredUncompressedSize = uint64_t(1) << 30}}));
    const CheckerRun run = runChecker(archive.string());
    EXPECT_EQ(run.status, 1) << run.out;
    for (const std::string& line :
         {"ui/bomb.png in archive " + archive.string() + " is " + std::to_string(bomb) +
              " bytes, more than the 1073741824 a member of an archive may hold.\n",
          "../escape.png in archive " + archive.string() + " has a name that leads out of the archive.\n",
          std::string("ui/padded.png: it declares 1073741824 bytes, more than a 1x1 image needs\n"),
          std::string("images checked 2, failed 1\n"), std::string("members left out 2\n")}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
    }
}

// A member in a compression method the reader lacks (LZMA 14, bzip2 12) is named, counted among
// the members left out, and fails the check; a pack in which one name stands twice is refused,
// naming it, since which of the two is meant cannot be told.
TEST(PackChecker, UnsupportedMethodsAndRepeatedNamesFailTheCheck) {
    TempDir dir;
    const Bytes good = test::makePNG(4, 4, test::patternPixels(4, 4));
    const fs::path methods = dir.path() / "methods.qdz";
    // The two unsupported members are left out, so one image is checked and it is good. The status
    // is still 1, which shows that a member left out is enough to fail the check.
    dir.write("methods.qdz", writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase)},
                                           {.name = "ui/button.png", .data = good},
                                           {.name = "ui/lzma.png", .data = good, .method = 14},
                                           {.name = "ui/bzip2.png", .data = good, .method = 12}}));
    const CheckerRun run = runChecker(methods.string());
    EXPECT_EQ(run.status, 1) << run.out;
    for (const std::string& line :
         {"ui/lzma.png in archive " + methods.string() + " uses an unsupported compression method (14).\n",
          "ui/bzip2.png in archive " + methods.string() + " uses an unsupported compression method (12).\n",
          std::string("images checked 1, failed 0\n"), std::string("members left out 2\n")}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
    }

    const fs::path twice = dir.path() / "twice.qdz";
    // The two members hold the same image and differ just in compression. The archive is refused
    // even so, before any image is looked at.
    dir.write("twice.qdz", writeTestZip({{.name = "qeld.json", .data = bytesOf(kDatabase)},
                                         {.name = "ui/button.png", .data = good},
                                         {.name = "ui/button.png", .data = good, .method = 8}}));
    const CheckerRun repeated = runChecker(twice.string());
    EXPECT_EQ(repeated.status, 1) << repeated.out;
    EXPECT_NE(repeated.out.find("Texture pack " + twice.string() +
                                " cannot be opened: the archive has two members named ui/button.png.\n"),
              std::string::npos)
        << repeated.out;
}

// A database above the cap of a pack's database (here one the archive index left out as too
// large to index at all) is not read, and the checker says so and fails.
TEST(PackChecker, ADatabaseTooLargeToReadFailsTheCheck) {
    TempDir dir;
    // Declares 2147483648 bytes with 16 bytes of payload. The declared size decides, so the
    // payload does not have to be valid.
    dir.write("huge.qdz", writeTestZip({{.name = "qeld.json",
                                         .data = bytesOf("{}"),
                                         .method = 8,
                                         .rawPayload = Bytes(16, 0),
                                         .declaredUncompressedSize = uint64_t(2) << 30,
                                         .zip64 = true}}));
    // One byte over the cap, with the data really there. Unlike the archive above this member's
    // size is true, yet both must give the same message, with the declared size in it.
    dir.write("big.qdz", writeTestZip({{.name = "qeld.json",
                                        .data = Bytes(kMaxDatabaseSize + 1, ' '),
                                        .method = 8}}));
    for (const auto& [name, size] : {std::pair<std::string, uint64_t>{"huge.qdz", uint64_t(2) << 30},
                                     {"big.qdz", kMaxDatabaseSize + 1}}) {
        SCOPED_TRACE(name);
        const CheckerRun run = runChecker((dir.path() / name).string());
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("qeld.json is " + std::to_string(size) + " bytes, more than the " +
                               std::to_string(kMaxDatabaseSize) +
                               " a texture-pack database may hold; the pack is loaded without it.\n"),
                  std::string::npos)
            << run.out;
    }
}

} // namespace
