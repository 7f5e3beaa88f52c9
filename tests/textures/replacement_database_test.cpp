/*
 * Drives the replacement database from JSON text to the map that ties a texture hash to a file in
 * a pack. Text becomes records either through the library's parsed document or straight from
 * bytes, and both readings are held to the same result. The records are then written back,
 * searched by hash, and resolved against a folder or a zip archive, where filters and defaults
 * fill in whatever a record leaves as auto. Expected texts are compared whole, so a change in a
 * default, in the key order or in an error's wording shows up here.
 */
#include "pack_fixtures.h"
#include "zip_writer.h"

#include <qeld/textures/replacement_database.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace QELD;
using nlohmann::json;
namespace fs = std::filesystem;
using QELD::test::TempDir;
using velkor::zip::test::bytesOf;
using velkor::zip::test::TestZipEntry;
using velkor::zip::test::writeTestZip;

// The document's objects keep their keys sorted and dump() adds no spaces, so a result can be
// compared as one exact string.
std::string roundTrip(const std::string& text) { return ReplacementDatabase(json::parse(text)).toJson().dump(); }

// These lists are written even when empty, and sorted order puts them between "configuration" and
// "textures", which is why the goldens can splice them in there as one piece.
const std::string kEmptyLists = R"("extraFiles":[],"operationFilters":[],"shiftFilters":[])";

