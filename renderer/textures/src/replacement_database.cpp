/*
 * Reads a texture replacement list from JSON into records, writes it back, and works out which
 * file of a pack stands in for each texture hash. Parsing first lets PlainText drive PlainReader,
 * which fills the records token by token; if either stops, the half-filled result is dropped and
 * the text is parsed into a document that the JSON constructor reads. Both ways must yield the
 * same records, and both end in finishReading, which builds the hash index. After that,
 * resolvePaths turns records into layer map entries, and resolveOperations and resolveShifts can
 * recompute those entries from the values their records declared.
 */
#include <qeld/textures/replacement_database.h>

#include <velkor/json_text.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>

namespace QELD {
namespace {

using nlohmann::json;

// A text's position is the numeric value of its enumerator, for reading as well as writing, so
// reordering either side changes meanings. The assertions below compare lengths only and would
// accept two swapped texts. The first text doubles as the fallback for unknown input.
constexpr const char* kAutoPathTexts[] = {"qeld", "rice"};
constexpr const char* kOperationTexts[] = {"preload", "stream", "stall", "auto"};
constexpr const char* kShiftTexts[] = {"none", "half", "auto"};
static_assert(std::size(kAutoPathTexts) == size_t(ReplacementAutoPath::Count));
static_assert(std::size(kOperationTexts) == size_t(ReplacementOperation::Count));
static_assert(std::size(kShiftTexts) == size_t(ReplacementShift::Count));

// A value beyond the table gives the first text instead of reading past the end.
template <typename Enum, size_t N>
const char* textOf(Enum value, const char* const (&texts)[N]) {
    const auto index = size_t(value);
    return index < N ? texts[index] : texts[0];
}

// Exact, case-sensitive match; anything else reads as the first value.
template <typename Enum, size_t N>
Enum enumOfText(const std::string& text, const char* const (&texts)[N]) {
    for (size_t i = 0; i < N; i++) {
        if (text == texts[i]) {
            return Enum(i);
        }
    }
    return Enum(0);
}

// A value of the wrong type is no error here, unlike in stringMember: null, 7 or an object reads
// as the first value, so an operation given as 7 becomes the one written "preload".
template <typename Enum, size_t N>
Enum enumOf(const json& value, const char* const (&texts)[N]) {
    return value.is_string() ? enumOfText<Enum>(value.get_ref<const std::string&>(), texts) : Enum(0);
}

// The member of an object, or null when it is absent; a value that is not an object raises the
// library's type error.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) {
        (void)object.at(key);
    }
    auto it = object.find(key);
    return it != object.end() ? &*it : nullptr;
}

// The fallback covers only an absent key. A member that is present but not a string raises the
// library's type error.
std::string stringMember(const json& object, const char* key, const std::string& fallback = {}) {
    const json* value = member(object, key);
    return value != nullptr ? value->get<std::string>() : fallback;
}

// The elements of an array member, where they lie, or none when it is absent. A member that is
// not an array raises the library's type error of the conversion to a vector.
const json::array_t& arrayMember(const json& object, const char* key) {
    // Static, so that the returned reference stays valid when there is no member to refer to.
    static const json::array_t kNone;
    const json* value = member(object, key);
    if (value == nullptr) {
        return kNone;
    }
    if (!value->is_array()) {
        (void)value->get<std::vector<json>>();
    }
    return value->get_ref<const json::array_t&>();
}

// The library's conversion to a 32-bit number, except that floating-point values outside the
// range saturate instead of converting with undefined behaviour.
uint32_t numberOf(const json& value) {
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Written as a negated comparison so that NaN, which fails every comparison, ends up here
        // together with the negative numbers.
        if (!(number >= 0.0)) {
            return 0;
        }
        // The bound is 2^32, the first value that no longer fits. Below it the fraction is cut
        // off: 2.9 gives 2, and 4294967295.5 gives 4294967295.
        return number >= 4294967296.0 ? UINT32_MAX : uint32_t(number);
    }
    return value.get<uint32_t>();
}

std::string withSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// ".dds" or ".png" in any case.
bool isImageExtension(std::string_view extension) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (extension.size() != 4 || extension[0] != '.') {
        return false;
    }
    // The array has no terminating zero, so the views made from it must carry the length 3.
    const char text[] = {lower(extension[1]), lower(extension[2]), lower(extension[3])};
    return std::string_view(text, 3) == "dds" || std::string_view(text, 3) == "png";
}

// Changes A to Z only and ignores the locale; bytes of multi-byte characters pass through as they
// are.
std::string asciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    return text;
}

// What a "configuration" object declares; an absent member takes its default.
struct DeclaredConfiguration {
    // Optional fields keep "absent" apart from any given value. The default of the shift depends
    // on the version, and the two keys may come in either order, so defaults can be filled in only
    // once the whole object has been read.
    std::optional<uint32_t> configurationVersion;
    std::optional<ReplacementAutoPath> autoPath;
    std::optional<ReplacementOperation> defaultOperation;
    std::optional<ReplacementShift> defaultShift;
    std::optional<uint32_t> hashVersion;
};

