#include "gvda/generated.h"

#include "../patch/10_101.h"

#include <array>
#include <bit>
#include <cstdint>

// The patch image: RDRAM 0x80801000 to 0x808109FF in the console's byte order. The MIPS
// code of the two patch sections (0x80801000-0x8081030B) is not part of this build and
// stays zero; the host functions run in its place. The data region holds the patch
// code's initialised constants, tables and variables.
namespace gvda::generated {

namespace {

constexpr uint32_t image_base = 0x80801000;

class Image {
public:
    constexpr void word(uint32_t vram, uint32_t value) {
        const uint32_t at = vram - image_base;
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        }
    }
    constexpr void half(uint32_t vram, uint16_t value) {
        const uint32_t at = vram - image_base;
        bytes[at] = static_cast<uint8_t>(value >> 8);
        bytes[at + 1] = static_cast<uint8_t>(value);
    }
    constexpr void f64(uint32_t vram, double value) {
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        word(vram, static_cast<uint32_t>(bits >> 32));
        word(vram + 4, static_cast<uint32_t>(bits));
    }
    constexpr void text(uint32_t vram, const char* s) {
        for (uint32_t at = vram - image_base; *s != '\0'; ++s, ++at) {
            bytes[at] = static_cast<uint8_t>(*s);
        }
    }
    /// A fixed-point 4x4 transform: 16 integer halfwords, then 16 fraction halfwords.
    constexpr void fixed_matrix(uint32_t vram, const int32_t (&elements)[16]) {
        for (uint32_t i = 0; i < 16; ++i) {
            const uint32_t value = static_cast<uint32_t>(elements[i]);
            half(vram + 2 * i, static_cast<uint16_t>(value >> 16));
            half(vram + 32 + 2 * i, static_cast<uint16_t>(value));
        }
    }

    std::array<uint8_t, patch_data_size> bytes{};
};

constexpr int32_t one = 0x10000;

constexpr Image build() {
    Image image;
    image.word(0x808103AC, 0x3FAAAAAB); // 4/3, the game's aspect ratio

    // Double constants.
    image.f64(0x80810448, -0.05);
    image.f64(0x80810450, 0.8);
    image.word(0x80810458, 0x4023FFFF);
    image.word(0x8081045C, 0xF0000000);
    image.word(0x80810460, 0x400FFFFF);
    image.word(0x80810464, 0xF0000000);
    image.f64(0x80810468, 0.9);

    // Menu background projection and the identity, fixed point.
    image.fixed_matrix(0x80810680, {0x019A, 0, 0, 0, 0, 0x0223, 0, 0, 0, 0, -one, 0, -one, -one, -one, one});
    image.fixed_matrix(0x808106C0, {one, 0, 0, 0, 0, one, 0, 0, 0, 0, one, 0, 0, 0, 0, one});

    image.word(0x808108D0, 0xFFFFFFFF); // frame of the last draw-distance query
    // The state and the animation that follow a plunge into water, by the plunge's kind.
    constexpr uint32_t plunge_states[6] = {0x300022C2, 0x300022C3, 0x300024D2, 0x300024D5, 0x42F4, 0x42F5};
    constexpr uint32_t plunge_animations[6] = {0xAD, 0xA2, 0xAC, 0xA1, 0x56, 0x43};
    for (uint32_t k = 0; k < 6; ++k) {
        image.word(0x80810898 + 4 * k, plunge_states[k]);
        image.word(0x808108B0 + 4 * k, plunge_animations[k]);
    }

    // The request block.
    image.text(0x808108E0, "GVDASRVY");
    image.word(0x808108E0 + 0x20, 0xFFFFFFFF);
    image.word(0x808108E0 + 0x24, 0xFFFFFFFF);
    image.word(0x808108E0 + 0x28, 0xFFFFFFFF);

    // Text alignment of the 52 HUD text entries and the current alignment: none.
    for (uint32_t i = 0; i < 52; ++i) {
        image.word(0x80810920 + 4 * i, 0x800);
    }
    image.word(0x808109F0, 0x800);

    namespace data = gvda::patch::data;
    image.text(data::text_bad_object, "Bad object!");
    image.text(data::text_no_dram, "Not enough DRAM for DATA segment \n");
    image.text(data::text_comma, ",");
    image.text(data::text_star, "*");
    image.text(data::text_decimal, "%d");
    image.text(data::text_minus, "-");
    image.text(data::text_time, "TIME");
    image.text(data::text_minutes, "%0d");
    image.text(data::text_two_digits, "%02d");
    return image;
}

constexpr Image image = build();

} // namespace

// The image's bytes by index: the five decimal digits of an index, pasted after a 1
// (so no index reads as octal), less 100000.
#define GVDA_B1(d) image.bytes[1##d - 100000],
#define GVDA_B10(d) GVDA_B1(d##0) GVDA_B1(d##1) GVDA_B1(d##2) GVDA_B1(d##3) GVDA_B1(d##4) \
    GVDA_B1(d##5) GVDA_B1(d##6) GVDA_B1(d##7) GVDA_B1(d##8) GVDA_B1(d##9)
#define GVDA_B100(d) GVDA_B10(d##0) GVDA_B10(d##1) GVDA_B10(d##2) GVDA_B10(d##3) GVDA_B10(d##4) \
    GVDA_B10(d##5) GVDA_B10(d##6) GVDA_B10(d##7) GVDA_B10(d##8) GVDA_B10(d##9)
#define GVDA_B1000(d) GVDA_B100(d##0) GVDA_B100(d##1) GVDA_B100(d##2) GVDA_B100(d##3) GVDA_B100(d##4) \
    GVDA_B100(d##5) GVDA_B100(d##6) GVDA_B100(d##7) GVDA_B100(d##8) GVDA_B100(d##9)
#define GVDA_B10000(d) GVDA_B1000(d##0) GVDA_B1000(d##1) GVDA_B1000(d##2) GVDA_B1000(d##3) GVDA_B1000(d##4) \
    GVDA_B1000(d##5) GVDA_B1000(d##6) GVDA_B1000(d##7) GVDA_B1000(d##8) GVDA_B1000(d##9)

static_assert(patch_data_size == 64000);
const uint8_t patch_data[patch_data_size] = {
    GVDA_B10000(0) GVDA_B10000(1) GVDA_B10000(2) GVDA_B10000(3) GVDA_B10000(4) GVDA_B10000(5)
    GVDA_B1000(60) GVDA_B1000(61) GVDA_B1000(62) GVDA_B1000(63)
};

#undef GVDA_B1
#undef GVDA_B10
#undef GVDA_B100
#undef GVDA_B1000
#undef GVDA_B10000

} // namespace gvda::generated
