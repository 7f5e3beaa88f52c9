/*
 * Feeds manifests built in memory to parse_manifest and checks the code it returns, the parameter
 * it reports and the members it fills. Most inputs start as the JSON from manifest_json, are
 * changed in one place, dumped to text and parsed again. Cases that JSON values cannot express,
 * such as broken syntax or a NUL byte, give the file's text directly. The accepted manifest is
 * followed into both the ModManifest and the configuration store, and a last test parses without a
 * store.
 */
#include "mod_test_support.h"

#include "velkor/mod_manifest.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace velkor::mods;
using namespace velkor::mods::test;
using json = nlohmann::json;

namespace {

// The id doubles as the display name. Callers add a default or a dependency to the returned object
// afterwards.
json enum_option(const std::string& id, std::vector<std::string> choices) {
    return {{"id", id}, {"name", id}, {"type", "Enum"}, {"options", choices}};
}

// Takes the whole list of options, not a single one, and builds on a fresh base manifest, so
// changes made to another manifest earlier are not carried over.
json with_options(json options) {
    json manifest = manifest_json("mod");
    manifest["config_schema"] = {{"options", std::move(options)}};
    return manifest;
}

// One refused manifest. An entry gives either raw or change and leaves the other empty; if both
// were set, raw would win.
struct ManifestCase {
    const char* what;
    std::optional<std::string> raw;  // the whole file, instead of the manifest below
    // Edits the base manifest in place, or replaces it whole as the option cases do.
    std::function<void(json&)> change;
    ModOpenError code;
    // What this holds depends on the code: the field's name for a missing or mistyped field, the
    // offending text for a bad version or dependency, and a message with the position for text
    // that does not parse.
    std::string param;
    std::string text;
};

} // namespace

