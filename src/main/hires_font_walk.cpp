// The display-list walk of the font pack generator: segments, texture image, tiles, load
// blocks into its own TMEM image, the font regions with their clamp patches, and the capture
// and decoding of the tiles drawn inside them.
#include "hires_font.h"
#include "hires_font_internal.h"

#include "qeld/textures/tmem_hasher.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace gvda::hires_font {

namespace {

constexpr uint32_t max_depth = 12;
constexpr uint8_t fmt_rgba = 0, fmt_ia = 3, fmt_i = 4;
constexpr uint8_t siz_32b = 3;
constexpr uint8_t tx_clamp = 2;

constexpr uint32_t region_starts[] = {0x02011AC0, 0x02011B60, 0x02011CC8, 0x03029480, 0x0700BC40};
constexpr uint32_t region_ends[] = {0x02011B28, 0x02011BC8, 0x02011D50, 0x030295A0, 0x0700BC98};

uint32_t resolve(const GeneratorState& s, uint32_t address) {
    return (address + s.segments[(address >> 24) & 15]) & 0xFFFFFF;
}

// RDRAM keeps 32-bit words in host order; every access stays inside the 512 MiB.
uint32_t read_word(const GeneratorState& s, uint32_t physical) {
    uint32_t word;
    std::memcpy(&word, s.rdram + (physical & 0x1FFFFFFC), sizeof(word));
    return word;
}
void write_word(GeneratorState& s, uint32_t physical, uint32_t word) {
    std::memcpy(s.rdram + (physical & 0x1FFFFFFC), &word, sizeof(word));
}
uint8_t read_byte(const GeneratorState& s, uint32_t physical) { return s.rdram[(physical & 0x1FFFFFFF) ^ 3]; }

void clear_loaded(GeneratorState& s) {
    s.tmem_loaded.fill(0);
    s.tmem_generation++;
}

// Calls `visit(element, mask)` for the loaded flags of the `count` TMEM words from word `first`
// on, wrapping, one flag element at a time; stops at the first false.
template <typename Visit>
[[gnu::always_inline]] inline bool visit_loaded(uint32_t first, uint32_t count, Visit visit) {
    first &= 511;
    while (count > 0) {
        const uint32_t bit = first & 63, run = std::min(count, 64 - bit);
        const uint64_t mask = (run == 64 ? ~uint64_t(0) : (uint64_t(1) << run) - 1) << bit;
        if (!visit(first >> 6, mask)) return false;
        count -= run;
        first = (first + run) & 511;
    }
    return true;
}

// Marks the words loaded; true when any was not.
bool mark_loaded(GeneratorState& s, uint32_t first, uint32_t count) {
    uint64_t fresh = 0;
    visit_loaded(first, count, [&](uint32_t element, uint64_t mask) {
        fresh |= mask & ~s.tmem_loaded[element];
        s.tmem_loaded[element] |= mask;
        return true;
    });
    return fresh != 0;
}

void set_tile(GeneratorState& s, uint32_t c, uint32_t w0, uint32_t w1) {
    const uint32_t t = (w1 >> 24) & 7;
    if (s.in_font_region && t != 7) {
        const uint32_t patched = (w1 & ~0x000C0300u) | 0x00080200u;
        if (patched != w1) {
            s.tile_patches.try_emplace(c + 4, TilePatch{w1, patched});
            write_word(s, c + 4, patched);
            w1 = patched;
        }
    }
    // The fields from fmt to shiftt in three stores; pad and the tile size are kept.
    QELD::TileDescriptor& d = s.tiles[t];
    static_assert(offsetof(QELD::TileDescriptor, cmt) == 8 && offsetof(QELD::TileDescriptor, shiftt) == 12);
    const uint64_t fmt_to_cms = uint64_t((w0 >> 21) & 7) | uint64_t((w0 >> 19) & 3) << 8 |
                                uint64_t((w0 >> 9) & 0x1FF) << 16 | uint64_t(w0 & 0x1FF) << 32 |
                                uint64_t((w1 >> 20) & 0xF) << 48 | uint64_t((w1 >> 8) & 3) << 56;
    const uint32_t cmt_to_shifts = ((w1 >> 18) & 3) | ((w1 >> 4) & 0xF) << 8 | ((w1 >> 14) & 0xF) << 16 |
                                   (w1 & 0xF) << 24;
    unsigned char* const fields = reinterpret_cast<unsigned char*>(&d);
    std::memcpy(fields, &fmt_to_cms, sizeof(fmt_to_cms));
    std::memcpy(fields + 8, &cmt_to_shifts, sizeof(cmt_to_shifts));
    d.shiftt = uint8_t((w1 >> 10) & 0xF);
}

void load_block(GeneratorState& s, uint32_t w0, uint32_t w1) {
    QELD::TileDescriptor& d = s.tiles[(w1 >> 24) & 7];
    d.uls = uint16_t((w0 >> 12) & 0xFFF);
    d.ult = uint16_t(w0 & 0xFFF);
    d.lrs = uint16_t((w1 >> 12) & 0xFFF);
    d.lrt = uint16_t(w1 & 0xFFF);
    if (d.lrs < d.uls || d.lrs >= 2048) return;
    if (d.siz == siz_32b && d.fmt == fmt_rgba) {
        clear_loaded(s);
        return;
    }
    const uint32_t words = std::min<uint32_t>(((uint32_t(d.lrs) - d.uls) >> (4 - d.siz)) + 1, 512);
    const uint32_t image_siz = s.texture_image.siz;
    const uint32_t source = s.texture_image.address + ((uint32_t(d.uls) << image_siz) >> 1) +
                            uint32_t(d.ult) * ((s.texture_image.width << image_siz) >> 1);
    // Word k lands after the row ends passed so far, floor(k x dxt / 2048): each adds the load
    // tile's line and swaps the halves of the words after it.
    const uint32_t dxt = d.lrt, line_bytes = uint32_t(d.line) * 8;
    const uint32_t base = (uint32_t(d.tmem) * 8) & 0xFF8;
    uint8_t* const tmem = s.tmem.data();
    // Nonzero once a stored word or loaded flag differs from what was there: a load of what
    // TMEM already holds leaves the captures' decisions standing.
    uint64_t changed = 0;
    const auto store = [&](uint8_t* to, uint64_t texels) {
        uint64_t old;
        std::memcpy(&old, to, sizeof(old));
        changed |= old ^ texels;
        std::memcpy(to, &texels, sizeof(texels));
    };
    // A TMEM word is its 8 bytes in the console's order read as one little-endian number;
    // `swapped` is the word with its halves exchanged, as odd rows hold it.
    const auto place = [&](uint32_t k, uint64_t swapped) {
        const uint32_t rows = (k * dxt) >> 11;
        const uint32_t at = (base + 8 * k + rows * line_bytes) & 0xFF8;
        store(tmem + at, std::rotl(swapped, (rows & 1) ? 0 : 32));
        const uint64_t bit = uint64_t(1) << ((at >> 3) & 63);
        changed |= bit & ~s.tmem_loaded[at >> 9];
        s.tmem_loaded[at >> 9] |= bit;
    };
    const auto done = [&] {
        if (changed != 0) s.tmem_generation++;
    };
    // From an aligned image: the two host-order RDRAM words byte-reversed as one are the
    // swapped word.
    const uint32_t first = source & 0x1FFFFFFC;
    if ((source & 3) == 0 && first + 8 * words <= 0x20000000) {
        const uint8_t* const from = s.rdram + first;
        if (line_bytes != 0) {
            for (uint32_t k = 0; k < words; k++) {
                uint64_t host;
                std::memcpy(&host, from + 8 * k, sizeof(host));
                place(k, __builtin_bswap64(host));
            }
            done();
            return;
        }
        // Without a line the words follow one another, wrapping once at the end of TMEM.
        uint32_t k = 0, acc = 0;
        for (uint32_t at = base; k < words; at = 0) {
            const uint32_t end = std::min(words, k + (4096 - at) / 8);
            uint8_t* to = tmem + at;
            for (; k < end; k++, acc += dxt, to += 8) {
                uint64_t host;
                std::memcpy(&host, from + 8 * k, sizeof(host));
                store(to, std::rotl(__builtin_bswap64(host), ((acc >> 6) & 32) ^ 32));
            }
        }
        if (mark_loaded(s, base / 8, words)) changed = 1;
        done();
        return;
    }
    for (uint32_t k = 0; k < words; k++) {
        const uint32_t from = source + 8 * k;
        uint64_t texels;
        if ((from & 3) == 0) {
            texels = uint64_t(__builtin_bswap32(read_word(s, from))) |
                     uint64_t(__builtin_bswap32(read_word(s, from + 4))) << 32;
        } else {
            uint8_t bytes[8];
            for (uint32_t j = 0; j < 8; j++) bytes[j] = read_byte(s, from + j);
            std::memcpy(&texels, bytes, sizeof(texels));
        }
        place(k, std::rotl(texels, 32));
    }
    done();
}

// Whether the `count` TMEM words from word `first` on, wrapping, are all loaded.
bool all_loaded(const GeneratorState& s, uint32_t first, uint32_t count) {
    return visit_loaded(first, count,
                        [&](uint32_t element, uint64_t mask) { return (s.tmem_loaded[element] & mask) == mask; });
}

// Bytes of an extended command by its sub-command.
uint32_t extended_length(uint32_t sub) {
    switch (sub) {
    case 2:
    case 8: return 24;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 12:
    case 19:
    case 20:
    case 48:
    case 49: return 16;
    default: return 8;
    }
}

void capture(GeneratorState& s, uint32_t tile) {
    if (!s.in_font_region) return;
    const QELD::TileDescriptor& d = s.tiles[tile & 7];
    // Every outcome below leaves a repeat of the same question with nothing to do: a rejection
    // stays one, a new hash becomes a known one.
    CaptureDecision& decision = s.decisions[tile & 7];
    const uint32_t tlut = s.other_mode_h & 0xC000;
    if (decision.valid && decision.tmem_generation == s.tmem_generation && decision.tlut == tlut &&
        std::memcmp(&decision.tile, &d, sizeof(d)) == 0) {
        return;
    }
    // Field by field: a whole temporary copied in would stall on its overlapping stores.
    decision.valid = true;
    decision.tmem_generation = s.tmem_generation;
    decision.tlut = tlut;
    decision.tile = d;
    if (d.line == 0) return;
    if (d.fmt != fmt_rgba && d.fmt != fmt_ia && d.fmt != fmt_i) return;
    if (d.siz == siz_32b) return;
    const bool clamp_s = d.masks == 0 || (d.cms & tx_clamp) != 0;
    const bool clamp_t = d.maskt == 0 || (d.cmt & tx_clamp) != 0;
    const int32_t size_w = clamp_s ? std::max(1, (int32_t(d.lrs) - int32_t(d.uls) + 4) / 4) : 65535;
    const int32_t size_h = clamp_t ? std::max(1, (int32_t(d.lrt) - int32_t(d.ult) + 4) / 4) : 65535;
    const int32_t mask_w = d.masks != 0 ? 1 << d.masks : 65535;
    const int32_t mask_h = d.maskt != 0 ? 1 << d.maskt : 65535;
    const uint32_t width = uint32_t(std::min(mask_w, size_w)), height = uint32_t(std::min(mask_h, size_h));
    if (width > 256 || height > 256) return;
    if ((height - 1) * d.line * 8 + ((width << d.siz) >> 1) > 4096) return;
    // Rows no further apart than they are long cover one run of words.
    const uint32_t row_words = ((((width << d.siz) + 1) >> 1) + 7) / 8;
    if (d.line <= row_words) {
        if (!all_loaded(s, d.tmem, (height - 1) * d.line + row_words)) return;
    } else {
        for (uint32_t i = 0; i < height; i++) {
            if (!all_loaded(s, uint32_t(d.tmem) + i * d.line, row_words)) return;
        }
    }
    const uint64_t hash =
        QELD::TMEMHasher::hash(s.tmem.data(), d, uint16_t(width), uint16_t(height), tlut, 5);
    if (!remember_hash(hash)) return;
    s.captured_tiles[hash] = CapturedTile{width, height, decode_tile(d, width, height)};
}

void walk(GeneratorState& s, uint32_t address, uint32_t depth);

// Walks the commands from `c` on with `budget` commands left; returns what is left. The count
// stays in a register: in the state, every TMEM or RDRAM store would make it reload.
uint32_t walk_commands(GeneratorState& s, uint32_t c, uint32_t depth, uint32_t budget) {
    while (true) {
        const uint32_t w0 = read_word(s, c), w1 = read_word(s, c + 4);
        uint32_t length = 8;
        switch (w0 >> 24) {
        case 0x06: {
            if (std::find(std::begin(region_starts), std::end(region_starts), w1) != std::end(region_starts)) {
                s.in_font_region = true;
            } else if (std::find(std::begin(region_ends), std::end(region_ends), w1) != std::end(region_ends)) {
                s.in_font_region = false;
            }
            if (w0 & 0x10000) {
                // A branch: the walk goes on there, counting this command.
                if (--budget == 0) return 0;
                c = resolve(s, w1);
                continue;
            }
            s.command_budget = budget;
            walk(s, w1, depth + 1);
            budget = s.command_budget;
            if (budget == 0) return 0;
            break;
        }
        case 0x64: {
            const uint32_t sub = w0 & 0xFFFFFF;
            if (sub == 2) capture(s, w1 & 7);
            length = extended_length(sub);
            break;
        }
        case 0xB8: return budget;
        case 0xBA: {
            const uint32_t len = w0 & 0x3F, shift = (w0 >> 8) & 0x3F;
            const uint32_t mask = uint32_t(((uint64_t(1) << len) - 1) << shift);
            s.other_mode_h = (s.other_mode_h & ~mask) | (w1 & mask);
            break;
        }
        case 0xBB:
            s.texture_tile = (w0 >> 8) & 7;
            s.texture_on = (w0 & 0xFF) != 0;
            break;
        case 0xBC:
            if ((w0 & 0xFF) == 6) s.segments[((w0 >> 8) & 0x3C) / 4] = w1 & 0xFFFFFF;
            break;
        case 0xBF:
            if (s.texture_on) capture(s, s.texture_tile);
            break;
        case 0xE4:
        case 0xE5:
            capture(s, (w1 >> 24) & 7);
            length = 24;
            break;
        case 0xEF: s.other_mode_h = w0 & 0xFFFFFF; break;
        case 0xF0:
        case 0xF4: clear_loaded(s); break;
        case 0xF2: {
            QELD::TileDescriptor& d = s.tiles[(w1 >> 24) & 7];
            d.uls = uint16_t((w0 >> 12) & 0xFFF);
            d.ult = uint16_t(w0 & 0xFFF);
            d.lrs = uint16_t((w1 >> 12) & 0xFFF);
            d.lrt = uint16_t(w1 & 0xFFF);
            break;
        }
        case 0xF3: load_block(s, w0, w1); break;
        case 0xF5: set_tile(s, c, w0, w1); break;
        case 0xFD:
            s.texture_image.siz = uint8_t((w0 >> 19) & 3);
            s.texture_image.width = (w0 & 0xFFF) + 1;
            s.texture_image.address = resolve(s, w1);
            break;
        default: break;
        }
        c += length;
        if (--budget == 0) return 0;
    }
}

void walk(GeneratorState& s, uint32_t address, uint32_t depth) {
    if (depth > max_depth || s.command_budget == 0) return;
    s.command_budget = walk_commands(s, resolve(s, address), depth, s.command_budget);
}

// The state may have been changed from outside since the last walk or capture: no earlier
// decision stands.
void forget_decisions(GeneratorState& s) { s.decisions.fill(CaptureDecision{}); }

} // namespace

