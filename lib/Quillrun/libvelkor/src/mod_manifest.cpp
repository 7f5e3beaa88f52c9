/*
 * Turns the bytes of a mod's mod.json into a ModManifest and, when a Config is passed, into its
 * config options. read_manifest fetches the member and hands its bytes to parse_manifest, which
 * walks the root object with the try_get helpers and stops at the first error. An error travels as
 * a ModOpenError code plus error_param, which names the offending key or carries a text for the
 * user. Config options take two passes, first the options and then the rules between them, because
 * a rule can name an option that stands later in the list. Results are written in place, so after
 * an error the manifest and the Config keep what was read before it.
 */
#include "velkor/mod_manifest.h"
#include "velkor/json_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <limits>

namespace velkor::mods {

using json = nlohmann::json;

namespace {

// Plain range tests give the same answer in every C locale and accept negative char values, which
// std::isalpha does not.
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Accepts a reserved id or an ASCII identifier. The reserved ids are tested first because "*" and
// "." would fail the character rules below. "my_mod2" passes, while "2mod" fails on its first
// character and "my-mod" on the hyphen.
bool is_valid_dependency_id(const std::string& id) {
    if (is_reserved_dependency_id(id)) {
        return true;
    }
    if (id.empty() || !(is_ascii_letter(id[0]) || id[0] == '_')) {
        return false;
    }
    for (char c : id) {
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_') {
            return false;
        }
    }
    return true;
}

// The value of a JSON number as a 32-bit integer, truncated toward zero and clamped.
int32_t to_precision(const json& value) {
    // Integer and floating-point JSON numbers both go through double, which holds each 32-bit
    // integer exactly, so no value in range is changed by the detour.
    const double number = value.get<double>();
    // NaN compares false with both bounds below and would reach the cast, where converting it is
    // undefined behaviour.
    if (std::isnan(number)) {
        return 0;
    }
    // The bounds come before the cast because converting a double that does not fit int32_t is
    // undefined. 3e9 ends here as 2147483647, while 2.9 passes both tests and becomes 2.
    if (number >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (number <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(number);
}

struct OptionTypeName {
    const char* name;
    config::ConfigOptionType type;
};

// Names are matched exactly, including case, so "enum" finds no row. A new option type needs a row
// here, a larger array size and a case in the switch of parse_config_schema.
constexpr std::array<OptionTypeName, 4> option_type_names = {{
    {"Enum", config::ConfigOptionType::Enum},
    {"Number", config::ConfigOptionType::Number},
    {"String", config::ConfigOptionType::String},
    {"Bool", config::ConfigOptionType::Bool},
}};

// A key of an option object: absent is fine, another JSON type is `IncorrectConfigSchemaType`.
template <typename Check>
bool has_wrong_type(const json& object, const char* key, Check is_right, std::string& error_param) {
    // A key whose value is null counts as present, so "min": null is a wrong type and not an
    // absent field. error_param is written just when the answer is true.
    auto it = object.find(key);
    if (it != object.end() && !is_right(*it)) {
        error_param = key;
        return true;
    }
    return false;
}

// Numbers the choices by their position in "options": ["Low", "High"] gives Low the value 0 and
// High the value 1. Reordering the list in a manifest therefore changes the numbers. On an error
// the details may be half filled; parse_config_schema then returns before it adds the option.
ModOpenError parse_enum_details(const json& option_json, config::ConfigOptionEnumDetails& details,
                                std::string& error_param) {
    auto options = option_json.find("options");
    if (options != option_json.end()) {
        if (!options->is_array()) {
            error_param = "options";
            return ModOpenError::IncorrectConfigSchemaType;
        }
        for (const json& choice : *options) {
            if (!choice.is_string()) {
                error_param = "options";
                return ModOpenError::IncorrectConfigSchemaType;
            }
            const std::string& key = choice.get_ref<const std::string&>();
            // The size before the push is the index of the new choice, so numbering starts at 0
            // without a separate counter.
            const auto value = uint32_t(details.options.size());
            if (!details.can_add(key, value)) {
                error_param = "options";
                return ModOpenError::DuplicateEnumStrings;
            }
            details.options.push_back({value, key, key});
        }
    }
    // The default is given as a string and stored as its number, so it can be resolved only after
    // the choices are loaded. With the choices ["Low", "High"], "default": "High" stores 1. If
    // "options" is absent or empty, no default string can be found and any given one is refused.
    auto default_value = option_json.find("default");
    if (default_value != option_json.end()) {
        if (!default_value->is_string()) {
            error_param = "default";
            return ModOpenError::IncorrectConfigSchemaType;
        }
        auto choice = details.find_by_key(default_value->get_ref<const std::string&>());
        if (choice == details.options.end()) {
            error_param = "default";
            return ModOpenError::InvalidConfigSchemaDefault;
        }
        details.default_value = choice->value;
    }
    return ModOpenError::Good;
}

// Absent keys leave the matching member at the value the details object was constructed with.
// Fields are checked in the order written here, so that order decides which of several wrong types
// is reported.
ModOpenError parse_number_details(const json& option_json, config::ConfigOptionNumberDetails& details,
                                  std::string& error_param) {
    const auto is_number = [](const json& v) { return v.is_number(); };
    struct Field {
        const char* key;
        double* out;
    };
    for (const Field& field : {Field{"min", &details.min}, Field{"max", &details.max}, Field{"step", &details.step},
                               Field{"default", &details.default_value}}) {
        // The type is checked before get<double>(), which throws on a string instead of returning
        // an error code.
        if (has_wrong_type(option_json, field.key, is_number, error_param)) {
            return ModOpenError::IncorrectConfigSchemaType;
        }
        auto it = option_json.find(field.key);
        if (it != option_json.end()) {
            *field.out = it->get<double>();
        }
    }
    // Precision stays out of the loop above because its target is an integer and the value has to
    // pass through to_precision.
    if (has_wrong_type(option_json, "precision", is_number, error_param)) {
        return ModOpenError::IncorrectConfigSchemaType;
    }
    if (auto it = option_json.find("precision"); it != option_json.end()) {
        details.precision = to_precision(*it);
    }
    if (has_wrong_type(option_json, "percent", [](const json& v) { return v.is_boolean(); }, error_param)) {
        return ModOpenError::IncorrectConfigSchemaType;
    }
    if (auto it = option_json.find("percent"); it != option_json.end()) {
        details.percent = it->get<bool>();
    }
    return ModOpenError::Good;
}

// The source values that "matches" names, read by the type of the source option.
std::vector<config::ConfigValueVariant> parse_dependency_matches(const json& matches_json,
                                                                 const config::ConfigOption& source_option) {
    // An empty result is the failure signal: parse_option_dependency rejects the rule when nothing
    // was collected. Number and String sources end in the default branch, so a rule that depends
    // on one of them is refused.
    std::vector<config::ConfigValueVariant> values;
    switch (source_option.type) {
    case config::ConfigOptionType::Bool:
        if (matches_json.is_boolean()) {
            values.emplace_back(matches_json.get<bool>());
        }
        break;
    case config::ConfigOptionType::Enum: {
        if (!matches_json.is_array()) {
            break;
        }
        // std::get throws if the variant holds another alternative. parse_config_schema sets type
        // and details in the same switch case, which keeps the two in step.
        const auto& details = std::get<config::ConfigOptionEnumDetails>(source_option.details);
        // The breaks inside this loop leave the loop and not the switch, so values found before an
        // unusable entry are kept. With the choices Low and High, ["Low", "Other", "High"] yields
        // just the value of Low.
        for (const json& key : matches_json) {
            if (!key.is_string()) {
                break;
            }
            auto choice = details.find_by_key(key.get_ref<const std::string&>());
            if (choice == details.options.end()) {
                break;
            }
            values.emplace_back(choice->value);
        }
        break;
    }
    default:
        break;
    }
    return values;
}

// One "disabled_from" or "hidden_from" rule; false when present and invalid.
bool parse_option_dependency(const json& option_json, config::Config& config, const char* key) {
    auto rule = option_json.find(key);
    if (rule == option_json.end()) {
        return true;
    }
    if (!rule->is_object()) {
        return false;
    }
    auto source_id = rule->find("id");
    auto matches = rule->find("matches");
    if (source_id == rule->end() || !source_id->is_string() || matches == rule->end()) {
        return false;
    }
    const std::string& source = source_id->get_ref<const std::string&>();
    // get_option_by_id is called only for an id that is known to exist. The second pass in
    // parse_manifest makes this test independent of the order in which options are listed.
    if (!config.has_option(source)) {
        return false;
    }
    std::vector<config::ConfigValueVariant> values =
        parse_dependency_matches(*matches, config.get_option_by_id(source));
    if (values.empty()) {
        return false;
    }
    // at() and get_ref() throw if "id" is missing or not a string. The option must already have
    // passed parse_config_schema, which refuses both cases.
    const std::string& id = option_json.at("id").get_ref<const std::string&>();
    // The key is wrapped in std::string so that the characters are compared and not the two
    // pointers. Any key other than "disabled_from" is stored as a hidden rule.
    if (std::string(key) == "disabled_from") {
        config.add_option_disable_dependency(id, source, std::move(values));
    } else {
        config.add_option_hidden_dependency(id, source, std::move(values));
    }
    return true;
}

} // namespace

bool is_reserved_dependency_id(const std::string& mod_id) { return mod_id == "*" || mod_id == "."; }

// Accepts a name that stays a single path component. Separators, the colon and control characters
// are refused, and "." and ".." just as whole names: "..x" passes, "../x" fails on the slash.
bool is_plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        // Where char is signed, the bytes of a UTF-8 name are negative and would count as below
        // 0x20. The unsigned value lets them through.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) {
            return false;
        }
    }
    return true;
}

