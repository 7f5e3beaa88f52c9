/*
 * Turns the raw arguments of a mod's call into checked C++ values, and results back into game
 * memory. Register and stack values pass through arg_u32, and require_game_memory guards the
 * addresses before the readers load from them. Handles go through the resolve functions, which
 * accept the special ids before looking anything up. Misuse ends the process in fatal or
 * context_error, so callers carry no error paths; the one failure reported as a value is a full
 * mod heap.
 */
#include "mod_arguments.h"

#include "velkorui/element.h"

#include "velkor/heap.h"

#include "ostrakern/error_handling.h"

#include <cstring>

namespace velkorui::mod_api {

void fatal(const char* function, std::string_view text) {
    const std::string message = "Fatal error in mod - " + std::string(text);
    message_box(message.c_str());
    ostrakern::exit_with_status("lib/VelkorFrontend/velkorui/src/api/mod_arguments.cpp", __LINE__, function, 1);
}

void require_game_memory(const char* function, uint64_t address, uint64_t size) {
    // Zero bytes pass at whatever address, so an empty array or buffer may come with a null
    // pointer.
    if (size != 0 && !velkor::in_rdram(address, size)) {
        fatal(function, std::string(function) + " was given an address outside game memory");
    }
}

float arg_f32(const velkor_context* ctx, int n) {
    const uint32_t bits = arg_u32(ctx, n);
    float value;
    // Copies the bits rather than converting the number: 0x3F800000 becomes 1.0, not 1065353216.0.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t stack_word(const char* function, uint8_t* rdram, const velkor_context* ctx, int index) {
    // The first 16 bytes above sp are the home slots of a0 to a3 in the MIPS o32 convention, so
    // index 0 is the fifth argument word and index 2 lies at sp + 24.
    const uint32_t address = arg_u32(ctx, velkor::reg::sp) + 16 + 4 * static_cast<uint32_t>(index);
    require_game_memory(function, address, 4);
    return velkor::load_u32(rdram, address);
}

std::string read_string(const char* function, uint8_t* rdram, uint32_t address) {
    require_game_memory(function, address, 1);
    const uint64_t to_end = 0xA0000000u - uint64_t{address};
    uint64_t length = 0;
    while (length < kMaxStringBytes && velkor::load_u8(rdram, address + length) != 0) {
        // Stops before a load at 0xA0000000: from 0x9FFFFFFE two non-zero bytes bring length to
        // to_end, 2, and the call is fatal. A string that reaches kMaxStringBytes just there is
        // accepted as cut.
        if (++length == to_end && length < kMaxStringBytes) {
            fatal(function, std::string(function) + " was given an address outside game memory");
        }
    }
    std::string text(length, '\0');
    for (uint64_t i = 0; i < length; i++) text[i] = static_cast<char>(velkor::load_u8(rdram, address + i));
    return text;
}

Color read_color(const char* function, uint8_t* rdram, uint32_t address) {
    require_game_memory(function, address, 4);
    return Color{velkor::load_u8(rdram, address), velkor::load_u8(rdram, address + 1u),
                 velkor::load_u8(rdram, address + 2u), velkor::load_u8(rdram, address + 3u)};
}

void read_bytes(const char* function, uint8_t* rdram, uint32_t address, uint64_t size, std::vector<uint8_t>& out) {
    require_game_memory(function, address, size);
    // Sized only after the range check, so an absurd size ends the process before it can allocate.
    out.resize(size);
    for (uint64_t i = 0; i < size; i++) {
        out[i] = velkor::load_u8(rdram, address + i);
    }
}

uint32_t copy_to_mod_heap(uint8_t* rdram, std::string_view text) {
    // The size test keeps the extra byte for the NUL from wrapping the 32-bit request to 0.
    void* block = text.size() < UINT32_MAX ? velkor::alloc(rdram, static_cast<uint32_t>(text.size() + 1)) : nullptr;
    if (block == nullptr) return 0;
    const uint32_t address = game_address(rdram, block);
    for (size_t i = 0; i < text.size(); i++) velkor::store_u8(rdram, address + i, static_cast<uint8_t>(text[i]));
    velkor::store_u8(rdram, address + text.size(), 0);
    return address;
}

Style* resolve_resource(uint32_t handle) {
    constexpr uint32_t kMissing = 13;
    if (handle == kRootResource.slot_map_key) return get_current_context().get_root_element();
    Style* style = ResourceId{handle}.get();
    if (style == nullptr) context_error(kMissing);
    return style;
}

Element* resolve_element_or_null(uint32_t handle) {
    if (handle == kNoResource.slot_map_key) return nullptr;
    Style* style = resolve_resource(handle);
    return style->is_element() ? static_cast<Element*>(style) : nullptr;
}

Element* resolve_element(const char* function, uint32_t handle, std::string_view message) {
    Element* element = resolve_element_or_null(handle);
    if (element == nullptr) fatal(function, message);
    return element;
}

Element* resolve_parent(const char* function, ContextId context, uint32_t handle) {
    if (handle == kNoResource.slot_map_key) return nullptr;
    // The root comes from the context passed in, while other ids are looked up in the open one.
    if (handle == kRootResource.slot_map_key) return context.get_root_element();
    Element* parent = ResourceId{handle}.get_element();
    if (parent == nullptr) fatal(function, "attempted to create an element under a non-element parent");
    return parent;
}

} // namespace velkorui::mod_api