// Used by both ways of reading, so they share one set of defaults.
ReplacementConfiguration configurationOf(const DeclaredConfiguration& declared) {
    ReplacementConfiguration configuration;
    configuration.configurationVersion = declared.configurationVersion.value_or(1);
    configuration.autoPath = declared.autoPath.value_or(ReplacementAutoPath::Qeld);
    configuration.defaultOperation = declared.defaultOperation.value_or(ReplacementOperation::Stream);
    // Needs the version set above. Without a "defaultShift", version 3 gives Half, while version 2
    // or an absent version (taken as 1) gives None.
    configuration.defaultShift = declared.defaultShift.value_or(
        configuration.configurationVersion >= 3 ? ReplacementShift::Half : ReplacementShift::None);
    configuration.hashVersion = declared.hashVersion.value_or(1);
    return configuration;
}

// Reads the usual shape of "qeld.json" straight into the records, without building the document:
// objects and arrays where the records have them, strings (and unsigned numbers for the two
// versions) as their values, no key twice in one object, anything under other keys passed over.
// Any other text stops it, and the reading of the parsed document gives the result or the error.
class PlainReader final : public nlohmann::json_sax<json> {
public:
    explicit PlainReader(ReplacementDatabase& out) : out_(out) {}

    // A null, boolean, negative or fractional number is accepted only where its value is passed
    // over. Under a known key it stops the reader, and the document reading then decides between a
    // fallback value and a type error.
    bool null() override { return otherScalar(); }
    bool boolean(bool) override { return otherScalar(); }
    bool number_integer(number_integer_t) override { return otherScalar(); }
    bool number_float(number_float_t, const string_t&) override { return otherScalar(); }
    bool binary(binary_t&) override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // Only the two versions take a number. One under "path", for example, returns false here, so
    // that the document reading raises the type error for it.
    bool number_unsigned(number_unsigned_t value) override {
        if (skipped_ > 0 || passOver()) {
            return true;
        }
        if (top() != Frame::Configuration) {
            return false;
        }
        if (field_ == Field::ConfigurationVersion) {
            // Keeps the low 32 bits, as the library's own conversion in numberOf does for
            // integers: 4294967297 becomes 1.
            declared_.configurationVersion = uint32_t(value);
        } else if (field_ == Field::HashVersion) {
            declared_.hashVersion = uint32_t(value);
        } else {
            return false;
        }
        return true;
    }

    // The string may be moved out of the caller's buffer, so the caller must not rely on its
    // content afterwards.
    bool string(string_t& value) override {
        if (skipped_ > 0 || passOver()) {
            return true;
        }
        switch (top()) {
        case Frame::ExtraFiles: out_.extraFiles.push_back(std::move(value)); return true;
        case Frame::Configuration:
            if (field_ == Field::AutoPath) {
                declared_.autoPath = enumOfText<ReplacementAutoPath>(value, kAutoPathTexts);
            } else if (field_ == Field::Operation) {
                declared_.defaultOperation = enumOfText<ReplacementOperation>(value, kOperationTexts);
            } else if (field_ == Field::Shift) {
                declared_.defaultShift = enumOfText<ReplacementShift>(value, kShiftTexts);
            } else {
                return false;
            }
            return true;
        case Frame::Texture:
            if (field_ == Field::Path) {
                texture_.path = std::move(value);
            } else if (field_ == Field::Operation) {
                texture_.operation = enumOfText<ReplacementOperation>(value, kOperationTexts);
            } else if (field_ == Field::Shift) {
                texture_.shift = enumOfText<ReplacementShift>(value, kShiftTexts);
            } else {
                return false;
            }
            return true;
        case Frame::Hashes:
            if (field_ == Field::Qeld) {
                // Kept apart from the older hash until the texture ends, because the two keys can
                // come in either order and "qeld" wins whenever it is present, even as an empty
                // string.
                qeld_ = std::move(value);
            } else if (field_ == Field::OlderQeld) {
                olderQeld_ = std::move(value);
            } else if (field_ == Field::Rice) {
                texture_.hashes.rice = std::move(value);
            } else {
                return false;
            }
            return true;
        case Frame::OperationFilter:
        case Frame::ShiftFilter:
            if (field_ == Field::Wildcard) {
                wildcard_ = withSlashes(std::move(value));
            } else if (field_ == Field::Operation && top() == Frame::OperationFilter) {
                // Both filter kinds share this branch, so the frame is checked again: a "shift"
                // key inside an operation filter has already become Field::Other and never gets
                // here.
                operationFilter_.operation = enumOfText<ReplacementOperation>(value, kOperationTexts);
            } else if (field_ == Field::Shift && top() == Frame::ShiftFilter) {
                shiftFilter_.shift = enumOfText<ReplacementShift>(value, kShiftTexts);
            } else {
                return false;
            }
            return true;
        default: return false;
        }
    }

