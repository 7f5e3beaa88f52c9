// BPS patches built at test time, applied directly and through the mod loader.
#include "mod_test_support.h"

#include "velkor/mod_context.h"
#include "velkor/pi.h"
#include "velkor/rom_patch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velkor::mods;
using namespace velkor::mods::test;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes seven bits per byte, lowest first, with the top bit set on the last byte. The decrement
// gives each value a single encoding, and a reader has to add it back. For example 8 becomes 88,
// 128 becomes 00 80, and 300 becomes 2C 81, read as 44 + (1 + 1) * 128.
void number(Bytes& out, uint64_t value) {
    while (true) {
        const uint8_t x = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            out.push_back(0x80 | x);
            return;
        }
        out.push_back(x);
        value--;
    }
}

// Builds a patch by appending, so calls must follow the order of the format: the constructor
// writes the header, then come the actions, each directly followed by its offset or its raw bytes,
// and end comes last. Nothing is checked, which lets tests build broken patches.
struct Patch {
    Bytes bytes = {'B', 'P', 'S', '1'};
    Patch(uint64_t source_size, uint64_t target_size, std::string metadata = "") {
        number(bytes, source_size);
        number(bytes, target_size);
        number(bytes, metadata.size());
        bytes.insert(bytes.end(), metadata.begin(), metadata.end());
    }
    // The length must be at least 1, since it is stored less one above the two bits of the kind. A
    // source read of 8 gives (7 << 2) | 0 = 28, written as the single byte 9C.
    Patch& action(int kind, uint64_t length) {
        number(bytes, ((length - 1) << 2) | uint64_t(kind));
        return *this;
    }
    // The sign goes in the lowest bit and the magnitude above it: 6 becomes 12 and -8 becomes 17.
    Patch& relative(int64_t offset) {
        number(bytes, (uint64_t(offset < 0 ? -offset : offset) << 1) | (offset < 0 ? 1 : 0));
        return *this;
    }
    Patch& raw(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    Bytes end(size_t footer = 12) {
        bytes.insert(bytes.end(), footer, 0xEE); // checksums are not examined
        return bytes;
    }
};

constexpr int source_read = 0, target_read = 1, source_copy = 2, target_copy = 3;
const Bytes source = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};

