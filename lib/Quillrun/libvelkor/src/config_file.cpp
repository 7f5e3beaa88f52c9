#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "velkor/config.h"
#include "velkor/json_text.h"
#include "velkor/platform/path_component.h"
#include "velkor/platform/safe_file.h"
#include "velkor/game.h"
#include "velkor/version.h"

namespace velkor::config {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// A number stored as an integer: clamped to the 32-bit signed range, then truncated.
int32_t to_stored_integer(double value) {
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

} // namespace

bool Config::file_name_is_safe() const {
    if (platform::is_single_path_component(id)) {
        return true;
    }
    std::fprintf(stderr, "[ERROR] Refusing config file for the id \"%s\": it does not name a single file\n",
                 id.c_str());
    return false;
}

fs::path Config::get_file_path() const {
    fs::path folder = get_config_path();
    if (is_mod_config) {
        folder /= "mod_config";
    }
    return folder / file_name;
}

json Config::get_json_config() const {
    json storage = json::object();
    for (const ConfigOption& option : schema.options) {
        const ConfigValueVariant value = get_option_value(option.id);
        auto writer = value_writers.find(option.id);
        if (writer != value_writers.end() && writer->second) {
            storage[option.id] = writer->second(value);
            continue;
        }
        switch (option.type) {
            case ConfigOptionType::Enum: {
                const auto& details = std::get<ConfigOptionEnumDetails>(option.details);
                if (const uint32_t* v = std::get_if<uint32_t>(&value)) {
                    auto choice = details.find_by_value(*v);
                    if (choice != details.options.end()) {
                        storage[option.id] = choice->key;
                    }
                }
                break;
            }
            case ConfigOptionType::Number: {
                const auto& details = std::get<ConfigOptionNumberDetails>(option.details);
                const double* v = std::get_if<double>(&value);
                // NaN or infinity cannot be written as JSON: the default is written instead.
                double number = (v != nullptr && std::isfinite(*v)) ? *v : details.default_value;
                if (!std::isfinite(number)) {
                    number = 0.0;
                }
                if (details.precision == 0) {
                    storage[option.id] = to_stored_integer(number);
                } else {
                    storage[option.id] = number;
                }
                break;
            }
            case ConfigOptionType::String:
                if (const std::string* v = std::get_if<std::string>(&value)) {
                    storage[option.id] = *v;
                }
                break;
            case ConfigOptionType::Bool:
                if (const bool* v = std::get_if<bool>(&value)) {
                    storage[option.id] = *v;
                }
                break;
            default:
                break;
        }
    }
    if (!is_mod_config) {
        return storage;
    }
    json document = json::object();
    document["mod_id"] = id;
    document["mod_version"] = mod_version;
    document["velkor_version"] = get_project_version().to_string();
    document["storage"] = std::move(storage);
    return document;
}

bool Config::write_json_file(const json& document) {
    bool result = false;
    if (!is_mod_config || file_name_is_safe()) {
        const fs::path path = get_file_path();
        std::error_code folder_error;
        fs::create_directories(path.parent_path(), folder_error);
        std::error_code error;
        result = write_file_with_backup(path, document.dump(4), error);
        if (!result) {
            // A folder that could not be made is why the file could not be written in it.
            std::fprintf(stderr, "[ERROR] Failed to write config file \"%s\": %s\n", path.c_str(),
                         describe_write_error(folder_error ? folder_error : error).c_str());
        }
    }
    if (on_save) {
        on_save();
    }
    return result;
}

ConfigValueVariant Config::read_option_value(const ConfigOption& option, const json& value) const {
    auto parser = value_parsers.find(option.id);
    if (parser != value_parsers.end() && parser->second) {
        return parser->second(value);
    }
    switch (option.type) {
        case ConfigOptionType::Number:
            if (value.is_number()) {
                return value.get<double>();
            }
            return option_default(option);
        case ConfigOptionType::String:
            if (value.is_string()) {
                return value.get<std::string>();
            }
            return option_default(option);
        case ConfigOptionType::Bool:
            if (value.is_boolean()) {
                return value.get<bool>();
            }
            return option_default(option);
        case ConfigOptionType::Enum: {
            const auto& details = std::get<ConfigOptionEnumDetails>(option.details);
            if (value.is_string()) {
                auto choice = details.find_by_key(value.get_ref<const std::string&>());
                if (choice != details.options.end()) {
                    return choice->value;
                }
            }
            return details.default_value;
        }
        default:
            return std::monostate{};
    }
}

bool Config::load_config(const ConfigValidator& validator) {
    if (is_mod_config && !file_name_is_safe()) {
        return false;
    }
    const fs::path path = get_file_path();
    // A file that exists but cannot be used (a hand-edit gone wrong) is kept aside, also when its
    // backup is read: the next save must not make it the backup.
    json document;
    if (!read_json_object_with_backup(path, "Config file", max_config_file_size, document)) {
        if (requires_confirmation) {
            revert_temp_values();
        }
        if (!is_mod_config) {
            save_config();
        }
        // The callbacks hear the defaults as they would hear values read from a file: what
        // they derive from them (notes, the settings they apply) must not wait for a change.
        for (const ConfigOption& option : schema.options) {
            const ConfigValueVariant value = value_in(values, option.id);
            notify_change(option.id, value, value, OptionChangeContext::Load);
        }
        for (size_t i = 0; i < schema.options.size(); i++) {
            update_dependents(i);
        }
        pending_updates.clear();
        loaded = true;
        return true;
    }

    if (validator && !validator(document)) {
        return false;
    }

    static const json null_value;
    const json* storage = &document;
    if (is_mod_config) {
        auto it = document.find("storage");
        storage = (it != document.end()) ? &*it : &null_value;
    }
    for (const ConfigOption& option : schema.options) {
        const json* member = &null_value;
        if (storage->is_object()) {
            auto it = storage->find(option.id);
            if (it != storage->end()) {
                member = &*it;
            }
        }
        ConfigValueVariant value = read_option_value(option, *member);
        values[option.id] = value;
        if (requires_confirmation) {
            temp_values[option.id] = value;
        }
        notify_change(option.id, value, value, OptionChangeContext::Load);
    }
    for (size_t i = 0; i < schema.options.size(); i++) {
        update_dependents(i);
    }
    pending_updates.clear();
    loaded = true;
    if (on_load) {
        on_load();
    }
    return true;
}

} // namespace velkor::config
