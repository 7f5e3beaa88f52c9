#pragma once
#include <cstdint>
#include <string>

// Failure codes of the mod system with their fixed texts.
namespace velkor::mods {

enum class ModOpenError : uint32_t {
    Good = 0,
    DoesNotExist = 1,
    NotAFileOrFolder = 2,
    FileError = 3,
    InvalidZip = 4,
    NoManifest = 5,
    FailedToParseManifest = 6,
    InvalidManifestSchema = 7,
    IncorrectManifestFieldType = 8,
    MissingConfigSchemaField = 9,
    IncorrectConfigSchemaType = 10,
    InvalidConfigSchemaDefault = 11,
    InvalidVersionString = 12,
    InvalidMinimumVelkorVersionString = 13,
    InvalidDependencyString = 14,
    MissingManifestField = 15,
    DuplicateMod = 16,
    WrongGame = 17,
    InvalidDisableOptionDependency = 18,
    InvalidHiddenOptionDependency = 19,
    DuplicateEnumStrings = 20,
    Count
};

enum class ModLoadError : uint32_t {
    Good = 0,
    InvalidGame = 1,
    MinimumVelkorVersionNotMet = 2,
    MissingDependency = 3,
    WrongDependencyVersion = 4,
    FailedToLoadCode = 5,
    RomPatchConflict = 6,
    InvalidRomPatch = 7,
    Count
};

enum class CodeModLoadError : uint32_t {
    Good = 0,
    InternalError = 1,
    HasSymsButNoBinary = 2,
    HasBinaryButNoSyms = 3,
    FailedToParseSyms = 4,
    MissingDependencyInManifest = 5,
    FailedToLoadOfflineLibrary = 6,
    FailedToLoadModLibrary = 7,
    FailedToFindNativeExport = 8,
    FailedToRecompile = 9,
    InvalidReferenceSymbol = 10,
    InvalidImport = 11,
    InvalidCallbackEvent = 12,
    InvalidFunctionReplacement = 13,
    HooksUnavailable = 14,
    InvalidHook = 15,
    CannotBeHooked = 16,
    FailedToFindReplacement = 17,
    BaseVelkorConflict = 18,
    ModConflict = 19,
    DuplicateExport = 20,
    OfflineModHooked = 21,
    NoSpecifiedApiVersion = 22,
    UnsupportedApiVersion = 23,
    Count
};

/// The text of an open error; "Unknown mod opening error: <n>" outside the table.
std::string error_to_string(ModOpenError error);
/// The text of a load error; "Unknown mod loading error <n>" outside the table.
std::string error_to_string(ModLoadError error);
/// The text of a code load error.
std::string error_to_string(CodeModLoadError error);

/// An error's text followed by its detail in parentheses, when there is a detail: "Mod is an
/// invalid zip file (not a zip archive)", but "Mod is missing a mod.json".
std::string with_error_detail(const std::string& text, const std::string& detail);

} // namespace velkor::mods