    bool key(string_t& name) override {
        // Inside a passed-over value, keys must leave field_ and seen_ alone, since these belong
        // to the enclosing object.
        if (skipped_ > 0) {
            return true;
        }
        field_ = fieldOf(top(), name);
        // Unknown keys are not recorded in seen_, so they may repeat without stopping the reader.
        if (field_ == Field::Other) {
            return true;
        }
        // A repeated key would replace the first value whole; the document reading does that.
        const uint32_t bit = 1u << uint32_t(field_);
        // One bit per Field value in a 32-bit mask; the enumeration must stay within 32 values for
        // the shift to be valid.
        if ((seen_.back() & bit) != 0) {
            return false;
        }
        seen_.back() |= bit;
        return true;
    }

    bool start_object(std::size_t) override {
        if (skipped_ > 0 || passOver()) {
            // Counts nesting, so that the matching end is found. For an unknown key holding {"a":
            // [1]} the count goes 1, 2, 1, 0, and reading resumes after the last brace.
            skipped_++;
            return true;
        }
        switch (top()) {
        case Frame::Document: return push(Frame::Top);
        case Frame::Top:
            if (field_ != Field::Configuration) return false;
            return push(Frame::Configuration);
        case Frame::Texture:
            if (field_ != Field::Hashes) return false;
            return push(Frame::Hashes);
        case Frame::Textures:
            // The working record is reused and was moved from at the end of the previous texture,
            // so it has to be reset here. Otherwise a texture without "path" or "hashes" could
            // carry over leftovers.
            texture_ = {};
            qeld_.reset();
            olderQeld_.clear();
            return push(Frame::Texture);
        case Frame::OperationFilters:
            operationFilter_ = {};
            wildcard_.clear();
            return push(Frame::OperationFilter);
        case Frame::ShiftFilters:
            shiftFilter_ = {};
            wildcard_.clear();
            return push(Frame::ShiftFilter);
        default: return false;
        }
    }

    // A record is stored when its object closes, since its keys may come in any order.
    bool end_object() override {
        if (skipped_ > 0) {
            skipped_--;
            return true;
        }
        switch (top()) {
        // Runs only if the object was present; without it the configuration keeps the values the
        // database was constructed with.
        case Frame::Configuration: out_.configuration = configurationOf(declared_); break;
        // Nothing to store yet: the hashes are joined to their texture when the enclosing object
        // closes.
        case Frame::Hashes: break;
        case Frame::Texture:
            // Without "hashes" both are empty.
            texture_.hashes.qeld = qeld_ ? std::move(*qeld_) : std::move(olderQeld_);
            out_.textures.push_back(std::move(texture_));
            break;
        case Frame::OperationFilter:
            operationFilter_.wildcard = std::move(wildcard_);
            out_.operationFilters.push_back(std::move(operationFilter_));
            break;
        case Frame::ShiftFilter:
            shiftFilter_.wildcard = std::move(wildcard_);
            out_.shiftFilters.push_back(std::move(shiftFilter_));
            break;
        default: break;
        }
        return pop();
    }

    bool start_array(std::size_t) override {
        if (skipped_ > 0 || passOver()) {
            skipped_++;
            return true;
        }
        // The records have arrays only directly under the top object. An array as the root or
        // inside a texture stops the reader here.
        if (top() != Frame::Top) {
            return false;
        }
        switch (field_) {
        case Field::Textures: return push(Frame::Textures);
        case Field::OperationFilters: return push(Frame::OperationFilters);
        case Field::ShiftFilters: return push(Frame::ShiftFilters);
        case Field::ExtraFiles: return push(Frame::ExtraFiles);
        default: return false;
        }
    }

    bool end_array() override {
        if (skipped_ > 0) {
            skipped_--;
            return true;
        }
        return pop();
    }

private:
    enum class Frame : uint8_t {
        Document, Top, Configuration, Textures, Texture, Hashes, OperationFilters, OperationFilter,
        ShiftFilters, ShiftFilter, ExtraFiles
    };
    // "operation" and "defaultOperation" share one value, as do "shift" and "defaultShift"; the
    // frame tells them apart.
    enum class Field : uint8_t {
        None, Other, Configuration, Textures, OperationFilters, ShiftFilters, ExtraFiles, ConfigurationVersion,
        HashVersion, AutoPath, Operation, Shift, Path, Hashes, Qeld, OlderQeld, Rice, Wildcard
    };