// Reads "id" or "id:version", split at the first colon. Without a colon, find returns npos and
// substr takes the whole text as the id. out is written after both parts have passed, so a failure
// leaves it as it was; the optional flag is left to the caller.
bool parse_dependency(const std::string& text, Dependency& out) {
    const size_t colon = text.find(':');
    const std::string id = text.substr(0, colon);
    if (!is_valid_dependency_id(id)) {
        return false;
    }
    Version version;
    // With no colon the version keeps its default-constructed value. "core:1.2.0" hands "1.2.0" to
    // from_string, and "core:" hands it an empty text.
    if (colon != std::string::npos && !Version::from_string(std::string_view(text).substr(colon + 1), version)) {
        return false;
    }
    out.mod_id = id;
    out.version = std::move(version);
    return true;
}

// The default applies to an absent optional key. A key that is present with another type, null
// included, is an error even when the field is optional. On an error out is not touched.
ModOpenError try_get_string(std::string& out, const json& object, const std::string& key, bool required,
                            std::string& error_param, const std::string& default_value) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) {
            error_param = key;
            return ModOpenError::MissingManifestField;
        }
        out = default_value;
        return ModOpenError::Good;
    }
    if (!it->is_string()) {
        error_param = key;
        return ModOpenError::IncorrectManifestFieldType;
    }
    out = it->get<std::string>();
    return ModOpenError::Good;
}

