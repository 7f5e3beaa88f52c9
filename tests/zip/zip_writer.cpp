/*
 * Serialises a list of entries into a complete zip archive held in one byte vector. writeTestZip
 * makes a single pass, appending local headers and payloads to the output while the matching
 * central headers gather in a second buffer; that buffer is appended afterwards, followed by the
 * end records. Declared values change what the headers claim but not the payload bytes, so an
 * archive can contradict itself at a chosen field. The compression helpers produce payloads, and
 * the put helpers write integers low byte first.
 */
#include "zip_writer.h"

#include <zlib.h>
#include <zstd.h>

#include <stdexcept>

namespace velkor::zip::test {
namespace {

// Bits above the low 16 are dropped without an error: 0x12345 is written as 45 23.
void put16(std::vector<uint8_t>& out, uint64_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint64_t v) {
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}
void put64(std::vector<uint8_t>& out, uint64_t v) {
    put32(out, v & 0xFFFFFFFF);
    put32(out, v >> 32);
}
void putBytes(std::vector<uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

} // namespace

std::vector<uint8_t> rawDeflate(const std::vector<uint8_t>& data) {
    z_stream zs{};
    // Negative window bits select a bare deflate stream without zlib header or checksum, the form
    // zip method 8 stores.
    if (deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // Sized from the bound so that one Z_FINISH call can complete the stream; any other result
    // counts as failure.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())) + 16);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) {
        throw std::runtime_error("deflate");
    }
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::vector<uint8_t> zstdFrame(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(ZSTD_compressBound(data.size()));
    const size_t n = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3);
    // The returned size_t is either a length or an error code, so it must be tested before the
    // resize.
    if (ZSTD_isError(n)) {
        throw std::runtime_error("ZSTD_compress");
    }
    out.resize(n);
    return out;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> sampleBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    // Seed 0 starts from state 1; a zero state would stay zero through the shifts and xors below.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Three of every seven bytes repeat the block number, which gives the compressor matches:
        // i = 128 has remainder 2 and yields 2. The generator advances on every byte, used or not.
        out[i] = (i % 7 < 3) ? uint8_t(i / 64) : uint8_t(x);
    }
    return out;
}

std::vector<uint8_t> writeTestZip(const std::vector<TestZipEntry>& entries, const TestZipOptions& options) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> central;
    for (const TestZipEntry& e : entries) {
        std::vector<uint8_t> payload;
        // A raw payload wins over the method, yet the CRC and uncompressed size still come from
        // data.
        if (e.rawPayload) {
            payload = *e.rawPayload;
        } else if (e.method == 8) {
            payload = rawDeflate(e.data);
        } else if (e.method == 93) {
            payload = zstdFrame(e.data);
        } else {
            payload = e.data;
        }
        const uint64_t offset = out.size();
        const uint32_t crc = e.declaredCrc.value_or(uint32_t(crc32(0, e.data.data(), uInt(e.data.size()))));
        const uint64_t usize = e.declaredUncompressedSize.value_or(e.data.size());
        const uint64_t csize = e.declaredCompressedSize.value_or(payload.size());
        const uint64_t recordedOffset = e.declaredOffset.value_or(offset);
        // 0xFFFFFFFF is itself the ZIP64 marker, so the largest plain value is 0xFFFFFFFE. One
        // oversized value moves all three fields.
        const bool wide = e.zip64 || usize > 0xFFFFFFFEu || csize > 0xFFFFFFFEu || recordedOffset > 0xFFFFFFFEu;

        put32(out, e.localSignature);
        put16(out, wide ? 45 : 20);
        put16(out, e.flags);
        put16(out, e.method);
        put32(out, 0);
        put32(out, crc);
        put32(out, wide ? 0xFFFFFFFF : csize);
        put32(out, wide ? 0xFFFFFFFF : usize);
        put16(out, e.name.size());
        put16(out, e.declaredLocalExtraLength.value_or(0));
        putBytes(out, e.name);
        out.insert(out.end(), payload.begin(), payload.end());

        std::vector<uint8_t> extra;
        if (wide) {
            put16(extra, 0x0001);
            // Three 8-byte values, uncompressed size first, the reverse of the size order in the
            // fixed header.
            put16(extra, 24);
            put64(extra, usize);
            put64(extra, csize);
            put64(extra, recordedOffset);
        }
        extra.insert(extra.end(), e.centralExtra.begin(), e.centralExtra.end());
        put32(central, 0x02014b50);
        put16(central, wide ? 45 : 20);
        put16(central, wide ? 45 : 20);
        put16(central, e.flags);
        put16(central, e.method);
        put32(central, 0);
        put32(central, crc);
        put32(central, wide ? 0xFFFFFFFF : csize);
        put32(central, wide ? 0xFFFFFFFF : usize);
        put16(central, e.name.size());
        put16(central, extra.size());
        put16(central, e.declaredCommentLength.value_or(e.comment.size()));
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, wide ? 0xFFFFFFFF : recordedOffset);
        putBytes(central, e.name);
        central.insert(central.end(), extra.begin(), extra.end());
        putBytes(central, e.comment);
    }
    // Placed in the central buffer, so the recorded directory size includes it while the entry
    // count does not.
    if (options.digitalSignature) {
        put32(central, 0x05054b50);
        put16(central, options.digitalSignature->size());
        central.insert(central.end(), options.digitalSignature->begin(), options.digitalSignature->end());
    }
    const uint64_t count = options.declaredEntryCount.value_or(entries.size());
    const uint64_t directoryOffset = out.size();
    out.insert(out.end(), central.begin(), central.end());
    if (options.zip64EndRecord) {
        const uint64_t zip64Offset = out.size();
        put32(out, 0x06064b50);
        // Counts the bytes after this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, central.size());
        put64(out, directoryOffset);
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, zip64Offset);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // With a ZIP64 record these fields hold only markers, however small the real values are.
    // Otherwise a declared count of 65537 is written as 1.
    put16(out, options.zip64EndRecord ? 0xFFFF : count);
    put16(out, options.zip64EndRecord ? 0xFFFF : count);
    put32(out, options.zip64EndRecord ? 0xFFFFFFFF : central.size());
    put32(out, options.zip64EndRecord ? 0xFFFFFFFF : directoryOffset);
    put16(out, options.comment.size());
    putBytes(out, options.comment);
    return out;
}

} // namespace velkor::zip::test
