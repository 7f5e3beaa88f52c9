// The font pack generation run: walk the frame's display list, upscale each new tile four
// times, store it as a DDS file with its mip chain and update the pack.
#include "hires_font.h"
#include "hires_font_files.h"
#include "hires_font_internal.h"

#include "upscaler/pixel_art_upscaler.h"

#include <velkor/platform/safe_file.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace gvda::hires_font {

namespace fs = std::filesystem;

namespace {

constexpr UpscaleSettings upscale_settings{30.0, 4.0, 3.6, 2.4};
constexpr uint32_t factor = 4;
// Texels of repeated edge on each side, so the upscaler sees the tile's edge continue instead of
// the image ending there. They become 8 pixels a side after scaling and are cropped off.
constexpr uint32_t border = 2;

// Exact quotients n / a for n < 2^19 and 1 <= a <= 1020 as (n x ceil(2^40 / a)) >> 40: the
// rounding up adds less than a to 2^40, so n times it adds less than one to the quotient's
// fraction.
constexpr std::array<uint64_t, 1021> reciprocals = [] {
    std::array<uint64_t, 1021> r{};
    // Entry 0 stays 0 and is no usable divisor. The largest index, 1020, is the sum of four alphas
    // of 255.
    for (uint64_t a = 1; a < r.size(); a++) r[a] = ((uint64_t(1) << 40) + a - 1) / a;
    return r;
}();

// reduce_level into `out`, which holds its max(1, w / 2) x max(1, h / 2) pixels.
void reduce_into(const uint8_t* level, uint32_t width, uint32_t height, uint8_t* out) {
    // An odd side drops its last column or row: a width of 5 gives 2 pixels, made from columns 0
    // to 3.
    const uint32_t rw = std::max(1u, width / 2), rh = std::max(1u, height / 2);
    // A side of one pixel repeats it; otherwise 2x + 1 stays inside the level.
    const size_t dx = width > 1 ? 4 : 0, dy = height > 1 ? size_t(width) * 4 : 0;
    for (uint32_t y = 0; y < rh; y++) {
        const uint8_t* p = level + size_t(2 * y) * width * 4;
        uint8_t* q = out + size_t(y) * rw * 4;
        for (uint32_t x = 0; x < rw; x++, p += 8, q += 4) {
            const uint8_t *t0 = p, *t1 = p + dx, *t2 = p + dy, *t3 = p + dy + dx;
            const uint32_t alpha = uint32_t(t0[3]) + t1[3] + t2[3] + t3[3];
            // Four transparent pixels have no weights to divide by, so the result is transparent
            // black.
            if (alpha == 0) {
                std::memset(q, 0, 4);
                continue;
            }
            const uint64_t reciprocal = reciprocals[alpha];
            const auto channel = [&](int c) {
                // Weighting by alpha keeps the colour of transparent pixels out of the edges. One
                // pixel of red 200 and alpha 255 beside three transparent ones gives (51000 + 127)
                // / 255 = 200, with alpha 64, where a plain average could darken it to 50. The sum
                // is at most 260100, within the range of the reciprocals.
                const uint32_t sum = uint32_t(t0[c]) * t0[3] + uint32_t(t1[c]) * t1[3] + uint32_t(t2[c]) * t2[3] +
                                     uint32_t(t3[c]) * t3[3];
                return uint8_t((uint64_t(sum + alpha / 2) * reciprocal) >> 40);
            };
            q[0] = channel(0);
            q[1] = channel(1);
            q[2] = channel(2);
            q[3] = uint8_t((alpha + 2) / 4);
        }
    }
}

// Counts the halvings of the longer side down to 1, that size included: 64 x 32 gives 7 levels.
// The shorter side stays at 1 once it gets there.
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
    // A 16 x 16 tile becomes 20 x 20 with its border and 80 x 80 upscaled, of which the middle 64
    // x 64 is kept.
    const uint32_t pw = w + 2 * border, ph = h + 2 * border;
    std::vector<uint32_t> source(size_t(pw) * ph);
    for (uint32_t y = 0; y < ph; y++) {
        // Signed arithmetic lets the border rows go below zero before clamping: with a height of
        // 16, row 0 is -2 and reads row 0, and row 19 is 17 and reads row 15.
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
    std::vector<uint8_t> level(size_t(factor * w) * factor * h * 4);
    uint8_t* q = level.data();
    for (uint32_t y = 0; y < factor * h; y++) {
        // Skips the scaled border, 8 rows and 8 columns, to reach the tile's own first pixel.
        const uint32_t* row = &target[size_t(y + factor * border) * tw + factor * border];
        for (uint32_t x = 0; x < factor * w; x++, q += 4) {
            const uint32_t p = row[x];
            q[0] = uint8_t(p >> 16);
            q[1] = uint8_t(p >> 8);
            q[2] = uint8_t(p);
            q[3] = uint8_t(p >> 24);
        }
    }
    return level;
}

} // namespace