// An absent optional key leaves out as it was, without clearing it. Once the value is known to be
// an array, the old contents are dropped, and an element of another type empties the list again so
// that no partial list is left.
ModOpenError try_get_string_array(std::vector<std::string>& out, const json& object, const std::string& key,
                                  bool required, std::string& error_param) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) {
            error_param = key;
            return ModOpenError::MissingManifestField;
        }
        return ModOpenError::Good;
    }
    if (!it->is_array()) {
        error_param = key;
        return ModOpenError::IncorrectManifestFieldType;
    }
    out.clear();
    for (const json& element : *it) {
        if (!element.is_string()) {
            out.clear();
            error_param = key;
            return ModOpenError::IncorrectManifestFieldType;
        }
        out.push_back(element.get<std::string>());
    }
    return ModOpenError::Good;
}

// Only JSON true and false are accepted; a number such as 1 is a wrong type and is not converted.
ModOpenError try_get_bool(bool& out, const json& object, const std::string& key, bool required,
                          std::string& error_param, bool default_value) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) {
            error_param = key;
            return ModOpenError::MissingManifestField;
        }
        out = default_value;
        return ModOpenError::Good;
    }
    if (!it->is_boolean()) {
        error_param = key;
        return ModOpenError::IncorrectManifestFieldType;
    }
    out = it->get<bool>();
    return ModOpenError::Good;
}

