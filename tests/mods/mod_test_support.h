/*
 * Turns lists of name and content pairs into mods on disk, and gives a test its own config folder
 * to put them in. The same Files list can become a folder, an archive file, or archive bytes in a
 * string, and such a string can be the content of a further archive's member. Manifests start from
 * one valid JSON object, which a test changes before dumping it. ConfigFolder must exist before
 * code that uses the program's config path runs, since its constructor sets that path.
 */
#pragma once
// Mod packages made at test time: manifests, zip packages, folder packages and a config folder.
#include "temp_folder.h"
#include "zip_writer.h"

#include "velkor/game.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace velkor::mods::test {

namespace fs = std::filesystem;
using Files = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* test_game = "testgame";

/// A valid manifest for `id`.
inline nlohmann::json manifest_json(const std::string& id) {
    return {{"game_id", test_game},  {"id", id},
            {"display_name", id + " Display"}, {"version", "1.0.0"},
            {"authors", {"Someone"}}, {"minimum_velkor_version", "0.0.0"}};
}

inline std::vector<char> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The parent folders are made first because an ofstream creates no folders. The stream is a
// temporary, so the file is flushed and closed when the statement ends and a program started next
// reads all of it.
inline void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names go in exactly as listed, in list order. A repeated name or one such as "../e.nvm"
// therefore reaches the archive, which the refusal tests need.
inline std::vector<uint8_t> zip_bytes(const Files& files, uint16_t method = 8) {
    std::vector<velkor::zip::test::TestZipEntry> entries;
    for (const auto& [name, content] : files) {
        velkor::zip::test::TestZipEntry entry;
        entry.name = name;
        entry.data.assign(content.begin(), content.end());
        entry.method = method;
        entries.push_back(std::move(entry));
    }
    return velkor::zip::test::writeTestZip(entries);
}

inline std::string zip_text(const Files& files) {
    const std::vector<uint8_t> bytes = zip_bytes(files);
    return {bytes.begin(), bytes.end()};
}

inline void write_zip(const fs::path& path, const Files& files) { write_file(path, zip_text(files)); }

inline void write_folder(const fs::path& path, const Files& files) {
    fs::create_directories(path);
    for (const auto& [name, content] : files) {
        write_file(path / name, content);
    }
}

/// A config folder with "mods" and "mod_config", set as the program's config folder.
class ConfigFolder {
public:
    ConfigFolder() : folder_("velkor_mods") {
        fs::create_directories(mods());
        fs::create_directories(config() / "mod_config");
        velkor::set_config_path(config());
    }
    fs::path config() const { return folder_.path() / "config"; }
    fs::path mods() const { return config() / "mods"; }
    fs::path mods_json() const { return config() / "mods.json"; }
    fs::path root() const { return folder_.path(); }

private:
    velkor::test::TempFolder folder_;
};

/// The sorted names in a folder.
inline std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory_iterator gives names in no fixed order, so tests could not compare the list
    // unsorted.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace velkor::mods::test
