// The two-part hash against the one-shot hash of the joined bytes, around every boundary the
// long-input loop has: 240 bytes, stripes of 64, blocks of 1024.
#include "xxh3_two_part.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <random>
#include <vector>

namespace {

TEST(XXH3TwoPart, EqualsTheOneShotHashOfTheJoinedBytes) {
    std::vector<uint8_t> bytes(20000);
    std::mt19937 rng(3);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    const size_t lengths[] = {0, 1, 17, 128, 240, 241, 255, 256, 1023, 1024, 1025, 1087, 1088, 1089,
                              2048, 4096, 4108, 4160, 8203, 16396};
    for (size_t length : lengths) {
        const uint64_t expected = XXH3_64bits(bytes.data(), length);
        for (size_t head = 0; head <= length; head += length < 1100 ? 1 : 13) {
            ASSERT_EQ(QELD::xxh3TwoPart(bytes.data(), head, bytes.data() + head, length - head), expected)
                << length << " bytes, " << head << " in the head";
        }
    }
}

} // namespace