// Treats the field as required. When the text does not parse, error_param receives that text and
// not the key, so failure_code is what tells the caller which version field was at fault.
ModOpenError try_get_version(Version& out, const json& object, const std::string& key, std::string& error_param,
                             ModOpenError failure_code) {
    std::string text;
    const ModOpenError result = try_get_string(text, object, key, true, error_param);
    if (result != ModOpenError::Good) {
        return result;
    }
    if (!Version::from_string(text, out)) {
        error_param = text;
        return failure_code;
    }
    return ModOpenError::Good;
}

ModOpenError parse_config_schema(const json& option_json, config::Config* config, std::string& error_param) {
    // An entry that is not an object is treated as an empty one, so an entry such as 5 is reported
    // as a missing "id". Both arms of the conditional are const lvalues, so option_json is
    // referred to and not copied.
    static const json no_object = json::object();
    const json& object = option_json.is_object() ? option_json : no_object;
    config::ConfigOption option;
    struct Field {
        const char* key;
        std::string* out;
        bool required;
    };
    std::string type_name;
    for (const Field& field : {Field{"id", &option.id, true}, Field{"name", &option.name, true},
                               Field{"description", &option.description, false},
                               Field{"type", &type_name, true}}) {
        auto it = object.find(field.key);
        if (it == object.end()) {
            if (field.required) {
                error_param = field.key;
                return ModOpenError::MissingConfigSchemaField;
            }
            continue;
        }
        if (!it->is_string()) {
            error_param = field.key;
            return ModOpenError::IncorrectConfigSchemaType;
        }
        *field.out = it->get<std::string>();
    }
    // A name outside the table leaves option.type as constructed. The default branch of the switch
    // refuses every value except the four types in the table and reports it under "type".
    for (const OptionTypeName& entry : option_type_names) {
        if (type_name == entry.name) {
            option.type = entry.type;
        }
    }
    ModOpenError result = ModOpenError::Good;
    switch (option.type) {
    case config::ConfigOptionType::Enum: {
        config::ConfigOptionEnumDetails details;
        result = parse_enum_details(object, details, error_param);
        option.details = std::move(details);
        break;
    }
    case config::ConfigOptionType::Number: {
        config::ConfigOptionNumberDetails details;
        result = parse_number_details(object, details, error_param);
        option.details = details;
        break;
    }
    case config::ConfigOptionType::String: {
        config::ConfigOptionStringDetails details;
        if (has_wrong_type(object, "default", [](const json& v) { return v.is_string(); }, error_param)) {
            return ModOpenError::IncorrectConfigSchemaType;
        }
        if (auto it = object.find("default"); it != object.end()) {
            details.default_value = it->get<std::string>();
        }
        option.details = std::move(details);
        break;
    }
    case config::ConfigOptionType::Bool: {
        config::ConfigOptionBoolDetails details;
        if (has_wrong_type(object, "default", [](const json& v) { return v.is_boolean(); }, error_param)) {
            return ModOpenError::IncorrectConfigSchemaType;
        }
        if (auto it = object.find("default"); it != object.end()) {
            details.default_value = it->get<bool>();
        }
        option.details = details;
        break;
    }
    default:
        error_param = "type";
        return ModOpenError::IncorrectConfigSchemaType;
    }
    // The details are moved into the option before the result is checked; this return keeps a
    // half-filled option from reaching the Config.
    if (result != ModOpenError::Good) {
        return result;
    }
    // A null config still gets the full validation above and merely skips the storing. Options
    // added before a later one fails stay in the Config.
    if (config != nullptr) {
        config->add_option(option);
    }
    return ModOpenError::Good;
}