    // The same name can mean different things at different levels, so frame and name are matched
    // together. "path" in the top object, for instance, is Field::Other and its value is passed
    // over.
    static Field fieldOf(Frame frame, const std::string& name) {
        struct Key {
            Frame frame;
            const char* name;
            Field field;
        };
        static constexpr Key kKeys[] = {
            {Frame::Top, "configuration", Field::Configuration},
            {Frame::Top, "textures", Field::Textures},
            {Frame::Top, "operationFilters", Field::OperationFilters},
            {Frame::Top, "shiftFilters", Field::ShiftFilters},
            {Frame::Top, "extraFiles", Field::ExtraFiles},
            {Frame::Configuration, "configurationVersion", Field::ConfigurationVersion},
            {Frame::Configuration, "hashVersion", Field::HashVersion},
            {Frame::Configuration, "autoPath", Field::AutoPath},
            {Frame::Configuration, "defaultOperation", Field::Operation},
            {Frame::Configuration, "defaultShift", Field::Shift},
            {Frame::Texture, "path", Field::Path},
            {Frame::Texture, "hashes", Field::Hashes},
            {Frame::Texture, "operation", Field::Operation},
            {Frame::Texture, "shift", Field::Shift},
            {Frame::Hashes, "qeld", Field::Qeld},
            {Frame::Hashes, "qeldv1", Field::OlderQeld},
            {Frame::Hashes, "rice", Field::Rice},
            {Frame::OperationFilter, "wildcard", Field::Wildcard},
            {Frame::OperationFilter, "operation", Field::Operation},
            {Frame::ShiftFilter, "wildcard", Field::Wildcard},
            {Frame::ShiftFilter, "shift", Field::Shift},
        };
        for (const Key& key : kKeys) {
            if (key.frame == frame && name == key.name) {
                return key.field;
            }
        }
        return Field::Other;
    }

    Frame top() const { return frames_.back(); }

    // The value of a key no record reads: passed over whatever it holds.
    bool passOver() {
        if (field_ != Field::Other) {
            return false;
        }
        // Cleared at once, so that the tokens after the passed-over value are not taken for part
        // of it.
        field_ = Field::None;
        return true;
    }

    bool otherScalar() { return skipped_ > 0 || passOver(); }

    // frames_ and seen_ grow and shrink together. Clearing field_ keeps the key that opened a
    // container from applying to the elements inside it.
    bool push(Frame frame) {
        frames_.push_back(frame);
        seen_.push_back(0);
        field_ = Field::None;
        return true;
    }

    bool pop() {
        frames_.pop_back();
        seen_.pop_back();
        field_ = Field::None;
        return true;
    }

    // Filled while the text is still being read, so it holds partial data if the reader stops; the
    // caller must then discard it.
    ReplacementDatabase& out_;
    // The Document entry at the bottom is never popped by a balanced text, which keeps back()
    // valid on both stacks.
    std::vector<Frame> frames_{Frame::Document};
    std::vector<uint32_t> seen_{0};
    // The key whose value comes next, or None inside an array and after a container has closed.
    Field field_ = Field::None;
    uint32_t skipped_ = 0; // depth inside a passed-over object or array
    // Never reset: a second "configuration" key stops the reader, so at most one object is
    // collected here.
    DeclaredConfiguration declared_;
    ReplacementTexture texture_;
    std::optional<std::string> qeld_;
    std::string olderQeld_;
    ReplacementOperationFilter operationFilter_;
    ReplacementShiftFilter shiftFilter_;
    std::string wildcard_;
};

// Walks a JSON text of plain tokens and hands its values to a reader: strings of printable ASCII
// with the one-letter escapes, unsigned integers, the three literals, at most 32 levels deep.
// Anything else (other escapes or bytes, signs, fractions, exponents, a malformed text) ends the
// walk with false, as does a reader that stops.
class PlainText {
public:
    PlainText(const uint8_t* data, size_t size, PlainReader& reader)
        : at_(data), end_(data + size), reader_(reader) {}

