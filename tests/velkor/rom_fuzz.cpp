// Fuzz entry for the user's ROM. One game is registered with the hash of a small synthetic
// image, so the seeds reach the store; whatever the bytes, the check answers with one of its
// results, the stored file is the big-endian image exactly when the answer is Good, and a
// stored ROM with another hash is removed.
#include "rom_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <xxhash.h>

#include "temp_folder.h"
#include "velkor/game.h"
#include "velkor/platform/safe_file.h"
#include "velkor/rom.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* game_id = "fuzzgame";

// Aborts on a broken rule so that a fuzzer records the input as a crash. Unlike assert, it also
// works in builds with NDEBUG.
void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "ROM fuzz: %s\n", what);
        std::abort();
    }
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so a short input does not keep the tail of a longer one before it.
void write_all(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

uint64_t hash_of(const std::vector<uint8_t>& bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

// The folder must be declared first: members are initialised in order, and both paths are built
// from it.
struct Setup {
    velkor::test::TempFolder folder{"velkor_rom_fuzz"};
    fs::path config = folder.path() / "config";
    fs::path chosen = folder.path() / "chosen.z64";
    velkor::GameEntry game;

    Setup() {
        fs::create_directories(config);
        velkor::set_config_path(config);
        game.rom_hash = hash_of(velkorFuzzRomImage());
        game.internal_name = "FUZZ GAME";
        game.display_name = "Fuzz Game";
        game.game_id = game_id;
        game.mod_game_id = game_id;
        velkor::register_game(game);
    }
};

Setup& setup() {
    // Built on the first call and kept, so the game is registered once however many inputs follow.
    static Setup instance;
    return instance;
}

// Which of the three byte orders the first word is in, or none.
bool known_order(const uint8_t* b, size_t size) {
    // Shorter inputs have no complete first word, and reading one would run past their end.
    if (size < 4) return false;
    const uint32_t word = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return word == 0x80371240 || word == 0x37804012 || word == 0x40123780;
}

void check_conversion(const uint8_t* data, size_t size) {
    std::vector<uint8_t> rom(data, data + size);
    const bool converted = velkor::convert_rom_to_big_endian(rom);
    require(converted == known_order(data, size), "the conversion and the first word disagree");
    // The length is rounded up to a multiple of four, 5 to 8 for example, and this holds even when
    // the conversion is refused.
    require(rom.size() == ((size + 3) & ~size_t{3}), "the converted length is not the padded length");
    if (converted) {
        require(rom[0] == 0x80 && rom[1] == 0x37 && rom[2] == 0x12 && rom[3] == 0x40,
                "a converted image does not start big-endian");
        // Converting a second time must change nothing, so it does no harm if an image passes
        // through twice.
        std::vector<uint8_t> again = rom;
        require(velkor::convert_rom_to_big_endian(again) && again == rom, "a big-endian image changed when converted");
    }
}

void check_selection(Setup& s, const uint8_t* data, size_t size) {
    const fs::path stored = velkor::stored_rom_path(game_id);
    // A file or backup left by the previous input could otherwise be taken for the result of this
    // one.
    fs::remove(stored);
    fs::remove(velkor::path_with_suffix(stored, ".bak"));
    write_all(s.chosen, data, size);
    const velkor::RomValidationError result = velkor::select_rom(s.chosen, game_id);
    require(uint32_t(result) < uint32_t(velkor::RomValidationError::Count), "a result outside the set");

    std::vector<uint8_t> big_endian(data, data + size);
    const bool converted = velkor::convert_rom_to_big_endian(big_endian);
    // Works out the expected answer apart from select_rom. The hash is taken over the converted
    // and padded bytes, not over the file as chosen.
    const bool matches = size > 0 && converted && hash_of(big_endian) == s.game.rom_hash;
    require((result == velkor::RomValidationError::Good) == matches, "Good does not mean the game's ROM");
    if (matches) {
        require(read_all(stored) == big_endian, "the stored ROM is not the big-endian image");
        require(velkor::check_stored_rom(s.game) == velkor::StoredRomState::Good, "the stored ROM is not good");
    } else {
        require(!fs::exists(stored), "a refused ROM was stored");
    }
}

// Puts the raw bytes straight into the store, past select_rom. No conversion applies here, so a
// byte-swapped copy that could be selected is refused and removed.
void check_stored(const uint8_t* data, size_t size) {
    const fs::path stored = velkor::stored_rom_path(game_id);
    fs::remove(velkor::path_with_suffix(stored, ".bak"));
    write_all(stored, data, size);
    const std::vector<uint8_t> bytes(data, data + size);
    const bool good = hash_of(bytes) == setup().game.rom_hash;
    // Loading and keeping the file go together: a matching hash gives true and leaves it, another
    // gives false and deletes it.
    require(velkor::load_stored_rom(game_id) == good, "the stored ROM loaded against its hash");
    require(fs::exists(stored) == good, "a stored ROM with another hash was kept");
}

} // namespace

std::vector<uint8_t> velkorFuzzRomImage() {
    std::vector<uint8_t> rom(4096);
    // The start value must not be zero, because these shifts and XORs would then yield only zeros.
    // Being fixed, it gives the same bytes in each run.
    uint32_t x = 0x2545F491;
    for (uint8_t& b : rom) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
    }
    // Written over the generated bytes. Changing anything in this image also changes the
    // registered hash, and the seed folder must hold the new image.
    const uint8_t header[] = {0x80, 0x37, 0x12, 0x40};
    std::copy(std::begin(header), std::end(header), rom.begin());
    const std::string name = "FUZZ GAME           ";
    std::copy(name.begin(), name.end(), rom.begin() + 0x20);
    return rom;
}

int velkorFuzzRom(const uint8_t* data, size_t size) {
    // Comes first because both store checks need the config folder and the registered game.
    Setup& s = setup();
    check_conversion(data, size);
    check_selection(s, data, size);
    check_stored(data, size);
    return 0;
}
