/*
 * Makes IPTC texts and their declared character set agree on UTF-8. A first pass only looks for a
 * text beyond ASCII and, finding none, leaves the data alone; a second converts texts where
 * needed, and the declaration is then set or added. Each change is noted in the returned map.
 */
#include "image/IptcCharset.h"

#include "core/TavTextUtil.h"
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

// The declaration is left out because its value is an escape sequence, not text to convert.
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
        // Testing validity first keeps UTF-8 from being encoded twice: a lone E9 becomes C3 A9,
        // while an existing C3 A9 stays.
        if (IsText(datum) && !IsValidUtf8(text)) {
            datum.setValue(Latin1ToUtf8(text));
            changed.emplace(datum.key(), IdOf(datum));
        }
    }
    const Exiv2::IptcKey charsetKey(kCharsetKey);
    auto charset = data.findKey(charsetKey);
    // A declaration already in place is not reported as changed, though texts converted above
    // still are.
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