Bytes text(const std::string& s) { return {s.begin(), s.end()}; }
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RomPatch, AppliesAndRefusesPatchesByTheirActions) {
    struct Case {
        const char* what;
        Bytes patch;
        int result;
        Bytes output; // when applied
    };
    Bytes long_number = {'B', 'P', 'S', '1'};
    // Ten bytes without the end mark carry 70 bits, so the number has outgrown 64 bits before 0x81
    // ends it. The padding after it keeps the patch from being refused merely for being short.
    long_number.insert(long_number.end(), 10, 0x7F);
    long_number.push_back(0x81);
    long_number.resize(long_number.size() + 14, 0x80);
    // Result 0 is applied, 1 is a bad patch and 2 a wrong source size. Copy offsets move a
    // position that also advances with the copy: 6 then -8 reads "gh" at 6, stands at 8, returns
    // to 0 and reads "ab". A target copy may read bytes it has just written, so one x and a copy
    // of 8 from offset 0 give nine.
    const Case cases[] = {
        {"magic only", text("BPS1"), 1, {}},
        {"wrong magic", text("BPS2\x88\x88\x80\x9C") + Bytes(12, 0xEE), 1, {}},
        {"wrong source size", Patch(7, 8).action(source_read, 4).end(), 2, {}},
        {"source read", Patch(8, 8).action(source_read, 8).end(), 0, source},
        {"12 bytes after the last action", Patch(8, 1).action(target_read, 1).raw("x").end(12), 0, text("x")},
        {"11 bytes after the last action", Patch(8, 1).action(target_read, 1).raw("x").end(11), 1, {}},
        {"13 bytes after the last action", Patch(8, 1).action(target_read, 1).raw("x").end(13), 1, {}},
        {"target read and a repeating target copy",
         Patch(8, 9).action(target_read, 1).raw("x").action(target_copy, 8).relative(0).end(), 0,
         text("xxxxxxxxx")},
        {"source copy forwards and back",
         Patch(8, 4).action(source_copy, 2).relative(6).action(source_copy, 2).relative(-8).end(), 0,
         text("ghab")},
        {"negative source copy", Patch(8, 4).action(source_copy, 2).relative(-1).end(), 1, {}},
        {"source copy past the source", Patch(8, 4).action(source_copy, 2).relative(7).end(), 1, {}},
        {"target copy before any output", Patch(8, 4).action(target_copy, 2).relative(0).end(), 1, {}},
        {"short output is applied", Patch(8, 100).action(source_read, 4).end(), 0, text("abcd")},
        {"source read past the source", Patch(8, 16).action(source_read, 9).end(), 1, {}},
        {"target read past the patch", Patch(8, 64).action(target_read, 40).raw("xy").end(), 1, {}},
        {"output past the target size", Patch(8, 2).action(source_read, 4).end(), 1, {}},
        {"target size 2^40", Patch(8, uint64_t{1} << 40).action(source_read, 8).end(), 1, {}},
        {"endless target copy",
         Patch(8, 64).action(target_read, 1).raw("x").action(target_copy, uint64_t{1} << 60).relative(0).end(), 1,
         {}},
        {"number longer than 64 bits", long_number, 1, {}},
        {"metadata to the end", Patch(8, 8, std::string(12, 'm')).bytes, 1, {}},
        {"no footer", Patch(8, 8).action(source_read, 8).bytes, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 9 is a marker: a refused patch must leave the caller's output as it was, neither
        // cleared nor partly written.
        Bytes output = {9};
        EXPECT_EQ(apply_rom_patch(source, c.patch, output), c.result);
        EXPECT_EQ(output, c.result == 0 ? c.output : Bytes{9});
    }
}

// Without a patch the mod's folder gets no patch.bps at all, which differs from having an empty
// one.
struct PatchMod {
    std::string id;
    std::optional<Bytes> patch;
};

// Opens and enables the mods (mod indices in this order) and loads them over a ROM image.
std::vector<ModLoadErrorDetails> load(const std::vector<PatchMod>& mods) {
    // Each call uses a new config folder and a new context, so no mod carries over from one load
    // to the next. The ROM image is shared by the whole program and outlives the call, which is
    // how rom() can look at the result.
    ConfigFolder folder;
    ModContext context;
    context.register_game(test_game);
    for (const PatchMod& mod : mods) {
        Files files = {{"mod.json", manifest_json(mod.id).dump()}};
        if (mod.patch) files.emplace_back("patch.bps", std::string(mod.patch->begin(), mod.patch->end()));
        const fs::path path = folder.root() / mod.id;
        write_folder(path, files);
        std::string param;
        EXPECT_EQ(context.open_mod(path, param, {}, true), ModOpenError::Good);
        context.enable_mod(mod.id, true, false);
    }
    // Puts the unpatched image back before loading. Otherwise a patch applied by an earlier load
    // would change both the size and the bytes that this one starts from.
    velkor::set_rom_contents(Bytes(source));
    velkor::GameEntry game;
    game.mod_game_id = test_game;
    uint32_t used = 0;
    return context.load_mods(game, "", nullptr, int32_t(0x81000000), used);
}

Bytes rom() {
    const std::span<const uint8_t> image = velkor::get_rom();
    return {image.begin(), image.end()};
}

TEST(RomPatchLoading, OneModMayPatchTheRom) {
    const Bytes good = Patch(8, 3).action(target_read, 3).raw("xyz").end();
    // Declares a source of 7 bytes while the image has 8, so it is refused for its source size
    // although its action is fine.
    const Bytes bad = Patch(7, 3).action(target_read, 3).raw("xyz").end();

    std::vector<ModLoadErrorDetails> errors = load({{"plain", {}}, {"first", good}, {"second", good}});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].mod_id, "second");
    EXPECT_EQ(error_to_string(errors[0].error), "ROM patch mod conflict");
    EXPECT_EQ(errors[0].error_param, "conflicts with first Display");
    // The first patch is valid, but the conflict fails the load as a whole and not even that patch
    // is applied.
    EXPECT_EQ(rom(), source);

    errors = load({{"broken", bad}});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(error_to_string(errors[0].error), "Invalid ROM patch");
    EXPECT_EQ(errors[0].error_param, "");
    EXPECT_EQ(rom(), source);

    // A mod without a patch does not count towards the conflict. The image takes the patch's
    // target size, shrinking from 8 bytes to 3.
    EXPECT_TRUE(load({{"plain", {}}, {"good", good}}).empty());
    EXPECT_EQ(rom(), text("xyz"));
}

// A patch larger than any ROM image it may make is refused unread (sparse here), naming its size.
TEST(RomPatchLoading, APatchOverItsCapIsRefusedNamingItsSize) {
    ConfigFolder folder;
    ModContext context;
    context.register_game(test_game);
    const fs::path path = folder.root() / "huge";
    write_folder(path, {{"mod.json", manifest_json("huge").dump()}, {"patch.bps", "BPS1"}});
    // Growing the file fills it with zeros behind the magic, so the size is one byte over the cap
    // without that much data being written.
    fs::resize_file(path / "patch.bps", max_rom_patch_size + 1);
    std::string param;
    // Opening accepts the mod. The patch is judged when the mods are loaded, so that is where the
    // error has to appear.
    ASSERT_EQ(context.open_mod(path, param, {}, true), ModOpenError::Good);
    context.enable_mod("huge", true, false);
    velkor::set_rom_contents(Bytes(source));
    velkor::GameEntry game;
    game.mod_game_id = test_game;
    uint32_t used = 0;
    const std::vector<ModLoadErrorDetails> errors = context.load_mods(game, "", nullptr, int32_t(0x81000000), used);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(error_to_string(errors[0].error), "Invalid ROM patch");
    EXPECT_EQ(errors[0].error_param,
              member_too_large_text("patch.bps", max_rom_patch_size + 1, max_rom_patch_size, "ROM patch"));
    EXPECT_EQ(rom(), source);
}

} // namespace