GeneratorState& generator_state() {
    static GeneratorState* state = nullptr;
    static std::once_flag made;
    // Made once even if several threads ask first together, and never deleted, so the reference
    // stays valid until the process ends.
    std::call_once(made, [] { state = new GeneratorState(); });
    return *state;
}

std::vector<uint8_t> reduce_level(const std::vector<uint8_t>& level, uint32_t width, uint32_t height) {
    std::vector<uint8_t> out(size_t(std::max(1u, width / 2)) * std::max(1u, height / 2) * 4);
    reduce_into(level.data(), width, height, out.data());
    return out;
}

std::vector<uint8_t> dds_file(const std::vector<uint8_t>& level0, uint32_t width, uint32_t height) {
    const uint32_t levels = mip_levels(width, height);
    // The DDS magic and header, 128 bytes in all. The channel masks put red in the lowest byte and
    // alpha in the highest, which matches the R, G, B, A byte order of the levels.
    const uint32_t header[32] = {0x20534444, 124, 0x0002100F, height, width, 4 * width, 0, levels,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 32, 0x41, 0, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000,
                                 0x00401008, 0, 0, 0, 0};
    size_t size = sizeof(header);
    for (uint32_t l = 0, w = width, h = height; l < levels; l++, w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
        size += size_t(w) * h * 4;
    }
    // The full size is known before any level is written, so the pointers into the buffer stay
    // valid. A 64 x 64 texture takes 128 + 4 x 5461 = 21972 bytes.
    std::vector<uint8_t> file(size);
    for (size_t i = 0; i < 32; i++) {
        // Writes each header word lowest byte first, whatever the byte order of the host.
        for (size_t b = 0; b < 4; b++) file[4 * i + b] = uint8_t(header[i] >> (8 * b));
    }
    // Each level is reduced from the one before it, in place in the file.
    uint8_t* level = file.data() + sizeof(header);
    std::memcpy(level, level0.data(), std::min(level0.size(), size_t(width) * height * 4));
    for (uint32_t l = 1, w = width, h = height; l < levels; l++) {
        uint8_t* const next = level + size_t(w) * h * 4;
        reduce_into(level, w, h, next);
        level = next;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return file;
}

bool write_file_replacing(const fs::path& path, const void* data, size_t size, bool synced) {
    fs::path temporary = path;
    temporary += ".tmp";
    // Unbuffered: each file is written whole at once.
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) return false;
    bool written = true;
    // A write may take only part of the data, so the loop goes on from where it stopped. An
    // interrupted call is retried; another error, or a write of nothing, counts as failure.
    for (const char* at = static_cast<const char*>(data); size > 0;) {
        const ssize_t n = ::write(file, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        at += n;
        size -= size_t(n);
    }
    if (written && synced && ::fsync(file) != 0) written = false;
    // The file is closed even after a failed write, and a failing close also counts, since some
    // write errors are reported only then.
    const bool closed = ::close(file) == 0;
    std::error_code ec;
    if (!written || !closed) {
        fs::remove(temporary, ec);
        return false;
    }
    // The temporary file is in the same folder, so the rename replaces the old file in one step
    // and a reader finds either the old contents or the new.
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    if (synced) velkor::sync_parent_directory(path);
    return true;
}

void generate_textures(uint8_t* rdram, velkor_context* ctx) {
    GeneratorState& s = generator_state();
    // Set ahead of the early return, so the state holds the current memory pointer on both paths.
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
    // Register 4 is a0, the start of the frame's display list. The walk fills the captured tiles
    // that the loop below turns into files.
    walk_display_list(static_cast<uint32_t>(ctx->gpr[4]), 0);

    size_t made = 0;
    for (const auto& [hash, tile] : s.captured_tiles) {
        // A pixel of 0x01000000 or more has some alpha; a tile without one would draw nothing, so
        // it gets no file.
        if (std::none_of(tile.pixels.begin(), tile.pixels.end(), [](uint32_t p) { return p >= 0x01000000; })) {
            continue;
        }
        char name[32];
        // Sixteen padded hex digits name the file, and the scan at the next start reads the hash
        // back from that name: 0x1a2b is stored as 0000000000001a2b.dds.
        std::snprintf(name, sizeof(name), "%016" PRIx64 ".dds", hash);
        const fs::path path = pack_folder() / name;
        const std::vector<uint8_t> file = dds_file(upscaled_level(tile), factor * tile.width, factor * tile.height);
        if (write_file_replacing(path, file.data(), file.size(), false)) {
            // Added only after the file is in place, so the manifest does not list a texture that
            // could not be written.
            add_pack_hash(hash);
            made++;
        } else {
            std::fprintf(stderr, "[hires font] can't write %s\n", path.string().c_str());
        }
    }
    if (made > 0) {
        // The manifest is written before the renderer is handed the pack again, so that it lists
        // the new textures by then. A run that made nothing skips both.
        write_manifest();
        update_texture_packs();
        std::fprintf(stderr, "[hires font] %zu texture(s) made, %zu in the pack\n", made, pack_hashes().size());
    }
}

} // namespace gvda::hires_font
