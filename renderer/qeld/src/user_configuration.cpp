/*
 * Reads, range-checks and writes the renderer settings as JSON, with the fields inside a
 * "configuration" object. Enum fields pass through tables of value and text; numbers and booleans
 * are type-checked while reading. Loading a file picks the file or its backup, parses the text
 * into a fresh set of defaults and then clamps each ranged field, while the stream reader leaves
 * out the clamping. Saving builds the whole text in memory, sets aside an existing file that does
 * not parse, and then writes with a backup. A failed read leaves the caller with defaults, not a
 * partly filled configuration.
 */
#include "qeld/user_configuration.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include <velkor/json_text.h>
#include <velkor/platform/safe_file.h>

namespace QELD {

using nlohmann::json;
using Config = UserConfiguration;

namespace {

// (value, JSON text) in table order; the first entry is the fall-back both ways.
template <typename E, size_t N> using EnumTable = std::array<std::pair<E, const char*>, N>;

// Unknown text reads as D3D12 here, which resolveGraphicsAPI() maps to Vulkan just as it does
// Automatic.
constexpr EnumTable<Config::GraphicsAPI, 4> GraphicsAPITable = {{
    {Config::GraphicsAPI::D3D12, "D3D12"},
    {Config::GraphicsAPI::Vulkan, "Vulkan"},
    {Config::GraphicsAPI::Metal, "Metal"},
    {Config::GraphicsAPI::Automatic, "Automatic"},
}};
constexpr EnumTable<Config::Resolution, 3> ResolutionTable = {{
    {Config::Resolution::Original, "Original"},
    {Config::Resolution::WindowIntegerScale, "WindowIntegerScale"},
    {Config::Resolution::Manual, "Manual"},
}};
constexpr EnumTable<Config::Antialiasing, 4> AntialiasingTable = {{
    {Config::Antialiasing::None, "None"},
    {Config::Antialiasing::MSAA2X, "MSAA2X"},
    {Config::Antialiasing::MSAA4X, "MSAA4X"},
    {Config::Antialiasing::MSAA8X, "MSAA8X"},
}};
constexpr EnumTable<Config::Filtering, 3> FilteringTable = {{
    {Config::Filtering::Nearest, "Nearest"},
    {Config::Filtering::Linear, "Linear"},
    {Config::Filtering::AntiAliasedPixelScaling, "AntiAliasedPixelScaling"},
}};
constexpr EnumTable<Config::AspectRatio, 3> AspectRatioTable = {{
    {Config::AspectRatio::Original, "Original"},
    {Config::AspectRatio::Expand, "Expand"},
    {Config::AspectRatio::Manual, "Manual"},
}};
constexpr EnumTable<Config::Upscale2D, 3> Upscale2DTable = {{
    {Config::Upscale2D::Original, "Original"},
    {Config::Upscale2D::ScaledOnly, "ScaledOnly"},
    {Config::Upscale2D::All, "All"},
}};
constexpr EnumTable<Config::RefreshRate, 3> RefreshRateTable = {{
    {Config::RefreshRate::Original, "Original"},
    {Config::RefreshRate::Display, "Display"},
    {Config::RefreshRate::Manual, "Manual"},
}};
constexpr EnumTable<Config::InternalColorFormat, 3> InternalColorFormatTable = {{
    {Config::InternalColorFormat::Standard, "Standard"},
    {Config::InternalColorFormat::High, "High"},
    {Config::InternalColorFormat::Automatic, "Automatic"},
}};
constexpr EnumTable<Config::HardwareResolve, 3> HardwareResolveTable = {{
    {Config::HardwareResolve::Disabled, "Disabled"},
    {Config::HardwareResolve::Enabled, "Enabled"},
    {Config::HardwareResolve::Automatic, "Automatic"},
}};

// Adding an enum value without a table row stops the build here. Only the counts are compared, not
// which values the rows hold.
static_assert(GraphicsAPITable.size() == size_t(Config::GraphicsAPI::OptionCount));
static_assert(ResolutionTable.size() == size_t(Config::Resolution::OptionCount));
static_assert(AntialiasingTable.size() == size_t(Config::Antialiasing::OptionCount));
static_assert(FilteringTable.size() == size_t(Config::Filtering::OptionCount));
static_assert(AspectRatioTable.size() == size_t(Config::AspectRatio::OptionCount));
static_assert(Upscale2DTable.size() == size_t(Config::Upscale2D::OptionCount));
static_assert(RefreshRateTable.size() == size_t(Config::RefreshRate::OptionCount));
static_assert(InternalColorFormatTable.size() == size_t(Config::InternalColorFormat::OptionCount));
static_assert(HardwareResolveTable.size() == size_t(Config::HardwareResolve::OptionCount));

// The member `key` of `object`, or a discarded value when it is missing; a value that is not
// an object throws the library's type error 306.
json member(const json& object, const char* key) { return object.value(key, json(json::value_t::discarded)); }

// The library converts booleans to numbers; a number field takes only numbers.
[[noreturn]] void throwNotNumber(const json& value) {
    // Uses the library's own exception type and its type error number, so the handler in
    // parseUserConfiguration() catches it together with the errors the library throws.
    throw json::type_error::create(302, std::string("type must be number, but is ") + value.type_name(), &value);
}

// A missing key leaves the field as it was, while a value that matches no row sets it to the first
// one without an error. The match is exact: "MSAA4X" gives four samples, but "msaa4x" or the
// number 4 gives None.
template <typename E, size_t N> void readEnum(const json& object, const char* key, const EnumTable<E, N>& table, E& field) {
    const json value = member(object, key);
    if (value.is_discarded()) {
        return;
    }
    for (const auto& [option, text] : table) {
        // Comparing as JSON values lets a number, null or object simply fail to match, where
        // fetching a string from it would throw.
        if (value == json(text)) {
            field = option;
            return;
        }
    }
    field = table.front().first;
}

// A value with no row, such as OptionCount, is written as the first row's text, so the output
// holds only names that readEnum() knows.
template <typename E, size_t N> const char* enumText(const EnumTable<E, N>& table, E value) {
    for (const auto& [option, text] : table) {
        if (option == value) {
            return text;
        }
    }
    return table.front().second;
}

void readInteger(const json& object, const char* key, int32_t& field) {
    const json value = member(object, key);
    if (value.is_discarded()) {
        return;
    }
    // The unsigned test comes first because is_number_integer() is true for unsigned values as
    // well. Whole numbers keep their low 32 bits: 4294967297 becomes 1 and 3000000000 becomes
    // -1294967296. Written as 3000000000.0, the latter takes the float branch and becomes
    // 2147483647. Range limits are left to validate().
    if (value.is_number_unsigned()) {
        field = int32_t(uint32_t(value.get<uint64_t>()));
    } else if (value.is_number_integer()) {
        field = int32_t(uint32_t(value.get<int64_t>()));
    } else if (value.is_number_float()) {
        // Truncated toward zero; values beyond the 32-bit range saturate instead of being
        // converted with undefined results.
        const double number = std::trunc(value.get<double>());
        // Both bounds are exact in a double, so what reaches the cast below fits in 32 bits.
        // Truncation comes first: -0.9 becomes 0 and 59.9 becomes 59.
        if (number >= 2147483647.0) {
            field = std::numeric_limits<int32_t>::max();
        } else if (number <= -2147483648.0) {
            field = std::numeric_limits<int32_t>::min();
        } else {
            field = int32_t(number);
        }
    } else {
        throwNotNumber(value);
    }
}

void readDouble(const json& object, const char* key, double& field) {
    const json value = member(object, key);
    if (value.is_discarded()) {
        return;
    }
    // Whole numbers are accepted, so 2 reads as 2.0; true or "2" throws.
    if (!value.is_number()) {
        throwNotNumber(value);
    }
    field = value.get<double>();
}

void readBool(const json& object, const char* key, bool& field) {
    const json value = member(object, key);
    if (!value.is_discarded()) {
        // Throws for anything but true or false, so a 1 or "true" here makes the whole document
        // fail rather than this one field.
        field = value.get<bool>();
    }
}

// Compared as integers, since a field may hold a number that names no enumerator. The caller
// passes the highest value to allow, which is the last real option and not OptionCount.
template <typename E> void clampEnum(E& field, E last) {
    if (int32_t(field) < 0) {
        field = E(0);
    } else if (int32_t(field) > int32_t(last)) {
        field = last;
    }
}

void clampInteger(int32_t& field, int32_t low, int32_t high) {
    if (field < low) {
        field = low;
    } else if (field > high) {
        field = high;
    }
}

// Comparisons keep a NaN as it is.
void clampDouble(double& field, double low, double high) {
    if (field > high) {
        field = high;
    } else if (field < low) {
        field = low;
    }
}

} // namespace

// Brings ranged fields to the nearest allowed value and never fails. Running it again changes
// nothing more. Plain booleans need no check, and a new numeric or enum field needs its own line
// here.
void UserConfiguration::validate() {
    const bool wasMetal = graphicsAPI == GraphicsAPI::Metal;
    clampEnum(graphicsAPI, GraphicsAPI::Automatic);
    clampEnum(resolution, Resolution::Manual);
    // Stored as a number but used as a switch: negative values become 0, and anything above zero
    // becomes 1.
    displayBuffering = displayBuffering > 0 ? 1 : 0;
    clampEnum(antialiasing, Antialiasing::MSAA8X);
    clampEnum(aspectRatio, AspectRatio::Manual);
    clampEnum(extAspectRatio, AspectRatio::Manual);
    clampEnum(upscale2D, Upscale2D::All);
    clampDouble(resolutionMultiplier, 0.0, 32.0);
    clampInteger(downsampleMultiplier, 1, 32);
    clampEnum(filtering, Filtering::AntiAliasedPixelScaling);
    clampDouble(aspectTarget, MinAspectTarget, 100.0);
    clampDouble(extAspectTarget, MinAspectTarget, 100.0);
    clampEnum(refreshRate, RefreshRate::Manual);
    clampInteger(refreshRateTarget, 10, 1000);
    clampEnum(internalColorFormat, InternalColorFormat::Automatic);
    clampEnum(hardwareResolve, HardwareResolve::Automatic);
    // Metal is within the enum's range, so clamping lets it through; it is replaced because
    // isGraphicsAPISupported() refuses it.
    if (wasMetal) {
        graphicsAPI = GraphicsAPI::Automatic;
    }
}

uint32_t UserConfiguration::msaaSampleCount() const { return antialiasingSampleCount(antialiasing); }

uint32_t UserConfiguration::antialiasingSampleCount(Antialiasing value) {
    switch (value) {
    case Antialiasing::MSAA2X: return 2;
    case Antialiasing::MSAA4X: return 4;
    case Antialiasing::MSAA8X: return 8;
    // None and any value outside the enum count as one sample, so the result is never zero.
    default: return 1;
    }
}

bool UserConfiguration::isGraphicsAPISupported(GraphicsAPI api) { return api != GraphicsAPI::Metal; }

// Automatic and D3D12 both end up as Vulkan. Metal comes back unchanged, so it has to be replaced
// by validate() beforehand.
UserConfiguration::GraphicsAPI UserConfiguration::resolveGraphicsAPI(GraphicsAPI api) {
    if (api == GraphicsAPI::Automatic || api == GraphicsAPI::D3D12) {
        return GraphicsAPI::Vulkan;
    }
    return api;
}

// Starts from the defaults, so a key that is absent keeps its default and unknown keys are
// ignored. A number or boolean of the wrong type throws out of here, whereas wrong enum text does
// not. Values are not clamped; callers that need them in range run validate() on the result.
UserConfiguration UserConfiguration::readJson(const json& object) {
    UserConfiguration config;
    readEnum(object, "graphicsAPI", GraphicsAPITable, config.graphicsAPI);
    readEnum(object, "resolution", ResolutionTable, config.resolution);
    readInteger(object, "displayBuffering", config.displayBuffering);
    readEnum(object, "antialiasing", AntialiasingTable, config.antialiasing);
    readDouble(object, "resolutionMultiplier", config.resolutionMultiplier);
    readInteger(object, "downsampleMultiplier", config.downsampleMultiplier);
    readEnum(object, "filtering", FilteringTable, config.filtering);
    readEnum(object, "aspectRatio", AspectRatioTable, config.aspectRatio);
    readDouble(object, "aspectTarget", config.aspectTarget);
    readEnum(object, "extAspectRatio", AspectRatioTable, config.extAspectRatio);
    readDouble(object, "extAspectTarget", config.extAspectTarget);
    readEnum(object, "upscale2D", Upscale2DTable, config.upscale2D);
    readBool(object, "threePointFiltering", config.threePointFiltering);
    readEnum(object, "refreshRate", RefreshRateTable, config.refreshRate);
    readInteger(object, "refreshRateTarget", config.refreshRateTarget);
    readEnum(object, "internalColorFormat", InternalColorFormatTable, config.internalColorFormat);
    readEnum(object, "hardwareResolve", HardwareResolveTable, config.hardwareResolve);
    readBool(object, "idleWorkActive", config.idleWorkActive);
    readBool(object, "developerMode", config.developerMode);
    return config;
}

// The keys have to match those in readJson() letter for letter: a key that differs is skipped when
// read back, and the setting silently returns to its default. A new field needs a line in both.
json UserConfiguration::writeJson(const UserConfiguration& config) {
    json object = json::object();
    object["graphicsAPI"] = enumText(GraphicsAPITable, config.graphicsAPI);
    object["resolution"] = enumText(ResolutionTable, config.resolution);
    object["displayBuffering"] = config.displayBuffering;
    object["antialiasing"] = enumText(AntialiasingTable, config.antialiasing);
    object["resolutionMultiplier"] = config.resolutionMultiplier;
    object["downsampleMultiplier"] = config.downsampleMultiplier;
    object["filtering"] = enumText(FilteringTable, config.filtering);
    object["aspectRatio"] = enumText(AspectRatioTable, config.aspectRatio);
    object["aspectTarget"] = config.aspectTarget;
    object["extAspectRatio"] = enumText(AspectRatioTable, config.extAspectRatio);
    object["extAspectTarget"] = config.extAspectTarget;
    object["upscale2D"] = enumText(Upscale2DTable, config.upscale2D);
    object["threePointFiltering"] = config.threePointFiltering;
    object["refreshRate"] = enumText(RefreshRateTable, config.refreshRate);
    object["refreshRateTarget"] = config.refreshRateTarget;
    object["internalColorFormat"] = enumText(InternalColorFormatTable, config.internalColorFormat);
    object["hardwareResolve"] = enumText(HardwareResolveTable, config.hardwareResolve);
    object["idleWorkActive"] = config.idleWorkActive;
    object["developerMode"] = config.developerMode;
    return object;
}

namespace {

// Reads the text of a "qeld.json"; false with the line that says why, and `out` at the defaults.
bool parseUserConfiguration(std::string_view text, UserConfiguration& out, std::string& error) {
    out = UserConfiguration();
    // Checked ahead of parsing so that a NUL byte gets its own message instead of a general syntax
    // error.
    if (std::string nul = velkor::json_nul_byte_error(text); !nul.empty()) {
        error = "qeld.json: " + nul;
        return false;
    }
    json document;
    if (!velkor::parse_json_document(text, document, error)) {
        error = "JSON parsing error: " + error;
        return false;
    }
    try {
        if (!document.is_object()) {
            error = "qeld.json: " + velkor::json_object_expected(document);
            return false;
        }
        // A document without this key, such as {}, succeeds with the defaults. If the key holds
        // something other than an object, the first lookup in readJson() throws and the document
        // is refused.
        const json inner = member(document, "configuration");
        if (!inner.is_discarded()) {
            // Assigned only after every field has been read, so a throw midway leaves no mix of
            // file values and defaults.
            out = UserConfiguration::readJson(inner);
        }
    } catch (const json::exception& e) {
        error = std::string("JSON parsing error: ") + e.what();
        out = UserConfiguration();
        return false;
    }
    return true;
}

// Why the file at `path` would not read as a configuration; empty when it reads or is not there.
std::string unreadableReason(const std::filesystem::path& path) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link counts as there and goes on
    // to be read.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return {};
    }
    std::string text;
    std::string error;
    // Only the success of the parse matters, so the values are dropped. Numbers out of range still
    // count as readable, since nothing is clamped here.
    UserConfiguration ignored;
    if (!velkor::read_text_file(path, kMaxUserConfigurationSize, "renderer configuration", text, error) ||
        !parseUserConfiguration(text, ignored, error)) {
        return error;
    }
    return {};
}

} // namespace

