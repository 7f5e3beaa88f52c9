// The game's audio microcode as one host function. Scalar registers live in locals,
// commands continue at the labels of the microcode's IMEM addresses, and every indirect
// jump goes through one bounded multi-way branch over the known targets.
#include "gvda/rsp/aspMain.h"

#include <algorithm>
#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ostrakern/rsp.h"
#include "ostrakern/rsp_memory.h"

namespace {

using namespace ostrakern::rsp::mem;

// DMEM layout of the audio microcode.
constexpr uint32_t k_command_table = 0x010;
constexpr uint32_t k_resample_table = 0x0C0;
constexpr uint32_t k_segment_table = 0x320;
constexpr uint32_t k_in = 0x360;
constexpr uint32_t k_out = 0x362;
constexpr uint32_t k_count = 0x364;
constexpr uint32_t k_volume_left = 0x366;
constexpr uint32_t k_volume_right = 0x368;
constexpr uint32_t k_aux_dry_right = 0x36A;
constexpr uint32_t k_aux_wet_left = 0x36C;
constexpr uint32_t k_aux_wet_right = 0x36E;
constexpr uint32_t k_loop_state = 0x370;
constexpr uint32_t k_target_left = 0x370;
constexpr uint32_t k_rate_left_hi = 0x372;
constexpr uint32_t k_rate_left_lo = 0x374;
constexpr uint32_t k_target_right = 0x376;
constexpr uint32_t k_rate_right = 0x378;
constexpr uint32_t k_dry_gain = 0x37C;
constexpr uint32_t k_wet_gain = 0x37E;
constexpr uint32_t k_command_buffer = 0x380;
constexpr uint32_t k_command_buffer_size = 320;
constexpr uint32_t k_coefficients = 0x4C0;
constexpr uint32_t k_buffer_base = 0x5C0;
constexpr uint32_t k_state = 0xF90;
constexpr uint32_t k_list_address = 0xFF0;
constexpr uint32_t k_list_size = 0xFF4;

constexpr uint8_t k_flag_init = 0x01;
constexpr uint8_t k_flag_loop = 0x02;
constexpr uint8_t k_flag_aux = 0x08;

// One lane of the vector unit's accumulator: 48 bits, wrapping.
inline int64_t acc48(int64_t value) { return (value << 16) >> 16; }

// The saturating pack of an accumulator lane into a signed 16-bit lane.
inline int16_t clamp16(int64_t value) {
    return int16_t(std::clamp<int64_t>(value, -32768, 32767));
}

inline int16_t sample(uint8_t* dmem, uint32_t address) { return int16_t(load16(dmem, address)); }
inline void put_sample(uint8_t* dmem, uint32_t address, int16_t value) { store16(dmem, address, uint16_t(value)); }

inline uint32_t round_up(uint32_t count, uint32_t step) { return (count + step - 1) / step * step; }

// Whole-buffer forms of the sample loops: runs of samples are moved between DMEM and local
// arrays in lane order and worked on there, eight lanes at a time where the vector unit would.
// They are taken only when no buffer that a loop writes overlaps one that it reads later, so
// the results equal the per-sample loops' (which run otherwise).

constexpr uint32_t k_dmem_size = 0x1000;
constexpr uint32_t k_max_samples = k_dmem_size / 2;

// Whether the DMEM byte ranges [a, a + la) and [b, b + lb), taken modulo 4096, share a byte.
inline bool overlap(uint32_t a, uint32_t la, uint32_t b, uint32_t lb) {
    if (la == 0 || lb == 0) return false;
    if (la >= k_dmem_size || lb >= k_dmem_size) return true;
    return ((b - a) & 0xFFF) < la || ((a - b) & 0xFFF) < lb;
}

#if defined(__SSE2__)
// DMEM keeps each 32-bit word in host order: the two samples of a word come out swapped.
inline __m128i swap_sample_pairs(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1); }
#endif

void read_samples(uint8_t* dmem, uint32_t address, uint32_t count, int16_t* out) {
    uint32_t i = 0;
#if defined(__SSE2__)
    if ((address & 3) == 0 && (address & 0xFFF) + 2 * count <= k_dmem_size) {
        const uint8_t* from = dmem + (address & 0xFFF);
        for (; i + 8 <= count; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), swap_sample_pairs(v));
        }
    }
#endif
    for (; i < count; i++) {
        out[i] = int16_t(load16(dmem, address + 2 * i));
    }
}

void write_samples(uint8_t* dmem, uint32_t address, uint32_t count, const int16_t* in) {
    uint32_t i = 0;
#if defined(__SSE2__)
    if ((address & 3) == 0 && (address & 0xFFF) + 2 * count <= k_dmem_size) {
        uint8_t* to = dmem + (address & 0xFFF);
        for (; i + 8 <= count; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i), swap_sample_pairs(v));
        }
    }
