#pragma once
// XXH3-64 of two byte runs as one sequence, without copying the first into place.
#include <cstddef>
#include <cstdint>

namespace QELD {

/// The XXH3-64 (seed 0) of the `headLength` bytes at `head` followed by the `tailLength` bytes at
/// `tail`: equal to the one-shot hash of their concatenation, at its speed.
uint64_t xxh3TwoPart(const uint8_t* head, size_t headLength, const uint8_t* tail, size_t tailLength);

} // namespace QELD
