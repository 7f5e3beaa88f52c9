#include "velkor/config.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace velkor::config {

namespace {

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); i++) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace

ConfigOptionEnumDetails::const_iterator ConfigOptionEnumDetails::find_by_key(std::string_view key) const {
    for (auto it = options.begin(); it != options.end(); ++it) {
        if (ascii_iequals(it->key, key)) {
            return it;
        }
    }
    return options.end();
}

ConfigOptionEnumDetails::const_iterator ConfigOptionEnumDetails::find_by_value(uint32_t value) const {
    for (auto it = options.begin(); it != options.end(); ++it) {
        if (it->value == value) {
            return it;
        }
    }
    return options.end();
}

bool ConfigOptionEnumDetails::can_add(std::string_view key, uint32_t value) const {
    if (options.empty()) {
        return true;
    }
    if (find_by_key(key) != options.end()) {
        return false;
    }
    return find_by_value(value) == options.end();
}

void ConfigOptionDependencies::add(size_t dependent, size_t source, std::vector<ConfigValueVariant> values) {
    dependents_by_source[source].insert(dependent);
    values_by_dependent[dependent] = std::move(values);
}

bool values_equal(const ConfigValueVariant& a, const ConfigValueVariant& b) {
    if (a.index() != b.index()) {
        return false;
    }
    switch (a.index()) {
        case 0: return true;
        case 1: return std::get<1>(a) == std::get<1>(b);
        case 2: return std::get<2>(a) == std::get<2>(b);
        case 3: return std::get<3>(a) == std::get<3>(b);
        case 4: return std::get<4>(a) == std::get<4>(b);
    }
    return false;
}

ConfigValueVariant option_default(const ConfigOption& option) {
    // A details alternative that does not match the type fails here with bad_variant_access.
    switch (option.type) {
        case ConfigOptionType::Enum: return std::get<ConfigOptionEnumDetails>(option.details).default_value;
        case ConfigOptionType::Number: return std::get<ConfigOptionNumberDetails>(option.details).default_value;
        case ConfigOptionType::String: return std::get<ConfigOptionStringDetails>(option.details).default_value;
        case ConfigOptionType::Bool: return std::get<ConfigOptionBoolDetails>(option.details).default_value;
        default: return std::monostate{};
    }
}

Config::Config(std::string name_, std::string id_, bool requires_confirmation_)
    : name(std::move(name_)), id(std::move(id_)), requires_confirmation(requires_confirmation_),
      is_mod_config(false), file_name(id + ".json") {}

Config::Config() = default;

void Config::set_id(std::string id_) {
    id = std::move(id_);
    file_name = id + ".json";
}

void Config::set_mod_version(std::string version) { mod_version = std::move(version); }

void Config::add_option(const ConfigOption& option) {
    ConfigValueVariant value = option_default(option);
    schema.options.push_back(option);
    schema.options_by_id[option.id] = schema.options.size() - 1;
    values[option.id] = value;
    if (requires_confirmation) {
        temp_values[option.id] = value;
    }
}

void Config::add_enum_option(const std::string& id_, const std::string& name_, const std::string& description,
                             const std::vector<ConfigOptionEnumOption>& choices, uint32_t default_value,
                             bool hidden) {
    add_option(ConfigOption{id_, name_, description, hidden, ConfigOptionType::Enum,
                            ConfigOptionEnumDetails{choices, default_value}});
}

void Config::add_number_option(const std::string& id_, const std::string& name_, const std::string& description,
                               double min, double max, double step, int32_t precision, bool percent,
                               double default_value, bool hidden) {
    add_option(ConfigOption{id_, name_, description, hidden, ConfigOptionType::Number,
                            ConfigOptionNumberDetails{min, max, step, precision, percent, default_value}});
}

void Config::add_percent_number_option(const std::string& id_, const std::string& name_,
                                       const std::string& description, double default_value, bool hidden) {
    add_number_option(id_, name_, description, 0.0, 100.0, 1.0, 0, true, default_value, hidden);
}

void Config::add_string_option(const std::string& id_, const std::string& name_, const std::string& description,
                               const std::string& default_value, bool hidden) {
    add_option(ConfigOption{id_, name_, description, hidden, ConfigOptionType::String,
                            ConfigOptionStringDetails{default_value}});
}

