#pragma once
// The texture-pack database "qeld.json": which image replaces which texture hash, how it is
// loaded and whether it is drawn shifted, and its resolution against a pack's files.
#include <qeld/textures/file_system.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace QELD {

/// A "qeld.json" refused before its records are read; the text says why ("contains a NUL byte at
/// offset 12", "an object is expected, the file holds an array").
class ReplacementDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A "qeld.json" that is no JSON document; the text is the parser's reason ("parse error at
/// line 1, column 3: ...", "a number is out of range: '1e999' at line 1, column 30").
class ReplacementDatabaseParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// File names shared by the pack code.
inline constexpr const char* kDatabaseFilename = "qeld.json";
inline constexpr const char* kLowMipCacheFilename = "qeld-low-mip-cache.bin";
inline constexpr const char* kPackExtension = ".qdz";
/// Image extensions in the order they are tried.
inline constexpr const char* kImageExtensions[] = {".dds", ".png"};

enum class ReplacementAutoPath : uint32_t { Qeld = 0, Rice = 1, Count };
enum class ReplacementOperation : uint32_t { Preload = 0, Stream = 1, Stall = 2, Auto = 3, Count };
enum class ReplacementShift : uint32_t { None = 0, Half = 1, Auto = 2, Count };

/// The JSON texts of the enumerations; values outside the range give the first text.
const char* toString(ReplacementAutoPath value);
const char* toString(ReplacementOperation value);
const char* toString(ReplacementShift value);

struct ReplacementConfiguration {
    ReplacementAutoPath autoPath = ReplacementAutoPath::Qeld;
    ReplacementOperation defaultOperation = ReplacementOperation::Stream;
    ReplacementShift defaultShift = ReplacementShift::Half;
    uint32_t configurationVersion = 3;
    uint32_t hashVersion = 5;
};

struct ReplacementHashes {
    std::string qeld;
    std::string rice;
};

struct ReplacementTexture {
    std::string path;
    ReplacementHashes hashes;
    ReplacementOperation operation = ReplacementOperation::Auto;
    ReplacementShift shift = ReplacementShift::Auto;
};

struct ReplacementOperationFilter {
    std::string wildcard;
    ReplacementOperation operation = ReplacementOperation::Stream;
};

struct ReplacementShiftFilter {
    std::string wildcard;
    ReplacementShift shift = ReplacementShift::Half;
};

/// What a pack layer answers for one hash.
struct ReplacementResolvedPath {
    uint32_t layerIndex = 0;
    uint64_t hash = 0;
    std::string relativePath;
    ReplacementOperation operation = ReplacementOperation::Auto;
    ReplacementOperation declaredOperation = ReplacementOperation::Auto;
    ReplacementShift shift = ReplacementShift::Auto;
    ReplacementShift declaredShift = ReplacementShift::Auto;
};

using ReplacementLayerMap = std::unordered_map<uint64_t, ReplacementResolvedPath>;

/// Whole-text match; "*" matches any run (including "/"), "?" one character.
bool wildcardMatch(const std::string& text, const std::string& pattern);

struct ReplacementDatabase {
    ReplacementConfiguration configuration;
    std::vector<ReplacementTexture> textures;
    std::vector<ReplacementOperationFilter> operationFilters;
    std::vector<ReplacementShiftFilter> shiftFilters;
    std::vector<std::string> extraFiles;
    std::unordered_map<uint64_t, uint32_t> hashToIndex;

    ReplacementDatabase() = default;
    /// Reads a parsed "qeld.json"; raises the JSON library's exception on a value of the wrong shape.
    explicit ReplacementDatabase(const nlohmann::json& value);
    /// Reads the bytes of a "qeld.json" as the constructor reads their parsed document; raises
    /// `ReplacementDatabaseError` for a text holding a NUL byte or a document that is no object,
    /// `ReplacementDatabaseParseError` for a text that is no JSON document, and the JSON
    /// library's exception on a value of the wrong shape.
    static ReplacementDatabase parse(const uint8_t* data, size_t size);
    /// The JSON form, keys sorted.
    nlohmann::json toJson() const;

    /// "%016llx".
    static std::string hashToString(uint64_t hash);
    /// Hexadecimal text (leading white space and "0x" accepted, stops at the first non-digit,
    /// 0 without digits, saturating beyond 64 bits).
    static uint64_t stringToHash(const std::string& text);
    /// The path without a trailing ".dds" or ".png" (any case).
    static std::string removeKnownExtension(const std::string& path);

    /// Stores a record, replacing the one with the same hash in place; returns its index.
    uint32_t addTexture(const ReplacementTexture& texture);
    /// A copy of the record for a hash, or a default record (empty hashes) when there is none.
    ReplacementTexture findTexture(uint64_t hash) const;
    void rebuildHashIndex();

    ReplacementOperation resolveOperation(const std::string& path, ReplacementOperation operation) const;
    ReplacementShift resolveShift(const std::string& path, ReplacementShift shift) const;
    void resolveOperations(ReplacementLayerMap& layerMap) const;
    void resolveShifts(ReplacementLayerMap& layerMap) const;
    /// Fills a layer's map from the records and the pack's files; paths that are absolute or leave
    /// the pack's root are not registered. `onRequested`, when set, is called with each path as it
    /// enters `requestedPaths`. File-system errors propagate.
    void resolvePaths(FileSystem& fileSystem, uint32_t layerIndex, ReplacementLayerMap& layerMap,
                      std::set<std::string>& requestedPaths,
                      const std::function<void(const std::string&)>& onRequested = {}) const;

private:
    // The index and the version the read records are kept in.
    void finishReading();
};

} // namespace QELD