#endif
    for (; i < count; i++) {
        store16(dmem, address + 2 * i, uint16_t(in[i]));
    }
}

#if defined(__SSE2__)
// The 32-bit lane products of two vectors of 16-bit lanes, shifted right by 15: lanes 0-3, 4-7.
inline void products_shifted15(__m128i a, __m128i b, __m128i& low, __m128i& high) {
    const __m128i lo = _mm_mullo_epi16(a, b);
    const __m128i hi = _mm_mulhi_epi16(a, b);
    low = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 15);
    high = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 15);
}

// The 16-bit lanes sign-extended to 32 bits: lanes 0-3, 4-7.
inline void widen(__m128i v, __m128i& low, __m128i& high) {
    low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
    high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
}
#endif

// out[i] = clamp16((a[i] * b[i]) >> 15).
void scale_samples(const int16_t* a, const int16_t* b, uint32_t count, int16_t* out) {
    uint32_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) {
        __m128i low, high;
        products_shifted15(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), low, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low, high));
    }
#endif
    for (; i < count; i++) {
        out[i] = int16_t(std::clamp<int32_t>((int32_t(a[i]) * b[i]) >> 15, -32768, 32767));
    }
}

// io[i] = clamp16(io[i] + ((a[i] * gain) >> 15)).
void accumulate_scaled(int16_t* io, const int16_t* a, int16_t gain, uint32_t count) {
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i g = _mm_set1_epi16(gain);
    for (; i + 8 <= count; i += 8) {
        __m128i low, high, base_low, base_high;
        products_shifted15(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), g, low, high);
        widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(io + i)), base_low, base_high);
        const __m128i sum = _mm_packs_epi32(_mm_add_epi32(base_low, low), _mm_add_epi32(base_high, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(io + i), sum);
    }
#endif
    for (; i < count; i++) {
        io[i] = int16_t(std::clamp<int32_t>(io[i] + ((int32_t(a[i]) * gain) >> 15), -32768, 32767));
    }
}

inline uint32_t segmented(uint8_t* dmem, uint32_t w1) {
    return load32(dmem, k_segment_table + 4 * (w1 >> 24)) + (w1 & 0xFFFFFF);
}

void copy_dmem(uint8_t* dmem, uint32_t dst, uint32_t src, uint32_t length) {
    for (uint32_t i = 0; i < length; i++) {
        byte(dmem, dst + i) = byte(dmem, src + i);
    }
}

void interleave(uint8_t* dmem, uint32_t left, uint32_t right) {
    const uint32_t out = load16(dmem, k_out);
    // Whole rounds of 8 samples from each source; at least one round, as the loop
    // tests the count only after a round.
    const uint32_t rounds = std::max<uint32_t>(1, round_up(load16(dmem, k_count), 16) / 16);
    for (uint32_t round = 0; round < rounds; round++) {
        for (uint32_t i = 0; i < 8; i++) {
            const uint32_t src = round * 16 + i * 2;
            const uint32_t dst = out + round * 32 + i * 4;
            put_sample(dmem, dst, sample(dmem, left + src));
            put_sample(dmem, dst + 2, sample(dmem, right + src));
        }
    }
}

void mix(uint8_t* dmem, int16_t gain, uint32_t src, uint32_t dst) {
    const uint32_t count = round_up(load16(dmem, k_count), 32);
    for (uint32_t i = 0; i < count; i += 2) {
        const int64_t product = int64_t(sample(dmem, src + i)) * gain * 2 + 0x8000;
        const int64_t sum = int64_t(sample(dmem, dst + i)) + (acc48(product) >> 16);
        put_sample(dmem, dst + i, clamp16(sum));
    }
}

// One group of eight samples from its scaled nibbles, the two samples before it and the book.
inline void predict_group(const int16_t* book, const int32_t* input, int16_t prev2, int16_t prev1,
                          int16_t* result) {
    for (uint32_t j = 0; j < 8; j++) {
        int64_t acc = int64_t(book[j]) * prev2 + int64_t(book[8 + j]) * prev1 + (int64_t(input[j]) << 11);
        for (uint32_t k = 0; k < j; k++) {
            acc += int64_t(book[8 + (j - 1 - k)]) * input[k];
        }
        result[j] = clamp16(acc48(acc) >> 11);
    }
}