// A missing value and an unknown one are treated differently. A filter without an operation is
// written as "stream" and one without a shift as "half", while the unknown operations "Stream" and
// 7 both become "preload" and the unknown shift "sideways" becomes "none". A texture record that
// leaves either out gets no such key in the output at all.
TEST(ReplacementDatabase, JsonRoundTripGoldens) {
    struct Case {
        const char* what;
        std::string input;
        std::string output;
    };
    // Defaults depend on what the configuration says about itself. With none at all, hashVersion
    // is 5 and the shift half; a configuration of version 2 that gives neither is read with
    // hashVersion 1 and shift none.
    const Case cases[] = {
        {"no configuration", "{}",
         R"({"configuration":{"autoPath":"qeld","configurationVersion":3,"defaultOperation":"stream","defaultShift":"half","hashVersion":5},)" +
             kEmptyLists + R"(,"textures":[]})"},
        {"version 2 without a default shift", R"({"configuration":{"configurationVersion":2}})",
         R"({"configuration":{"autoPath":"qeld","configurationVersion":3,"defaultOperation":"stream","defaultShift":"none","hashVersion":1},)" +
             kEmptyLists + R"(,"textures":[]})"},
        {"version 3 without a default shift", R"({"configuration":{"configurationVersion":3,"hashVersion":4}})",
         R"({"configuration":{"autoPath":"qeld","configurationVersion":3,"defaultOperation":"stream","defaultShift":"half","hashVersion":4},)" +
             kEmptyLists + R"(,"textures":[]})"},
        {"only the first hash key",
         R"({"textures":[{"path":"a/b","hashes":{"qeldv1":"00000000000000ab"}}]})",
         R"({"configuration":{"autoPath":"qeld","configurationVersion":3,"defaultOperation":"stream","defaultShift":"half","hashVersion":5},)" +
             kEmptyLists + R"(,"textures":[{"hashes":{"qeld":"00000000000000ab","rice":""},"path":"a/b"}]})"},
        {"a capitalised operation",
         R"({"configuration":{"configurationVersion":3,"defaultOperation":"Stream","autoPath":"rice","hashVersion":5}})",
         R"({"configuration":{"autoPath":"rice","configurationVersion":3,"defaultOperation":"preload","defaultShift":"half","hashVersion":5},)" +
             kEmptyLists + R"(,"textures":[]})"},
        {"filters, extra files and declared values",
         R"({"operationFilters":[{"wildcard":"ui\\*","operation":"stall"},{"wildcard":"x"}],
             "shiftFilters":[{"wildcard":"*","shift":"none"},{"wildcard":"y"}],
             "extraFiles":["readme.txt"],
             "textures":[{"path":"p","hashes":{"qeld":"1","rice":"r"},"operation":"preload","shift":"none"},
                         {"operation":7,"shift":"sideways"}]})",
         R"({"configuration":{"autoPath":"qeld","configurationVersion":3,"defaultOperation":"stream","defaultShift":"half","hashVersion":5},)"
         R"("extraFiles":["readme.txt"],"operationFilters":[{"operation":"stall","wildcard":"ui/*"},{"operation":"stream","wildcard":"x"}],)"
         R"("shiftFilters":[{"shift":"none","wildcard":"*"},{"shift":"half","wildcard":"y"}],)"
         R"("textures":[{"hashes":{"qeld":"1","rice":"r"},"operation":"preload","path":"p","shift":"none"},)"
         R"({"hashes":{"qeld":"","rice":""},"operation":"preload","path":"","shift":"none"}]})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundTrip(c.input), c.output) << c.what;
        // The second trip matters most for the version 2 case: it is written as version 3, whose
        // own default shift is half, so the old meaning survives only because "none" is written
        // out.
        EXPECT_EQ(roundTrip(c.output), c.output) << c.what << ": written form reads back the same";
    }
}

TEST(ReplacementDatabase, WrongShapesRaiseTheLibraryError) {
    // Each text is well-formed JSON, so json::parse accepts it and the exception has to come from
    // the constructor. An operation of the wrong type is not among them: the goldens above read
    // the number 7 without an error.
    for (const char* text : {R"([])", R"({"configuration":[]})", R"({"configuration":{"hashVersion":"5"}})",
                             R"({"textures":{}})", R"({"textures":[{"path":5}]})", R"({"textures":[3]})",
                             R"({"extraFiles":[1]})", R"({"textures":[{"hashes":{"qeld":1}}]})"}) {
        EXPECT_THROW(ReplacementDatabase(json::parse(text)), json::exception) << text;
    }
}

// The database read from the bytes of a text, against the reading of the text's parsed document:
// the same records (and index), or the same library error.
TEST(ReplacementDatabase, ReadingTheBytesReadsAsTheParsedDocument) {
    // The written JSON does not show the index from hash to record, so its size is added. Two
    // records that share the hash "5" would otherwise hide a difference in how the two readings
    // index them.
    auto describe = [](const ReplacementDatabase& database) {
        return database.toJson().dump() + " index " + std::to_string(database.hashToIndex.size());
    };
    // The texts cover white space, escapes, bad UTF-8, a byte order mark, number limits, repeated
    // keys, unknown keys with nested values, wrong types and broken syntax. For a repeated key the
    // document keeps the last value, so of two "textures" arrays only the one with "second"
    // counts, and the byte reader has to agree. A "textures" key inside "notes" must not be taken
    // for the records. No text here is a valid document other than an object: parse refuses those
    // with its own error, while the constructor raises the library's.
    std::vector<std::string> texts = {
        R"({})",
        " \t\r\n{ \"textures\" : [ { \"path\" : \"a\" , \"hashes\" : { \"qeld\" : \"1\" } } ] } \n",
        R"({"textures":[{"path":"a\"b\\c\/d\b\f\n\r\tz"}]})",
        R"({"extraFiles":["\u0041"]})",
        "{\"textures\":[{\"path\":\"\xc3\xa9t\xc3\xa9\"}]}",
        "{\"textures\":[{\"path\":\"\xff\"}]}",
        "{\"textures\":[{\"path\":\"a\tb\"}]}",
        "\xEF\xBB\xBF{\"extraFiles\":[\"x\"]}",
        R"({"configuration":{"configurationVersion":0,"hashVersion":18446744073709551615}})",
        R"({"configuration":{"hashVersion":18446744073709551616}})",
        R"({"configuration":{"hashVersion":007}})",
        R"({"configuration":{"hashVersion":1e2}})",
        R"({"configuration":{"hashVersion":2.0}})",
        R"({"configuration":{"hashVersion":-0}})",
        R"({"x":true,"y":false,"z":null,"":[0,1E3,"s"],"extraFiles":[]})",
        R"({"x":truex})",
        R"({"x":nul})",
        R"({"a":1 "b":2})",
        R"({"textures" []})",
        R"({"textures":[{"path":"a)",
        R"({}})",
        "{\"x\":" + std::string(40, '[') + std::string(40, ']') + ",\"extraFiles\":[\"deep\"]}",
        R"({"configuration":{"configurationVersion":2,"hashVersion":4,"autoPath":"rice","defaultOperation":"stall"}})",
        R"({"configuration":{"defaultShift":"none","defaultOperation":"Stream"}})",
        R"({"configuration":{"autoPath":5}})",
        R"({"configuration":{"configurationVersion":-1.5,"hashVersion":3e38}})",
        R"({"configuration":{"configurationVersion":-2,"hashVersion":true}})",
        R"({"configuration":{"configurationVersion":4294967301}})",
        R"({"textures":[{"path":"a\\b.png","hashes":{"qeldv1":"ab","rice":"r"},"operation":"stall","shift":"half"},
                        {"hashes":{"qeld":"1","qeldv1":"2"},"operation":"auto","shift":"none"},{"hashes":{}},{"path":"\u00e9t\u00e9","hashes":{"qeld":"0x10"}},
                        {"hashes":{"qeldv1":"cd"}}]})",
        R"({"textures":[{"path":"c","operation":7,"shift":null}]})",
        R"({"textures":[{"path":"x","hashes":{"qeld":"5"}},{"path":"y","hashes":{"qeld":"5"}}]})",
        R"({"operationFilters":[{"wildcard":"ui\\*","operation":"stall"},{"wildcard":"x"},{}],
            "shiftFilters":[{"wildcard":"*","shift":"none"},{"shift":"half"}],"extraFiles":["readme.txt",""]})",
        R"({"notes":{"a":[1,{"b":[]},null],"textures":"not these"},"textures":[{"path":"p","extra":{"hashes":[]},
            "hashes":{"qeld":"3","more":[{"qeld":"4"}]}}],"version":1.5,"flag":false})",
        R"({"notes":{"x":{},"textures":[{"path":"hidden"}]},"textures":[{"path":"shown"}]})",
        R"({"textures":[{"path":"first"}],"textures":[{"path":"second"}]})",
        R"({"configuration":{"hashVersion":4},"configuration":{"autoPath":"rice"}})",
        R"({"textures":[{"path":"a","path":"b","hashes":{"qeld":"1"},"hashes":{"rice":"2"}}]})",
        R"({"textures":[{"hashes":{"qeld":"1","qeld":"2"}}]})",
        R"({"configuration":[]})",
        R"({"configuration":null})",
        R"({"configuration":{"hashVersion":"5"}})",
        R"({"textures":{}})",
        R"({"textures":null})",
        R"({"textures":[3]})",
        R"({"textures":[[]]})",
        R"({"textures":[{"path":5}]})",
        R"({"textures":[{"hashes":"1"}]})",
        R"({"textures":[{"hashes":{"qeld":1}}]})",
        R"({"operationFilters":[{"wildcard":[]}]})",
        R"({"extraFiles":[1]})",
        R"({"extraFiles":"readme.txt"})",
        R"({"textures":[{"path":"a"}])",
        R"({"textures":[]} trailing)",
        R"({"textures":[{"path":"a",}]})",
        "",
    };
    for (const std::string& text : texts) {
        // A text that is no JSON is refused by both; their words are the reading path's.
        std::string fromDocument;
        // parse_error derives from json::exception, so its handler has to stand first. In the
        // other order a malformed text would give "error ..." here and could not equal the "not
        // JSON" of the byte reader.
        try {
            fromDocument = describe(ReplacementDatabase(json::parse(text)));
        } catch (const json::parse_error&) {
            fromDocument = "not JSON";
        } catch (const json::exception& error) {
            // The message goes into the result, so both readings must fail with the same words,
            // not merely both fail.
            fromDocument = std::string("error ") + error.what();
        }
        // The last text is empty, which also calls parse with a size of 0, where a vector's data()
        // may be null.
        const std::vector<uint8_t> bytes = bytesOf(text);
        std::string fromBytes;
        try {
            fromBytes = describe(ReplacementDatabase::parse(bytes.data(), bytes.size()));
        } catch (const ReplacementDatabaseParseError&) {
            fromBytes = "not JSON";
        } catch (const json::exception& error) {
            fromBytes = std::string("error ") + error.what();
        }
        EXPECT_EQ(fromBytes, fromDocument) << text;
    }
}

// A text that is no JSON document is refused with the reading path's words: a number too large
// for a double among them, which the parser alone would raise as another kind of error.
TEST(ReplacementDatabase, ParseRefusesATextThatIsNoDocumentWithItsReason) {
    // Columns count from 1 and point at the last character read: 1e999 fills columns 33 to 37, so
    // 37 is reported. The second text also lacks its closing brace, yet the number is the reason
    // given, because reading stops there first.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"configuration":{"hashVersion":1e999}})", "a number is out of range: '1e999' at line 1, column 37"},
        {R"({"textures":[{"path":"a","hashes":{"qeld":-1e400}}])", "a number is out of range: '-1e400' at line 1, column 48"},
        {"{\"extraFiles\":[\"\xff\"]}", "parse error at line 1, column 17: syntax error while parsing value - invalid "
                                        "string: ill-formed UTF-8 byte; last read: '\"\\xFF'"},
    };
    for (const auto& [text, reason] : cases) {
        const std::vector<uint8_t> bytes = bytesOf(text);
        try {
            ReplacementDatabase::parse(bytes.data(), bytes.size());
            // Without this line a text that parse accepts would pass the test unnoticed. The
            // failure does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "read " << text;
        } catch (const ReplacementDatabaseParseError& error) {
            EXPECT_EQ(std::string(error.what()), reason) << text;
        }
    }
}

// Before any record is read: a NUL byte, which would end the parser's input, and a valid document
// that is no object.
TEST(ReplacementDatabase, ParseRefusesANulByteAndADocumentThatIsNoObject) {
    const std::string object = R"({"textures":[{"path":"a","hashes":{"qeld":"1"}}]})";
    // The strings that hold a NUL are built with an explicit length, since the constructor without
    // one would stop at that byte. Offsets count from 0, unlike the columns above: in the third
    // text the NUL is the 18th of 22 bytes, hence offset 17. The first text is also a number and
    // no object, but the NUL is what gets reported.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("123\0", 4), "contains a NUL byte at offset 3"},
        {object + std::string("\0junk", 5), "contains a NUL byte at offset " + std::to_string(object.size())},
        {std::string("{\"extraFiles\":[\"a\0b\"]}", 22), "contains a NUL byte at offset 17"},
        {R"([])", "an object is expected, the file holds an array"},
        {R"("text")", "an object is expected, the file holds a string"},
    };
    for (const auto& [text, reason] : cases) {
        const std::vector<uint8_t> bytes = bytesOf(text);
        try {
            ReplacementDatabase::parse(bytes.data(), bytes.size());
            ADD_FAILURE() << "read " << text;
        } catch (const ReplacementDatabaseError& error) {
            EXPECT_EQ(std::string(error.what()), reason) << text;
        }
    }
    // The same object without the extra bytes is read, so its refusal above is due to the NUL
    // alone.
    const std::vector<uint8_t> good = bytesOf(object);
    EXPECT_EQ(ReplacementDatabase::parse(good.data(), good.size()).findTexture(1).path, "a");
}

// Version numbers may be written as fractions, negatives or huge values; they are brought into the
// range of a uint32_t instead of raising an error.
TEST(ReplacementDatabase, VersionNumbersOutOfRangeSaturate) {
    // -1.5 becomes 0 and 3e38 becomes the largest uint32_t. A version of 0 is below 3, so the
    // missing default shift is read as none.
    const ReplacementDatabase big(json::parse(R"({"configuration":{"configurationVersion":-1.5,"hashVersion":3e38}})"));
    EXPECT_EQ(big.configuration.hashVersion, UINT32_MAX);
    EXPECT_EQ(big.configuration.defaultShift, ReplacementShift::None) << "version read as 0";
    // Fractions are cut off, not rounded: 4.9 gives 4, where rounding would give 5. 3.5 counts as
    // version 3, which brings the default shift half.
    const ReplacementDatabase fraction(json::parse(R"({"configuration":{"configurationVersion":3.5,"hashVersion":4.9}})"));
    EXPECT_EQ(fraction.configuration.hashVersion, 4u);
    EXPECT_EQ(fraction.configuration.defaultShift, ReplacementShift::Half);
}

// A pattern has to cover the whole text and upper and lower case differ. "*" takes any run of
// characters, an empty one and slashes included, and "?" takes exactly one.
TEST(ReplacementDatabase, WildcardTable) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    // "abcbd" against "a*b?" needs the matcher to go back: pairing the pattern's b with the first
    // b leaves "bd" over after "?", so "*" has to grow to "bc" and let the second b match. In
    // "abcbde" two characters follow the last b, so no choice of "*" works.
    const Case cases[] = {
        {"textures/a/b", "textures/*", true}, {"Textures/a", "textures/*", false}, {"abc", "a?c", true},
        {"ac", "a?c", false},                 {"", "", true},                      {"a", "", false},
        {"", "**", true},                     {"", "?", false},                    {"anything/at/all", "*", true},
        {"abcbd", "a*b?", true},              {"abcbde", "a*b?", false},           {"ab", "ab*", true},
        {"xaby", "*ab*", true},               {"aab", "*ab", true},                {"abc", "abc", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wildcardMatch(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
    }
}

TEST(ReplacementDatabase, FiltersResolveAutoValues) {
    // Both operation filters match "ui/x" and the later one decides, giving preload; with the
    // order reversed, "*" would win and give stall.
    ReplacementDatabase db(json::parse(R"({"operationFilters":[{"wildcard":"*","operation":"stall"},
                                                               {"wildcard":"ui/*","operation":"preload"}],
                                           "shiftFilters":[{"wildcard":"ui/*","shift":"none"}]})"));
    EXPECT_EQ(db.resolveOperation("ui/x", ReplacementOperation::Auto), ReplacementOperation::Preload);
    EXPECT_EQ(db.resolveOperation("y", ReplacementOperation::Auto), ReplacementOperation::Stall);
    // A value that is not auto is returned as it is, even though both filters match this path.
    EXPECT_EQ(db.resolveOperation("ui/x", ReplacementOperation::Stream), ReplacementOperation::Stream);
    EXPECT_EQ(db.resolveShift("ui/x", ReplacementShift::Auto), ReplacementShift::None);
    // No shift filter matches "y", so the configuration's default shift applies.
    EXPECT_EQ(db.resolveShift("y", ReplacementShift::Auto), ReplacementShift::Half);

    // A changed default reaches the entries of a layer that were declared auto.
    ReplacementLayerMap layer;
    // A layer entry holds the declared value beside the resolved one. Resolving reads the declared
    // value and writes the other, so it can be repeated whenever filters or defaults change.
    layer[1] = {.relativePath = "y", .declaredOperation = ReplacementOperation::Auto,
                .declaredShift = ReplacementShift::Auto};
    layer[2] = {.relativePath = "y", .declaredOperation = ReplacementOperation::Stream,
                .declaredShift = ReplacementShift::Half};
    db.operationFilters.clear();
    db.configuration.defaultOperation = ReplacementOperation::Preload;
    db.configuration.defaultShift = ReplacementShift::None;
    // The layer is a separate map, so the changes to the configuration reach it only through these
    // two calls.
    db.resolveOperations(layer);
    db.resolveShifts(layer);
    EXPECT_EQ(layer[1].operation, ReplacementOperation::Preload);
    EXPECT_EQ(layer[1].shift, ReplacementShift::None);
    EXPECT_EQ(layer[2].operation, ReplacementOperation::Stream);
    EXPECT_EQ(layer[2].shift, ReplacementShift::Half);

    // When the default is itself auto there is nothing left to resolve to, and auto comes back to
    // the caller.
    db.configuration.defaultOperation = ReplacementOperation::Auto;
    EXPECT_EQ(db.resolveOperation("y", ReplacementOperation::Auto), ReplacementOperation::Auto);
}

TEST(ReplacementDatabase, HashTexts) {
    // Reading skips leading spaces and a 0x prefix, then stops at the first character that is no
    // hex digit: "12zz34" gives 0x12, and a text without digits gives 0. The last case has 17
    // digits, too many for 64 bits, and saturates instead of wrapping.
    const std::pair<const char*, uint64_t> cases[] = {
        {"", 0},
        {"0123456789abcdef", 0x0123456789abcdefull},
        {"  0x00FFaa", 0xFFAA},
        {"12zz34", 0x12},
        {"zz", 0},
        {"ffffffffffffffff", UINT64_MAX},
        {"1ffffffffffffffff", UINT64_MAX},
    };
    for (auto [text, value] : cases) {
        EXPECT_EQ(ReplacementDatabase::stringToHash(text), value) << text;
    }
    // Writing pads to 16 lower-case digits, a form that stringToHash reads back to the same value.
    EXPECT_EQ(ReplacementDatabase::hashToString(0), "0000000000000000");
    EXPECT_EQ(ReplacementDatabase::hashToString(0xABCull), "0000000000000abc");
    // The extension is recognised in either case and the rest of the path keeps its spelling.
    // "a.tga" is left whole because that extension is not a known one, and "dds" because it has no
    // dot.
    EXPECT_EQ(ReplacementDatabase::removeKnownExtension("a/B.PNG"), "a/B");
    EXPECT_EQ(ReplacementDatabase::removeKnownExtension("a.Dds"), "a");
    EXPECT_EQ(ReplacementDatabase::removeKnownExtension("a.tga"), "a.tga");
    EXPECT_EQ(ReplacementDatabase::removeKnownExtension("dds"), "dds");
}

TEST(ReplacementDatabase, AddAndFindTextures) {
    ReplacementDatabase db;
    ReplacementTexture a{.path = "a", .hashes = {"00000000000000aa", ""}};
    ReplacementTexture b{.path = "b", .hashes = {"bb", ""}};
    EXPECT_EQ(db.addTexture(a), 0u);
    EXPECT_EQ(db.addTexture(b), 1u);
    a.path = "a2";
    // The return value is the record's index. Adding a known hash overwrites the record at its old
    // index, so the index handed out for b stays valid.
    EXPECT_EQ(db.addTexture(a), 0u) << "same hash replaces in place";
    EXPECT_EQ(db.textures.size(), 2u);
    EXPECT_EQ(db.findTexture(0xAA).path, "a2");
    // An unknown hash yields a record with empty texts rather than an error, so callers can tell a
    // miss by the empty hash.
    EXPECT_TRUE(db.findTexture(0xCC).hashes.qeld.empty());
}

// Each test gets its own fixture, and with it an empty set of requested paths.
class ResolvePaths : public ::testing::Test {
protected:
    // The map is new on each call but `requested` is not, so paths from several calls within one
    // test add up. The layer index passed is 2 rather than 0, so that a test can tell it was
    // really stored.
    ReplacementLayerMap resolve(FileSystem& fileSystem, const std::string& database) {
        ReplacementLayerMap map;
        ReplacementDatabase(json::parse(database)).resolvePaths(fileSystem, 2, map, requested);
        return map;
    }
    // Filled by resolvePaths with the resolved paths of the records to be preloaded.
    std::set<std::string> requested;
};

TEST_F(ResolvePaths, ExplicitPathsTryDdsFirst) {
    TempDir dir;
    dir.write("a/B.dds", std::string("d"));
    dir.write("a/B.png", std::string("p"));
    dir.write("c/d.png", std::string("p"));
    dir.write("E/f.dds", std::string("p"));
    FileSystemDirectory directory(dir.path());
    const auto map = resolve(directory, R"({"textures":[
        {"path":"a/B.PNG","hashes":{"qeld":"1"},"operation":"preload"},
        {"path":"c\\d","hashes":{"qeld":"2"},"shift":"none"},
        {"path":"e/F","hashes":{"qeld":"3"}},
        {"path":"missing","hashes":{"qeld":"4"}},
        {"path":"c/d","hashes":{"qeld":"1"}}]})");
    // Three of five records register: "missing" has no file, and the last record repeats hash 1,
    // which keeps its first file even though c/d.png exists.
    ASSERT_EQ(map.size(), 3u);
    const ReplacementResolvedPath& first = map.at(1);
    EXPECT_EQ(first.relativePath, "a/B.dds");
    EXPECT_EQ(first.layerIndex, 2u);
    EXPECT_EQ(first.operation, ReplacementOperation::Preload);
    EXPECT_EQ(first.shift, ReplacementShift::Half);
    EXPECT_EQ(first.declaredShift, ReplacementShift::Auto);
    EXPECT_EQ(map.at(2).relativePath, "c/d.png");
    EXPECT_EQ(map.at(2).operation, ReplacementOperation::Stream);
    EXPECT_EQ(map.at(3).relativePath, "E/f.dds") << "found by folding case, named as stored";
    EXPECT_EQ(requested, (std::set<std::string>{"a/B.dds"}));
}

// Records named in another case than the disk's, DDS tried first: the pack load lists each
// folder once, however many records miss, and a file added after the load is found.
TEST_F(ResolvePaths, APackLoadListsEachFolderOnce) {
    TempDir dir;
    constexpr int count = 300;
    std::string records;
    for (int i = 0; i < count; i++) {
        dir.write("tex/Image" + std::to_string(i) + ".png", std::string("p"));
        // The texts are decimal but are read as hex, so "10" means 0x10. They still give 300
        // different hashes, and hash 7 belongs to i = 6.
        records += std::string(i == 0 ? "" : ",") + R"({"path":"TEX/image)" + std::to_string(i) +
                   R"(","hashes":{"qeld":")" + std::to_string(i + 1) + R"("}})";
    }
    std::map<std::string, int> listings;
    // The directory takes a function that lists one folder; this one counts the call under the
    // folder's relative name and then does the real listing.
    FileSystemDirectory directory(dir.path(), [&](const fs::path& folder, std::vector<FolderEntry>& out) {
        // lexically_relative compares the paths as text, so the temporary folder is made canonical
        // first in case it is reached through a symbolic link. The pack's root then counts as ".".
        listings[folder.lexically_relative(fs::weakly_canonical(dir.path())).generic_string()]++;
        return listFolder(folder, out);
    });
    const auto map = resolve(directory, R"({"textures":[)" + records + "]}");
    ASSERT_EQ(map.size(), size_t(count));
    EXPECT_EQ(map.at(7).relativePath, "tex/Image6.png");
    EXPECT_EQ(listings, (std::map<std::string, int>{{".", 1}, {"tex", 1}}));

    directory.dropFolderIndex();
    dir.write("tex/Added.png", std::string("p"));
    EXPECT_EQ(directory.makeCanonical("TEX/added.png"), "tex/Added.png");
}

TEST_F(ResolvePaths, PathsOutsideThePackAreNotRegistered) {
    TempDir dir;
    // This file really exists beside the pack folder, so following "../outside" would find it; its
    // absence from the map shows that the path was refused.
    dir.write("outside.dds", std::string("x"));
    dir.write("pack/in.dds", std::string("x"));
    FileSystemDirectory directory(dir.path() / "pack");
    const std::string database = R"({"textures":[{"path":"../outside","hashes":{"qeld":"1"}},
        {"path":"/etc/hostname","hashes":{"qeld":"2"}}, {"path":"in","hashes":{"qeld":"3"}}]})";
    const auto map = resolve(directory, database);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.count(3), 1u);

    // The same records are resolved against an archive, so both kinds of file system must hold to
    // the same rule.
    dir.write("pack.qdz", writeTestZip({{.name = "in.dds", .data = bytesOf("x")}}));
    auto zip = FileSystemZip::create(dir.path() / "pack.qdz");
    ASSERT_NE(zip, nullptr);
    const auto zipMap = resolve(*zip, database);
    EXPECT_EQ(zipMap.size(), 1u);
    EXPECT_EQ(zipMap.count(3), 1u);
}

TEST_F(ResolvePaths, AutoPathByQeldHash) {
    TempDir dir;
    dir.write("pack.qdz", writeTestZip({{.name = "0123456789abcdef.dds", .data = bytesOf("x")},
                                        {.name = "sub/0123456789ABCDEF.png", .data = bytesOf("y")},
                                        {.name = "00000000000000ff.txt", .data = bytesOf("z")}}));
    auto zip = FileSystemZip::create(dir.path() / "pack.qdz");
    ASSERT_NE(zip, nullptr);
    // Without a path, a record is matched by file name. The name loses its folder and extension
    // and is folded to lower case, so the first two files share one key. The record's own text is
    // not folded.
    const auto map = resolve(*zip, R"({"textures":[{"hashes":{"qeld":"0123456789abcdef"}},
                                                  {"hashes":{"qeld":"0123456789ABCDEF"}},
                                                  {"hashes":{"qeld":"00000000000000ff"}}]})");
    ASSERT_EQ(map.size(), 1u) << "the upper-case text does not find the key and .txt is passed over";
    EXPECT_EQ(map.at(0x0123456789abcdefull).relativePath, "sub/0123456789ABCDEF.png") << "the later file wins";
    // Resolved alone, because above both spellings give the same hash value and the first record's
    // entry would have hidden a match by the second.
    EXPECT_TRUE(resolve(*zip, R"({"textures":[{"hashes":{"qeld":"0123456789ABCDEF"}}]})").empty());
}

TEST_F(ResolvePaths, AutoPathByRiceKey) {
    TempDir dir;
    dir.write("pack.qdz", writeTestZip({{.name = "GAME#1234ABCD#3#1_all.png", .data = bytesOf("x")},
                                        {.name = "nohash_all.png", .data = bytesOf("y")},
                                        {.name = "a_b#c.png", .data = bytesOf("z")}}));
    auto zip = FileSystemZip::create(dir.path() / "pack.qdz");
    ASSERT_NE(zip, nullptr);
    // With autoPath "rice" the key comes from the rice text. "GAME#1234ABCD#3#1_all.png" is found
    // under "1234abcd#3#1", the part between the first "#" and the underscore in lower case; the
    // record that spells it in capitals misses. A name without "#", or with its underscore before
    // it, gives none of these records a file.
    const auto map = resolve(*zip, R"({"configuration":{"autoPath":"rice","hashVersion":5},
        "textures":[{"hashes":{"qeld":"77","rice":"1234abcd#3#1"}}, {"hashes":{"qeld":"78","rice":"b#c"}},
                    {"hashes":{"qeld":"79","rice":"1234ABCD#3#1"}}]})");
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(0x77).relativePath, "GAME#1234ABCD#3#1_all.png") << "registered under its qeld hash";
}

TEST_F(ResolvePaths, FirstRegistrationOfAHashWins) {
    TempDir dir;
    dir.write("one.png", std::string("1"));
    dir.write("two.png", std::string("2"));
    FileSystemDirectory directory(dir.path());
    const std::string text = R"({"textures":[{"path":"one","hashes":{"qeld":"5"}},{"path":"two","hashes":{"qeld":"5"}}]})";
    const auto map = resolve(directory, text);
    EXPECT_EQ(map.at(5).relativePath, "one.png");
    // The two lookups differ for a repeated hash: the resolved map keeps the first record's file,
    // while the database's own index points to the last record.
    EXPECT_EQ(ReplacementDatabase(json::parse(text)).findTexture(5).path, "two");
}

} // namespace
