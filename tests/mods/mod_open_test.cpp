/*
 * Opens mod packages, both zip archives and plain folders, and checks what the mod context and the
 * file handles report about them. Many tests build their packages in a ConfigFolder and pass each
 * path to open_alone, which opens it in a fresh ModContext and gathers the outcome in an Opened.
 * Because each call has its own context, two packages with the same id never clash, but option
 * values stored on disk are seen by later calls. The handle tests bypass the context and read
 * members directly. Malformed archives come from writeTestZip, whose entry fields let a header
 * disagree with its data.
 */
#include "mod_test_support.h"

#include "velkor/mod_context.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace velkor::mods;
using namespace velkor::mods::test;

namespace {

// Flattens the details into one line so that a single string comparison covers every field used
// here. The three flags print as digits in the order runtime_toggleable, enabled_by_default,
// custom_gamemode, so "010" means enabled by default and nothing else. Authors and dependencies
// follow with a tag each, and a trailing "?" marks an optional dependency.
std::string describe(const ModDetails& d) {
    std::string text = d.mod_id + "|" + d.display_name + "|" + d.description + "|" + d.short_description + "|" +
                       d.version.to_string() + "|" + std::to_string(d.runtime_toggleable) +
                       std::to_string(d.enabled_by_default) + std::to_string(d.custom_gamemode);
    for (const std::string& a : d.authors) {
        text += "|a:" + a;
    }
    for (const Dependency& dep : d.dependencies) {
        text += "|d:" + dep.mod_id + "@" + dep.version.to_string() + (dep.optional ? "?" : "");
    }
    return text;
}

// What a context sees of one package opened alone.
struct Opened {
    // Details, thumbnail and option value stay empty when the package is refused, so a test can
    // tell that nothing was kept from it.
    ModOpenError error;
    std::string param;
    std::string details;
    std::vector<char> thumbnail;
    std::string option_value;
};

// Opens the package the way a game would, with test_game registered first so that the manifest's
// game id can match. Callers that expect a refusal compare error and param; after a success the
// rest is read back through the context's public queries.
Opened open_alone(const fs::path& path, bool requires_manifest = true, std::vector<ModContentTypeId> types = {}) {
    ModContext context;
    context.register_game(test_game);
    Opened result;
    result.error = context.open_mod(path, result.param, types, requires_manifest);
    std::vector<ModDetails> details = context.get_mod_details("");
    // A refused package leaves the list empty, and details[0] must not be touched then.
    if (!details.empty()) {
        result.details = describe(details[0]);
        result.thumbnail = context.get_mod_thumbnail(details[0].mod_id);
        // The context holds one mod, so its index is 0. The value is a variant and a Number option
        // arrives as a double; with another alternative get_if gives null and option_value stays
        // empty.
        const auto value = context.get_mod_config_value(0, "speed");
        if (const double* v = std::get_if<double>(&value)) {
            // The cast to int drops the fraction digits that to_string prints for a double, so 3.0
            // becomes "3" and not "3.000000".
            result.option_value = std::to_string(int(*v));
        }
    }
    return result;
}

// The manifest sets a required dependency with a version, an optional one without, and a Number
// option whose default of 3 is what open_alone reports when no stored value applies.
Files full_package() {
    nlohmann::json manifest = manifest_json("full");
    manifest["dependencies"] = {"base:1.0.0"};
    manifest["optional_dependencies"] = {"extra"};
    manifest["short_description"] = "Short";
    // The extra pair of braces around the option makes "options" an array holding one object;
    // without it the json library would build the object itself in place of the array.
    manifest["config_schema"] = {
        {"options", {{{"id", "speed"}, {"name", "Speed"}, {"type", "Number"}, {"default", 3}}}}};
    // The thumbnail and symbol bytes are plain text, which is enough here: opening hands the
    // thumbnail back as it is and succeeds with these symbol bytes.
    return {{"mod.json", manifest.dump()}, {"thumb.png", "PNG"}, {"mod_syms.bin", "syms"}};
}

} // namespace

