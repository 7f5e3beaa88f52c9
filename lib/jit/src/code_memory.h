// Executable memory for generated code: a block of code pages followed by writable
// data pages (the call slots). The code is written while the block is writable and
// then sealed read+execute; it is never writable and executable at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velkor::jit {

struct CodeBlock {
    std::uint8_t* code = nullptr;  ///< code_size writable bytes, null on failure
    std::uint8_t* data = nullptr;  ///< data_size writable bytes, 8-byte aligned
};

/// Takes a block from the code arena; the code pointer is 16-byte aligned. The caller fills the
/// code_size and data_size bytes; the rest of the block's pages is zero.
CodeBlock allocate_code_block(std::size_t code_size, std::size_t data_size);
/// Turns the code pages read+execute; false when the system refuses.
bool seal_code_block(const CodeBlock& block);
/// Gives the block whose code starts at code back to the arena; dies on a pointer it did not
/// hand out (or handed out and took back).
void free_code_block(std::uint8_t* code);

}  // namespace velkor::jit
