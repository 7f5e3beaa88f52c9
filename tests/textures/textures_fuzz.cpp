/*
 * Feeds raw bytes to the DDS, low mip cache, replacement database and PNG readers, using a fake
 * device and an in-memory file system so that no GPU or disk is involved. The entries return 0
 * whatever the input; a failure shows as a crash, a sanitizer report or an abort. The DDS, cache
 * and database entries only have to survive their input. The PNG entry also compares an accepted
 * image with its own header, and loads each input twice, as given and with its chunk CRCs
 * corrected.
 */
#include "textures_fuzz.h"

#include <qeld/textures/dds.h>
#include <qeld/textures/low_mip_cache.h>
#include <qeld/textures/replacement_database.h>
#include <qeld/textures/texture_cache.h>

#include "fake_render.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include <map>
#include <vector>

namespace {

// A pack held in memory, enough for resolving a database.
class MemoryFileSystem final : public QELD::FileSystem {
public:
    MemoryFileSystem() {
        // Each name goes into the map for lookups and into the vector that the iterators index, so
        // the two must stay in step. The names include one made of hex digits, one in a folder,
        // one with # fields and one that is only an extension.
        for (const char* name : {"0123456789abcdef.dds", "a/b.png", "GAME#12ab#3#1_all.png", "x.dds", ".dds"}) {
            files_[name] = std::vector<uint8_t>(4, 1);
            names_.push_back(name);
        }
    }
    QELD::FileSystemIterator begin() override { return QELD::FileSystemIterator(std::make_shared<Iterator>(names_, 0)); }
    QELD::FileSystemIterator end() override {
        return QELD::FileSystemIterator(std::make_shared<Iterator>(names_, names_.size()));
    }
    // Asking for more than the file holds fails without writing; asking for less copies the front.
    // That is why loadFront can simply forward here.
    bool load(const std::string& path, uint8_t* destination, uint64_t size, std::string* = nullptr) override {
        auto it = files_.find(path);
        if (it == files_.end() || size > it->second.size()) {
            return false;
        }
        std::copy(it->second.begin(), it->second.begin() + std::ptrdiff_t(size), destination);
        return true;
    }
    bool loadFront(const std::string& path, uint8_t* destination, uint64_t count, std::string* problem) override {
        return load(path, destination, count, problem);
    }
    uint64_t getSize(const std::string& path) override {
        auto it = files_.find(path);
        return it != files_.end() ? it->second.size() : 0;
    }
    bool exists(const std::string& path) override { return files_.count(path) != 0; }
    std::string makeCanonical(const std::string& path) override { return path; }

private:
    class Iterator final : public QELD::FileSystemIteratorImplementation {
    public:
        Iterator(const std::vector<std::string>& names, size_t index) : names_(names), index_(index) {}
        const std::string& value() override { return names_[index_]; }
        void next() override { index_++; }
        bool equals(const QELD::FileSystemIteratorImplementation& other) const override {
            // The cast assumes the other iterator is of this class, which holds as long as
            // iterators of different file systems are not compared. Only the index is looked at.
            return static_cast<const Iterator&>(other).index_ == index_;
        }

    private:
        // A reference, not a copy: the file system must outlive its iterators.
        const std::vector<std::string>& names_;
        size_t index_;
    };
    std::map<std::string, std::vector<uint8_t>> files_;
    std::vector<std::string> names_;
};

} // namespace

int velkorFuzzDDS(const uint8_t* data, size_t size) {
    QELD::DDS::UploadPlan plan;
    // A small header can state a large image, so plans above 64 MiB are not filled. fillUpload
    // gets no input size, so the plan must already have proved that every mip lies within the
    // data.
    if (QELD::DDS::planUpload(data, size, plan) == QELD::DDS::Error::None && plan.bufferSize <= (64u << 20)) {
        std::vector<uint8_t> buffer(size_t(plan.bufferSize));
        QELD::DDS::fillUpload(plan, data, buffer.data());
    }
    return 0;
}

int velkorFuzzLowMipCache(const uint8_t* data, size_t size) {
    QELD::LowMipMap map;
    // An entry that exists before loading, so that a record with the path "known" meets a filled
    // slot in the map.
    map["known"].width = 1;
    uint64_t bytes = 0;
    (void)QELD::LowMipCache::load(data, size, map, bytes);
    return 0;
}

