#include "image/IptcCharset.h"

#include "registry/TagsRegistry.h"

#include <algorithm>

namespace TAVLib {

namespace {

constexpr const char* kCharsetKey = "Iptc.Envelope.CharacterSet";
constexpr std::string_view kUtf8Declaration = "\x1B%G";

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Structure only (lead byte, continuation bytes): enough to tell UTF-8 from Latin-1 text.
bool IsUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(lead);
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view text)
{
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

bool IsText(const Exiv2::Iptcdatum& datum) { return datum.typeId() == Exiv2::string && datum.key() != kCharsetKey; }

uint32_t IdOf(const Exiv2::Iptcdatum& datum) { return MakeTagId(TagFamilyIptc, datum.record(), datum.tag()); }

} // namespace

std::map<std::string, uint32_t> DeclareUtf8Iptc(Exiv2::IptcData& data)
{
    std::map<std::string, uint32_t> changed;
    const bool needed =
        std::any_of(data.begin(), data.end(), [](const auto& d) { return IsText(d) && !IsAscii(d.toString()); });
    if (!needed)
        return changed;
    for (Exiv2::Iptcdatum& datum : data) {
        const std::string text = datum.toString();
        if (IsText(datum) && !IsUtf8(text)) {
            datum.setValue(Latin1ToUtf8(text));
            changed.emplace(datum.key(), IdOf(datum));
        }
    }
    const Exiv2::IptcKey charsetKey(kCharsetKey);
    auto charset = data.findKey(charsetKey);
    if (charset != data.end() && charset->toString() == kUtf8Declaration)
        return changed;
    if (charset != data.end())
        charset->setValue(std::string(kUtf8Declaration));
    else
        data.add(charsetKey, std::make_unique<Exiv2::StringValue>(std::string(kUtf8Declaration)).get());
    changed.emplace(kCharsetKey, MakeTagId(TagFamilyIptc, 1, 90));
    return changed;
}

} // namespace TAVLib
