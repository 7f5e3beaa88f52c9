// The font pack's folder, its manifest and the switch that hands it to the renderer.
#include "hires_font.h"
#include "hires_font_internal.h"
#include "hires_font_files.h"

#include "velkorui/renderer.h"
#include "velkorui/ui.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

namespace gvda::hires_font {

namespace fs = std::filesystem;

namespace {

// The known texture hashes, looked up for every tile a frame draws: an open-addressed table
// (linear probing, at most half full) indexed by the hash's low bits, which are already
// uniform; 0 marks a free slot, so the hash 0 is kept apart.
class HashSet {
    // The slot holding `hash`, or the free one where it would go.
    template <typename Slots> static auto& find(Slots& slots, uint64_t hash) {
        const size_t mask = slots.size() - 1;
        size_t i = size_t(hash) & mask;
        while (slots[i] != 0 && slots[i] != hash) i = (i + 1) & mask;
        return slots[i];
    }

public:
    /// Adds `hash`; false when it was there already.
    bool insert(uint64_t hash) {
        if (hash == 0) return !std::exchange(has_zero_, true);
        if (contains(hash)) return false;
        if (2 * (count_ + 1) > slots_.size()) grow();
        find(slots_, hash) = hash;
        count_++;
        return true;
    }
    bool contains(uint64_t hash) const {
        if (hash == 0) return has_zero_;
        return !slots_.empty() && find(slots_, hash) == hash;
    }
    void clear() {
        slots_.clear();
        count_ = 0;
        has_zero_ = false;
    }

private:
    void grow() {
        std::vector<uint64_t> larger(std::max<size_t>(64, 2 * slots_.size()), 0);
        for (uint64_t hash : slots_) {
            if (hash != 0) find(larger, hash) = hash;
        }
        slots_ = std::move(larger);
    }

    std::vector<uint64_t> slots_;
    size_t count_ = 0;
    bool has_zero_ = false;
};

fs::path g_pack_folder;
HashSet g_known_hashes;
std::vector<uint64_t> g_pack_hashes;
std::atomic<bool> g_enabled{false};

// The 8 lower-case hex digits of `value` at `to`: the nibbles spread one a byte, then each
// becomes its digit, 'a' to 'f' where adding 6 carries into the high nibble.
void put_hex32(char* to, uint32_t value) {
    uint64_t n = uint64_t(value);
    n = ((n & 0xFFFF0000) << 16) | (n & 0xFFFF);
    n = ((n & 0x0000FF000000FF00) << 8) | (n & 0x000000FF000000FF);
    n = ((n & 0x00F000F000F000F0) << 4) | (n & 0x000F000F000F000F);
    const uint64_t letters = ((n + 0x0606060606060606) >> 4) & 0x0101010101010101;
    const uint64_t digits = __builtin_bswap64(n + 0x3030303030303030 + letters * ('a' - '0' - 10));
    std::memcpy(to, &digits, sizeof(digits));
}

// The 16 lower-case hex digits of `hash` at `to`.
void put_hex(char* to, uint64_t hash) {
    put_hex32(to, uint32_t(hash >> 32));
    put_hex32(to + 8, uint32_t(hash));
}

} // namespace

bool remember_hash(uint64_t hash) { return g_known_hashes.insert(hash); }
void add_pack_hash(uint64_t hash) { g_pack_hashes.push_back(hash); }

const fs::path& pack_folder() { return g_pack_folder; }
const std::vector<uint64_t>& pack_hashes() { return g_pack_hashes; }
bool is_known(uint64_t hash) { return g_known_hashes.contains(hash); }

std::string manifest_text(const std::vector<uint64_t>& hashes) {
    constexpr std::string_view head =
        "{\n  \"configuration\": { \"autoPath\": \"qeld\", \"configurationVersion\": 3, \"hashVersion\": 5, "
        "\"defaultOperation\": \"preload\", \"defaultShift\": \"none\" },\n  \"textures\": [";
    constexpr std::string_view before = ",\n    { \"hashes\": { \"qeld\": \"", after = "\" }, \"path\": \"\" }";
    constexpr std::string_view tail = "\n  ]\n}\n";
    // Sized once and filled in place: the whole manifest is rewritten for every new texture.
    constexpr size_t entry = before.size() + 16 + after.size();
    std::string text(head.size() + hashes.size() * entry - (hashes.empty() ? 0 : 1) + tail.size(), '\0');
    char* at = text.data();
    const auto put = [&](std::string_view part) { at = std::copy(part.begin(), part.end(), at); };
    put(head);
    for (size_t i = 0; i < hashes.size(); i++) {
        put(i == 0 ? before.substr(1) : before);
        put_hex(at, hashes[i]);
        at += 16;
        put(after);
    }
    put(tail);
    return text;
}

void scan_pack_folder() {
    const fs::path app = velkorui::get_app_folder_path();
    // Without an application folder there is nowhere to keep the pack: the generator stays off
    // and nothing in the current folder is touched.
    if (app.empty()) return;
    const fs::path root = app / "hires_font";
    g_pack_folder = root / "v1";
    g_known_hashes.clear();
    g_pack_hashes.clear();

    std::error_code ec;
    std::vector<fs::path> foreign;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() != "v1") foreign.push_back(it->path());
    }
    for (const fs::path& path : foreign) {
        std::error_code remove_error;
        if (!fs::remove(path, remove_error) && remove_error) fs::remove_all(path, remove_error);
    }
    fs::create_directories(g_pack_folder, ec);

    std::vector<fs::path> names;
    for (fs::directory_iterator it(g_pack_folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".dds") names.push_back(it->path());
    }
    for (const fs::path& path : names) {
        const std::string stem = path.stem().string();
        const uint64_t hash = std::strtoull(stem.c_str(), nullptr, 16);
        g_known_hashes.insert(hash);
        g_pack_hashes.push_back(hash);
    }
    write_manifest();
    update_texture_packs();
}

void write_manifest() {
    if (g_pack_folder.empty()) return;
    const fs::path path = g_pack_folder / "qeld.json";
    const std::string text = manifest_text(g_pack_hashes);
    if (!write_file_replacing(path, text.data(), text.size(), true)) {
        std::fprintf(stderr, "[hires font] can't write %s\n", path.string().c_str());
    }
}

void update_texture_packs() {
    std::vector<fs::path> folders;
    if (g_enabled.load() && !g_pack_folder.empty()) folders.push_back(g_pack_folder);
    velkorui::renderer::set_texture_pack_order(std::move(folders));
}

void set_enabled(bool enabled) {
    g_enabled.exchange(enabled);
    update_texture_packs();
}

bool is_enabled() { return g_enabled.load(); }

} // namespace gvda::hires_font