int velkorFuzzDatabase(const uint8_t* data, size_t size) {
    // The last argument turns parse exceptions off; malformed text gives a discarded value
    // instead.
    const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) {
        return 0;
    }
    // Well-formed JSON can still have the wrong types, and the resulting json exceptions are an
    // accepted outcome. An exception of another kind leaves the function and ends the run.
    try {
        const QELD::ReplacementDatabase database(value);
        (void)database.toJson().dump();
        MemoryFileSystem fileSystem;
        QELD::ReplacementLayerMap layerMap;
        std::set<std::string> requested;
        database.resolvePaths(fileSystem, 0, layerMap, requested);
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}

namespace {

// Stops the target on a broken promise, so libFuzzer keeps the input.
void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "PNG fuzz: %s\n", what);
        std::abort();
    }
}

uint32_t bigEndianWord(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The file with the CRC of every chunk that lies inside it made right, so that mutations reach
// the decoder instead of ending at the CRC check.
std::vector<uint8_t> withChunkCRCs(std::vector<uint8_t> bytes) {
    // Chunks start after the 8-byte signature, and each has 12 bytes around its data: length, type
    // and CRC. For a header chunk at 8 with length 13, the CRC covers the 17 bytes from 12 and is
    // written at 29, and the next chunk starts at 33.
    for (size_t at = 8; bytes.size() >= at + 12;) {
        const uint32_t length = bigEndianWord(bytes.data() + at);
        // The loop condition guarantees at + 12 <= size, so the subtraction cannot wrap, and no
        // sum with an untrusted length is formed. A chunk that runs past the end stops the walk
        // and leaves the rest as it was.
        if (length > bytes.size() - at - 12) break;
        const uint32_t crc = uint32_t(crc32_z(0, bytes.data() + at + 4, size_t(length) + 4));
        for (int k = 0; k < 4; k++) bytes[at + 8 + length + k] = uint8_t(crc >> (24 - 8 * k));
        at += 12 + size_t(length);
    }
    return bytes;
}

void loadPNG(const std::vector<uint8_t>& bytes) {
    // A device whose texture limit keeps a decoded image within a few MiB.
    constexpr uint32_t limit = 1024;
    QELD::test::FakeDevice device;
    device.capabilities.maxTextureSize = limit;
    QELD::test::FakeCommandList list(&device.log);
    std::unique_ptr<vlarn::RenderBuffer> slot;
    std::string problem;
    const std::unique_ptr<QELD::Texture> texture =
        QELD::TextureCache::loadTextureFromBytes(&device, &list, bytes, slot, nullptr, nullptr, &problem);
    static const uint8_t pngMagic[4] = {0x89, 'P', 'N', 'G'};
    const bool png = bytes.size() >= 4 && std::equal(pngMagic, pngMagic + 4, bytes.data());
    require(texture != nullptr || !problem.empty(), "an image refused without a reason");
    // Another image kind may also give a texture, but the offsets read below are those of a PNG
    // header.
    if (texture == nullptr || !png) {
        return;
    }
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    // An image given a texture has the size its header states, within the device's limit, and a
    // staging buffer of whole 256-byte rows behind it.
    require(size >= 24, "a texture from an image without a header");
    // The width follows the signature, the chunk length and the chunk type, 8 + 4 + 4 = 16 bytes
    // in; the height comes right after it.
    const uint32_t width = bigEndianWord(data + 16), height = bigEndianWord(data + 20);
    require(texture->width == width && texture->height == height, "the texture's size is not the header's");
    require(width > 0 && height > 0 && width <= limit && height <= limit, "a texture past the device's limit");
    const auto* staging = static_cast<const QELD::test::FakeBuffer*>(slot.get());
    // Rounds the row up to a multiple of 256: a width of 100 is 400 bytes, so each row takes 512.
    require(staging != nullptr && staging->desc.size >= uint64_t(height) * ((uint64_t(width) * 4 + 255) & ~255ull),
            "the staging buffer cannot hold the rows");
}

} // namespace

int velkorFuzzPNG(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    loadPNG(bytes);
    // The first load keeps the CRC failures covered; this one gets the same mutation past them.
    loadPNG(withChunkCRCs(bytes));
    return 0;
}