// "disabled_from" is handled first, so it is the one reported when both rules are invalid. If just
// "hidden_from" fails, the disable rule has already been added.
ModOpenError parse_option_dependencies(const json& option_json, config::Config& config) {
    if (!parse_option_dependency(option_json, config, "disabled_from")) {
        return ModOpenError::InvalidDisableOptionDependency;
    }
    if (!parse_option_dependency(option_json, config, "hidden_from")) {
        return ModOpenError::InvalidHiddenOptionDependency;
    }
    return ModOpenError::Good;
}

ModOpenError read_manifest(ModFileHandle& handle, ModManifest& manifest, std::string& error_param,
                           config::Config* config) {
    std::vector<char> bytes;
    uint64_t size = 0;
    // TooLarge, Damaged and Unreadable share the code FileError, so the text in error_param is
    // what tells them apart. Absent leaves the switch and becomes NoManifest, with error_param
    // untouched.
    switch (handle.read_member("mod.json", max_manifest_size, bytes, size)) {
    case MemberRead::Good: return parse_manifest(manifest, bytes, error_param, config);
    case MemberRead::TooLarge:
        error_param = member_too_large_text("mod.json", size, max_manifest_size, "manifest");
        return ModOpenError::FileError;
    case MemberRead::Damaged:
        error_param = "mod.json is damaged or uses an unsupported compression method: " + handle.last_damage();
        return ModOpenError::FileError;
    case MemberRead::Unreadable:
        error_param = handle.last_damage();
        return ModOpenError::FileError;
    case MemberRead::Absent: break;
    }
    return ModOpenError::NoManifest;
}

