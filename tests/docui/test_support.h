#pragma once
#include <docui/docui.h>

#include <string>
#include <vector>

namespace docui::test {

/// Records the library's messages while it lives.
class LogCapture : public SystemInterface {
public:
    LogCapture() { SetSystemInterface(this); }
    ~LogCapture() override { SetSystemInterface(nullptr); }
    bool LogMessage(LogType type, const std::string& message) override {
        if (type == LogType::Warning || type == LogType::Error) messages.push_back(message);
        return true;
    }
    std::vector<std::string> messages;
};

/// Initialises the library for one test and shuts it down afterwards.
class Library {
public:
    Library() { Initialise(); }
    ~Library() { Shutdown(); }
};

inline std::string Hex(Colourb c) { return Variant(c).Get<std::string>(); }

} // namespace docui::test

#include <optional>
#include <string_view>
#include <unordered_map>

namespace docui::test {

/// A replacement colour parser as the interface installs it: the built-in forms, and a few
/// theme colour names in any letter case.
inline std::optional<Colourb> ThemeColourParser(std::string_view value) {
    static const std::unordered_map<std::string, Colourb> theme = {
        {"text", {0xF2, 0xF2, 0xF2, 0xFF}},     {"primary", {0x1D, 0x5D, 0xE2, 0xFF}},
        {"primaryl", {0xA7, 0xBF, 0xF1, 0xFF}}, {"danger", {0xFF, 0x35, 0x1F, 0xFF}},
        {"white", {0xFF, 0xFF, 0xFF, 0xFF}},    {"modaloverlay", {0x02, 0x07, 0x12, 0xE5}}};
    if (!value.empty() && value[0] != '#' && value.substr(0, 3) != "rgb") {
        std::string lower(value);
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (auto it = theme.find(lower); it != theme.end()) return it->second;
    }
    return StyleSheetSpecification::ParseBuiltinColour(value);
}

} // namespace docui::test
