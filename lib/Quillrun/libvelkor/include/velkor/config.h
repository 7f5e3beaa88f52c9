#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The configuration option store: named sets of user options with their schema,
// current and staged values, change callbacks and the presentation state that the
// settings pages show. Not thread-safe; used from the UI thread.
namespace velkor::config {

enum class ConfigOptionType : uint32_t {
    None = 0,
    Enum = 1,
    Number = 2,
    String = 3,
    Bool = 4,
};

/// An option's value; the alternative index equals the option type that holds it.
using ConfigValueVariant = std::variant<std::monostate, uint32_t, double, std::string, bool>;
static_assert(std::variant_size_v<ConfigValueVariant> == 5);

enum class OptionChangeContext {
    Load = 0,
    Temporary = 1,
    Permanent = 2,
};

/// What the settings page must refresh on an option's row.
enum ConfigOptionUpdateKind : int32_t {
    UpdateDisabled = 0,
    UpdateHidden = 1,
    UpdateNote = 2,
    UpdateEnumDetails = 3,
    UpdateValue = 4,
    UpdateDescription = 5,
};

struct ConfigOptionEnumOption {
    uint32_t value;
    std::string key;
    std::string name;
};

struct ConfigOptionEnumDetails {
    std::vector<ConfigOptionEnumOption> options;
    uint32_t default_value = 0;

    using const_iterator = std::vector<ConfigOptionEnumOption>::const_iterator;
    /// The first choice whose key equals `key` with ASCII letters compared without case.
    const_iterator find_by_key(std::string_view key) const;
    const_iterator find_by_value(uint32_t value) const;
    /// Whether a choice (key, value) may join the list without duplicating a key or value.
    bool can_add(std::string_view key, uint32_t value) const;
};

struct ConfigOptionNumberDetails {
    double min = 0.0;
    double max = 0.0;
    double step = 0.0;
    int32_t precision = 0;
    bool percent = false;
    double default_value = 0.0;
};

struct ConfigOptionStringDetails {
    std::string default_value;
};

struct ConfigOptionBoolDetails {
    bool default_value = false;
};

using ConfigOptionDetails =
    std::variant<ConfigOptionEnumDetails, ConfigOptionNumberDetails, ConfigOptionStringDetails, ConfigOptionBoolDetails>;

struct ConfigOption {
    std::string id;
    std::string name;
    std::string description;
    bool hidden = false;
    ConfigOptionType type = ConfigOptionType::None;
    ConfigOptionDetails details;
};

/// One rule table: which options depend on a source, and for which source values.
struct ConfigOptionDependencies {
    std::unordered_map<size_t, std::set<size_t>> dependents_by_source;
    std::unordered_map<size_t, std::vector<ConfigValueVariant>> values_by_dependent;

    void add(size_t dependent, size_t source, std::vector<ConfigValueVariant> values);
};

struct ConfigSchema {
    std::vector<ConfigOption> options;
    std::unordered_map<std::string, size_t> options_by_id;
    ConfigOptionDependencies disable_dependencies;
    ConfigOptionDependencies hidden_dependencies;
};

struct ConfigOptionUpdate {
    size_t option_index;
    std::vector<int32_t> updates;
};

using OptionChangeCallback =
    std::function<void(ConfigValueVariant new_value, ConfigValueVariant old_value, OptionChangeContext context)>;
using ConfigValueParser = std::function<ConfigValueVariant(const nlohmann::json& value)>;
using ConfigValueWriter = std::function<nlohmann::json(const ConfigValueVariant& value)>;
using ConfigValidator = std::function<bool(nlohmann::json& document)>;

/// Value equality of the store: alternatives must match; a NaN never equals.
bool values_equal(const ConfigValueVariant& a, const ConfigValueVariant& b);

/// The default value an option's details give (empty for type none).
ConfigValueVariant option_default(const ConfigOption& option);

/// The largest settings file or mod configuration read: they hold kilobytes.
constexpr uint64_t max_config_file_size = uint64_t(16) << 20;

class Config {
public:
    /// A program config: a settings tab with its own file "<id>.json".
    Config(std::string name, std::string id, bool requires_confirmation);
    /// A mod config; `set_id` and `set_mod_version` complete it.
    Config();

    void set_id(std::string id);
    void set_mod_version(std::string version);
    const std::string& get_id() const { return id; }
    const std::string& get_name() const { return name; }
    const std::string& get_file_name() const { return file_name; }
    const std::string& get_mod_version() const { return mod_version; }
    bool is_mod() const { return is_mod_config; }
    bool is_loaded() const { return loaded; }
    bool get_requires_confirmation() const { return requires_confirmation; }
    const ConfigSchema& get_config_schema() const { return schema; }