// The frames' scaled nibbles, 16 a frame.
inline void scale_nibbles(uint8_t header, const uint8_t* packed, int32_t* scaled) {
    // Scales above 12 have no multiplier on the console; they are taken as 12.
    const uint32_t scale = std::min<uint32_t>(header >> 4, 12);
    for (uint32_t i = 0; i < 16; i++) {
        const int32_t nibble = int32_t(int8_t(uint8_t((i & 1) ? packed[i / 2] << 4 : packed[i / 2] & 0xF0)) >> 4);
        scaled[i] = nibble * (1 << scale);
    }
}

#if defined(__SSE2__)
// A book as the vector unit's multiply-accumulates take it. Lane j of a group sums
// book[j] x prev2 + book[8 + j] x prev1 + 2048 x input[j] + sum over k < j of book[8 + j - 1 - k] x input[k]:
// the factors of input k are the second half of the book moved up by k + 1 lanes. They are kept as
// pairs of 16-bit factors for 32-bit lanes, lanes 0-3 and 4-7.
struct VectorBook {
    __m128i previous[2];   // (book[j], book[8 + j])
    __m128i inputs[4][2];  // the factors of inputs 2q and 2q + 1
};

// Whether no lane's sum can leave 32 bits: the factors' magnitudes add up to at most 65535, and
// no input or sample exceeds 32768.
inline bool sums_fit_32_bits(const int16_t* book) {
    int32_t sum = 2048;
    for (uint32_t i = 0; i < 16; i++) sum += book[i] < 0 ? -book[i] : book[i];
    return sum <= 65535;
}

inline VectorBook vector_book(const int16_t* book) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(book));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(book + 8));
    VectorBook v;
    v.previous[0] = _mm_unpacklo_epi16(first, second);
    v.previous[1] = _mm_unpackhi_epi16(first, second);
    const __m128i moved[8] = {
        _mm_slli_si128(second, 2),  _mm_slli_si128(second, 4),  _mm_slli_si128(second, 6),
        _mm_slli_si128(second, 8),  _mm_slli_si128(second, 10), _mm_slli_si128(second, 12),
        _mm_slli_si128(second, 14), _mm_setzero_si128(),
    };
    for (uint32_t q = 0; q < 4; q++) {
        v.inputs[q][0] = _mm_unpacklo_epi16(moved[2 * q], moved[2 * q + 1]);
        v.inputs[q][1] = _mm_unpackhi_epi16(moved[2 * q], moved[2 * q + 1]);
    }
    return v;
}

inline __m128i pair_of(int32_t low, int32_t high) {
    return _mm_set1_epi32(int32_t(uint16_t(low) | (uint32_t(uint16_t(high)) << 16)));
}

// predict_group on the vector unit's lanes, for a book whose sums fit 32 bits.
inline void predict_group_vector(const VectorBook& book, const int32_t* input, int16_t& prev2, int16_t& prev1,
                                 int16_t* result) {
    __m128i acc[2];
    const __m128i previous = pair_of(prev2, prev1);
    for (uint32_t half = 0; half < 2; half++) {
        const __m128i own = _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(input + 4 * half)), 11);
        acc[half] = _mm_add_epi32(_mm_madd_epi16(book.previous[half], previous), own);
    }
    for (uint32_t q = 0; q < 4; q++) {
        const __m128i inputs = pair_of(input[2 * q], input[2 * q + 1]);
        for (uint32_t half = 0; half < 2; half++) {
            acc[half] = _mm_add_epi32(acc[half], _mm_madd_epi16(book.inputs[q][half], inputs));
        }
    }
    const __m128i packed = _mm_packs_epi32(_mm_srai_epi32(acc[0], 11), _mm_srai_epi32(acc[1], 11));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(result), packed);
    prev2 = int16_t(_mm_extract_epi16(packed, 6));
    prev1 = int16_t(_mm_extract_epi16(packed, 7));
}
#endif