void Config::add_bool_option(const std::string& id_, const std::string& name_, const std::string& description,
                             bool default_value, bool hidden) {
    add_option(ConfigOption{id_, name_, description, hidden, ConfigOptionType::Bool,
                            ConfigOptionBoolDetails{default_value}});
}

const size_t* Config::find_index(const std::string& id_) const {
    auto it = schema.options_by_id.find(id_);
    return it == schema.options_by_id.end() ? nullptr : &it->second;
}

size_t Config::index_of(const std::string& id_) const {
    const size_t* index = find_index(id_);
    if (index == nullptr) {
        throw std::out_of_range("Option ID not found: " + id_);
    }
    return *index;
}

ConfigValueVariant Config::value_in(const std::unordered_map<std::string, ConfigValueVariant>& map,
                                    const std::string& id_) const {
    auto it = map.find(id_);
    if (it != map.end()) {
        return it->second;
    }
    const size_t* index = find_index(id_);
    if (index == nullptr) {
        return std::monostate{};
    }
    return option_default(schema.options[*index]);
}

ConfigValueVariant Config::get_option_value(const std::string& id_) const { return value_in(values, id_); }

ConfigValueVariant Config::get_temp_option_value(const std::string& id_) const { return value_in(temp_values, id_); }

bool Config::has_option(const std::string& id_) const { return find_index(id_) != nullptr; }

const ConfigOption& Config::get_option_by_id(const std::string& id_) const { return schema.options[index_of(id_)]; }

const ConfigOption& Config::get_option_by_index(size_t index) const {
    if (index >= schema.options.size()) {
        throw std::out_of_range("Option index out of range: " + std::to_string(index));
    }
    return schema.options[index];
}

void Config::notify_change(const std::string& id_, const ConfigValueVariant& new_value,
                           const ConfigValueVariant& old_value, OptionChangeContext context) {
    const size_t* index = find_index(id_);
    if (index == nullptr) {
        return;
    }
    auto it = callbacks.find(*index);
    if (it == callbacks.end() || !it->second) {
        return;
    }
    if (context == OptionChangeContext::Load || !values_equal(new_value, old_value)) {
        it->second(new_value, old_value, context);
    }
}

void Config::set_option_value(const std::string& id_, ConfigValueVariant value) {
    auto& map = requires_confirmation ? temp_values : values;
    auto it = map.find(id_);
    const size_t* index = find_index(id_);
    if (it == map.end() || index == nullptr) {
        return;
    }
    const ConfigOption& option = schema.options[*index];
    if (value.index() != size_t(option.type)) {
        std::fprintf(stderr, "[ERROR] Config \"%s\": option \"%s\" refuses a value of another type\n", id.c_str(),
                     id_.c_str());
        return;
    }
    ConfigValueVariant old_value = it->second;
    it->second = value;
    if (requires_confirmation) {
        if (values_equal(value, value_in(values, id_))) {
            unapplied.erase(*index);
        } else {
            unapplied.insert(*index);
        }
        notify_change(id_, value, old_value, OptionChangeContext::Temporary);
    } else {
        notify_change(id_, value, old_value, OptionChangeContext::Permanent);
    }
    update_dependents(*index);
}

void Config::apply_option_value(const ConfigOption& option) {
    ConfigValueVariant staged = value_in(temp_values, option.id);
    ConfigValueVariant previous = value_in(values, option.id);
    values[option.id] = staged;
    notify_change(option.id, staged, previous, OptionChangeContext::Permanent);
}

void Config::apply_option(const std::string& id_) {
    const size_t* index = find_index(id_);
    if (index == nullptr) {
        return;
    }
    const size_t i = *index;
    apply_option_value(schema.options[i]);
    unapplied.erase(i);
}

void Config::revert_temp_values() {
    if (!requires_confirmation) {
        return;
    }
    unapplied.clear();
    for (const ConfigOption& option : schema.options) {
        ConfigValueVariant current = value_in(values, option.id);
        ConfigValueVariant previous = value_in(temp_values, option.id);
        temp_values[option.id] = current;
        notify_change(option.id, current, previous, OptionChangeContext::Temporary);
    }
    for (size_t i = 0; i < schema.options.size(); i++) {
        queue_update(i, UpdateValue);
    }
    for (size_t i = 0; i < schema.options.size(); i++) {
        update_dependents(i);
    }
}