TEST(ModManifest, RefusalsGiveTheirCodeParameterAndText) {
    // The text belongs to the code alone, so cases with the same code share one of these strings
    // and only the parameter tells them apart.
    const std::string parse_text = "Failed to parse mod's mod.json";
    const std::string type_text = "Incorrect type for field in mod.json";
    const std::string missing_text = "Missing required field in mod.json";
    const std::string schema_text = "Mod's mod.json has an invalid schema";
    const std::string version_text = "Invalid version string in mod.json";
    const std::string dependency_text = "Invalid dependency string in mod.json";
    // A wrong type inside an option has its own code and text. A wrong type for config_schema
    // itself, or for its options list, still counts as an ordinary manifest field and uses
    // type_text.
    const std::string option_type_text = "Incorrect type for field in config schema in mod.json";
    // The inner lambda runs after set has returned, so it must capture key and value by copy. The
    // key is only a pointer, which is fine for the string literals passed here.
    auto set = [](const char* key, json value) { return [=](json& m) { m[key] = value; }; };
    auto erase = [](const char* key) { return [=](json& m) { m.erase(key); }; };
    // Assigns the whole manifest and does not edit it. The list must be an array: options({5})
    // makes a list with the single entry 5, which is then refused for having no id.
    auto options = [](json list) { return [=](json& m) { m = with_options(list); }; };

    // Positions in the messages count from 1, and for a number out of range the column is that of
    // its last character: in the first such case 1e999 fills columns 18 to 22, so 22 is reported.
    // Quoted tokens are cut after 64 characters, which is why the expected text has one character,
    // 63 repeats and then three dots. Strings with a NUL inside are built with an explicit length,
    // since a plain literal would end at the NUL. The version 70000.0.0 is refused because 70000
    // is above 65535.
    const ManifestCase cases[] = {
        {"trailing text", "{\"id\": \"a\"} more", {}, ModOpenError::FailedToParseManifest,
         "parse error at line 1, column 13: syntax error while parsing value - invalid literal; last read: '\"a\"} m'; "
         "expected end of input",
         parse_text},
        {"comment", "// note\n{}", {}, ModOpenError::FailedToParseManifest,
         "parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: '/'",
         parse_text},
        {"a bad literal on line 3", "{\n  \"id\": \"a\",\n  \"x\": tru\n}", {}, ModOpenError::FailedToParseManifest,
         "parse error at line 4, column 0: syntax error while parsing value - invalid literal; last read: "
         "'\"x\": tru<U+000A>'",
         parse_text},
        // The parser would take a NUL byte for the end of its input and accept what came before.
        {"a number then NUL", std::string("123\0", 4), {}, ModOpenError::FailedToParseManifest,
         "contains a NUL byte at offset 3", parse_text},
        {"a manifest then NUL and junk", manifest_json("mod").dump() + std::string("\0junk", 5), {},
         ModOpenError::FailedToParseManifest,
         "contains a NUL byte at offset " + std::to_string(manifest_json("mod").dump().size()), parse_text},
        // Numbers too large for a double: a refusal like any other, never an exception.
        {"a number too large", "{\"id\": \"a\", \"x\": 1e999}", {}, ModOpenError::FailedToParseManifest,
         "a number is out of range: '1e999' at line 1, column 22", parse_text},
        {"a number too small on line 2", "{\"id\": \"a\",\n \"x\": [-1e+9999]}", {},
         ModOpenError::FailedToParseManifest, "a number is out of range: '-1e+9999' at line 2, column 15", parse_text},
        {"a number of 400 digits", "[1" + std::string(399, '0') + "]", {}, ModOpenError::FailedToParseManifest,
         "a number is out of range: '1" + std::string(63, '0') + "...' at line 1, column 401", parse_text},
        // The bytes the parser read last reach the log line only as printable text, and a long
        // token only in part.
        {"raw bytes last read", "{\"id\": \xff\xfe\x07}", {}, ModOpenError::FailedToParseManifest,
         "parse error at line 1, column 8: syntax error while parsing value - invalid literal; last read: '\"id\": "
         "\\xFF'",
         parse_text},
        {"a long string cut short", "{\"id\": \"" + std::string(300, 'a') + "\x01\"}", {},
         ModOpenError::FailedToParseManifest,
         "parse error at line 1, column 309: syntax error while parsing value - invalid string: control character "
         "U+0001 (SOH) must be escaped to \\u0001; last read: '\"" + std::string(63, 'a') + "...'",
         parse_text},
        {"array root", "[1, 2]", {}, ModOpenError::InvalidManifestSchema,
         "an object is expected, the file holds an array", schema_text},
        {"number root", "123", {}, ModOpenError::InvalidManifestSchema, "an object is expected, the file holds a number",
         schema_text},
        {"no game_id", {}, erase("game_id"), ModOpenError::MissingManifestField, "game_id", missing_text},
        {"game_id number", {}, set("game_id", 5), ModOpenError::IncorrectManifestFieldType, "game_id", type_text},
        {"no display_name", {}, erase("display_name"), ModOpenError::MissingManifestField, "display_name", missing_text},
        {"description number", {}, set("description", 1), ModOpenError::IncorrectManifestFieldType, "description",
         type_text},
        {"version 1.2", {}, set("version", "1.2"), ModOpenError::InvalidVersionString, "1.2", version_text},
        {"version 1.2.3.4", {}, set("version", "1.2.3.4"), ModOpenError::InvalidVersionString, "1.2.3.4", version_text},
        {"version over 16 bits", {}, set("version", "70000.0.0"), ModOpenError::InvalidVersionString, "70000.0.0",
         version_text},
        {"no authors", {}, erase("authors"), ModOpenError::MissingManifestField, "authors", missing_text},
        {"author number", {}, set("authors", json::array({"a", 1})), ModOpenError::IncorrectManifestFieldType,
         "authors", type_text},
        {"no minimum version", {}, erase("minimum_velkor_version"), ModOpenError::MissingManifestField,
         "minimum_velkor_version", missing_text},
        {"bad minimum version", {}, set("minimum_velkor_version", "one"),
         ModOpenError::InvalidMinimumVelkorVersionString, "one", "Invalid minimum velkor version string in mod.json"},
        {"enabled_by_default text", {}, set("enabled_by_default", "yes"), ModOpenError::IncorrectManifestFieldType,
         "enabled_by_default", type_text},
        {"dependencies object", {}, set("dependencies", json::object()), ModOpenError::IncorrectManifestFieldType,
         "dependencies", type_text},
        {"id starts with a digit", {}, set("dependencies", {"2fast:1.0.0"}), ModOpenError::InvalidDependencyString,
         "2fast:1.0.0", dependency_text},
        {"two colons", {}, set("optional_dependencies", {"a:b:c"}), ModOpenError::InvalidDependencyString, "a:b:c",
         dependency_text},
        {"empty version", {}, set("dependencies", {"other_mod:"}), ModOpenError::InvalidDependencyString,
         "other_mod:", dependency_text},
        {"empty entry", {}, set("dependencies", {""}), ModOpenError::InvalidDependencyString, "", dependency_text},
        {"id ../mods", {}, set("id", "../mods"), ModOpenError::InvalidManifestSchema, "id", schema_text},
        {"id empty", {}, set("id", ""), ModOpenError::InvalidManifestSchema, "id", schema_text},
        {"id dot", {}, set("id", "."), ModOpenError::InvalidManifestSchema, "id", schema_text},
        {"id dot dot", {}, set("id", ".."), ModOpenError::InvalidManifestSchema, "id", schema_text},
        {"id backslash", {}, set("id", "a\\b"), ModOpenError::InvalidManifestSchema, "id", schema_text},
        {"id colon", {}, set("id", "c:x"), ModOpenError::InvalidManifestSchema, "id", schema_text},
        {"id NUL", {}, set("id", std::string("a\0b", 3)), ModOpenError::InvalidManifestSchema, "id", schema_text},
        {"id newline", {}, set("id", "a\nb"), ModOpenError::InvalidManifestSchema, "id", schema_text},
        {"libraries array", {}, set("native_libraries", json::array()), ModOpenError::IncorrectManifestFieldType,
         "native_libraries", type_text},
        {"library exports number", {}, set("native_libraries", {{"lib", {1}}}),
         ModOpenError::IncorrectManifestFieldType, "native_libraries", type_text},
        {"library path", {}, set("native_libraries", {{"../lib", json::array()}}),
         ModOpenError::InvalidManifestSchema, "native_libraries", schema_text},
        {"library folder", {}, set("native_libraries", {{"sub/lib", json::array()}}),
         ModOpenError::InvalidManifestSchema, "native_libraries", schema_text},
        {"schema number", {}, set("config_schema", 5), ModOpenError::IncorrectManifestFieldType, "config_schema",
         type_text},
        {"schema without options", {}, set("config_schema", json::object()), ModOpenError::MissingConfigSchemaField,
         "options", "Missing required field in config schema in mod.json"},
        {"options not a list", {}, set("config_schema", {{"options", 5}}), ModOpenError::IncorrectManifestFieldType,
         "options", type_text},
        {"option not an object", {}, options({5}), ModOpenError::MissingConfigSchemaField, "id",
         "Missing required field in config schema in mod.json"},
        {"option type lower case", {}, options({{{"id", "o"}, {"name", "O"}, {"type", "enum"}}}),
         ModOpenError::IncorrectConfigSchemaType, "type", option_type_text},
        {"option name number", {}, options({{{"id", "o"}, {"name", 1}, {"type", "Bool"}}}),
         ModOpenError::IncorrectConfigSchemaType, "name", option_type_text},
        {"number min text", {}, options({{{"id", "o"}, {"name", "O"}, {"type", "Number"}, {"min", "0"}}}),
         ModOpenError::IncorrectConfigSchemaType, "min", option_type_text},
        {"enum strings differ in case", {}, options({enum_option("o", {"Low", "low"})}),
         ModOpenError::DuplicateEnumStrings, "options",
         "Duplicate enum strings found in mod.json (enum strings are case insensitive)"},
        {"enum default names no choice",
         {},
         [](json& m) {
             // The default is spelled as a string and must match one of the choices; Medium is
             // neither Low nor High.
             json option = enum_option("o", {"Low", "High"});
             option["default"] = "Medium";
             m = with_options({option});
         },
         ModOpenError::InvalidConfigSchemaDefault, "default", "Invalid default for option in config schema in mod.json"},
        {"hidden_from names no choice",
         {},
         [](json& m) {
             // The option e exists and is an Enum, so only the value X, which is not among its
             // choices, makes the dependency invalid.
             json dependent = {{"id", "d"}, {"name", "D"}, {"type", "Bool"}};
             dependent["hidden_from"] = {{"id", "e"}, {"matches", {"X"}}};
             m = with_options({enum_option("e", {"A", "B"}), dependent});
         },
         ModOpenError::InvalidHiddenOptionDependency, "hidden_from", "Invalid hidden option dependency in mod.json"},
        {"disabled_from a string option",
         {},
         [](json& m) {
             // The option s exists, but it is a String and so has no list of choices to match
             // against. The disable rule has a code of its own, separate from the one for
             // hidden_from.
             json dependent = {{"id", "d"}, {"name", "D"}, {"type", "Bool"}};
             dependent["disabled_from"] = {{"id", "s"}, {"matches", {"x"}}};
             m = with_options({{{"id", "s"}, {"name", "S"}, {"type", "String"}}, dependent});
         },
         ModOpenError::InvalidDisableOptionDependency, "disabled_from",
         "Invalid disable option dependency in mod.json"},
    };

    for (const ManifestCase& c : cases) {
        // Built anew for each case, so one case's change cannot leak into the next.
        json manifest = manifest_json("mod");
        // Calling an empty std::function would throw, and the raw cases leave it empty.
        if (c.change) {
            c.change(manifest);
        }
        const std::string text = c.raw ? *c.raw : manifest.dump();
        // The outputs are new for each case as well, so a parameter left by an earlier refusal
        // cannot satisfy this one.
        ModManifest parsed;
        std::string param;
        velkor::config::Config config;
        // EXPECT lets the remaining cases run after a failure, and the case's name is printed to
        // tell which one failed.
        EXPECT_EQ(parse_manifest(parsed, bytes_of(text), param, &config), c.code) << c.what;
        EXPECT_EQ(param, c.param) << c.what;
        // Looks up the text of the expected code, not of the returned one, so this check stands by
        // itself when the parser gives a different code.
        EXPECT_EQ(error_to_string(c.code), c.text) << c.what;
    }
}