    // The root value must use up the whole text apart from white space. Trailing characters make
    // the walk fail even though the reader has already taken every record.
    bool walk() {
        skipSpace();
        if (!value(0)) {
            return false;
        }
        skipSpace();
        return at_ == end_;
    }

private:
    // Also bounds the recursion of value, object and array. A 33rd nested level ends the walk and
    // leaves the text to the document parser.
    static constexpr int kMaxDepth = 32;

    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
            at_++;
        }
    }

    bool take(char c) {
        if (at_ == end_ || *at_ != uint8_t(c)) {
            return false;
        }
        at_++;
        return true;
    }

    bool literal(const char* text) {
        for (; *text != '\0'; text++) {
            if (!take(*text)) {
                return false;
            }
        }
        return true;
    }

    bool string(std::string& out) {
        if (!take('"')) {
            return false;
        }
        // Required before each use, because the reader may have moved the previous content out.
        out.clear();
        while (at_ != end_) {
            const uint8_t* run = at_;
            // Plain characters are gathered as a run and appended in one go; the run ends at a
            // quote, a backslash, or a byte this walk does not handle.
            while (at_ != end_ && *at_ >= 0x20 && *at_ < 0x80 && *at_ != '"' && *at_ != '\\') {
                at_++;
            }
            out.append(reinterpret_cast<const char*>(run), size_t(at_ - run));
            if (at_ == end_) {
                return false;
            }
            const uint8_t c = *at_++;
            if (c == '"') {
                return true;
            }
            // Either a control or non-ASCII byte, or a backslash as the last byte of the text. The
            // second test protects the read of the escape letter below.
            if (c != '\\' || at_ == end_) {
                return false;
            }
            switch (*at_++) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            default: return false;
            }
        }
        return false;
    }

    // The caller has already seen a digit, so at least one is read. Nineteen digits always fit, as
    // 9999999999999999999 is below 2^64; a twentieth ends the walk, and so does the second digit
    // of "01".
    bool number() {
        uint64_t value = 0;
        int digits = 0;
        while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
            // A leading zero must stand alone; twenty digits may not fit.
            if ((digits == 1 && value == 0) || digits == 19) {
                return false;
            }
            value = value * 10 + uint64_t(*at_ - '0');
            digits++;
            at_++;
        }
        // A fraction or an exponent after the digits breaks the text's shape and ends the walk.
        return reader_.number_unsigned(value);
    }

    // Chooses by the first byte; white space must already be skipped. The depth passed in is the
    // number of containers already open, so the root is read at 0.
    bool value(int depth) {
        if (at_ == end_) {
            return false;
        }
        switch (*at_) {
        case '{': return depth < kMaxDepth && object(depth + 1);
        case '[': return depth < kMaxDepth && array(depth + 1);
        case '"': return string(text_) && reader_.string(text_);
        case 't': return literal("true") && reader_.boolean(true);
        case 'f': return literal("false") && reader_.boolean(false);
        case 'n': return literal("null") && reader_.null();
        default: return *at_ >= '0' && *at_ <= '9' && number();
        }
    }

    bool object(int depth) {
        at_++;
        // The largest size value is the library's way of saying that the number of elements is not
        // known in advance.
        if (!reader_.start_object(std::size_t(-1))) {
            return false;
        }
        skipSpace();
        if (take('}')) {
            return reader_.end_object();
        }
        do {
            skipSpace();
            // Keys and values share one buffer, so the reader has to be done with the key before
            // the value is read. After a comma another key is required, which makes {"a":1,} end
            // the walk.
            if (!string(text_) || !reader_.key(text_)) {
                return false;
            }
            skipSpace();
            if (!take(':')) {
                return false;
            }
            skipSpace();
            if (!value(depth)) {
                return false;
            }
            skipSpace();
        } while (take(','));
        return take('}') && reader_.end_object();
    }

    bool array(int depth) {
        at_++;
        if (!reader_.start_array(std::size_t(-1))) {
            return false;
        }
        skipSpace();
        if (take(']')) {
            return reader_.end_array();
        }
        do {
            skipSpace();
            if (!value(depth)) {
                return false;
            }
            skipSpace();
        } while (take(','));
        return take(']') && reader_.end_array();
    }

    const uint8_t* at_;
    const uint8_t* end_;
    PlainReader& reader_;
    std::string text_;
};

} // namespace

const char* toString(ReplacementAutoPath value) { return textOf(value, kAutoPathTexts); }
const char* toString(ReplacementOperation value) { return textOf(value, kOperationTexts); }
const char* toString(ReplacementShift value) { return textOf(value, kShiftTexts); }

// Case-sensitive match of the whole text. "?" stands for one character, and a "*" can run across
// "/". Only the latest star is ever retried, which is enough because earlier ones have already
// matched their part.
bool wildcardMatch(const std::string& text, const std::string& pattern) {
    auto onlyStars = [&](size_t from) {
        return std::all_of(pattern.begin() + std::ptrdiff_t(std::min(from, pattern.size())), pattern.end(),
                           [](char c) { return c == '*'; });
    };
    if (text.empty()) {
        // Empty text matches an empty pattern or one made of stars. A filter without a wildcard
        // therefore applies to an empty path only.
        return onlyStars(0);
    }
    size_t t = 0, p = 0;
    size_t starPattern = std::string::npos, starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            t++;
            p++;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for nothing; its place and the text position are kept for
            // later retries.
            starPattern = p;
            starText = t;
            p++;
        } else if (starPattern == std::string::npos) {
            return false;
        } else {
            // On a mismatch the star takes one more character and the rest is tried again. With
            // "ab/c.dds" and "*.dds" it grows over "ab/c" until "." matches at position 4.
            t = ++starText;
            p = starPattern + 1;
        }
    }
    // The text is used up, so what remains of the pattern may only be stars: "ab" matches "ab**"
    // but not "ab?".
    return onlyStars(p);
}

