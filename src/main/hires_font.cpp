// The font pack generation run: walk the frame's display list, upscale each new tile four
// times, store it as a DDS file with its mip chain and update the pack.
#include "hires_font.h"
#include "hires_font_files.h"
#include "hires_font_internal.h"

#include "upscaler/pixel_art_upscaler.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace gvda::hires_font {

namespace fs = std::filesystem;

namespace {

constexpr UpscaleSettings upscale_settings{30.0, 4.0, 3.6, 2.4};
constexpr uint32_t factor = 4;
constexpr uint32_t border = 2;

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t mip_levels(uint32_t width, uint32_t height) {
    uint32_t largest = std::max(width, height), levels = 0;
    while (largest != 0) {
        levels++;
        largest >>= 1;
    }
    return levels;
}

// Level 0 of a tile: the upscaled tile framed by copies of its edge, cropped back to 4w x 4h,
// as R, G, B, A bytes.
std::vector<uint8_t> upscaled_level(const CapturedTile& tile) {
    const uint32_t w = tile.width, h = tile.height;
    const uint32_t pw = w + 2 * border, ph = h + 2 * border;
    std::vector<uint32_t> source(size_t(pw) * ph);
    for (uint32_t y = 0; y < ph; y++) {
        const uint32_t ty = uint32_t(std::clamp<int64_t>(int64_t(y) - border, 0, h - 1));
        for (uint32_t x = 0; x < pw; x++) {
            const uint32_t tx = uint32_t(std::clamp<int64_t>(int64_t(x) - border, 0, w - 1));
            source[size_t(y) * pw + x] = tile.pixels[size_t(ty) * w + tx];
        }
    }
    const uint32_t tw = factor * pw;
    std::vector<uint32_t> target(size_t(tw) * factor * ph, 0);
    upscale_pixel_art(factor, source.data(), target.data(), int32_t(pw), int32_t(ph), UpscaleColorFormat::ArgbDirect,
                      upscale_settings, 0, 2147483647);
    std::vector<uint8_t> level;
    level.reserve(size_t(factor * w) * factor * h * 4);
    for (uint32_t y = 0; y < factor * h; y++) {
        for (uint32_t x = 0; x < factor * w; x++) {
            const uint32_t p = target[size_t(y + factor * border) * tw + x + factor * border];
            level.push_back(uint8_t(p >> 16));
            level.push_back(uint8_t(p >> 8));
            level.push_back(uint8_t(p));
            level.push_back(uint8_t(p >> 24));
        }
    }
    return level;
}

} // namespace

GeneratorState& generator_state() {
    static GeneratorState* state = nullptr;
    static std::once_flag made;
    std::call_once(made, [] { state = new GeneratorState(); });
    return *state;
}

std::vector<uint8_t> reduce_level(const std::vector<uint8_t>& level, uint32_t width, uint32_t height) {
    const uint32_t rw = std::max(1u, width / 2), rh = std::max(1u, height / 2);
    std::vector<uint8_t> out(size_t(rw) * rh * 4);
    for (uint32_t y = 0; y < rh; y++) {
        for (uint32_t x = 0; x < rw; x++) {
            const uint32_t xs[2] = {std::min(2 * x, width - 1), std::min(2 * x + 1, width - 1)};
            const uint32_t ys[2] = {std::min(2 * y, height - 1), std::min(2 * y + 1, height - 1)};
            uint32_t sum[3] = {0, 0, 0}, alpha = 0;
            for (uint32_t sy : ys) {
                for (uint32_t sx : xs) {
                    const uint8_t* p = &level[(size_t(sy) * width + sx) * 4];
                    alpha += p[3];
                    for (int c = 0; c < 3; c++) sum[c] += uint32_t(p[c]) * p[3];
                }
            }
            uint8_t* q = &out[(size_t(y) * rw + x) * 4];
            if (alpha == 0) continue;
            for (int c = 0; c < 3; c++) q[c] = uint8_t((sum[c] + alpha / 2) / alpha);
            q[3] = uint8_t((alpha + 2) / 4);
        }
    }
    return out;
}

std::vector<uint8_t> dds_file(const std::vector<uint8_t>& level0, uint32_t width, uint32_t height) {
    const uint32_t levels = mip_levels(width, height);
    std::vector<uint8_t> file = {'D', 'D', 'S', ' '};
    put32(file, 124);
    put32(file, 0x0002100F);
    put32(file, height);
    put32(file, width);
    put32(file, 4 * width);
    put32(file, 0);
    put32(file, levels);
    for (int i = 0; i < 11; i++) put32(file, 0);
    put32(file, 32);
    put32(file, 0x41);
    put32(file, 0);
    put32(file, 32);
    put32(file, 0x000000FF);
    put32(file, 0x0000FF00);
    put32(file, 0x00FF0000);
    put32(file, 0xFF000000);
    put32(file, 0x00401008);
    for (int i = 0; i < 4; i++) put32(file, 0);
    std::vector<uint8_t> level = level0;
    uint32_t w = width, h = height;
    for (uint32_t l = 0; l < levels; l++) {
        if (l > 0) {
            level = reduce_level(level, w, h);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
        file.insert(file.end(), level.begin(), level.end());
    }
    return file;
}

bool write_file_replacing(const fs::path& path, const void* data, size_t size) {
    fs::path temporary = path;
    temporary += ".tmp";
    std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const bool stream_error = std::ferror(file) != 0;
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (!written || stream_error || !closed) {
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

void generate_textures(uint8_t* rdram, velkor_context* ctx) {
    GeneratorState& s = generator_state();
    s.rdram = rdram;
    if (!is_enabled() || pack_folder().empty()) {
        restore_tile_patches();
        return;
    }
    s.captured_tiles.clear();
    s.in_font_region = false;
    s.texture_on = false;
    s.command_budget = 1000000;
    s.tmem_loaded.fill(0);
    walk_display_list(static_cast<uint32_t>(ctx->gpr[4]), 0);

    size_t made = 0;
    for (const auto& [hash, tile] : s.captured_tiles) {
        if (std::none_of(tile.pixels.begin(), tile.pixels.end(), [](uint32_t p) { return p >= 0x01000000; })) {
            continue;
        }
        char name[32];
        std::snprintf(name, sizeof(name), "%016" PRIx64 ".dds", hash);
        const fs::path path = pack_folder() / name;
        const std::vector<uint8_t> file = dds_file(upscaled_level(tile), factor * tile.width, factor * tile.height);
        if (write_file_replacing(path, file.data(), file.size())) {
            add_pack_hash(hash);
            made++;
        } else {
            std::fprintf(stderr, "[hires font] can't write %s\n", path.string().c_str());
        }
    }
    if (made > 0) {
        write_manifest();
        update_texture_packs();
        std::fprintf(stderr, "[hires font] %zu texture(s) made, %zu in the pack\n", made, pack_hashes().size());
    }
}

} // namespace gvda::hires_font
