#include "parse_util.h"
#include "selector.h"

#include <docui/element.h>
#include <docui/factory.h>
#include <docui/log.h>
#include <docui/style_sheet.h>
#include <docui/property_registry.h>

#include <algorithm>

namespace docui {

namespace {

class StyleSheetParser {
public:
    StyleSheetParser(std::string_view text, const std::string& url) : url_(url) {
        StripComments(text);
        for (size_t i = 0; i < text_.size(); ++i)
            if (text_[i] == '\n') line_starts_.push_back(i + 1);
        if (unterminated_comment_ != std::string::npos) Warn(unterminated_comment_, "unterminated comment");
    }

    std::vector<StyleRule> Parse() {
        size_t pos = 0;
        while (true) {
            while (pos < text_.size() && detail::IsSpace(text_[pos])) ++pos;
            if (pos >= text_.size()) break;
            const size_t rule_start = pos;
            if (text_[pos] == '}') {
                Warn(pos, "unexpected '}'");
                ++pos;
                continue;
            }
            // The prelude runs to the block's '{' (or, for an at-rule without a block, a ';').
            size_t open = pos;
            char quote = 0;
            bool at_rule = text_[pos] == '@';
            while (open < text_.size()) {
                const char c = text_[open];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '{' || c == '}' || (at_rule && c == ';')) {
                    break;
                }
                ++open;
            }
            if (open >= text_.size()) {
                Warn(rule_start, "expected '{' after '" + Excerpt(rule_start, open) + "'");
                break;
            }
            if (text_[open] == '}') {
                Warn(rule_start, "expected '{' before '}'; skipping '" + Excerpt(rule_start, open) + "'");
                pos = open + 1;
                continue;
            }
            if (text_[open] == ';') {
                Warn(rule_start, "at-rules are not supported; skipping '" + Excerpt(rule_start, open) + "'");
                pos = open + 1;
                continue;
            }
            const size_t close = FindBlockEnd(open);
            if (close == std::string::npos) {
                Warn(rule_start, "unterminated block of '" + Excerpt(rule_start, open) + "'; rule skipped");
                break;
            }
            if (at_rule) {
                Warn(rule_start, "at-rules are not supported; skipping '" + Excerpt(rule_start, open) + "'");
            } else {
                ParseRule(rule_start, std::string_view(text_).substr(rule_start, open - rule_start), open + 1,
                          std::string_view(text_).substr(open + 1, close - open - 1));
            }
            pos = close + 1;
        }
        return std::move(rules_);
    }

private:
    void StripComments(std::string_view text) {
        text_.reserve(text.size());
        char quote = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote || c == '\n') quote = 0;
                text_ += c;
            } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
                const size_t end = text.find("*/", i + 2);
                const size_t stop = end == std::string_view::npos ? text.size() : end + 2;
                if (end == std::string_view::npos) unterminated_comment_ = text_.size();
                for (size_t j = i; j < stop; ++j) text_ += text[j] == '\n' ? '\n' : ' ';
                i = stop - 1;
            } else {
                if (c == '"' || c == '\'') quote = c;
                text_ += c;
            }
        }
    }

    // Index of the '}' that closes the block opened at open, or npos.
    size_t FindBlockEnd(size_t open) const {
        int depth = 0;
        char quote = 0;
        for (size_t i = open; i < text_.size(); ++i) {
            const char c = text_[i];
            if (quote) {
                if (c == quote || c == '\n') quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                return i;
            }
        }
        return std::string::npos;
    }

    void ParseRule(size_t prelude_offset, std::string_view prelude, size_t block_offset, std::string_view block) {
        std::vector<Selector> selectors;
        for (std::string_view text : detail::SplitOutside(prelude, ',')) {
            std::string error;
            auto selector = Selector::Parse(text, error);
            if (!selector) {
                Warn(prelude_offset, "invalid selector '" + Shorten(text, 100) + "' (" + error +
                                         "); rule skipped");
                return;
            }
            selectors.push_back(std::move(*selector));
        }
        auto properties = std::make_shared<PropertyDictionary>();
        size_t start = 0;
        int depth = 0, braces = 0;
        char quote = 0;
        for (size_t i = 0; i <= block.size(); ++i) {
            const char c = i < block.size() ? block[i] : ';';
            if (quote) {
                if (c == quote || c == '\n') quote = 0;
                continue;
            }
            if (c == '"' || c == '\'') quote = c;
            else if (c == '(') ++depth;
            else if (c == ')' && depth > 0) --depth;
            else if (c == '{') ++braces;
            else if (c == '}' && braces > 0) --braces;
            else if (c == ';' && depth == 0 && braces == 0) {
                ParseDeclaration(block_offset + start, block.substr(start, i - start), *properties);
                start = i + 1;
            }
        }
        if (properties->empty()) return;
        for (auto& selector : selectors) {
            StyleRule rule;
            rule.selector = selector.GetText();
            rule.specificity = selector.GetSpecificity();
            rule.properties = properties;
            rule.compiled = std::make_shared<const Selector>(std::move(selector));
            rules_.push_back(std::move(rule));
        }
    }

    void ParseDeclaration(size_t offset, std::string_view declaration, PropertyDictionary& properties) {
        size_t lead = 0;
        while (lead < declaration.size() && detail::IsSpace(declaration[lead])) ++lead;
        offset += lead;
        declaration = detail::Trim(declaration);
        if (declaration.empty()) return;
        const size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) {
            Warn(offset, "expected ':' in declaration '" + std::string(declaration) + "'");
            return;
        }
        if (declaration.find('{') != std::string_view::npos) {
            Warn(offset, "unexpected '{' in declaration '" + std::string(declaration) + "'");
            return;
        }
        const std::string_view name = detail::Trim(declaration.substr(0, colon));
        const std::string_view value = detail::Trim(declaration.substr(colon + 1));
        PropertyDictionary parsed;
        std::string error;
        if (!StyleSheetSpecification::ParsePropertyDeclaration(parsed, name, value, &error)) {
            Warn(offset, error + "; declaration skipped");
            return;
        }
        auto source = std::make_shared<PropertySource>(PropertySource{url_, LineOf(offset)});
        for (auto& [id, property] : parsed) {
            property.source = source;
            properties[id] = std::move(property);
        }
    }

    int LineOf(size_t offset) const {
        return static_cast<int>(std::upper_bound(line_starts_.begin(), line_starts_.end(), offset) -
                                line_starts_.begin());
    }

    std::string Excerpt(size_t begin, size_t end) const {
        return Shorten(std::string_view(text_).substr(begin, std::min(end, text_.size()) - begin), 60);
    }

    // s trimmed, cut to at most limit bytes (ending in "...", never inside a UTF-8 sequence).
    static std::string Shorten(std::string_view s, size_t limit) {
        s = detail::Trim(s);
        if (s.size() <= limit) return std::string(s);
        size_t cut = limit - 3;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        return std::string(s.substr(0, cut)) + "...";
    }

    void Warn(size_t offset, const std::string& message) {
        Log::Message(LogType::Warning, url_ + ":" + std::to_string(LineOf(offset)) + ": " + message);
    }

    const std::string& url_;
    std::string text_;
    std::vector<size_t> line_starts_{0};
    std::vector<StyleRule> rules_;
    size_t unterminated_comment_ = std::string::npos;
};

} // namespace

