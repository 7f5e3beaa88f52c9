#pragma once
// Arguments and results of the mod UI exports: registers, stack words and game memory read as
// the exports' calling convention says. Every game address is checked against committed RDRAM;
// misuse ends the process with a "Fatal error in mod - " message box and status 1.
#include "velkor/recomp.h"
#include "velkorui/theme.h"
#include "velkorui/ui_context.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkorui::mod_api {

/// Longest string an export copies; the rest of a longer one is left out.
constexpr uint32_t kMaxStringBytes = 1u << 20;

/// Shows "Fatal error in mod - <text>" and ends the process with status 1, naming `function`.
[[noreturn]] void fatal(const char* function, std::string_view text);
/// Ends the process unless the `size` bytes from game address `address` lie in RDRAM (no bytes
/// lie anywhere).
void require_game_memory(const char* function, uint64_t address, uint64_t size);

/// The low 32 bits of register n.
inline uint32_t arg_u32(const velkor_context* ctx, int n) { return static_cast<uint32_t>(ctx->gpr[n]); }
/// The low 32 bits of register n taken bit for bit as a single.
float arg_f32(const velkor_context* ctx, int n);
/// The checked 32-bit word at sp + 16 + 4 * index.
uint32_t stack_word(const char* function, uint8_t* rdram, const velkor_context* ctx, int index);
/// The NUL-terminated game string at address, at most kMaxStringBytes long.
std::string read_string(const char* function, uint8_t* rdram, uint32_t address);
/// Four bytes R, G, B, A at successive game addresses.
Color read_color(const char* function, uint8_t* rdram, uint32_t address);
/// Copies size bytes from successive game addresses into out (resized, capacity kept).
void read_bytes(const char* function, uint8_t* rdram, uint32_t address, uint64_t size, std::vector<uint8_t>& out);

// Handle resolution in the calling thread's open context (UI context errors 5, 12 and 13 end the
// process for no open context or an id that names nothing).
/// -2 is the open context's root element; any other id is looked up in the open context.
Style* resolve_resource(uint32_t handle);
/// As resolve_resource, -1 being no element; null for no element or a style.
Element* resolve_element_or_null(uint32_t handle);
/// As resolve_element_or_null; null ends the process with "Fatal error in mod - <message>".
Element* resolve_element(const char* function, uint32_t handle, std::string_view message);
/// A creating export's parent: -1 none, -2 the root of context, else an element of the open
/// context; a style ends the process.
Element* resolve_parent(const char* function, ContextId context, uint32_t handle);

/// A NUL-terminated copy of text in the mod heap: its game address, or 0 when the heap has no room.
uint32_t copy_to_mod_heap(uint8_t* rdram, std::string_view text);

/// v0 = value sign-extended.
inline void return_u32(velkor_context* ctx, uint32_t value) { ctx->gpr[velkor::reg::v0] = velkor::sign_extend(value); }
/// The game address of a host pointer into RDRAM.
inline uint32_t game_address(const uint8_t* rdram, const void* host) {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(host) - rdram) + 0x80000000u;
}

} // namespace velkorui::mod_api