// Sets values at the edge of what is accepted: an empty author list, a repeated dependency, a
// minimum above the maximum and choices in another letter case. The checks then show how each one
// is stored.
TEST(ModManifest, FillsEveryMemberAndTheConfigSchema) {
    json manifest = manifest_json("mymod");
    // Splits into 2, 3, 4 and the suffix "-beta", which keeps its hyphen.
    manifest["version"] = "2.3.4-beta";
    manifest["description"] = "Long";
    // An empty list is accepted, while leaving the field out is refused in the table above.
    manifest["authors"] = json::array();
    manifest["custom_gamemode"] = true;
    // Four entries, at indexes 0 to 3. The first has no version, "*" stands in the place of an id,
    // and the last repeats the id of the first with another version.
    manifest["dependencies"] = {"other_mod", "dep:1.2.3-beta", "*", "other_mod:2.0.0"};
    // Optional entries go into the same list after the required ones, so this one lands at index
    // 4.
    manifest["optional_dependencies"] = {"extra"};
    manifest["native_libraries"] = {{"zlib", {"z1"}}, {"alib", {"a1", "a2"}}};
    json quality = enum_option("quality", {"Low", "High"});
    // Choices are compared without regard to case, so HIGH selects High and is stored as index 1.
    quality["default"] = "HIGH";
    // The precision is cut to a whole number, 2.9 becoming 2, not rounded to 3. The minimum of 5
    // is above the maximum of 1 and is still accepted.
    json detail = {{"id", "detail"}, {"name", "Detail"}, {"type", "Number"}, {"precision", 2.9}, {"min", 5},
                   {"max", 1}};
    // Low is stored as index 0, X names no choice and ends the reading, so High is not stored
    // although it is valid. Here at least one value was found, and the manifest is accepted; in
    // the table above X stands alone and is refused.
    detail["hidden_from"] = {{"id", "quality"}, {"matches", {"Low", "X", "High"}}};
    json toggle = {{"id", "toggle"}, {"name", "Toggle"}, {"type", "Bool"}, {"default", true}};
    // Matches High in spite of the lower case, so index 1 is stored.
    toggle["disabled_from"] = {{"id", "quality"}, {"matches", {"high"}}};
    manifest["config_schema"] = {{"options", {quality, detail, toggle}}};

    ModManifest parsed;
    // A marker that shows a successful parse leaves the parameter alone.
    std::string param = "untouched";
    velkor::config::Config config;
    // ASSERT stops the test here on a refusal, since everything below reads the parsed result.
    ASSERT_EQ(parse_manifest(parsed, bytes_of(manifest.dump()), param, &config), ModOpenError::Good);
    EXPECT_EQ(param, "untouched");
    EXPECT_EQ(parsed.mod_game_ids, std::vector<std::string>{test_game});
    EXPECT_EQ(parsed.mod_id, "mymod");
    EXPECT_EQ(parsed.display_name, "mymod Display");
    EXPECT_EQ(parsed.description, "Long");
    EXPECT_EQ(parsed.short_description, "");
    EXPECT_TRUE(parsed.authors.empty());
    EXPECT_EQ(parsed.version, (velkor::Version{2, 3, 4, "-beta"}));
    EXPECT_TRUE(parsed.enabled_by_default);
    EXPECT_TRUE(parsed.custom_gamemode);

    // Four required entries and one optional one. The repeated other_mod stays in the list, and
    // the size is asserted before the list is indexed.
    ASSERT_EQ(parsed.dependencies.size(), 5u);
    // A dependency without a version gets the default Version.
    EXPECT_EQ(parsed.dependencies[0].version, velkor::Version{});
    EXPECT_EQ(parsed.dependencies[1].version, (velkor::Version{1, 2, 3, "-beta"}));
    EXPECT_EQ(parsed.dependencies[2].mod_id, "*");
    EXPECT_FALSE(parsed.dependencies[3].optional);
    EXPECT_TRUE(parsed.dependencies[4].optional);
    // The map gives positions in the list above, so its values are only right as long as the list
    // keeps its order.
    EXPECT_EQ(parsed.dependencies_by_id.at("other_mod"), 0u);  // the first entry of a repeated id
    EXPECT_EQ(parsed.dependencies_by_id.at("extra"), 4u);

    ASSERT_EQ(parsed.native_libraries.size(), 2u);
    EXPECT_EQ(parsed.native_libraries[0].name, "alib");  // by name, not file order
    EXPECT_EQ(parsed.native_libraries[0].exports, (std::vector<std::string>{"a1", "a2"}));

    const velkor::config::ConfigSchema& schema = config.get_config_schema();
    ASSERT_EQ(schema.options.size(), 3u);
    // std::get throws if the option was stored as another kind, so this also checks that the type
    // text "Enum" led to the enum details.
    EXPECT_EQ(std::get<velkor::config::ConfigOptionEnumDetails>(schema.options[0].details).default_value, 1u);
    const auto& number = std::get<velkor::config::ConfigOptionNumberDetails>(schema.options[1].details);
    EXPECT_EQ(number.precision, 2);
    EXPECT_EQ(number.min, 5.0);  // not range-checked
    // No value was set for toggle, so the store answers with the default from the schema.
    EXPECT_EQ(config.get_option_value("toggle"), velkor::config::ConfigValueVariant(true));
    // "matches" stops at the first key that names no choice.
    EXPECT_EQ(schema.hidden_dependencies.values_by_dependent.at(1),
              std::vector<velkor::config::ConfigValueVariant>{uint32_t(0)});
    // The key is the dependent option's position in the schema: detail is 1 and toggle is 2. The
    // value is the index of the matched choice, cast to uint32_t so that the variant holds that
    // type and compares equal.
    EXPECT_EQ(schema.disable_dependencies.values_by_dependent.at(2),
              std::vector<velkor::config::ConfigValueVariant>{uint32_t(1)});
}

// The same parser is called with a null store, as a caller would do that wants only the manifest's
// own members.
TEST(ModManifest, WithoutAStoreOptionRulesAreNotRead) {
    json dependent = {{"id", "d"}, {"name", "D"}, {"type", "Bool"}};
    // A string where an object with id and matches belongs. The manifest is still accepted,
    // because the rules between options are read only when there is a store to receive them.
    dependent["disabled_from"] = "broken";
    ModManifest parsed;
    std::string param;
    EXPECT_EQ(parse_manifest(parsed, bytes_of(with_options({dependent}).dump()), param, nullptr), ModOpenError::Good);
}