// The whole-buffer form: the frames, the books and the output in local arrays.
bool decode_adpcm_buffered(uint8_t* dmem, uint32_t in, uint32_t out, uint32_t frames) {
    const uint32_t input_bytes = frames * 9;
    const uint32_t output_bytes = frames * 32;
    if (output_bytes > k_dmem_size || overlap(out + 32, output_bytes, in, input_bytes) ||
        overlap(out + 32, output_bytes, k_coefficients, 16 * 32)) {
        return false;
    }
    uint8_t input[k_dmem_size / 32 * 9];
    for (uint32_t i = 0; i < input_bytes; i++) {
        input[i] = byte(dmem, in + i);
    }
    int16_t books[16 * 16];
    read_samples(dmem, k_coefficients, 16 * 16, books);
    int16_t output[k_max_samples];
    int16_t prev2 = sample(dmem, out + 28);
    int16_t prev1 = sample(dmem, out + 30);
#if defined(__SSE2__)
    bool fits[16];
    for (uint32_t index = 0; index < 16; index++) fits[index] = sums_fit_32_bits(books + 16 * index);
#endif
    for (uint32_t frame = 0; frame < frames; frame++) {
        const uint8_t* src = input + frame * 9;
        int32_t scaled[16];
        scale_nibbles(src[0], src + 1, scaled);
        const uint32_t index = src[0] & 0xF;
#if defined(__SSE2__)
        if (fits[index]) {
            const VectorBook book = vector_book(books + 16 * index);
            for (uint32_t group = 0; group < 2; group++) {
                predict_group_vector(book, scaled + group * 8, prev2, prev1, output + frame * 16 + group * 8);
            }
            continue;
        }
#endif
        for (uint32_t group = 0; group < 2; group++) {
            int16_t* result = output + frame * 16 + group * 8;
            predict_group(books + 16 * index, scaled + group * 8, prev2, prev1, result);
            prev2 = result[6];
            prev1 = result[7];
        }
    }
    write_samples(dmem, out + 32, frames * 16, output);
    return true;
}

void decode_adpcm(uint8_t* dmem) {
    const uint32_t in = load16(dmem, k_in);
    const uint32_t out = load16(dmem, k_out);
    const uint32_t frames = round_up(load16(dmem, k_count), 32) / 32;
    if (decode_adpcm_buffered(dmem, in, out, frames)) return;
    int16_t prev2 = sample(dmem, out + 28);
    int16_t prev1 = sample(dmem, out + 30);
    for (uint32_t frame = 0; frame < frames; frame++) {
        const uint32_t src = in + frame * 9;
        const uint32_t dst = out + 32 + frame * 32;
        const uint8_t header = byte(dmem, src);
        uint8_t packed[8];
        for (uint32_t i = 0; i < 8; i++) {
            packed[i] = byte(dmem, src + 1 + i);
        }
        int32_t scaled[16];
        scale_nibbles(header, packed, scaled);
        for (uint32_t group = 0; group < 2; group++) {
            // The book is read again for every group: an earlier group's output may have replaced it.
            int16_t book[16];
            for (uint32_t j = 0; j < 16; j++) {
                book[j] = sample(dmem, k_coefficients + 32 * (header & 0xF) + 2 * j);
            }
            int16_t result[8];
            predict_group(book, scaled + group * 8, prev2, prev1, result);
            for (uint32_t j = 0; j < 8; j++) {
                put_sample(dmem, dst + group * 16 + 2 * j, result[j]);
            }
            prev2 = result[6];
            prev1 = result[7];
        }
    }
}

void filter(uint8_t* dmem, uint16_t gain) {
    const uint32_t in = load16(dmem, k_in);
    const uint32_t out = load16(dmem, k_out);
    const uint32_t count = round_up(load16(dmem, k_count), 16);
    const int64_t gain4 = int64_t(gain) * 4;
    int16_t history[4];
    for (uint32_t k = 0; k < 4; k++) {
        history[k] = sample(dmem, k_state + 2 * k);
    }
    for (uint32_t i = 0; i < count; i += 2) {
        int64_t acc = int64_t(sample(dmem, in + i)) * gain4;
        for (uint32_t k = 0; k < 4; k++) {
            acc += int64_t(sample(dmem, k_coefficients + 2 * k)) * history[3 - k];
        }
        const int16_t value = clamp16(acc48(acc) >> 15);
        put_sample(dmem, out + i, value);
        history[0] = history[1];
        history[1] = history[2];
        history[2] = history[3];
        history[3] = value;
    }
    for (uint32_t k = 0; k < 4; k++) {
        put_sample(dmem, k_state + 2 * k, history[k]);
    }
}

// The whole-buffer form of the resampling loop: moves `position` and `fraction` on as it does.
bool resample_buffered(uint8_t* dmem, uint32_t out, uint32_t count, uint32_t step, uint32_t& position,
                       uint32_t& fraction) {
    const uint32_t outputs = count / 2;
    if (outputs == 0 || count > k_dmem_size) return false;
    // The input runs from the position to the last output's fourth tap.
    const uint64_t last_advance = (uint64_t(fraction) + uint64_t(outputs - 1) * step) >> 16;
    const uint64_t inputs = last_advance + 4;
    if (inputs > k_max_samples || overlap(out, count, position, uint32_t(inputs) * 2) ||
        overlap(out, count, k_resample_table, 64 * 8)) {
        return false;
    }
    int16_t input[k_max_samples];
    int16_t taps[64 * 4];
    int16_t output[k_max_samples];
    read_samples(dmem, position, uint32_t(inputs), input);
    read_samples(dmem, k_resample_table, 64 * 4, taps);
    uint32_t at = 0;
    uint32_t f = fraction;
    for (uint32_t i = 0; i < outputs; i++) {
        const int16_t* row = taps + (f >> 10) * 4;
        const int64_t acc = int64_t(input[at]) * row[0] + int64_t(input[at + 1]) * row[1] +
                            int64_t(input[at + 2]) * row[2] + int64_t(input[at + 3]) * row[3];
        output[i] = clamp16(acc48(acc) >> 15);
        f += step;
        at += f >> 16;
        f &= 0xFFFF;
    }
    write_samples(dmem, out, outputs, output);
    position += at * 2;
    fraction = f;
    return true;
}