// The same files go into an archive and into a folder, so any difference in the results comes from
// the kind of package and not from its contents.
TEST(ModOpening, ZipAndFolderPackagesGiveEqualDetails) {
    ConfigFolder folder;
    write_zip(folder.root() / "full.nvm", full_package());
    write_folder(folder.root() / "full", full_package());
    const Opened zipped = open_alone(folder.root() / "full.nvm");
    const Opened loose = open_alone(folder.root() / "full");
    ASSERT_EQ(zipped.error, ModOpenError::Good);
    ASSERT_EQ(loose.error, ModOpenError::Good);
    EXPECT_EQ(zipped.details, loose.details);
    // The empty field after the display name is the description. "extra" was given without a
    // version and reads back as 0.0.0, with "?" because it is optional.
    EXPECT_EQ(zipped.details,
              "full|full Display||Short|1.0.0|010|a:Someone|d:base@1.0.0|d:extra@0.0.0?");
    EXPECT_EQ(zipped.thumbnail, bytes_of("PNG"));
    EXPECT_EQ(zipped.thumbnail, loose.thumbnail);
    EXPECT_EQ(zipped.option_value, "3");
}

// Each package is wrong in one way, and the test pins both the error and its parameter, since the
// parameter is what tells a user more than the error name does.
TEST(ModOpening, RefusedPackages) {
    ConfigFolder folder;
    const fs::path root = folder.root();
    // The manifest has to sit at the top of the archive: one inside a subfolder is not searched
    // for.
    write_zip(root / "nested.nvm", {{"mymod/mod.json", manifest_json("nested").dump()}});
    // Member names are matched with their case, so "Mod.json" does not count as "mod.json".
    write_zip(root / "upper.nvm", {{"Mod.json", manifest_json("upper").dump()}});
    write_file(root / "text.nvm", "just some text\n");
    // A file of zero bytes gets the same answer as one with text in it, rather than a read error.
    write_file(root / "empty.nvm", "");
    fs::create_directories(root / "bare");
    nlohmann::json other = manifest_json("other");
    other["game_id"] = "othergame";
    write_zip(root / "other.nvm", {{"mod.json", other.dump()}});
    // A directory that bears the manifest's name is no manifest, so the package counts as having
    // none.
    fs::create_directories(root / "dirmanifest" / "mod.json");

    // The parameter is filled where there is something to add: the reader's reason for a bad
    // archive, or the game id the manifest asked for.
    struct Case {
        const char* name;
        ModOpenError error;
        std::string param;
    } cases[] = {
        {"nested.nvm", ModOpenError::NoManifest, ""},
        {"upper.nvm", ModOpenError::NoManifest, ""},
        {"text.nvm", ModOpenError::InvalidZip, "not a zip archive"},
        {"empty.nvm", ModOpenError::InvalidZip, "not a zip archive"},
        {"bare", ModOpenError::NoManifest, ""},
        {"dirmanifest", ModOpenError::NoManifest, ""},
        {"other.nvm", ModOpenError::WrongGame, "othergame"},
        {"missing.nvm", ModOpenError::DoesNotExist, ""},
    };
    for (const Case& c : cases) {
        const Opened opened = open_alone(root / c.name);
        EXPECT_EQ(opened.error, c.error) << c.name;
        EXPECT_EQ(opened.param, c.param) << c.name;
        // A refusal must leave no half-opened mod behind in the context.
        EXPECT_EQ(opened.details, "") << c.name;
    }
}

