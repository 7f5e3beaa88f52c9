/*
 * Packs RGBA rows into a PNG and unpacks them again, with zlib doing the compression. Writing puts
 * a zero filter byte before each row, compresses all rows as one stream and wraps it in chunks;
 * reading walks the chunks, joins the packed data and undoes the same steps. The reader accepts
 * only the writer's pixel layout, so a change to the header or row format has to be made on both
 * sides.
 */
#include "png_image.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace docui::testing {

namespace {
void Put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}
uint32_t Get32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// The CRC covers the type and the data but not the length, so those two are joined first.
void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    Put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}
const char kSignature[] = "\x89PNG\r\n\x1a\n";
} // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        raw.append(reinterpret_cast<const char*>(&rgba[static_cast<size_t>(y) * width * 4]),
                   static_cast<size_t>(width) * 4);
    }
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  raw.size(), 9) != Z_OK)
        return false;
    // compress2 has replaced the upper bound in size with the real length. Chunk takes its length
    // field from the string, so the spare bytes must go first.
    packed.resize(size);
    std::string header;
    Put32(header, width);
    Put32(header, height);
    // The explicit count keeps the zero bytes; without it the string would end after two bytes and
    // the header would have 10 bytes instead of 13.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    std::string file(kSignature, 8);
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", packed);
    Chunk(file, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8 || file.compare(0, 8, std::string(kSignature, 8)) != 0) return false;
    std::string packed;
    width = height = 0;
    // A chunk takes 12 bytes besides its data: length, type and CRC, four each.
    for (size_t pos = 8; pos + 12 <= file.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(file.data() + pos);
        const uint32_t length = Get32(p);
        if (pos + 12 + length > file.size()) return false;
        const std::string type = file.substr(pos + 4, 4);
        if (type == "IHDR") {
            if (length != 13 || p[16] != 8 || p[17] != 6 || p[20] != 0) return false;
            width = static_cast<int>(Get32(p + 8));
            height = static_cast<int>(Get32(p + 12));
        } else if (type == "IDAT") {
            // A PNG may split its one zlib stream over several IDAT chunks, so the parts are
            // joined before unpacking.
            packed += file.substr(pos + 8, length);
        }
        pos += 12 + length;
    }
    // Also catches a file without IHDR, whose sizes are still 0. The cap limits raw to 32769 *
    // 8192 bytes, about 256 MiB.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
    const size_t stride = static_cast<size_t>(width) * 4;
    std::string raw((stride + 1) * height, '\0');
    uLongf size = raw.size();
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK ||
        size != raw.size())
        return false;
    // First change to rgba: a failure above leaves it as it was, though width and height may
    // already be set.
    rgba.resize(stride * height);
    for (int y = 0; y < height; ++y) {
        if (raw[y * (stride + 1)] != 0) return false; // only what WritePng writes
        std::memcpy(&rgba[y * stride], &raw[y * (stride + 1) + 1], stride);
    }
    return true;
}

} // namespace docui::testing