// Reads an already parsed document. It is stricter than the enum handling suggests: a wrong type
// for a container, path, hash, wildcard or extra file raises the library's error. Changes to keys
// or defaults here must be mirrored in PlainReader.
ReplacementDatabase::ReplacementDatabase(const json& value) {
    if (const json* config = member(value, "configuration")) {
        DeclaredConfiguration declared;
        if (const json* version = member(*config, "configurationVersion")) {
            declared.configurationVersion = numberOf(*version);
        }
        if (const json* autoPath = member(*config, "autoPath")) {
            declared.autoPath = enumOf<ReplacementAutoPath>(*autoPath, kAutoPathTexts);
        }
        if (const json* operation = member(*config, "defaultOperation")) {
            declared.defaultOperation = enumOf<ReplacementOperation>(*operation, kOperationTexts);
        }
        if (const json* shift = member(*config, "defaultShift")) {
            declared.defaultShift = enumOf<ReplacementShift>(*shift, kShiftTexts);
        }
        if (const json* hashVersion = member(*config, "hashVersion")) {
            declared.hashVersion = numberOf(*hashVersion);
        }
        configuration = configurationOf(declared);
    }
    const json::array_t& textureEntries = arrayMember(value, "textures");
    textures.reserve(textureEntries.size());
    for (const json& entry : textureEntries) {
        ReplacementTexture texture;
        texture.path = stringMember(entry, "path");
        if (const json* hashes = member(entry, "hashes")) {
            // Read even when "qeld" is present, so an older hash that is not a string raises an
            // error in either case.
            const std::string older = stringMember(*hashes, "qeldv1");
            texture.hashes.qeld = stringMember(*hashes, "qeld", older);
            texture.hashes.rice = stringMember(*hashes, "rice");
        }
        if (const json* operation = member(entry, "operation")) {
            texture.operation = enumOf<ReplacementOperation>(*operation, kOperationTexts);
        }
        if (const json* shift = member(entry, "shift")) {
            texture.shift = enumOf<ReplacementShift>(*shift, kShiftTexts);
        }
        textures.push_back(std::move(texture));
    }
    for (const json& entry : arrayMember(value, "operationFilters")) {
        ReplacementOperationFilter filter;
        filter.wildcard = withSlashes(stringMember(entry, "wildcard"));
        if (const json* operation = member(entry, "operation")) {
            filter.operation = enumOf<ReplacementOperation>(*operation, kOperationTexts);
        }
        operationFilters.push_back(std::move(filter));
    }
    for (const json& entry : arrayMember(value, "shiftFilters")) {
        ReplacementShiftFilter filter;
        filter.wildcard = withSlashes(stringMember(entry, "wildcard"));
        if (const json* shift = member(entry, "shift")) {
            filter.shift = enumOf<ReplacementShift>(*shift, kShiftTexts);
        }
        shiftFilters.push_back(std::move(filter));
    }
    for (const json& entry : arrayMember(value, "extraFiles")) {
        extraFiles.push_back(entry.get<std::string>());
    }
    finishReading();
}

// Throws ReplacementDatabaseParseError for text that is not JSON and ReplacementDatabaseError for
// a NUL byte or a root that is not an object. Wrongly typed members surface as the library's own
// exceptions from the constructor.
ReplacementDatabase ReplacementDatabase::parse(const uint8_t* data, size_t size) {
    if (std::string nul = velkor::json_nul_byte_error({reinterpret_cast<const char*>(data), size}); !nul.empty()) {
        throw ReplacementDatabaseError(nul);
    }
    {
        // Lives in its own scope, so whatever a stopped walk has filled in is destroyed and the
        // second reading starts from nothing.
        ReplacementDatabase database;
        PlainReader reader(database);
        if (PlainText(data, size, reader).walk()) {
            database.finishReading();
            return database;
        }
    }
    json document;
    std::string problem;
    if (!velkor::parse_json_document({reinterpret_cast<const char*>(data), size}, document, problem)) {
        throw ReplacementDatabaseParseError(problem);
    }
    if (!document.is_object()) {
        throw ReplacementDatabaseError(velkor::json_object_expected(document));
    }
    return ReplacementDatabase(document);
}

// Has to come after the configuration is complete, because the version read from the text decides
// the default shift. Once that is settled the version can be raised: a version 1 list without a
// "defaultShift" already holds None.
void ReplacementDatabase::finishReading() {
    rebuildHashIndex();
    configuration.configurationVersion = 3;
}

json ReplacementDatabase::toJson() const {
    json out = json::object();
    // The defaults are written out in full, so a list read as version 1 keeps its "none" shift
    // although it is now marked as version 3.
    out["configuration"] = {
        {"configurationVersion", 3},
        {"autoPath", toString(configuration.autoPath)},
        {"defaultOperation", toString(configuration.defaultOperation)},
        {"defaultShift", toString(configuration.defaultShift)},
        {"hashVersion", configuration.hashVersion},
    };
    // Created explicitly as an array, so that an empty list is written as [] and not as null.
    json texturesJson = json::array();
    for (const ReplacementTexture& texture : textures) {
        // The hash is written under "qeld" even if it was read from "qeldv1".
        json entry = {{"path", texture.path}, {"hashes", {{"qeld", texture.hashes.qeld}, {"rice", texture.hashes.rice}}}};
        if (texture.operation != ReplacementOperation::Auto) {
            entry["operation"] = toString(texture.operation);
        }
        if (texture.shift != ReplacementShift::Auto) {
            entry["shift"] = toString(texture.shift);
        }
        texturesJson.push_back(std::move(entry));
    }
    out["textures"] = std::move(texturesJson);
    json operationsJson = json::array();
    for (const ReplacementOperationFilter& filter : operationFilters) {
        operationsJson.push_back({{"wildcard", filter.wildcard}, {"operation", toString(filter.operation)}});
    }
    out["operationFilters"] = std::move(operationsJson);
    json shiftsJson = json::array();
    for (const ReplacementShiftFilter& filter : shiftFilters) {
        shiftsJson.push_back({{"wildcard", filter.wildcard}, {"shift", toString(filter.shift)}});
    }
    out["shiftFilters"] = std::move(shiftsJson);
    out["extraFiles"] = extraFiles;
    return out;
}