// A manifest in the archive that cannot be read whole is damaged, with the reader's reason,
// never missing; an archive the reader refuses carries its reason too. Good twins open.
TEST(ModOpening, ADamagedManifestIsSaidToBeDamaged) {
    ConfigFolder folder;
    using velkor::zip::test::TestZipEntry;
    const std::string text = manifest_json("damaged").dump();
    const std::vector<uint8_t> manifest(text.begin(), text.end());
    std::vector<uint8_t> changed = manifest;
    // One flipped bit keeps the length the same. The entry's payload is compressed from these
    // bytes while its data field still holds the good ones, so it inflates to the right size and
    // fails on the checksum alone.
    changed[5] ^= 1;
    std::vector<uint8_t> truncated = velkor::zip::test::rawDeflate(manifest);
    // Half of a deflate stream ends before its final block is complete, so decompression itself
    // fails before sizes or checksums matter.
    truncated.resize(truncated.size() / 2);
    // Shared start of the messages; what follows it in each case is the archive reader's own
    // reason.
    const std::string damaged = "mod.json is damaged or uses an unsupported compression method: ";
    // Each entry breaks one property. "longer" declares one byte less than it inflates to,
    // "past_the_end" claims 1048576 compressed bytes in a far smaller file, and "four_gib"
    // declares 4294967296 bytes for two stored ones, a size that would become 0 if cut to 32 bits.
    // It is reported for the mismatch, not for being too large. The last two entries are sound and
    // show that the others fail because of their damage.
    struct Case {
        const char* name;
        TestZipEntry entry;
        ModOpenError error;
        std::string param;
    } cases[] = {
        {"crc.nvm", {.name = "mod.json", .data = manifest, .method = 8,
                     .rawPayload = velkor::zip::test::rawDeflate(changed)},
         ModOpenError::FileError, damaged + "the entry data does not match its checksum"},
        {"inflate.nvm", {.name = "mod.json", .data = manifest, .method = 8, .rawPayload = truncated},
         ModOpenError::FileError, damaged + "the entry data could not be decompressed"},
        {"method.nvm", {.name = "mod.json", .data = manifest, .method = 14}, ModOpenError::FileError,
         damaged + "unsupported compression method"},
        {"encrypted.nvm", {.name = "mod.json", .data = manifest, .flags = 1}, ModOpenError::FileError,
         damaged + "the entry is encrypted"},
        {"longer.nvm", {.name = "mod.json", .data = manifest, .method = 8,
                        .declaredUncompressedSize = manifest.size() - 1},
         ModOpenError::FileError, damaged + "the entry data does not match its declared size"},
        {"past_the_end.nvm", {.name = "mod.json", .data = manifest, .method = 8, .declaredCompressedSize = 1u << 20},
         ModOpenError::FileError, damaged + "entry data lies outside the archive"},
        {"four_gib.nvm", {.name = "mod.json", .data = {'{', '}'}, .declaredUncompressedSize = uint64_t(4) << 30,
                          .zip64 = true},
         ModOpenError::FileError, damaged + "the entry data does not match its declared size"},
        {"stored.nvm", {.name = "mod.json", .data = manifest}, ModOpenError::Good, ""},
        {"deflated.nvm", {.name = "mod.json", .data = manifest, .method = 8}, ModOpenError::Good, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = velkor::zip::test::writeTestZip({c.entry});
        write_file(folder.root() / c.name, std::string(bytes.begin(), bytes.end()));
        // Opening may print lines of its own; they are captured and dropped to keep the test
        // output readable.
        testing::internal::CaptureStdout();
        const Opened opened = open_alone(folder.root() / c.name);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(opened.error, c.error) << error_to_string(opened.error);
        EXPECT_EQ(opened.param, c.param);
    }
    // Here the end record lies about the number of entries: the directory lists two members and
    // the record will say one.
    std::vector<uint8_t> short_count = zip_bytes({{"mod.json", text}, {"thumb.png", "PNG"}});
    // Without an archive comment the end of central directory record is the last 22 bytes. Offsets
    // 8 and 10 hold the entry count for this disk and in total, little-endian, so changing the low
    // bytes turns 2 into 1 in both. They must agree, or the archive would differ in more than the
    // one way tested.
    short_count[short_count.size() - 22 + 8] = 1;
    short_count[short_count.size() - 22 + 10] = 1;
    write_file(folder.root() / "count.nvm", std::string(short_count.begin(), short_count.end()));
    const Opened count = open_alone(folder.root() / "count.nvm");
    EXPECT_EQ(count.error, ModOpenError::InvalidZip);
    EXPECT_EQ(count.param, "the central directory is damaged");
}

// Members that the archive left out as damaged or encrypted are named as the package opens.
TEST(ModOpening, DamagedMembersAreNamed) {
    ConfigFolder folder;
    const std::string text = manifest_json("members").dump();
    // The symbol file stores three bytes but declares two, and the thumbnail has flag bit 0 set,
    // which marks an encrypted entry. The manifest is sound, so the package can still open.
    const std::vector<uint8_t> bytes = velkor::zip::test::writeTestZip(
        {{.name = "mod.json", .data = std::vector<uint8_t>(text.begin(), text.end())},
         {.name = "mod_syms.bin", .data = {1, 2, 3}, .declaredUncompressedSize = 2},
         {.name = "thumb.png", .data = {4, 5}, .flags = 1}});
    const fs::path package = folder.root() / "members.nvm";
    write_file(package, std::string(bytes.begin(), bytes.end()));
    testing::internal::CaptureStdout();
    const Opened opened = open_alone(package);
    const std::string out = testing::internal::GetCapturedStdout();
    // Losing optional members costs a warning each, not the mod. A damaged member is listed with
    // the reason in brackets, an encrypted one without.
    EXPECT_EQ(opened.error, ModOpenError::Good);
    EXPECT_NE(out.find("[WARN] mod_syms.bin in archive " + package.string() +
                       " is damaged (the entry data does not match its declared size).\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[WARN] thumb.png in archive " + package.string() + " is encrypted.\n"), std::string::npos)
        << out;
}

TEST(ModOpening, AnUnreadablePackageIsAFileError) {
    // The package is complete, so the refusal can come only from its permissions.
    ConfigFolder folder;
    const fs::path package = folder.root() / "locked.nvm";
    write_zip(package, full_package());
    ::chmod(folder.root().c_str(), 0755);
    ::chmod(package.c_str(), 0);
    // Root reads any file: look at it as an ordinary user.
    const bool was_root = ::geteuid() == 0;
    // Only the effective user id changes. The real id stays 0, which is what allows the switch
    // back further down. The folder was opened up to 0755 before so that this user can reach the
    // package and is stopped by the file's own mode.
    if (was_root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    // Starts as Good so that the failure seen below must have been written by the constructor.
    ModOpenError error = ModOpenError::Good;
    ZipModFileHandle handle(package, error);
    // Root rights return before the checks, so everything after this point, the folder's
    // destructor included, runs as the user that created the files.
    if (was_root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(error, ModOpenError::FileError);
    EXPECT_EQ(error_to_string(error), "Error reading mod file(s)");
}

// Both kinds of handle must give the same answers: a name that is absent, is not a regular file or
// leads out of the package reads as missing with no bytes, while an empty file exists.
TEST(ModFileHandles, ReadMembersAndRefuseNamesOutsideThePackage) {
    ConfigFolder folder;
    const fs::path root = folder.root();
    // Lies next to the package folder, so a name that escapes by one level would find a real file
    // and the test would notice.
    write_file(root / "secret.txt", "outside");
    write_folder(root / "pkg", {{"mod.json", "{}"}, {"empty.bin", ""}, {"sub/x.bin", "x"}});
    fs::create_directories(root / "pkg" / "dir.bin");

    // Declares 4 GiB for three bytes, which needs the zip64 fields. It must be refused by its
    // header, without an attempt to reserve that much memory.
    velkor::zip::test::TestZipEntry huge;
    huge.name = "huge.bin";
    huge.data = {1, 2, 3};
    huge.zip64 = true;
    huge.declaredUncompressedSize = uint64_t(4) << 30;
    velkor::zip::test::TestZipEntry plain;
    plain.name = "sub/x.bin";
    plain.data = {'x'};
    velkor::zip::test::TestZipEntry bad_crc;
    bad_crc.name = "crc.bin";
    bad_crc.data = {'a', 'b'};
    // The checksum is made for "ab" while the stored bytes are "ac", so the sizes agree and only
    // the checksum gives it away.
    bad_crc.rawPayload = std::vector<uint8_t>{'a', 'c'};
    const std::vector<uint8_t> archive = velkor::zip::test::writeTestZip({huge, plain, bad_crc});

    ModOpenError error = ModOpenError::Good;
    LooseModFileHandle loose(root / "pkg", error);
    ASSERT_EQ(error, ModOpenError::Good);
    // This handle works on archive bytes in memory, so no file is involved on the zip side.
    ZipModFileHandle zipped(archive.data(), archive.size(), error);
    ASSERT_EQ(error, ModOpenError::Good);

    // Joining an absolute path to a folder with the filesystem library yields the absolute path
    // itself, so a plain join would read the file outside.
    const std::string absolute = (root / "secret.txt").string();
    // The backslash name is an ordinary file name on POSIX but climbs out of the folder on
    // Windows; it has to be missing on either.
    struct Case {
        ModFileHandle* handle;
        std::string name;
        bool exists;
        std::string content;
    } cases[] = {
        {&loose, "empty.bin", true, ""},
        {&loose, "sub/x.bin", true, "x"},
        {&loose, "dir.bin", false, ""},
        {&loose, "../secret.txt", false, ""},
        {&loose, absolute, false, ""},
        {&loose, "sub\\..\\..\\secret.txt", false, ""},
        {&zipped, "sub/x.bin", true, "x"},
        {&zipped, "SUB/x.bin", false, ""},
        {&zipped, "huge.bin", false, ""},
        {&zipped, "crc.bin", false, ""},
        {&zipped, "../sub/x.bin", false, ""},
        {&zipped, "/sub/x.bin", false, ""},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so read_file has to set it in both
        // directions.
        bool exists = !c.exists;
        const std::vector<char> bytes = c.handle->read_file(c.name, exists);
        EXPECT_EQ(exists, c.exists) << c.name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content) << c.name;
        // A wrong checksum shows only once the data is read, so file_exists is not held to the
        // same answer for this member.
        if (c.name != "crc.bin") {
            EXPECT_EQ(c.handle->file_exists(c.name), c.exists) << c.name;
        }
    }
    // A pipe in a folder package is not read: opening it would wait for a writer.
    ASSERT_EQ(::mkfifo((root / "pkg" / "pipe.bin").c_str(), 0644), 0);
    // Set to true so that the handle has to clear it. Had the pipe been opened for reading, the
    // test would hang here instead of failing.
    bool exists = true;
    EXPECT_TRUE(loose.read_file("pipe.bin", exists).empty());
    EXPECT_FALSE(exists);
}

TEST(ModOpening, PackagesWithoutManifestAndThumbnailsAndStoredConfigs) {
    ConfigFolder folder;
    const fs::path root = folder.root();
    // Has no manifest and carries both thumbnail formats, so the test also shows which one is
    // preferred.
    write_zip(root / "mytextures.qdz", {{"qeld.json", "{}"}, {"thumb.dds", "DDS"}, {"thumb.png", "PNG"}});
    ModContext context;
    context.register_game(test_game);
    context.register_game("second");
    // The true lets mods of this type be toggled while the game runs, which shows up as the first
    // digit of "110" below.
    const ModContentTypeId textures = context.register_content_type({"qeld.json", true, {}, {}, {}});
    std::string param;
    // The last argument waives the manifest; the content types are passed along because no
    // manifest can supply them.
    ASSERT_EQ(context.open_mod(root / "mytextures.qdz", param, {textures}, false), ModOpenError::Good);
    const ModDetails details = *context.get_details_for_mod("mytextures");
    // Without a manifest the id and the display name come from the file name without its
    // extension, the version is 0.0.0 and the author "Unknown".
    EXPECT_EQ(describe(details), "mytextures|mytextures|||0.0.0|110|a:Unknown");
    // No game id limits this mod, so it is listed for the second game as well.
    EXPECT_EQ(context.get_mod_details("second").size(), 1u);
    EXPECT_EQ(context.get_mod_thumbnail("mytextures"), bytes_of("DDS"));
    EXPECT_EQ(context.get_mod_id_from_path("mytextures.qdz"), "mytextures");
    EXPECT_EQ(context.get_mod_path_by_id("mytextures"), root / "mytextures.qdz");

    // Stored option values are taken only from a file of the same mod.
    write_folder(root / "full", full_package());
    // The file name is full.json in both rounds and only the id inside differs. With "full" the
    // stored 7 replaces the default; with "someone_else" the file is ignored and the default 3
    // stays.
    for (const auto& [stored_id, expected] : {std::pair{"full", "7"}, std::pair{"someone_else", "3"}}) {
        nlohmann::json stored = {{"mod_id", stored_id}, {"storage", {{"speed", 7}}}};
        write_file(folder.config() / "mod_config" / "full.json", stored.dump());
        EXPECT_EQ(open_alone(root / "full").option_value, expected) << stored_id;
    }
    // An unknown mod gets the shared empty values.
    EXPECT_TRUE(context.get_mod_thumbnail("nobody").empty());
    EXPECT_TRUE(context.get_mod_config_schema("nobody").options.empty());
    EXPECT_EQ(context.get_mod_config("nobody"), nullptr);
    // One mod is open, so index 1 is past the end. The answer is a variant on its first
    // alternative, not an exception.
    EXPECT_EQ(context.get_mod_config_value(1, "speed").index(), 0u);
}

TEST(ModContextRegistration, GamesContentTypesAndContainers) {
    ModContext context;
    context.register_game("a");
    context.register_game("b");
    // Registering a game twice keeps its first place and adds no second entry.
    context.register_game("a");
    EXPECT_EQ(context.registered_games(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(context.content_types().size(), 2u);  // "mod_syms.bin" and "patch.bps"
    // Three refusals: an extension with a dot inside it, a content type id that nothing was
    // registered under, and "nvm", which packages use without any registration.
    EXPECT_FALSE(context.register_container_type("zip.nvm", {}, true));
    EXPECT_FALSE(context.register_container_type("pak", {7}, true));
    EXPECT_FALSE(context.register_container_type("nvm", {}, true));
    EXPECT_TRUE(context.register_container_type("pak", {0}, false));
    // A taken extension is refused even when the arguments are identical.
    EXPECT_FALSE(context.register_container_type("pak", {0}, false));
}

// Members read whole are capped by purpose: a manifest above its cap is refused unread, naming
// its size (also one above the archive index's own cap), and a thumbnail above its cap is left
// out with a line while the mod opens.
TEST(ModOpening, MembersAboveTheirPurposeCapAreRefusedNamingTheCause) {
    ConfigFolder folder;
    const std::string manifest = manifest_json("big").dump();
    // Trailing spaces are valid in JSON, so the padded manifest would parse; its size is the one
    // reason left to refuse it.
    const std::string padded = manifest + std::string(max_manifest_size, ' ');
    write_zip(folder.root() / "padded.nvm", {{"mod.json", padded}});
    write_folder(folder.root() / "padded", {{"mod.json", padded}});
    velkor::zip::test::TestZipEntry huge;
    huge.name = "mod.json";
    huge.method = 8;
    // Sixteen zero bytes stand in for the data of a 2 GiB manifest. The message has to name the
    // declared size, which shows that the refusal came before any decompression.
    huge.rawPayload = std::vector<uint8_t>(16, 0);
    huge.declaredUncompressedSize = uint64_t(2) << 30;
    huge.zip64 = true;
    const std::vector<uint8_t> huge_zip = velkor::zip::test::writeTestZip({huge});
    write_file(folder.root() / "huge.nvm", std::string(huge_zip.begin(), huge_zip.end()));
    const struct {
        const char* name;
        uint64_t size;
    } cases[] = {{"padded.nvm", padded.size()}, {"padded", padded.size()}, {"huge.nvm", uint64_t(2) << 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened = open_alone(folder.root() / c.name);
        EXPECT_EQ(opened.error, ModOpenError::FileError);
        // The text gives the actual size and the cap, and reads the same for an archive, a folder
        // and an entry too large for the index.
        EXPECT_EQ(opened.param, "mod.json is " + std::to_string(c.size) + " bytes, more than the " +
                                    std::to_string(max_manifest_size) + " a manifest may hold");
    }

    // The preferred thumbnail is a single byte over the cap, so the next format takes its place.
    write_zip(folder.root() / "thumbs.nvm",
              {{"mod.json", manifest}, {"thumb.dds", std::string(max_thumbnail_size + 1, 'x')}, {"thumb.png", "PNG"}});
    testing::internal::CaptureStdout();
    const Opened thumbs = open_alone(folder.root() / "thumbs.nvm");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(thumbs.error, ModOpenError::Good);
    EXPECT_EQ(thumbs.thumbnail, bytes_of("PNG"));
    EXPECT_NE(out.find("[WARN] Mod big: thumb.dds is " + std::to_string(max_thumbnail_size + 1) +
                       " bytes, more than the " + std::to_string(max_thumbnail_size) +
                       " a thumbnail may hold; it is not shown."),
              std::string::npos)
        << out;
}
