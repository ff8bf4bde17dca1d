/*
 * Trims text and turns arbitrary bytes into characters that XML can carry, and back. Writers ask
 * NeedsXmlEscape first and call EscapeForXml only for values that need it, so a reader must know
 * which form it holds before it calls UnescapeFromXml.
 */
#include "exchange/ExchangeText.h"

#include "core/TavTextUtil.h"

#include <cstdint>
#include <cstdio>

namespace TAVLib {

namespace {

bool IsXmlControl(char c)
{
    const auto byte = static_cast<uint8_t>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The length of the character at the start of text when XML carries it as it is, else 0.
size_t XmlCharacterLength(std::string_view text)
{
    if (IsXmlControl(text[0]))
        return 0;
    const size_t length = Utf8SequenceLength(text);
    // U+FFFE and U+FFFF are the bytes EF BF BE and EF BF BF.
    const bool nonCharacter = length == 3 && text.substr(0, 2) == "\xEF\xBF" && static_cast<uint8_t>(text[2]) >= 0xBE;
    return nonCharacter ? 0 : length;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string_view TrimCharacters(std::string_view text, std::string_view characters)
{
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    // For " ab " first is 1 and the last kept index is 2, so the length is 2.
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

bool NeedsXmlEscape(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t length = XmlCharacterLength(text.substr(i));
        // A backslash alone is no reason to escape: "C:\a" is written as it is.
        if (length == 0)
            return true;
        i += length;
    }
    return false;
}

std::string EscapeForXml(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t length = XmlCharacterLength(text.substr(i));
        if (length == 0) {
            // Four characters and the terminating null.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<uint8_t>(text[i]));
            out += escape;
            // Only one byte is consumed, so the scan resumes at the next byte, and U+FFFE comes
            // out as \xEF\xBF\xBE.
            ++i;
        } else {
            out += text[i] == '\\' ? std::string_view("\\\\") : text.substr(i, length);
            i += length;
        }
    }
    return out;
}

bool UnescapeFromXml(std::string_view text, std::string& bytes)
{
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigitValue(text[i + 2]) >= 0 &&
                   HexDigitValue(text[i + 3]) >= 0) {
            // Lower-case digits are accepted too; \x1f gives 1 * 16 + 15 = 31.
            bytes += static_cast<char>(HexDigitValue(text[i + 2]) * 16 + HexDigitValue(text[i + 3]));
            i += 3;
        } else {
            // bytes then holds what was decoded before the bad backslash.
            return false;
        }
    }
    return true;
}

} // namespace TAVLib