// Parses a stream into the configuration without running validate(), so numbers may be out of
// range. On failure it prints the reason and hands back the defaults.
bool readUserConfiguration(UserConfiguration& out, std::istream& stream) {
    // Read whole first: a failing stream (a folder in the file's place) sets its bad state.
    std::string text;
    char buffer[1 << 14];
    // The last, short read fails the stream but still delivers bytes, which the gcount() test
    // keeps. A text of 20000 bytes arrives as 16384 and then 3616; the read after that delivers
    // none and ends the loop.
    while (stream.read(buffer, sizeof(buffer)) || stream.gcount() > 0) {
        text.append(buffer, size_t(stream.gcount()));
    }
    std::string error;
    // Tests bad() and not fail(), because merely reaching the end also sets the fail bit.
    if (stream.bad()) {
        error = "qeld.json: the file could not be read";
    }
    if (!error.empty() || !parseUserConfiguration(text, out, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        out = UserConfiguration();
        return false;
    }
    return true;
}

bool writeUserConfiguration(const UserConfiguration& config, std::ostream& stream) {
    // The doubled braces make an object with one key; a single pair would make an array of two
    // elements.
    const json document = {{"configuration", UserConfiguration::writeJson(config)}};
    stream << document.dump(4) << '\n';
    // Flushed before the check, so an error in writing out buffered text shows in the result.
    stream.flush();
    return !stream.fail();
}

// Missing means an empty path, or neither the file nor its backup being there. Invalid means the
// chosen file could not be read or parsed; the backup is not tried then. Loaded covers values from
// the backup too, so callers cannot tell the two sources apart.
UserConfigurationFileState loadUserConfigurationFile(const std::filesystem::path& path, UserConfiguration& out) {
    out = UserConfiguration();
    if (path.empty()) {
        return UserConfigurationFileState::Missing;
    }
    // Anything in the file's place, a link or a FIFO too, is the file; its backup is read only
    // when it is gone. A status that cannot be had counts as there, and the read says why.
    const auto present = [](const std::filesystem::path& at) {
        std::error_code error;
        return std::filesystem::symlink_status(at, error).type() != std::filesystem::file_type::not_found;
    };
    std::filesystem::path source = path;
    if (!present(source)) {
        source = velkor::path_with_suffix(path, ".bak");
        if (!present(source)) {
            return UserConfigurationFileState::Missing;
        }
    }
    // Read as the settings files are: a regular file of at most the cap, judged on its size
    // before a byte is read, never waiting on a writer.
    std::string text;
    std::string error;
    const bool read = velkor::read_text_file(source, kMaxUserConfigurationSize, "renderer configuration", text, error) &&
                      parseUserConfiguration(text, out, error);
    // Text can parse and still hold values out of range: a refreshRateTarget of 5000 becomes 1000
    // and the file still counts as loaded.
    out.validate();
    if (!read) {
        fprintf(stderr, "QELD: the configuration \"%s\" is kept as it is and the renderer runs on its defaults: %s.\n",
                source.string().c_str(), error.c_str());
        out = UserConfiguration();
        out.validate();
        return UserConfigurationFileState::Invalid;
    }
    return UserConfigurationFileState::Loaded;
}

// Returns false for an empty path, a folder that cannot be created, or failed serialising or
// writing.
bool saveUserConfigurationFile(const std::filesystem::path& path, const UserConfiguration& config) {
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    // A bare file name has no parent, so there is no folder to create. A folder that already
    // exists is not an error.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            fprintf(stderr, "QELD: unable to create the folder of \"%s\": %s.\n", path.string().c_str(),
                    error.message().c_str());
            return false;
        }
    }
    // Built in memory first, so a failure while serialising leaves the existing file untouched.
    std::ostringstream text;
    if (!writeUserConfiguration(config, text)) {
        return false;
    }
    // A file there that does not read is kept aside: made the backup, it would replace a good one.
    if (const std::string reason = unreadableReason(path); !reason.empty()) {
        // Has to happen before the write below, which makes its backup from the file in place.
        velkor::keep_unreadable_file(path, "Renderer configuration", reason);
    }
    if (!velkor::write_file_with_backup(path, text.str())) {
        fprintf(stderr, "QELD: unable to write the configuration \"%s\".\n", path.string().c_str());
        return false;
    }
    return true;
}

// Writes a file only for Missing. An Invalid file stays as it is for the user to mend, and
// settings loaded from the backup do not recreate the main file here.
UserConfigurationFileState loadOrCreateUserConfigurationFile(const std::filesystem::path& path,
                                                             UserConfiguration& out) {
    const UserConfigurationFileState state = loadUserConfigurationFile(path, out);
    if (state == UserConfigurationFileState::Missing && !path.empty()) {
        // The result is not passed on: the state stays Missing whether or not the file was
        // created, and the defaults in `out` remain in use.
        saveUserConfigurationFile(path, out);
    }
    return state;
}

} // namespace QELD