std::shared_ptr<StyleSheetContainer> StyleSheetContainer::Parse(std::string_view text, const std::string& source_url) {
    auto container = std::make_shared<StyleSheetContainer>();
    container->rules_ = StyleSheetParser(text, source_url).Parse();
    return container;
}

void StyleSheetContainer::MergeStyleSheetContainer(const StyleSheetContainer& other) {
    if (&other == this) {
        const std::vector<StyleRule> copy = rules_;
        rules_.insert(rules_.end(), copy.begin(), copy.end());
        return;
    }
    rules_.insert(rules_.end(), other.rules_.begin(), other.rules_.end());
}

std::shared_ptr<StyleSheetContainer> StyleSheetContainer::CombineStyleSheetContainer(
    const StyleSheetContainer& other) const {
    auto combined = std::make_shared<StyleSheetContainer>(*this);
    combined->MergeStyleSheetContainer(other);
    return combined;
}

void StyleSheetContainer::MatchProperties(const Element& element, const Property* out[kNumPropertyIds]) const {
    int best[kNumPropertyIds];
    for (size_t i = 0; i < kNumPropertyIds; ++i) {
        out[i] = nullptr;
        best[i] = -1;
    }
    for (const StyleRule& rule : rules_) {
        if (!rule.Matches(element)) continue;
        for (const auto& [id, property] : *rule.properties) {
            const size_t index = static_cast<size_t>(id);
            if (rule.specificity >= best[index]) {
                best[index] = rule.specificity;
                out[index] = &property;
            }
        }
    }
}

std::shared_ptr<StyleSheetContainer> Factory::InstanceStyleSheetString(std::string_view text,
                                                                       const std::string& source_url) {
    return StyleSheetContainer::Parse(text, source_url);
}

} // namespace docui

namespace docui {
std::shared_ptr<StyleSheetContainer> Factory::InstanceStyleSheetStream(const StreamMemory& stream) {
    return StyleSheetContainer::Parse(stream.GetData(), stream.GetSourceURL());
}
} // namespace docui
