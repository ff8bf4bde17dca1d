/*
 * Finds the first place in an XMP packet that XML 1.0 does not allow and describes it by line,
 * enclosing name and kind of fault. FirstFault walks the packet by code point or character
 * reference up to a byte offset, from which EnclosingName searches backwards for the attribute or
 * element. Only characters are checked, not markup, so an empty description does not mean that the
 * packet is well-formed.
 */
#include "image/XmpFault.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>

namespace TAVLib {

namespace {

struct Fault {
    size_t at;
    std::string what;
};

// XML 1.0 allows tab, line feed, carriage return and the code points from space on, but for
// surrogates and U+FFFE, U+FFFF.
bool AllowedInXml(uint32_t c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) ||
           (c >= 0x10000 && c <= 0x10ffff);
}

// The length of the UTF-8 sequence at text[at] and its code point, or nothing for a malformed one.
std::optional<std::pair<size_t, uint32_t>> DecodeUtf8(std::string_view text, size_t at)
{
    const auto lead = static_cast<uint8_t>(text[at]);
    // A continuation byte (0x80 to 0xbf) or a byte from 0xf8 up cannot start a sequence and gets
    // length 0.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return std::nullopt;
    // The mask keeps the lead byte's payload: for c3 a9 it is 0x1f, leaving 3, and the next byte
    // adds 0x29 to make 0xe9.
    uint32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xc0) != 0x80)
            return std::nullopt;
        c = c << 6 | (next & 0x3f);
    }
    constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses a code point written longer than necessary, such as c0 80 for 0. Surrogates and
    // values above 0x10ffff pass here and are left to AllowedInXml.
    if (c < kShortest[length])
        return std::nullopt;
    return std::pair(length, c);
}

// The code point of a character reference "&#...;" at text[at], if that is one.
std::optional<std::pair<size_t, uint32_t>> CharacterReference(std::string_view text, size_t at)
{
    if (text.substr(at, 2) != "&#")
        return std::nullopt;
    const size_t end = text.find(';', at);
    if (end == std::string_view::npos || end - at > 12)
        return std::nullopt;
    // The semicolon found is at at + 2 or later, so this read stays inside the text.
    const bool hex = text[at + 2] == 'x';
    uint32_t c = 0;
    for (size_t i = at + 2 + hex; i < end; ++i) {
        const auto d = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(text[i])));
        const int digit = std::isdigit(d) ? d - '0' : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10 : -1;
        // Checking c before it is multiplied keeps it from overflowing. The last digit may still
        // take it past 0x10ffff, which AllowedInXml then refuses.
        if (digit < 0 || c > 0x10ffff)
            return std::nullopt;
        c = c * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    // "&#x1f;" gives a length of 6 and the code point 31.
    return std::pair(end + 1 - at, c);
}

std::optional<Fault> FirstFault(std::string_view packet)
{
    for (size_t at = 0; at < packet.size();) {
        // Tried before decoding because the characters of a reference are themselves allowed and
        // would hide the one it stands for.
        if (const auto reference = CharacterReference(packet, at)) {
            if (!AllowedInXml(reference->second))
                return Fault{at, "the character reference " + std::string(packet.substr(at, reference->first))};
            at += reference->first;
            continue;
        }
        const auto decoded = DecodeUtf8(packet, at);
        if (!decoded)
            return Fault{at, "bytes that are not UTF-8"};
        if (!AllowedInXml(decoded->second))
            return Fault{at, "a control character"};
        at += decoded->first;
    }
    return std::nullopt;
}

bool NameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '_' || c == '-' || c == '.'; }

// The attribute the position is in the value of, else the element whose text it is in.
std::string EnclosingName(std::string_view packet, size_t at)
{
    const size_t open = packet.rfind('<', at);
    if (open == std::string_view::npos)
        return {};
    const size_t close = packet.rfind('>', at);
    if (close != std::string_view::npos && close > open) {
        // In text: the property that opened last, past the items and alternatives of RDF.
        for (size_t tag = open; tag != std::string_view::npos; tag = tag == 0 ? std::string_view::npos : packet.rfind('<', tag - 1)) {
            size_t end = tag + 1;
            while (end < packet.size() && NameCharacter(packet[end]))
                ++end;
            // Closing tags and processing instructions give an empty name, as "/" and "?" are no
            // name characters. From text in <dc:title><rdf:Alt><rdf:li> the search passes both rdf
            // elements and returns dc:title.
            const std::string_view name = packet.substr(tag + 1, end - tag - 1);
            if (!name.empty() && !name.starts_with("rdf:"))
                return std::string(name);
        }
        return {};
    }
    const size_t quote = packet.find_last_of("\"'", at == 0 ? 0 : at - 1);
    // The nearest quote before the position must follow "=" directly and lie within this tag;
    // otherwise no name is given.
    if (quote == std::string_view::npos || quote < open || quote < 1 || packet[quote - 1] != '=')
        return {};
    // Walks back from the "=" to the start of the attribute's name, prefix included.
    size_t start = quote - 1;
    while (start > open && NameCharacter(packet[start - 1]))
        --start;
    return std::string(packet.substr(start, quote - 1 - start));
}

} // namespace

std::string DescribeXmlFault(std::string_view packet)
{
    const std::optional<Fault> fault = FirstFault(packet);
    if (!fault)
        return {};
    const auto before = packet.substr(0, fault->at);
    const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::string name = EnclosingName(packet, fault->at);
    return "line " + std::to_string(line) + (name.empty() ? "" : ", in " + name) + ": " + fault->what;
}

} // namespace TAVLib
