/*
 * Gives mod code a set of callable exports for its configuration values, version, save file, paths
 * and dependencies. Each export takes its arguments from the register context and runs its body in
 * `guarded`, which keeps exceptions from leaving it. Strings come in through `get_string_argument`
 * as addresses in RDRAM and go out through `return_string` as blocks on the mod heap, which the
 * mod then holds. `register_config_exports` enters the exports by name.
 */
#include "velkor/mod_api.h"

#include "velkor/heap.h"
#include "velkor/mods.h"
#include "velkor/overlays.h"
#include "velkor/save.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <type_traits>

namespace fs = std::filesystem;

namespace velkor::mods {

namespace {

void warn(const char* name, const char* what) { std::fprintf(stderr, "[WARN] %s: %s\n", name, what); }

// Runs an export's body; an exception gives v0 = 0 and a warning. The exports run in
// generated frames that have no unwind data.
template <typename Body>
void guarded(const char* name, velkor_context* ctx, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        warn(name, e.what());
        ctx->gpr[reg::v0] = 0;
    } catch (...) {
        warn(name, "unknown failure");
        ctx->gpr[reg::v0] = 0;
    }
}

// The string argument in a0, or none after a warning.
std::optional<std::string> string_in_a0(const char* name, uint8_t* rdram, velkor_context* ctx) {
    std::optional<std::string> text = get_string_argument(rdram, ctx->gpr[reg::a0]);
    if (!text) {
        warn(name, "the string argument does not lie in RDRAM");
    }
    return text;
}

// Puts a heap block holding `text` and a NUL in v0, or 0 after a warning.
void return_string(const char* name, uint8_t* rdram, velkor_context* ctx, const std::string& text) {
    // Set first, so that the early return below leaves 0 and not an old register value.
    ctx->gpr[reg::v0] = 0;
    // Rounds down to a multiple of 16 and adds 16, which always leaves room for the NUL: 15
    // characters take 16 bytes, 16 characters take 32.
    const uint64_t block_size = (text.size() & ~uint64_t{15}) + 16;
    // `alloc` takes a 32-bit size, so a larger one is refused here instead of being cut down by
    // the cast.
    void* block = block_size <= UINT32_MAX ? alloc(rdram, static_cast<uint32_t>(block_size)) : nullptr;
    if (block == nullptr) {
        warn(name, "the mod heap has no block for the string");
        return;
    }
    // Turns the host pointer into an address mod code can use: a block 0x1000 bytes into `rdram`
    // becomes 0x80001000, which v0 then holds sign-extended as 0xFFFFFFFF80001000.
    const uint32_t address = static_cast<uint32_t>(static_cast<uint8_t*>(block) - rdram) + 0x80000000u;
    for (size_t i = 0; i < text.size(); i++) {
        store_u8(rdram, address + i, static_cast<uint8_t>(text[i]));
    }
    store_u8(rdram, address + text.size(), 0);
    ctx->gpr[reg::v0] = sign_extend(address);
}

// An empty path skips `fs::absolute` and reaches the mod as an empty string. Other paths are made
// absolute and passed on as UTF-8 bytes.
void return_path(const char* name, uint8_t* rdram, velkor_context* ctx, const fs::path& path) {
    const fs::path full = path.empty() ? path : fs::absolute(path);
    const std::u8string text = full.u8string();
    return_string(name, rdram, ctx, std::string(text.begin(), text.end()));
}

// Converts by the type the option holds. Numbers are sign-extended from 32 bits, as a 64-bit
// register holds them: 3.9 gives 3 and -1.5 gives 0xFFFFFFFFFFFFFFFF. A string or a missing value
// gives 0.
uint64_t config_as_u32(const config::ConfigValueVariant& value) {
    return std::visit(
        [](const auto& v) -> uint64_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, uint32_t>) {
                return sign_extend(v);
            } else if constexpr (std::is_same_v<T, double>) {
                // The limits admit each double whose truncation fits an int32, such as
                // -2147483648.5. The test is negated so that NaN, which fails both comparisons, is
                // caught as well; casting such values to int32_t would be undefined.
                if (!(v > -2147483649.0 && v < 2147483648.0)) {
                    return sign_extend(0x80000000u);
                }
                return sign_extend(static_cast<uint32_t>(static_cast<int32_t>(v)));
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? 1 : 0;
            } else {
                return 0;
            }
        },
        value);
}

// Follows the same cases as `config_as_u32`, but an unsigned value stays unsigned here: 0xFFFFFFFF
// gives 4294967295.0, not -1.
double config_as_double(const config::ConfigValueVariant& value) {
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, double>) {
                return static_cast<double>(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? 1.0 : 0.0;
            } else {
                return 0.0;
            }
        },
        value);
}

} // namespace

// Measures the string first and copies it in a second pass. Gives nothing when the text runs out
// of RDRAM before a NUL; an empty string is a valid result.
std::optional<std::string> get_string_argument(uint8_t* rdram, uint64_t address) {
    if (!in_rdram(address, 1)) {
        return std::nullopt;
    }
    const uint32_t start = static_cast<uint32_t>(address);
    uint64_t length = 0;
    while (load_u8(rdram, start + length) != 0) {
        // Checks the next byte before the loop condition reads it. For "ab", reading 'a' makes the
        // length 1 and checks 2 bytes, reading 'b' makes it 2 and checks 3, and the third byte is
        // the NUL.
        if (!in_rdram(start, ++length + 1)) {
            return std::nullopt;
        }
    }
    std::string text;
    text.reserve(length);
    for (uint64_t i = 0; i < length; i++) {
        text.push_back(static_cast<char>(load_u8(rdram, start + i)));
    }
    return text;
}

