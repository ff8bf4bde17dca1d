/*
 * Scans an XML document once, before it is parsed, and returns the first character or reference
 * that breaks the rules, with its line. Each step consumes a section's start or end marker or one
 * UTF-8 character. Inside a comment, CDATA section or processing instruction '&' is plain text,
 * but the characters are still checked.
 */
#include "exchange/XmlCheck.h"

#include "core/TavTextUtil.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace TAVLib {

namespace {

// Without the leading '&', which the caller has stepped over, but with the ';', so that "&amp"
// alone does not match.
constexpr std::string_view kPredefinedEntities[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};

// Markup whose content is taken literally, with the text that ends it.
struct LiteralSection {
    std::string_view start;
    std::string_view end;
};

constexpr LiteralSection kLiteralSections[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};

bool IsAllowedCharacter(uint32_t c)
{
    // Leaves out the surrogates D800 to DFFF as well as FFFE and FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects one complete sequence of 1 to 4 bytes, as measured by Utf8SequenceLength. For E2 82 AC
// it joins 2, 02 and 2C to 20AC.
uint32_t DecodeUtf8(std::string_view sequence)
{
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(sequence[i])); };
    switch (sequence.size()) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// True for a predefined entity or a character reference to an allowed character at the start of text.
bool IsWellFormedReference(std::string_view text)
{
    for (std::string_view entity : kPredefinedEntities) {
        if (text.starts_with(entity))
            return true;
    }
    if (!text.starts_with('#'))
        return false;
    const bool hex = text.starts_with("#x");
    text.remove_prefix(hex ? 2 : 1);
    const size_t end = text.find(';');
    // Eight digits are enough for 10FFFF, which is 1114111 in decimal, and cannot overflow 32 bits
    // in either base.
    if (end == 0 || end == std::string_view::npos || end > 8)
        return false;
    uint32_t c = 0;
    const auto [last, error] = std::from_chars(text.data(), text.data() + end, c, hex ? 16 : 10);
    // The number must reach right up to the ';', so "#12x;" fails, and "#0;" fails because
    // character 0 is not allowed.
    return error == std::errc() && last == text.data() + end && IsAllowedCharacter(c);
}

const LiteralSection* SectionStartingAt(std::string_view text)
{
    for (const LiteralSection& section : kLiteralSections) {
        if (text.starts_with(section.start))
            return &section;
    }
    return nullptr;
}

std::string AtLine(size_t line, const std::string& problem)
{
    return "line " + std::to_string(line) + ": " + problem;
}

} // namespace

std::string FindXmlCharacterProblem(std::string_view document)
{
    size_t line = 1;
    // Inside a literal section, the one it is.
    const LiteralSection* literal = nullptr;
    for (size_t i = 0; i < document.size();) {
        const std::string_view rest = document.substr(i);
        if (!literal && (literal = SectionStartingAt(rest))) {
            // The whole marker is skipped, so its dashes cannot also serve as the end: "<!-->"
            // leaves the comment open.
            i += literal->start.size();
            continue;
        }
        if (literal && rest.starts_with(literal->end)) {
            i += literal->end.size();
            literal = nullptr;
            continue;
        }
        const size_t length = Utf8SequenceLength(rest);
        if (length == 0)
            return AtLine(line, "not UTF-8 text");
        const uint32_t c = DecodeUtf8(rest.substr(0, length));
        if (!IsAllowedCharacter(c))
            return AtLine(line, FormatText("character U+%04X is not allowed in XML", c));
        if (c == '&' && !literal && !IsWellFormedReference(rest.substr(1)))
            return AtLine(line, "'&' starts no entity or character reference");
        // Markers contain no line feed, so skipping them keeps the count right.
        line += c == '\n';
        i += length;
    }
    // The line given here is the document's last, not the one where the section starts.
    return literal ? AtLine(line, "\"" + std::string(literal->start) + "\" is not closed") : std::string();
}

} // namespace TAVLib
