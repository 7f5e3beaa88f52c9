#include "xxh3_two_part.h"

#if defined(__x86_64__)

// The library's own stripe and scramble steps, built for each vector unit as its run-time
// dispatcher builds them; the loop below is the one-shot long-input loop over two runs.
#define XXH_INLINE_ALL
#define XXH_X86DISPATCH
#define XXH_DISPATCH_AVX2 1
#define XXH_DISPATCH_AVX512 1
#define XXH_TARGET_SSE2 __attribute__((__target__("sse2")))
#define XXH_TARGET_AVX2 __attribute__((__target__("avx2")))
#define XXH_TARGET_AVX512 __attribute__((__target__("avx512f")))
#include <immintrin.h>
// GCC 12 takes the deliberately undefined vector in the AVX-512 step for an uninitialised one.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <xxhash.h>

#include <algorithm>
#include <cstring>

namespace QELD {
namespace {

constexpr size_t kSecretSize = XXH_SECRET_DEFAULT_SIZE;
constexpr size_t kStripesPerBlock = (kSecretSize - XXH_STRIPE_LEN) / XXH_SECRET_CONSUME_RATE;
constexpr size_t kBlockLength = XXH_STRIPE_LEN * kStripesPerBlock;
constexpr size_t kLastAccumulateStart = 7;
constexpr size_t kMergeAccumulatorsStart = 11;

// Copies `length` bytes by 16-byte moves, the last one overlapping the one before it: for the
// few bytes of a short sequence or a stripe the library's call costs more than the copy.
XXH_FORCE_INLINE void copyShort(uint8_t* to, const uint8_t* from, size_t length) {
    if (length >= 16) {
        for (size_t i = 0; i + 16 < length; i += 16) {
            memcpy(to + i, from + i, 16);
        }
        memcpy(to + length - 16, from + length - 16, 16);
    } else if (length >= 8) {
        memcpy(to, from, 8);
        memcpy(to + length - 8, from + length - 8, 8);
    } else if (length >= 4) {
        memcpy(to, from, 4);
        memcpy(to + length - 4, from + length - 4, 4);
    } else if (length > 0) {
        // First, middle and last byte cover 1 to 3 bytes; a loop here would become a library call.
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    }
}

// Stripes `first` .. `first + count - 1` of the sequence, with the secret advancing from `secret`.
XXH_FORCE_INLINE void accumulateStripes(xxh_u64* XXH_RESTRICT acc, const uint8_t* head, size_t headLength,
                                        const uint8_t* tail, size_t first, size_t count, const uint8_t* secret,
                                        XXH3_f_accumulate_512 accumulate512) {
    const size_t start = first * XXH_STRIPE_LEN;
    // Whole stripes inside the head go in one run, as the one-shot loop takes them.
    const size_t inHead = start + XXH_STRIPE_LEN <= headLength
                              ? std::min(count, (headLength - start) / XXH_STRIPE_LEN)
                              : 0;
    XXH3_accumulate(acc, head + start, secret, inHead, accumulate512);
    for (size_t n = inHead; n < count; n++) {
        const size_t at = start + n * XXH_STRIPE_LEN;
        XXH_ALIGN(64) uint8_t stripe[XXH_STRIPE_LEN];
        const uint8_t* in = stripe;
        if (at >= headLength) {
            in = tail + (at - headLength);
        } else {
            const size_t fromHead = headLength - at;
            copyShort(stripe, head + at, fromHead);
            copyShort(stripe + fromHead, tail, XXH_STRIPE_LEN - fromHead);
        }
        accumulate512(acc, in, secret + n * XXH_SECRET_CONSUME_RATE);
    }
}

// The stripes and scrambles of the long-input loop into `acc`; the merge is left to the caller, so
// that the vector routines clear the upper halves before the scalar merge runs.
XXH_FORCE_INLINE void accumulateLong(xxh_u64* XXH_RESTRICT acc, const uint8_t* head, size_t headLength,
                                     const uint8_t* tail, size_t tailLength, XXH3_f_accumulate_512 accumulate512,
                                     XXH3_f_scrambleAcc scramble) {
    const uint8_t* secret = XXH3_kSecret;
    const size_t length = headLength + tailLength;
    // The last stripe ends the sequence and may overlap the stripes before it. It is assembled
    // first, so that its stores have landed before the vector loads read them.
    XXH_ALIGN(64) uint8_t joined[2 * XXH_STRIPE_LEN];
    const uint8_t* lastIn;
    if (tailLength >= XXH_STRIPE_LEN) {
        lastIn = tail + tailLength - XXH_STRIPE_LEN;
    } else {
        memcpy(joined, head + headLength - XXH_STRIPE_LEN, XXH_STRIPE_LEN);
        copyShort(joined + XXH_STRIPE_LEN, tail, tailLength);
        lastIn = joined + tailLength;
    }
    const size_t blocks = (length - 1) / kBlockLength;
    // The blocks wholly inside the head first, in a loop without calls: the accumulators stay in
    // registers from one block to the next.
    const size_t headBlocks = std::min(blocks, headLength / kBlockLength);
    for (size_t b = 0; b < headBlocks; b++) {
        XXH3_accumulate(acc, head + b * kBlockLength, secret, kStripesPerBlock, accumulate512);
        scramble(acc, secret + kSecretSize - XXH_STRIPE_LEN);
    }
    for (size_t b = headBlocks; b < blocks; b++) {
        accumulateStripes(acc, head, headLength, tail, b * kStripesPerBlock, kStripesPerBlock, secret,
                          accumulate512);
        scramble(acc, secret + kSecretSize - XXH_STRIPE_LEN);
    }
    const size_t lastStripes = ((length - 1) - kBlockLength * blocks) / XXH_STRIPE_LEN;
    accumulateStripes(acc, head, headLength, tail, blocks * kStripesPerBlock, lastStripes, secret, accumulate512);
    accumulate512(acc, lastIn, secret + kSecretSize - XXH_STRIPE_LEN - kLastAccumulateStart);
}

// The library's merge of the accumulators, inline: as its own call it takes a tenth of a 4 KiB hash.
XXH_FORCE_INLINE uint64_t mergeLong(const xxh_u64* acc, size_t length) {
    const uint8_t* secret = XXH3_kSecret + kMergeAccumulatorsStart;
    xxh_u64 result = xxh_u64(length) * XXH_PRIME64_1;
    for (size_t i = 0; i < 4; i++) {
        result += XXH3_mix2Accs(acc + 2 * i, secret + 16 * i);
    }
    return XXH3_avalanche(result);
}

XXH_TARGET_SSE2 uint64_t hashLongSSE2(const uint8_t* head, size_t headLength, const uint8_t* tail, size_t tailLength) {
    XXH_ALIGN(XXH_ACC_ALIGN) xxh_u64 acc[XXH_ACC_NB] = XXH3_INIT_ACC;
    accumulateLong(acc, head, headLength, tail, tailLength, XXH3_accumulate_512_sse2, XXH3_scrambleAcc_sse2);
    return mergeLong(acc, headLength + tailLength);
}
// GCC clears the upper vector halves neither before the scalar merge nor on return: each of these
// clears them itself after the last vector step, or the merge and the caller's SSE code that runs
// next stall on every instruction.
XXH_TARGET_AVX2 uint64_t hashLongAVX2(const uint8_t* head, size_t headLength, const uint8_t* tail, size_t tailLength) {
    XXH_ALIGN(XXH_ACC_ALIGN) xxh_u64 acc[XXH_ACC_NB] = XXH3_INIT_ACC;
    accumulateLong(acc, head, headLength, tail, tailLength, XXH3_accumulate_512_avx2, XXH3_scrambleAcc_avx2);
    _mm256_zeroupper();
    return mergeLong(acc, headLength + tailLength);
}
XXH_TARGET_AVX512 uint64_t hashLongAVX512(const uint8_t* head, size_t headLength, const uint8_t* tail,
                                          size_t tailLength) {
    XXH_ALIGN(XXH_ACC_ALIGN) xxh_u64 acc[XXH_ACC_NB] = XXH3_INIT_ACC;
    accumulateLong(acc, head, headLength, tail, tailLength, XXH3_accumulate_512_avx512, XXH3_scrambleAcc_avx512);
    _mm256_zeroupper();
    return mergeLong(acc, headLength + tailLength);
}

using HashLong = uint64_t (*)(const uint8_t*, size_t, const uint8_t*, size_t);

HashLong pickHashLong() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return hashLongAVX512;
    if (__builtin_cpu_supports("avx2")) return hashLongAVX2;
    return hashLongSSE2;
}

const HashLong hashLongForThisCPU = pickHashLong();

} // namespace

uint64_t xxh3TwoPart(const uint8_t* head, size_t headLength, const uint8_t* tail, size_t tailLength) {
    if (headLength + tailLength <= XXH3_MIDSIZE_MAX) {
        // Short sequences hash from one run; copying them costs little.
        uint8_t joined[XXH3_MIDSIZE_MAX];
        copyShort(joined, head, headLength);
        copyShort(joined + headLength, tail, tailLength);
        return XXH3_64bits(joined, headLength + tailLength);
    }
    return hashLongForThisCPU(head, headLength, tail, tailLength);
}

} // namespace QELD

#pragma GCC diagnostic pop

#else

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace QELD {

uint64_t xxh3TwoPart(const uint8_t* head, size_t headLength, const uint8_t* tail, size_t tailLength) {
    XXH3_state_t state;
    XXH3_INITSTATE(&state);
    XXH3_64bits_reset(&state);
    XXH3_64bits_update(&state, head, headLength);
    XXH3_64bits_update(&state, tail, tailLength);
    return XXH3_64bits_digest(&state);
}

} // namespace QELD

#endif