// The ext variant is for the functions with a third parameter, the calling mod's index; the others
// go through the plain variant. The registration must match the function's signature.
void register_config_exports() {
    overlays::register_ext_base_export("velkor_get_config_u32", velkor_get_config_u32);
    overlays::register_ext_base_export("velkor_get_config_double", velkor_get_config_double);
    overlays::register_ext_base_export("velkor_get_config_string", velkor_get_config_string);
    overlays::register_base_export("velkor_free_config_string", velkor_free_config_string);
    overlays::register_ext_base_export("velkor_get_mod_version", velkor_get_mod_version);
    overlays::register_ext_base_export("velkor_change_save_file", velkor_change_save_file);
    overlays::register_base_export("velkor_get_save_file_path", velkor_get_save_file_path);
    overlays::register_base_export("velkor_get_mod_folder_path", velkor_get_mod_folder_path);
    overlays::register_ext_base_export("velkor_get_mod_file_path", velkor_get_mod_file_path);
    overlays::register_ext_base_export("velkor_is_dependency_met", velkor_is_dependency_met);
}

} // namespace velkor::mods

using namespace velkor;
using namespace velkor::mods;

extern "C" {

void velkor_get_config_u32(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index) {
    const char* name = "velkor_get_config_u32";
    guarded(name, ctx, [&] {
        const std::optional<std::string> id = string_in_a0(name, rdram, ctx);
        // Without a string the lookup is skipped and v0 is 0; `string_in_a0` has warned by then.
        ctx->gpr[reg::v0] = id ? config_as_u32(get_mod_config_value(mod_index, *id)) : 0;
    });
}

void velkor_get_config_double(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index) {
    const char* name = "velkor_get_config_double";
    guarded(name, ctx, [&] {
        const std::optional<std::string> id = string_in_a0(name, rdram, ctx);
        // The result goes to the floating-point register f0, not to v0.
        set_f64(ctx, reg::f0, id ? config_as_double(get_mod_config_value(mod_index, *id)) : 0.0);
    });
}

void velkor_get_config_string(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index) {
    const char* name = "velkor_get_config_string";
    guarded(name, ctx, [&] {
        // Covers both a missing id and an option that holds no string; the latter gives 0 without
        // a warning.
        ctx->gpr[reg::v0] = 0;
        const std::optional<std::string> id = string_in_a0(name, rdram, ctx);
        if (!id) {
            return;
        }
        const config::ConfigValueVariant value = get_mod_config_value(mod_index, *id);
        if (const std::string* text = std::get_if<std::string>(&value)) {
            return_string(name, rdram, ctx, *text);
        }
    });
}

void velkor_free_config_string(uint8_t* rdram, velkor_context* ctx) {
    // The context is passed on untouched, so `velkor_free` finds its argument where the mod put
    // it.
    guarded("velkor_free_config_string", ctx, [&] { velkor_free(rdram, ctx); });
}

void velkor_get_mod_version(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index) {
    const char* name = "velkor_get_mod_version";
    guarded(name, ctx, [&] {
        // All three addresses are checked before the first store, so that the mod gets the whole
        // version or none of it.
        const uint64_t addresses[3] = {ctx->gpr[reg::a0], ctx->gpr[reg::a1], ctx->gpr[reg::a2]};
        for (uint64_t address : addresses) {
            if (!in_rdram(address, 4)) {
                warn(name, "a version word does not lie in RDRAM");
                return;
            }
        }
        const Version version = get_mod_version(mod_index);
        store_u32(rdram, addresses[0], static_cast<uint32_t>(version.major));
        store_u32(rdram, addresses[1], static_cast<uint32_t>(version.minor));
        store_u32(rdram, addresses[2], static_cast<uint32_t>(version.patch));
    });
}

void velkor_change_save_file(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index) {
    const char* name = "velkor_change_save_file";
    guarded(name, ctx, [&] {
        const std::optional<std::string> file = string_in_a0(name, rdram, ctx);
        if (!file) {
            return;
        }
        // The separators are searched for anywhere in the name, while the dot names are compared
        // whole: "a/b" and ".." are refused, "..sav" passes.
        if (file->find_first_of("/\\:") != std::string::npos || *file == "." || *file == "..") {
            warn(name, "the name must be one file name without '/', '\\' or ':'; the save file stays");
            return;
        }
        // The calling mod's own id goes along with the name, so a mod cannot name another mod
        // here.
        change_save_file(get_mod_id(mod_index), *file);
    });
}

void velkor_get_save_file_path(uint8_t* rdram, velkor_context* ctx) {
    const char* name = "velkor_get_save_file_path";
    guarded(name, ctx, [&] { return_path(name, rdram, ctx, get_save_file_path()); });
}

void velkor_get_mod_folder_path(uint8_t* rdram, velkor_context* ctx) {
    const char* name = "velkor_get_mod_folder_path";
    guarded(name, ctx, [&] { return_path(name, rdram, ctx, get_mods_directory()); });
}

void velkor_get_mod_file_path(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index) {
    const char* name = "velkor_get_mod_file_path";
    guarded(name, ctx, [&] { return_path(name, rdram, ctx, get_mod_path(mod_index)); });
}

void velkor_is_dependency_met(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index) {
    const char* name = "velkor_is_dependency_met";
    guarded(name, ctx, [&] {
        const std::optional<std::string> id = string_in_a0(name, rdram, ctx);
        ctx->gpr[reg::v0] = id ? static_cast<uint64_t>(is_dependency_met(mod_index, *id)) : 0;
    });
}

} // extern "C"