// Resampler state at 0xF90: the last 4 input samples, the position fraction (0xF98),
// the loop's step back in bytes (0xF9A) and 16 loop bytes (0xFA0).
void resample(uint8_t* dmem, uint8_t flags, uint16_t pitch) {
    uint32_t start = load16(dmem, k_in);
    const uint32_t out = load16(dmem, k_out);
    const uint32_t count = round_up(load16(dmem, k_count), 16);
    if (flags & k_flag_loop) {
        copy_dmem(dmem, start - 16, k_state + 0x10, 16);
        start -= load16(dmem, k_state + 0x0A);
    }
    copy_dmem(dmem, start - 8, k_state, 8);
    uint32_t position = start - 8;
    uint32_t fraction = load16(dmem, k_state + 0x08);
    const uint32_t step = uint32_t(pitch) << 1;
    if (resample_buffered(dmem, out, count, step, position, fraction)) {
        copy_dmem(dmem, k_state, position, 8);
        store16(dmem, k_state + 0x08, uint16_t(fraction));
        return;
    }
    for (uint32_t i = 0; i < count; i += 2) {
        const uint32_t taps = k_resample_table + (fraction >> 10) * 8;
        int64_t acc = 0;
        for (uint32_t k = 0; k < 4; k++) {
            acc += int64_t(sample(dmem, position + 2 * k)) * sample(dmem, taps + 2 * k);
        }
        put_sample(dmem, out + i, clamp16(acc48(acc) >> 15));
        fraction += step;
        position += (fraction >> 16) * 2;
        fraction &= 0xFFFF;
    }
    copy_dmem(dmem, k_state, position, 8);
    store16(dmem, k_state + 0x08, uint16_t(fraction));
}

// Envelope state at 0xF90: volumes (Q16.16) and rates (Q16.16) of both sides, their
// targets and the dry and wet gains.
struct Envelope {
    int32_t volume[2];
    uint32_t rate[2];
    int16_t target[2];
    int16_t dry;
    int16_t wet;
};

Envelope load_envelope(uint8_t* dmem) {
    Envelope e{};
    for (uint32_t side = 0; side < 2; side++) {
        e.volume[side] = int32_t(load32(dmem, k_state + 4 * side));
        e.rate[side] = load32(dmem, k_state + 8 + 4 * side);
        e.target[side] = sample(dmem, k_state + 16 + 2 * side);
    }
    e.dry = sample(dmem, k_state + 20);
    e.wet = sample(dmem, k_state + 22);
    return e;
}

void store_envelope(uint8_t* dmem, const Envelope& e) {
    for (uint32_t side = 0; side < 2; side++) {
        store32(dmem, k_state + 4 * side, uint32_t(e.volume[side]));
        store32(dmem, k_state + 8 + 4 * side, e.rate[side]);
        put_sample(dmem, k_state + 16 + 2 * side, e.target[side]);
    }
    put_sample(dmem, k_state + 20, e.dry);
    put_sample(dmem, k_state + 22, e.wet);
}

Envelope envelope_from_settings(uint8_t* dmem) {
    Envelope e{};
    e.volume[0] = int32_t(uint32_t(load16(dmem, k_volume_left)) << 16);
    e.volume[1] = int32_t(uint32_t(load16(dmem, k_volume_right)) << 16);
    e.rate[0] = (uint32_t(load16(dmem, k_rate_left_hi)) << 16) | load16(dmem, k_rate_left_lo);
    e.rate[1] = load32(dmem, k_rate_right);
    e.target[0] = sample(dmem, k_target_left);
    e.target[1] = sample(dmem, k_target_right);
    e.dry = sample(dmem, k_dry_gain);
    e.wet = sample(dmem, k_wet_gain);
    return e;
}