bool Config::save_config() {
    if (requires_confirmation) {
        for (const ConfigOption& option : schema.options) {
            apply_option_value(option);
        }
        unapplied.clear();
    }
    return write_json_file(get_json_config());
}

void Config::set_option_change_callback(const std::string& id_, OptionChangeCallback callback) {
    callbacks[index_of(id_)] = std::move(callback);
}

void Config::queue_update(size_t index, ConfigOptionUpdateKind kind) {
    for (ConfigOptionUpdate& update : pending_updates) {
        if (update.option_index == index) {
            update.updates.push_back(kind);
            return;
        }
    }
    pending_updates.push_back(ConfigOptionUpdate{index, {kind}});
}

void Config::set_option_disabled(const std::string& id_, bool disabled) {
    const size_t index = index_of(id_);
    if (is_option_disabled(index) == disabled) {
        return;
    }
    if (disabled) {
        disabled_options.insert(index);
    } else {
        disabled_options.erase(index);
    }
    queue_update(index, UpdateDisabled);
}

bool Config::is_option_disabled(size_t index) const { return disabled_options.count(index) != 0; }

bool Config::is_option_hidden(size_t index) const {
    return (index < schema.options.size() && schema.options[index].hidden) || hidden_options.count(index) != 0;
}

void Config::set_option_note(const std::string& id_, const std::string& note) {
    const size_t index = index_of(id_);
    option_notes[index] = note;
    queue_update(index, UpdateNote);
}

std::string Config::get_option_note(size_t index) const {
    auto it = option_notes.find(index);
    return it == option_notes.end() ? std::string() : it->second;
}

void Config::set_option_description(const std::string& id_, const std::string& description) {
    const size_t index = index_of(id_);
    schema.options[index].description = description;
    queue_update(index, UpdateDescription);
}

void Config::set_enum_option_value_disabled(const std::string& id_, uint32_t value, bool disabled) {
    const size_t index = index_of(id_);
    std::set<uint32_t>& set = disabled_enum_values[index];
    if (disabled) {
        set.insert(value);
    } else {
        set.erase(value);
    }
    queue_update(index, UpdateEnumDetails);
}

bool Config::is_enum_option_value_disabled(size_t index, uint32_t value) const {
    auto it = disabled_enum_values.find(index);
    return it != disabled_enum_values.end() && it->second.count(value) != 0;
}

void Config::add_option_disable_dependency(const std::string& id_, const std::string& source_id,
                                           std::vector<ConfigValueVariant> rule_values) {
    schema.disable_dependencies.add(index_of(id_), index_of(source_id), std::move(rule_values));
}

void Config::add_option_hidden_dependency(const std::string& id_, const std::string& source_id,
                                          std::vector<ConfigValueVariant> rule_values) {
    schema.hidden_dependencies.add(index_of(id_), index_of(source_id), std::move(rule_values));
}

void Config::evaluate_rules(size_t source_index, bool hidden_table) {
    const ConfigOptionDependencies& table = hidden_table ? schema.hidden_dependencies : schema.disable_dependencies;
    auto dependents = table.dependents_by_source.find(source_index);
    if (dependents == table.dependents_by_source.end()) {
        return;
    }
    const std::string& source_id = schema.options[source_index].id;
    const ConfigValueVariant effective =
        requires_confirmation ? value_in(temp_values, source_id) : value_in(values, source_id);
    for (size_t dependent : dependents->second) {
        if (hidden_table && schema.options[dependent].hidden) {
            continue;
        }
        bool holds = false;
        auto rule = table.values_by_dependent.find(dependent);
        if (rule != table.values_by_dependent.end()) {
            for (const ConfigValueVariant& v : rule->second) {
                if (values_equal(effective, v)) {
                    holds = true;
                    break;
                }
            }
        }
        if (hidden_table) {
            if (holds != is_option_hidden(dependent)) {
                if (holds) hidden_options.insert(dependent);
                else hidden_options.erase(dependent);
                queue_update(dependent, UpdateHidden);
            }
        } else if (holds != is_option_disabled(dependent)) {
            if (holds) disabled_options.insert(dependent);
            else disabled_options.erase(dependent);
            queue_update(dependent, UpdateDisabled);
        }
    }
}

void Config::update_dependents(size_t source_index) {
    if (source_index >= schema.options.size()) {
        return;
    }
    evaluate_rules(source_index, false);
    evaluate_rules(source_index, true);
}

} // namespace velkor::config