void walk_display_list(uint32_t address, uint32_t depth) {
    GeneratorState& s = generator_state();
    forget_decisions(s);
    walk(s, address, depth);
}

void restore_tile_patches() {
    GeneratorState& s = generator_state();
    for (const auto& [address, patch] : s.tile_patches) {
        if (read_word(s, address) == patch.patched) write_word(s, address, patch.unpatched);
    }
    s.tile_patches.clear();
}

void capture_tile(uint32_t tile) {
    GeneratorState& s = generator_state();
    forget_decisions(s);
    capture(s, tile);
}

std::vector<uint32_t> decode_tile(const QELD::TileDescriptor& d, uint32_t width, uint32_t height) {
    const GeneratorState& s = generator_state();
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (uint32_t i = 0; i < height; i++) {
        for (uint32_t j = 0; j < width; j++) {
            uint32_t a = ((uint32_t(d.tmem) + i * d.line) * 8 + ((j << d.siz) >> 1)) ^ ((i & 1) ? 4u : 0u);
            a &= 0xFFF;
            const uint32_t b0 = s.tmem[a], b1 = s.tmem[(a + 1) & 0xFFF];
            const uint32_t n = (j & 1) == 0 ? b0 >> 4 : b0 & 0xF;
            uint32_t alpha = 0, red = 0, green = 0, blue = 0;
            switch (d.siz) {
            case 2:
                if (d.fmt == fmt_rgba) {
                    const uint32_t v = (b0 << 8) | b1;
                    alpha = (b1 & 1) ? 255 : 0;
                    red = ((v >> 11) & 31) * 255 / 31;
                    green = ((v >> 6) & 31) * 255 / 31;
                    blue = ((v >> 1) & 31) * 255 / 31;
                } else {
                    alpha = b1;
                    red = green = blue = b0;
                }
                break;
            case 1:
                if (d.fmt == fmt_ia) {
                    alpha = (b0 & 15) * 17;
                    red = green = blue = (b0 >> 4) * 17;
                } else {
                    alpha = b0;
                    red = green = blue = b0;
                }
                break;
            default:
                if (d.fmt == fmt_ia) {
                    alpha = (n & 1) ? 255 : 0;
                    red = green = blue = (n >> 1) * 255 / 7;
                } else {
                    alpha = n * 17;
                    red = green = blue = n * 17;
                }
                break;
            }
            pixels[size_t(i) * width + j] = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    return pixels;
}

} // namespace gvda::hires_font
