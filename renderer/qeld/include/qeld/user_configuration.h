#pragma once
// The renderer's persistent user choices ("qeld.json") with JSON conversion and validation.
#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include <nlohmann/json_fwd.hpp>

namespace QELD {

struct UserConfiguration {
    enum class GraphicsAPI : int32_t { D3D12, Vulkan, Metal, Automatic, OptionCount };
    enum class Resolution : int32_t { Original, WindowIntegerScale, Manual, OptionCount };
    enum class Antialiasing : int32_t { None, MSAA2X, MSAA4X, MSAA8X, OptionCount };
    enum class Filtering : int32_t { Nearest, Linear, AntiAliasedPixelScaling, OptionCount };
    enum class AspectRatio : int32_t { Original, Expand, Manual, OptionCount };
    enum class Upscale2D : int32_t { Original, ScaledOnly, All, OptionCount };
    enum class RefreshRate : int32_t { Original, Display, Manual, OptionCount };
    enum class InternalColorFormat : int32_t { Standard, High, Automatic, OptionCount };
    enum class HardwareResolve : int32_t { Disabled, Enabled, Automatic, OptionCount };

    /// 16:9 in single precision, widened.
    static constexpr double DefaultAspectTarget = double(16.0f / 9.0f);
    /// 0.1 in single precision, widened: the smallest aspect target `validate` keeps.
    static constexpr double MinAspectTarget = double(0.1f);

    GraphicsAPI graphicsAPI = GraphicsAPI::Automatic;
    Resolution resolution = Resolution::WindowIntegerScale;
    int32_t displayBuffering = 0;
    Antialiasing antialiasing = Antialiasing::None;
    double resolutionMultiplier = 2.0;
    int32_t downsampleMultiplier = 1;
    Filtering filtering = Filtering::AntiAliasedPixelScaling;
    AspectRatio aspectRatio = AspectRatio::Original;
    double aspectTarget = DefaultAspectTarget;
    AspectRatio extAspectRatio = AspectRatio::Original;
    double extAspectTarget = DefaultAspectTarget;
    Upscale2D upscale2D = Upscale2D::ScaledOnly;
    bool threePointFiltering = true;
    RefreshRate refreshRate = RefreshRate::Original;
    int32_t refreshRateTarget = 60;
    InternalColorFormat internalColorFormat = InternalColorFormat::Automatic;
    HardwareResolve hardwareResolve = HardwareResolve::Automatic;
    bool idleWorkActive = true;
    bool developerMode = false;

    UserConfiguration() = default;

    /// Clamps every field into its range; Metal becomes Automatic. NaN doubles stay NaN.
    void validate();
    /// 2, 4 or 8 for the multisampling choices, 1 otherwise.
    uint32_t msaaSampleCount() const;
    static uint32_t antialiasingSampleCount(Antialiasing antialiasing);
    /// Every API but Metal can be chosen here.
    static bool isGraphicsAPISupported(GraphicsAPI api);
    /// The API that runs for a choice. Only Vulkan runs on this platform, so Automatic and
    /// D3D12 give Vulkan; the stored choice is left as it is.
    static GraphicsAPI resolveGraphicsAPI(GraphicsAPI api);

    /// Reads the inner object (the value of "configuration"); throws the JSON library's
    /// exceptions on a value of the wrong type.
    static UserConfiguration readJson(const nlohmann::json& object);
    static nlohmann::json writeJson(const UserConfiguration& config);

    bool operator==(const UserConfiguration&) const = default;
};

/// The emulation switches of the renderer, not persistent; published whole (five bytes).
struct EmulatorConfiguration {
    bool postBlendNoise = true;
    bool postBlendNoiseNegative = false;
    bool renderToRAM = true;
    bool copyWithGPU = true;
    /// With copy-to-RAM the full sync calls the render hook before the last pass is copied, and
    /// that pass reaches RDRAM through the late-copy check.
    bool renderHookAtFullSync = false;
    bool operator==(const EmulatorConfiguration&) const = default;
};
static_assert(sizeof(EmulatorConfiguration) == 5);

/// The renderer's enhancements, not persistent.
struct EnhancementConfiguration {
    bool reinterpretationFixULS = true;
    /// 0 Console, 1 Skip Buffering, 2 Present Early.
    uint32_t presentationMode = 1;
    bool removeBlackBorders = true;
    bool rectFixLRWithScissor = true;
    bool f3dexForceBranch = false;
    bool s2dexFixBilerpMismatch = true;
    bool s2dexFramebufferFastPath = true;
    bool texturesScaleLOD = false;
    bool operator==(const EnhancementConfiguration&) const = default;
};

/// Parses a whole "qeld.json" stream. On any JSON error prints "JSON parsing error: %s\n",
/// resets `out` to the defaults and returns false.
bool readUserConfiguration(UserConfiguration& out, std::istream& stream);
/// Writes the file layout; false when the stream failed.
bool writeUserConfiguration(const UserConfiguration& config, std::ostream& stream);

enum class UserConfigurationFileState {
    /// Read from the file (or from its ".bak" when the file itself is gone).
    Loaded,
    /// Neither the file nor its backup exists.
    Missing,
    /// The file is there but unreadable, too large or not a valid configuration; it is left
    /// untouched.
    Invalid,
};

/// The largest "qeld.json" that is read, as for the other settings files.
constexpr uint64_t kMaxUserConfigurationSize = uint64_t(16) << 20;

/// Reads and validates the configuration at `path`, or its ".bak" when nothing is at `path`;
/// `out` holds the defaults unless Loaded. A file that is not a regular file, is larger than
/// `kMaxUserConfigurationSize` or does not parse is Invalid, with one line naming it and why
/// ("QELD: the configuration "..." is kept as it is and the renderer runs on its defaults: it is
/// not a regular file."). An empty path is a missing file.
UserConfigurationFileState loadUserConfigurationFile(const std::filesystem::path& path, UserConfiguration& out);
/// Writes the configuration through the safe-file scheme, creating the parent folders; false
/// for an empty path or any failure.
bool saveUserConfigurationFile(const std::filesystem::path& path, const UserConfiguration& config);
/// Start-up load: reads the file, and writes the defaults only when no file exists, so that a
/// file that fails to parse is kept for the user to mend while the renderer runs on defaults.
UserConfigurationFileState loadOrCreateUserConfigurationFile(const std::filesystem::path& path,
                                                             UserConfiguration& out);

} // namespace QELD