// One step of a volume ramp: scale by the rate and stop at the target.
inline int32_t ramp(int32_t volume, uint32_t rate, int16_t target) {
    const int64_t next = (int64_t(volume) * int64_t(rate)) >> 16;
    const int64_t goal = int64_t(target) << 16;
    if (rate > 0x10000 && (volume >= goal || next > goal)) {
        return int32_t(std::max<int64_t>(goal, volume));
    }
    if (rate < 0x10000 && (volume <= goal || next < goal)) {
        return int32_t(std::min<int64_t>(goal, volume));
    }
    return int32_t(next);
}

// The whole-buffer form: the volume ramps first, then each side's voiced samples, then the four
// outputs one after another, in the order the per-sample loop updates them. Outputs must be
// the same buffer or apart, and apart from the input.
bool envelope_mix_buffered(uint8_t* dmem, Envelope& e, uint32_t in, const uint32_t (&outputs)[4], uint32_t count) {
    if (count == 0 || count > k_dmem_size) return false;
    for (uint32_t a = 0; a < 4; a++) {
        if (overlap(outputs[a], count, in, count)) return false;
        for (uint32_t b = a + 1; b < 4; b++) {
            if (((outputs[a] ^ outputs[b]) & 0xFFF) != 0 && overlap(outputs[a], count, outputs[b], count)) return false;
        }
    }
    const uint32_t n = count / 2;
    int16_t input[k_max_samples];
    int16_t level[k_max_samples];
    int16_t voiced[2][k_max_samples];
    int16_t buffer[k_max_samples];
    read_samples(dmem, in, n, input);
    for (uint32_t side = 0; side < 2; side++) {
        for (uint32_t i = 0; i < n; i++) {
            e.volume[side] = ramp(e.volume[side], e.rate[side], e.target[side]);
            level[i] = int16_t(e.volume[side] >> 16);
        }
        scale_samples(input, level, n, voiced[side]);
    }
    // Dry left, wet left, dry right, wet right.
    const uint32_t order[4] = {0, 2, 1, 3};
    for (uint32_t output : order) {
        const uint32_t side = output & 1;
        read_samples(dmem, outputs[output], n, buffer);
        accumulate_scaled(buffer, voiced[side], output < 2 ? e.dry : e.wet, n);
        write_samples(dmem, outputs[output], n, buffer);
    }
    return true;
}

void envelope_mix(uint8_t* dmem, Envelope& e) {
    const uint32_t in = load16(dmem, k_in);
    const uint32_t outputs[4] = {load16(dmem, k_out), load16(dmem, k_aux_dry_right), load16(dmem, k_aux_wet_left),
                                 load16(dmem, k_aux_wet_right)};
    const uint32_t count = round_up(load16(dmem, k_count), 16);
    if (envelope_mix_buffered(dmem, e, in, outputs, count)) return;
    for (uint32_t i = 0; i < count; i += 2) {
        const int64_t s = sample(dmem, in + i);
        for (uint32_t side = 0; side < 2; side++) {
            e.volume[side] = ramp(e.volume[side], e.rate[side], e.target[side]);
            const int64_t voiced = clamp16((s * (e.volume[side] >> 16)) >> 15);
            const uint32_t dry = outputs[side] + i;
            const uint32_t wet = outputs[2 + side] + i;
            put_sample(dmem, dry, clamp16(sample(dmem, dry) + ((voiced * e.dry) >> 15)));
            put_sample(dmem, wet, clamp16(sample(dmem, wet) + ((voiced * e.wet) >> 15)));
        }
    }
}

} // namespace

