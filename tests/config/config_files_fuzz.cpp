// Fuzz entry for the program's JSON files: the first byte picks the file ("general.json",
// "graphics.json", "sound.json", "controls.json", the renderer's "qeld.json" or a mod's
// configuration), the rest is its content. Each is read through the load path the program
// uses, in a temporary configuration folder. A file that does not parse is kept aside byte for
// byte and the defaults are used; whatever it holds, every option keeps a value of its kind.
#include "config_files_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qeld/user_configuration.h"
#include "temp_folder.h"
#include "velkor/config.h"
#include "velkor/game.h"
#include "velkor/mod_context.h"
#include "velkor/platform/safe_file.h"
#include "velkorinput/profiles.h"
#include "velkorui/config_tabs.h"

namespace {

namespace fs = std::filesystem;
namespace cfg = velkorui::config;
using velkor::config::ConfigOptionType;

// One string serves as the package folder name, the manifest's id and the stem of the file under
// mod_config, so the file that load_mod_config writes belongs to the mod it then opens.
constexpr const char* mod_id = "fuzzmod";

// Stops the target on a broken promise, so libFuzzer keeps the input.
void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "config fuzz: %s\n", what);
        std::abort();
    }
}

// Binary mode keeps the bytes as they are on disk. A missing file reads as an empty string, so a
// caller that must tell the two apart checks for existence first.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent folders are made on each call because clear() removes mod_config with everything
// else. The stream closes on return, so the content is on disk before a loader opens it.
void write_all(const fs::path& path, const uint8_t* data, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// The folder the program would keep its files in, with the tabs registered once, as at start-up.
struct Setup {
    // Declared before the two paths because members are initialized in declaration order and both
    // paths are built from it.
    velkor::test::TempFolder folder{"velkor_config_fuzz"};
    fs::path config = folder.path() / "config";
    fs::path mods = folder.path() / "mods";

    Setup() {
        fs::create_directories(config);
        velkor::set_config_path(config);
        cfg::create_general_tab({true, true, true}, "General");
        cfg::create_controls_tab("Controls");
        cfg::create_graphics_tab("Graphics");
        cfg::create_sound_tab("Sound");
        cfg::create_mods_tab("Mods");
        cfg::finalize();

        // A mod with an option of every kind.
        const nlohmann::json manifest = {
            {"game_id", "fuzzgame"},
            {"id", mod_id},
            {"version", "1.0.0"},
            {"display_name", "Fuzz"},
            {"authors", {"Fuzz"}},
            {"minimum_velkor_version", "0.0.0"},
            {"config_schema",
             {{"options",
               {{{"id", "speed"}, {"name", "Speed"}, {"type", "Number"}, {"min", 0}, {"max", 10}, {"default", 3}},
                {{"id", "mode"}, {"name", "Mode"}, {"type", "Enum"}, {"options", {"Off", "On"}}, {"default", "On"}},
                {{"id", "label"}, {"name", "Label"}, {"type", "String"}, {"default", "x"}},
                {{"id", "flag"}, {"name", "Flag"}, {"type", "Bool"}, {"default", true}}}}}}};
        const std::string text = manifest.dump();
        // The package lies in mods, a sibling of config, which is why emptying the configuration
        // folder leaves it in place.
        write_all(mods / mod_id / "mod.json", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    // Only the mod package stays between inputs.
    void clear() {
        // Removes what is inside the folder but not the folder itself. An ".invalid" file left by
        // an earlier input would otherwise satisfy the existence check for the next one.
        for (const auto& entry : fs::directory_iterator(config)) {
            fs::remove_all(entry.path());
        }
    }
};

// The function-local static is built at the first input and then shared by all later ones, which
// keeps the tab registration to one time per process.
Setup& setup() {
    static Setup instance;
    return instance;
}

// Checks the syntax without throwing. Empty content is not valid JSON, so an input of one byte
// counts as a file that does not parse.
bool parses(const uint8_t* data, size_t size) { return nlohmann::json::accept(data, data + size); }

// A file the loader could not parse is kept as "<name>.invalid", unchanged.
void require_kept_aside(const fs::path& path, const uint8_t* data, size_t size) {
    const fs::path kept = velkor::path_with_suffix(path, ".invalid");
    // Must come before the comparison: for empty content, a missing kept file would read as an
    // empty string and compare equal.
    require(fs::exists(kept), "an unreadable file was not kept aside");
    // The string is built with an explicit size, so zero bytes within the input are compared too
    // instead of ending it.
    require(read_all(kept) == std::string(reinterpret_cast<const char*>(data), size),
            "the kept file differs from what was read");
}

// Walks the schema, not the file, so options that the file leaves out or gives with a wrong type
// are checked as well. An enum has to hold the number of its choice, whatever form the file used.
void require_values_of_their_kind(const velkor::config::Config& config) {
    for (const velkor::config::ConfigOption& option : config.get_config_schema().options) {
        const velkor::config::ConfigValueVariant value = config.get_option_value(option.id);
        switch (option.type) {
        case ConfigOptionType::Enum: require(std::holds_alternative<uint32_t>(value), "an enum without a choice"); break;
        case ConfigOptionType::Number: require(std::holds_alternative<double>(value), "a number without a value"); break;
        case ConfigOptionType::String:
            require(std::holds_alternative<std::string>(value), "a string without a value");
            break;
        case ConfigOptionType::Bool: require(std::holds_alternative<bool>(value), "a bool without a value"); break;
        default: break;
        }
    }
}

void load_program_config(const char* id, const uint8_t* data, size_t size) {
    velkor::config::Config& config = cfg::get_config(id);
    const fs::path path = config.get_file_path();
    // The path comes from the configuration itself, so the bytes land exactly where load_config
    // looks for them.
    write_all(path, data, size);
    // Loading has to report success even for garbage, since falling back to the defaults counts as
    // a good load.
    require(config.load_config(), "a program configuration refused its file");
    require_values_of_their_kind(config);
    // Only a syntax error calls for a kept file here. Content such as "[1]" parses, so it is held
    // to the value check alone.
    if (!parses(data, size)) {
        require_kept_aside(path, data, size);
        const std::string written = read_all(path);
        require(nlohmann::json::accept(written), "the defaults were not written in place of an unreadable file");
    }
}

void load_controls(Setup& s, const uint8_t* data, size_t size) {
    const fs::path path = s.config / "controls.json";
    write_all(path, data, size);
    // The profiles outlive one input. Without the reset, those made for an earlier file could
    // satisfy the index check below.
    velkorinput::reset_profiles_for_testing();
    velkorinput::load_controls(path);
    require(velkorinput::get_sp_keyboard_profile_index() >= 0 && velkorinput::get_sp_controller_profile_index() >= 0,
            "the single-player profiles are missing");
    // With exceptions turned off, a syntax error gives a discarded value instead of throwing.
    const nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
    // Stricter than for the other files: "[]" or "3" parses but is not an object, and is expected
    // to be kept aside too.
    if (document.is_discarded() || !document.is_object()) {
        require_kept_aside(path, data, size);
    }
}

// Unlike the other loaders, this one leaves an invalid file where it is, so the original path is
// compared and no ".invalid" file is looked for.
void load_renderer_config(Setup& s, const uint8_t* data, size_t size) {
    const fs::path path = s.config / "qeld.json";
    write_all(path, data, size);
    QELD::UserConfiguration configuration;
    const QELD::UserConfigurationFileState state = QELD::loadOrCreateUserConfigurationFile(path, configuration);
    require(state != QELD::UserConfigurationFileState::Missing, "a file that is there was called missing");
    if (state == QELD::UserConfigurationFileState::Invalid) {
        require(configuration == QELD::UserConfiguration(), "an invalid file did not give the defaults");
        require(read_all(path) == std::string(reinterpret_cast<const char*>(data), size),
                "an invalid file was not left as it is");
    }
}

void load_mod_config(Setup& s, const uint8_t* data, size_t size) {
    const fs::path path = s.config / "mod_config" / (std::string(mod_id) + ".json");
    write_all(path, data, size);
    // A new context for each input makes the mod open again and read the file just written.
    velkor::mods::ModContext context;
    // Has to equal the manifest's "game_id".
    context.register_game("fuzzgame");
    std::string param;
    // A bad configuration file must not stop the mod from opening, so Good is expected for any
    // content.
    require(context.open_mod(s.mods / mod_id, param, {}, true) == velkor::mods::ModOpenError::Good,
            "the mod did not open");
    const velkor::config::Config* config = context.get_mod_config(mod_id);
    require(config != nullptr, "the mod has no configuration");
    require_values_of_their_kind(*config);
    if (!parses(data, size)) {
        require_kept_aside(path, data, size);
    }
}

} // namespace

int velkorFuzzConfigFiles(const uint8_t* data, size_t size) {
    Setup& s = setup();
    s.clear();
    // Without a first byte there is nothing to choose a file by. The folder has been emptied by
    // then all the same.
    if (size == 0) {
        return 0;
    }
    const uint8_t* content = data + 1;
    const size_t length = size - 1;
    // The remainder makes every first byte usable: 9 % 6 is 3 and picks the controls, while 5 and
    // 255 % 6 = 3 show that the default branch is reached only by remainder 5.
    switch (data[0] % 6) {
    case 0: load_program_config("general", content, length); break;
    case 1: load_program_config("graphics", content, length); break;
    case 2: load_program_config("sound", content, length); break;
    case 3: load_controls(s, content, length); break;
    case 4: load_renderer_config(s, content, length); break;
    default: load_mod_config(s, content, length); break;
    }
    return 0;
}