// Expects a freshly constructed manifest: game ids, dependencies and native libraries are
// appended, so parsing twice into one object would pile them up.
ModOpenError parse_manifest(ModManifest& manifest, const std::vector<char>& bytes, std::string& error_param,
                            config::Config* config) {
    json root;
    std::string parse_error;
    if (!parse_json_document(std::string_view(bytes.data(), bytes.size()), root, parse_error)) {
        error_param = parse_error;
        return ModOpenError::FailedToParseManifest;
    }
    if (!root.is_object()) {
        error_param = json_object_expected(root);
        return ModOpenError::InvalidManifestSchema;
    }

    ModOpenError result = ModOpenError::Good;
    // Stores the code and answers whether it is an error. This lets calls be joined with ||, where
    // the first failure skips the rest and leaves its code in result.
    auto failed = [&](ModOpenError r) {
        result = r;
        return r != ModOpenError::Good;
    };

    std::string game_id;
    if (failed(try_get_string(game_id, root, "game_id", true, error_param))) {
        return result;
    }
    manifest.mod_game_ids.push_back(game_id);
    if (failed(try_get_string(manifest.mod_id, root, "id", true, error_param))) {
        return result;
    }
    // The id names files (the mod's config file, save folders): it must be one plain name.
    if (!is_plain_file_name(manifest.mod_id)) {
        error_param = "id";
        return ModOpenError::InvalidManifestSchema;
    }
    // The order of this chain is the order in which problems are reported. A mod is enabled by
    // default unless it says otherwise, and is not a custom game mode unless it says so.
    if (failed(try_get_string(manifest.display_name, root, "display_name", true, error_param)) ||
        failed(try_get_string(manifest.description, root, "description", false, error_param)) ||
        failed(try_get_string(manifest.short_description, root, "short_description", false, error_param)) ||
        failed(try_get_version(manifest.version, root, "version", error_param, ModOpenError::InvalidVersionString)) ||
        failed(try_get_string_array(manifest.authors, root, "authors", true, error_param)) ||
        failed(try_get_version(manifest.minimum_velkor_version, root, "minimum_velkor_version", error_param,
                               ModOpenError::InvalidMinimumVelkorVersionString)) ||
        failed(try_get_bool(manifest.enabled_by_default, root, "enabled_by_default", false, error_param, true)) ||
        failed(try_get_bool(manifest.custom_gamemode, root, "custom_gamemode", false, error_param, false))) {
        return result;
    }

    for (const char* key : {"dependencies", "optional_dependencies"}) {
        std::vector<std::string> entries;
        if (failed(try_get_string_array(entries, root, key, false, error_param))) {
            return result;
        }
        for (const std::string& entry : entries) {
            Dependency dependency;
            if (!parse_dependency(entry, dependency)) {
                error_param = entry;
                return ModOpenError::InvalidDependencyString;
            }
            dependency.optional = std::string(key) == "optional_dependencies";
            // The size is taken before the push, so it is the index the entry is about to get, and
            // the id is read before the move below. try_emplace keeps the first index of a
            // repeated id: "a" and "b" followed by an optional "a" give three entries, with "a"
            // still mapped to 0. Required entries are read first and so win over optional ones.
            manifest.dependencies_by_id.try_emplace(dependency.mod_id, manifest.dependencies.size());
            manifest.dependencies.push_back(std::move(dependency));
        }
    }

    if (auto libraries = root.find("native_libraries"); libraries != root.end()) {
        if (!libraries->is_object()) {
            error_param = "native_libraries";
            return ModOpenError::IncorrectManifestFieldType;
        }
        for (auto member = libraries->begin(); member != libraries->end(); ++member) {
            NativeLibraryManifest library;
            library.name = member.key();
            // The helper puts the library's own name into error_param; the next line replaces it
            // with the section's key.
            if (failed(try_get_string_array(library.exports, *libraries, member.key(), true, error_param))) {
                error_param = "native_libraries";
                return result;
            }
            // The library is looked for beside the package under this name: one plain file name.
            if (!is_plain_file_name(library.name)) {
                error_param = "native_libraries";
                return ModOpenError::InvalidManifestSchema;
            }
            manifest.native_libraries.push_back(std::move(library));
        }
    }

    if (auto schema = root.find("config_schema"); schema != root.end()) {
        if (!schema->is_object()) {
            error_param = "config_schema";
            return ModOpenError::IncorrectManifestFieldType;
        }
        auto options = schema->find("options");
        if (options == schema->end()) {
            error_param = "options";
            return ModOpenError::MissingConfigSchemaField;
        }
        if (!options->is_array()) {
            error_param = "options";
            return ModOpenError::IncorrectManifestFieldType;
        }
        // Runs with a null config too, so a malformed option makes the manifest fail even when no
        // options are collected.
        for (const json& option : *options) {
            if (failed(parse_config_schema(option, config, error_param))) {
                return result;
            }
        }
        // Rules need a Config to look up their source option, so they are left unchecked when none
        // is given. The loop starts after the first pass has added the last option.
        if (config != nullptr) {
            for (const json& option : *options) {
                result = parse_option_dependencies(option, *config);
                if (result == ModOpenError::InvalidDisableOptionDependency) {
                    error_param = "disabled_from";
                    return result;
                }
                if (result == ModOpenError::InvalidHiddenOptionDependency) {
                    error_param = "hidden_from";
                    return result;
                }
            }
        }
    }
    return ModOpenError::Good;
}

} // namespace velkor::mods