int aspMain_run(uint8_t* rdram, uint32_t ucode) {
    (void)ucode;
    uint8_t* const dmem = ostrakern::rsp::dmem();
    uint32_t r[32] = {};
    uint32_t w0 = 0;
    uint32_t w1 = 0;
    uint8_t flags = 0;

    // r20: command pointer in DMEM, r21: bytes left in the chunk, r22: bytes left in the
    // list, r23: list address, r24/r25: the command words, r30: indirect jump target,
    // r31: return address.
    r[30] = 0x10C0;
    goto dispatch;

L_10C0:
    store32(dmem, k_segment_table, 0);
    r[23] = load32(dmem, k_list_address);
    r[22] = load32(dmem, k_list_size);
L_1130:
    r[21] = std::min(r[22], k_command_buffer_size);
    dma_read(dmem, rdram, k_command_buffer, r[23], r[21]);
    r[20] = k_command_buffer;
next_command:
    if (int32_t(r[21]) <= 0) {
        if (int32_t(r[22]) > 0) {
            r[30] = 0x1130;
            goto dispatch;
        }
        return 1;
    }
    w0 = r[24] = load32(dmem, r[20]);
    w1 = r[25] = load32(dmem, r[20] + 4);
    flags = uint8_t(w0 >> 16);
    r[20] += 8;
    r[23] += 8;
    r[21] -= 8;
    r[22] -= 8;
    r[30] = load16(dmem, k_command_table + 2 * ((w0 >> 24) & 0x7F));
    goto dispatch;

L_1178: // waits for the DMA (already complete) and returns through r31
    r[30] = r[31];
    goto dispatch;

L_1118: // NOOP
    goto next_command;

L_11DC: // CLEAR_BUFFER
    for (uint32_t i = 0, n = round_up(w1 & 0xFFFF, 16); i < n; i++) {
        byte(dmem, (w0 & 0xFFFF) + k_buffer_base + i) = 0;
    }
    goto next_command;

L_1214: // LOAD_BUFFER
    r[3] = load16(dmem, k_count);
    if (r[3] == 0) {
        goto next_command;
    }
    dma_read(dmem, rdram, load16(dmem, k_in), segmented(dmem, w1), r[3]);
    r[31] = 0x1240;
    goto L_1178;
L_1240:
    goto next_command;

L_1254: // SAVE_BUFFER
    r[3] = load16(dmem, k_count);
    if (r[3] == 0) {
        goto next_command;
    }
    dma_write(dmem, rdram, load16(dmem, k_out), segmented(dmem, w1), r[3]);
    r[31] = 0x1280;
    goto L_1178;
L_1280:
    goto next_command;

L_1294: // LOAD_COEFFICIENTS
    dma_read(dmem, rdram, k_coefficients, segmented(dmem, w1), w0 & 0xFFFF);
    r[31] = 0x12BC;
    goto L_1178;
L_12BC:
    goto next_command;

L_12D0: // SET_SEGMENT
    store32(dmem, k_segment_table + 4 * (w1 >> 24), w1 & 0xFFFFFF);
    goto next_command;

L_12EC: // SET_BUFFERS
    if (flags & k_flag_aux) {
        store16(dmem, k_aux_dry_right, uint16_t((w0 & 0xFFFF) + k_buffer_base));
        store16(dmem, k_aux_wet_left, uint16_t((w1 >> 16) + k_buffer_base));
        store16(dmem, k_aux_wet_right, uint16_t((w1 & 0xFFFF) + k_buffer_base));
    } else {
        store16(dmem, k_in, uint16_t((w0 & 0xFFFF) + k_buffer_base));
        store16(dmem, k_out, uint16_t((w1 >> 16) + k_buffer_base));
        store16(dmem, k_count, uint16_t(w1 & 0xFFFF));
    }
    goto next_command;

L_1328: // SET_VOLUME
    if (flags & 0x08) {
        store16(dmem, k_dry_gain, uint16_t(w0));
        store16(dmem, k_wet_gain, uint16_t(w1));
    } else if (flags & 0x04) {
        store16(dmem, (flags & 0x02) ? k_volume_left : k_volume_right, uint16_t(w0));
    } else if (flags & 0x02) {
        store16(dmem, k_target_left, uint16_t(w0));
        store16(dmem, k_rate_left_hi, uint16_t(w1 >> 16));
        store16(dmem, k_rate_left_lo, uint16_t(w1));
    } else {
        store16(dmem, k_target_right, uint16_t(w0));
        store32(dmem, k_rate_right, w1);
    }
    goto next_command;

L_138C: // INTERLEAVE
    interleave(dmem, (w1 >> 16) + k_buffer_base, (w1 & 0xFFFF) + k_buffer_base);
    goto next_command;

L_140C: // COPY_BUFFER
    copy_dmem(dmem, (w1 >> 16) + k_buffer_base, (w0 & 0xFFFF) + k_buffer_base, round_up(w1 & 0xFFFF, 16));
    goto next_command;

L_144C: // SET_LOOP_STATE
    store32(dmem, k_loop_state, segmented(dmem, w1));
    goto next_command;

L_1470: // DECODE_ADPCM
    r[4] = load16(dmem, k_out);
    if (flags & k_flag_init) {
        for (uint32_t i = 0; i < 32; i++) {
            byte(dmem, r[4] + i) = 0;
        }
        goto L_14FC;
    }
    r[5] = (flags & k_flag_loop) ? load32(dmem, k_loop_state) : segmented(dmem, w1);
    dma_read(dmem, rdram, r[4], r[5], 32);
    r[31] = 0x14FC;
    goto L_1178;
L_14FC:
    decode_adpcm(dmem);
    r[4] = load16(dmem, k_out) + round_up(load16(dmem, k_count), 32);
    dma_write(dmem, rdram, r[4], segmented(dmem, w1), 32);
    r[31] = 0x16F8;
    goto L_1178;
L_16F8:
    goto next_command;

L_170C: // FILTER
    if (flags & k_flag_init) {
        for (uint32_t i = 0; i < 8; i++) {
            byte(dmem, k_state + i) = 0;
        }
        goto L_1790;
    }
    dma_read(dmem, rdram, k_state, segmented(dmem, w1), 8);
    r[31] = 0x1790;
    goto L_1178;
L_1790:
    filter(dmem, uint16_t(w0));
    dma_write(dmem, rdram, k_state, segmented(dmem, w1), 8);
    r[31] = 0x1868;
    goto L_1178;
L_1868:
    goto next_command;

L_187C: // RESAMPLE
    if (flags & k_flag_init) {
        for (uint32_t i = 0; i < 32; i++) {
            byte(dmem, k_state + i) = 0;
        }
        goto L_18C8;
    }
    dma_read(dmem, rdram, k_state, segmented(dmem, w1), 32);
    r[31] = 0x18C8;
    goto L_1178;
L_18C8:
    resample(dmem, flags, uint16_t(w0));
    dma_write(dmem, rdram, k_state, segmented(dmem, w1), 32);
    r[31] = 0x1B24;
    goto L_1178;
L_1B24:
    goto next_command;

L_1B38: // ENVELOPE_MIX
    if (flags & k_flag_init) {
        for (uint32_t i = 0; i < 80; i++) {
            byte(dmem, k_state + i) = 0;
        }
        store_envelope(dmem, envelope_from_settings(dmem));
        goto L_1B8C;
    }
    dma_read(dmem, rdram, k_state, segmented(dmem, w1), 80);
    r[31] = 0x1B8C;
    goto L_1178;
L_1B8C:
    {
        Envelope envelope = load_envelope(dmem);
        envelope_mix(dmem, envelope);
        store_envelope(dmem, envelope);
    }
    dma_write(dmem, rdram, k_state, segmented(dmem, w1), 80);
    r[31] = 0x1E10;
    goto L_1178;
L_1E10:
    goto next_command;

L_1E24: // MIX
    mix(dmem, int16_t(w0), (w1 >> 16) + k_buffer_base, (w1 & 0xFFFF) + k_buffer_base);
    goto next_command;

dispatch:
    switch (r[30] & 0xFFF) {
        case 0x0C0: goto L_10C0;
        case 0x118: goto L_1118;
        case 0x130: goto L_1130;
        case 0x178: goto L_1178;
        case 0x1DC: goto L_11DC;
        case 0x214: goto L_1214;
        case 0x240: goto L_1240;
        case 0x254: goto L_1254;
        case 0x280: goto L_1280;
        case 0x294: goto L_1294;
        case 0x2BC: goto L_12BC;
        case 0x2D0: goto L_12D0;
        case 0x2EC: goto L_12EC;
        case 0x328: goto L_1328;
        case 0x38C: goto L_138C;
        case 0x40C: goto L_140C;
        case 0x44C: goto L_144C;
        case 0x470: goto L_1470;
        case 0x4FC: goto L_14FC;
        case 0x6F8: goto L_16F8;
        case 0x70C: goto L_170C;
        case 0x790: goto L_1790;
        case 0x868: goto L_1868;
        case 0x87C: goto L_187C;
        case 0x8C8: goto L_18C8;
        case 0xB24: goto L_1B24;
        case 0xB38: goto L_1B38;
        case 0xB8C: goto L_1B8C;
        case 0xE10: goto L_1E10;
        case 0xE24: goto L_1E24;
        default: break;
    }
    std::printf("Unhandled jump target 0x%04X in microcode aspMain_run, coming from [%s:%d]\n", r[30], __FILE__, __LINE__);
    std::printf("Register dump: r0  = %08X r1  = %08X r2  = %08X r3  = %08X r4  = %08X r5  = %08X r6  = %08X r7  = %08X\n"
                "               r8  = %08X r9  = %08X r10 = %08X r11 = %08X r12 = %08X r13 = %08X r14 = %08X r15 = %08X\n"
                "               r16 = %08X r17 = %08X r18 = %08X r19 = %08X r20 = %08X r21 = %08X r22 = %08X r23 = %08X\n"
                "               r24 = %08X r25 = %08X r26 = %08X r27 = %08X r28 = %08X r29 = %08X r30 = %08X r31 = %08X\n",
                0u, r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15],
                r[16], r[17], r[18], r[19], r[20], r[21], r[22], r[23], r[24], r[25], r[26], r[27], r[28], r[29],
                r[30], r[31]);
    std::fflush(stdout);
    return 3;
}