// Gives 16 lower-case digits with leading zeros, so 0x1f becomes "000000000000001f". The buffer
// has one more byte for the terminating zero.
std::string ReplacementDatabase::hashToString(uint64_t hash) {
    char text[17];
    snprintf(text, sizeof(text), "%016" PRIx64, hash);
    return text;
}

// Reads hexadecimal digits after optional white space and an optional "0x", and stops at the first
// other character. " 0x1Fz" gives 31; empty text or text without leading digits gives 0.
uint64_t ReplacementDatabase::stringToHash(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        i++;
    }
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
    }
    uint64_t value = 0;
    for (; i < text.size(); i++) {
        const char c = text[i];
        uint64_t digit;
        if (c >= '0' && c <= '9') {
            digit = uint64_t(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = uint64_t(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = uint64_t(c - 'A' + 10);
        } else {
            break;
        }
        // Checked before the shift, while the top four bits can still be tested. Sixteen digits
        // always fit; one more significant digit returns the maximum instead of dropping the high
        // bits.
        if (value > (UINT64_MAX >> 4)) {
            return UINT64_MAX;
        }
        value = (value << 4) | digit;
    }
    return value;
}

// Removes one extension at most, in any case: "a.png.DDS" becomes "a.png".
std::string ReplacementDatabase::removeKnownExtension(const std::string& path) {
    if (path.size() >= 4) {
        const std::string tail = asciiLower(path.substr(path.size() - 4));
        if (tail == ".dds" || tail == ".png") {
            return path.substr(0, path.size() - 4);
        }
    }
    return path;
}

// Replaces the record with the same numeric hash in place, so its index stays the same; otherwise
// appends. It relies on hashToIndex matching textures, so after direct changes to the vector the
// index must be rebuilt first.
uint32_t ReplacementDatabase::addTexture(const ReplacementTexture& texture) {
    const uint64_t hash = stringToHash(texture.hashes.qeld);
    auto it = hashToIndex.find(hash);
    if (it != hashToIndex.end()) {
        textures[it->second] = texture;
        return it->second;
    }
    const auto index = uint32_t(textures.size());
    textures.push_back(texture);
    hashToIndex[hash] = index;
    return index;
}

// Returns a copy, or a default record when the hash is unknown.
ReplacementTexture ReplacementDatabase::findTexture(uint64_t hash) const {
    auto it = hashToIndex.find(hash);
    return it != hashToIndex.end() ? textures[it->second] : ReplacementTexture();
}

void ReplacementDatabase::rebuildHashIndex() {
    hashToIndex.clear();
    hashToIndex.reserve(textures.size());
    for (size_t i = 0; i < textures.size(); i++) {
        if (!textures[i].hashes.qeld.empty()) {
            // Keyed by number, so "1F" and "0x1f" are the same texture. Among duplicates the last
            // record wins.
            hashToIndex[stringToHash(textures[i].hashes.qeld)] = uint32_t(i);
        }
    }
}

ReplacementOperation ReplacementDatabase::resolveOperation(const std::string& path,
                                                           ReplacementOperation operation) const {
    if (operation != ReplacementOperation::Auto) {
        return operation;
    }
    ReplacementOperation result = configuration.defaultOperation;
    for (const ReplacementOperationFilter& filter : operationFilters) {
        if (wildcardMatch(path, filter.wildcard)) {
            result = filter.operation;
        }
    }
    return result;
}

// Same precedence as resolveOperation: explicit value, then last matching filter, then default.
ReplacementShift ReplacementDatabase::resolveShift(const std::string& path, ReplacementShift shift) const {
    if (shift != ReplacementShift::Auto) {
        return shift;
    }
    ReplacementShift result = configuration.defaultShift;
    for (const ReplacementShiftFilter& filter : shiftFilters) {
        if (wildcardMatch(path, filter.wildcard)) {
            result = filter.shift;
        }
    }
    return result;
}

// Starts from the declared operation and not from the earlier result, so it can be repeated after
// filters or defaults change. It does not add to the requested paths; only resolvePaths does.
void ReplacementDatabase::resolveOperations(ReplacementLayerMap& layerMap) const {
    for (auto& [hash, entry] : layerMap) {
        entry.operation = resolveOperation(entry.relativePath, entry.declaredOperation);
    }
}

void ReplacementDatabase::resolveShifts(ReplacementLayerMap& layerMap) const {
    for (auto& [hash, entry] : layerMap) {
        entry.shift = resolveShift(entry.relativePath, entry.declaredShift);
    }
}

void ReplacementDatabase::resolvePaths(FileSystem& fileSystem, uint32_t layerIndex, ReplacementLayerMap& layerMap,
                                       std::set<std::string>& requestedPaths,
                                       const std::function<void(const std::string&)>& onRequested) const {
    // Maps the lower-cased key taken from a file name to that file's path, with forward slashes.
    std::unordered_map<std::string, std::string> autoPaths;
    // The files are listed whatever the records hold (a folder that cannot be listed fails the
    // pack), their keys kept only for records without a path.
    const bool keepKeys = std::any_of(textures.begin(), textures.end(),
                                      [](const ReplacementTexture& texture) { return texture.path.empty(); });
    if (configuration.autoPath == ReplacementAutoPath::Qeld || configuration.autoPath == ReplacementAutoPath::Rice) {
        for (FileSystemIterator it = fileSystem.begin(), end = fileSystem.end(); it != end; ++it) {
            if (!keepKeys) {
                continue;
            }
            std::string path = withSlashes(*it);
            // The name after the last "/" with an image extension after its last ".", which is
            // not the name's first character (".png" alone has no extension).
            const size_t slash = path.rfind('/');
            const std::string_view filename =
                std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
            if (filename.size() <= 4 || !isImageExtension(filename.substr(filename.size() - 4))) {
                continue;
            }
            std::string_view key;
            if (configuration.autoPath == ReplacementAutoPath::Qeld) {
                // Ends at the first dot, so "0123abcd.mip.dds" gives "0123abcd".
                key = filename.substr(0, filename.find('.'));
            } else {
                const size_t hashMark = filename.find('#');
                const size_t underscore = filename.rfind('_');
                // Both marks are needed, with the underscore after the "#"; otherwise the length
                // computed below would wrap around.
                if (hashMark == std::string::npos || underscore == std::string::npos || underscore <= hashMark) {
                    continue;
                }
                // Taken between the first "#" and the last "_": "GAME#1A2B3C4D#0#2_all.png" gives
                // "1A2B3C4D#0#2", lower-cased below.
                key = filename.substr(hashMark + 1, underscore - hashMark - 1);
            }
            // The key is a view into path, so it must be copied before path is moved on the next
            // line. If two files share a key, the one listed later is kept.
            std::string lowerKey = asciiLower(std::string(key));
            autoPaths[std::move(lowerKey)] = std::move(path);
        }
    }

    // The first path registered for a hash stays, including one that was in the map before this
    // call. Duplicate records thus resolve to the first one that finds a file, while the hash
    // index keeps the last.
    auto registerPath = [&](uint64_t hash, const std::string& path, ReplacementOperation operation,
                            ReplacementShift shift) {
        // Only names inside the pack: never an absolute path or one that steps out of the root.
        if (!velkor::zip::isSafeRelativeName(path) || layerMap.count(hash) != 0) {
            return;
        }
        // Holds both the resolved and the declared values; the declared ones are what
        // resolveOperations and resolveShifts start from later.
        ReplacementResolvedPath entry{layerIndex, hash, path, resolveOperation(path, operation), operation,
                                      resolveShift(path, shift), shift};
        // The set makes the callback run once per path even if several hashes share a file. The
        // path is recorded for preloading even when no callback was given.
        if (entry.operation == ReplacementOperation::Preload && requestedPaths.insert(path).second && onRequested) {
            onRequested(path);
        }
        layerMap.emplace(hash, std::move(entry));
    };

    for (const ReplacementTexture& texture : textures) {
        const uint64_t hash = stringToHash(texture.hashes.qeld);
        if (!texture.path.empty()) {
            // The extension in the record is only a hint: it is removed, and each known extension
            // is tried in the order of kImageExtensions. The first file that exists is used.
            const std::string base = removeKnownExtension(withSlashes(texture.path));
            for (const char* extension : kImageExtensions) {
                const std::string canonical = fileSystem.makeCanonical(base + extension);
                if (!canonical.empty() && fileSystem.exists(canonical)) {
                    registerPath(hash, withSlashes(canonical), texture.operation, texture.shift);
                    // The search ends at the first existing file, even if registerPath turned it
                    // down.
                    break;
                }
            }
        } else {
            // The setting chooses only which hash text finds the file; the map entry is still
            // stored under the number of the "qeld" hash.
            const std::string& key =
                configuration.autoPath == ReplacementAutoPath::Qeld ? texture.hashes.qeld : texture.hashes.rice;
            // Compares text, not numbers: the hash as written in the record must equal the
            // lower-cased key, so a "0x" prefix or a dropped leading zero finds no file. A record
            // without a match is skipped silently.
            auto it = autoPaths.find(key);
            if (it != autoPaths.end()) {
                registerPath(hash, it->second, texture.operation, texture.shift);
            }
        }
    }
}

} // namespace QELD