    void add_option(const ConfigOption& option);
    void add_enum_option(const std::string& id, const std::string& name, const std::string& description,
                         const std::vector<ConfigOptionEnumOption>& choices, uint32_t default_value,
                         bool hidden = false);
    void add_number_option(const std::string& id, const std::string& name, const std::string& description,
                           double min, double max, double step, int32_t precision, bool percent,
                           double default_value, bool hidden = false);
    void add_percent_number_option(const std::string& id, const std::string& name, const std::string& description,
                                   double default_value, bool hidden = false);
    void add_string_option(const std::string& id, const std::string& name, const std::string& description,
                           const std::string& default_value, bool hidden = false);
    void add_bool_option(const std::string& id, const std::string& name, const std::string& description,
                         bool default_value, bool hidden = false);

    /// The current value; the default when none is stored; empty for an unknown id.
    ConfigValueVariant get_option_value(const std::string& id) const;
    /// The staged value, with the same fall-backs.
    ConfigValueVariant get_temp_option_value(const std::string& id) const;
    bool has_option(const std::string& id) const;
    /// Throws std::out_of_range "Option ID not found: <id>".
    const ConfigOption& get_option_by_id(const std::string& id) const;
    /// Throws std::out_of_range "Option index out of range: <index>".
    const ConfigOption& get_option_by_index(size_t index) const;

    /// Stores a value (staged when the config requires confirmation). A value of another
    /// alternative than the option's type is refused with a message.
    void set_option_value(const std::string& id, ConfigValueVariant value);
    void apply_option(const std::string& id);
    void revert_temp_values();
    /// Applies staged values, then writes the file; true when the write succeeded.
    bool save_config();
    bool has_unapplied_changes() const { return !unapplied.empty(); }
    void set_option_change_callback(const std::string& id, OptionChangeCallback callback);

    void set_option_disabled(const std::string& id, bool disabled);
    bool is_option_disabled(size_t index) const;
    bool is_option_hidden(size_t index) const;
    void set_option_note(const std::string& id, const std::string& note);
    std::string get_option_note(size_t index) const;
    void set_option_description(const std::string& id, const std::string& description);
    void set_enum_option_value_disabled(const std::string& id, uint32_t value, bool disabled);
    bool is_enum_option_value_disabled(size_t index, uint32_t value) const;
    void add_option_disable_dependency(const std::string& id, const std::string& source_id,
                                       std::vector<ConfigValueVariant> values);
    void add_option_hidden_dependency(const std::string& id, const std::string& source_id,
                                      std::vector<ConfigValueVariant> values);

    /// Re-evaluates the dependency rules of the options that depend on `source_index`.
    void update_dependents(size_t source_index);
    /// Rows the settings page must refresh; it empties the list after reading it.
    std::vector<ConfigOptionUpdate>& get_pending_updates() { return pending_updates; }

    // Files.
    /// The config's file: "<config folder>/<id>.json", or "<config folder>/mod_config/<id>.json".
    std::filesystem::path get_file_path() const;
    nlohmann::json get_json_config() const;
    bool write_json_file(const nlohmann::json& json);
    /// Loads the file (or its backup); writes the defaults for a program config with no
    /// readable file. False only when the validator refuses the document or a mod config's
    /// id cannot name a file.
    bool load_config(const ConfigValidator& validator = {});
    ConfigValueVariant read_option_value(const ConfigOption& option, const nlohmann::json& value) const;

    /// Run after a load that read a file.
    std::function<void()> on_load;
    /// Run after every attempt to write the file.
    std::function<void()> on_save;
    std::unordered_map<std::string, ConfigValueParser> value_parsers;
    std::unordered_map<std::string, ConfigValueWriter> value_writers;

private:
    const size_t* find_index(const std::string& id) const;
    size_t index_of(const std::string& id) const;
    ConfigValueVariant value_in(const std::unordered_map<std::string, ConfigValueVariant>& map,
                                const std::string& id) const;
    void notify_change(const std::string& id, const ConfigValueVariant& new_value,
                       const ConfigValueVariant& old_value, OptionChangeContext context);
    void apply_option_value(const ConfigOption& option);
    void queue_update(size_t index, ConfigOptionUpdateKind kind);
    void evaluate_rules(size_t source_index, bool hidden_table);
    bool file_name_is_safe() const;

    std::string name = "Mod Config";
    std::string id;
    bool requires_confirmation = false;
    std::set<size_t> unapplied;
    bool loaded = false;
    bool is_mod_config = true;
    std::string file_name;
    std::string mod_version;
    ConfigSchema schema;
    std::unordered_map<std::string, ConfigValueVariant> values;
    std::unordered_map<std::string, ConfigValueVariant> temp_values;
    std::unordered_map<size_t, OptionChangeCallback> callbacks;
    std::vector<ConfigOptionUpdate> pending_updates;
    std::set<size_t> disabled_options;
    std::set<size_t> hidden_options;
    std::unordered_map<size_t, std::string> option_notes;
    std::unordered_map<size_t, std::set<uint32_t>> disabled_enum_values;
};

} // namespace velkor::config
