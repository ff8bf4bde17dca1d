#include "image/TavComposites.h"

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "core/TavVarText.h"
#include "registry/TagsRegistry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace TAVLib {

namespace {

constexpr std::string_view kItemSeparator = "; ";
constexpr std::string_view kLanguagePrefix = "lang=";
constexpr size_t kIptcDateLength = 8;
constexpr size_t kIptcTimeLength = 6;

uint32_t IdOf(const char* path)
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    return path && registry ? registry->GetTagId(path) : 0;
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::vector<std::string> Split(std::string_view text)
{
    std::vector<std::string> items;
    while (!text.empty()) {
        const size_t end = text.find(kItemSeparator);
        items.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + kItemSeparator.size());
    }
    return items;
}

std::string Join(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i > 0 ? std::string(kItemSeparator) : std::string()) + items[i];
    return text;
}

std::string TextOf(const CTavVar& value)
{
    std::string text;
    return value.GetText(text, 0) ? text : std::string();
}

std::string RawOf(const CTavVar& value)
{
    std::string raw(static_cast<size_t>(value.GetSize()), '\0');
    return value.GetData(raw.data(), static_cast<int32_t>(raw.size()), TavLittleEndian) ? raw : std::string();
}

std::string WithoutNul(std::string raw) { return raw.substr(0, raw.find('\0')); }

// Every valued entry of a tag, in order.
std::vector<CTavVarPtr> ValuesOf(const CTavMetadata& metadata, uint32_t id)
{
    std::vector<CTavVarPtr> values;
    for (MetadataPosition p = id ? metadata.FindEntry(id) : MetadataPosition(); p; p = metadata.FindEntry(id, p)) {
        if (const CTavVarPtr& value = metadata.GetEntry(p).value)
            values.push_back(value);
    }
    return values;
}

// "YYYYMMDD" and "HHMMSS..." as "YYYY:MM:DD HH:MM:SS" (midnight without a time).
std::string IptcDateText(const std::string& date, const std::string& time)
{
    if (date.size() < kIptcDateLength)
        return {};
    std::string text = date.substr(0, 4) + ":" + date.substr(4, 2) + ":" + date.substr(6, 2);
    if (time.size() < kIptcTimeLength)
        return text + " 00:00:00";
    return text + " " + time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 2);
}

std::vector<std::string> IptcItems(const CTavMetadata& metadata, const TavMwgComposite& composite)
{
    const std::vector<CTavVarPtr> values = ValuesOf(metadata, IdOf(composite.iptcPath));
    if (composite.kind == TavMwgKind::Date) {
        const std::vector<CTavVarPtr> times = ValuesOf(metadata, IdOf(composite.iptcTimePath));
        if (values.empty())
            return {};
        const std::string text = IptcDateText(RawOf(*values.front()), times.empty() ? "" : RawOf(*times.front()));
        return text.empty() ? std::vector<std::string>() : std::vector<std::string>{text};
    }
    std::vector<std::string> items;
    for (const CTavVarPtr& value : values)
        items.push_back(TextOf(*value));
    if (composite.kind != TavMwgKind::List && items.size() > 1)
        items.resize(1);
    return items;
}

// "2024-06-21T21:14:05+02:00" as "2024:06:21 21:14:05"; a date alone at midnight.
std::string XmpDateText(std::string_view text)
{
    int year, month, day, hour = 0, minute = 0, second = 0;
    const std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) < 3)
        return {};
    char out[32];
    std::snprintf(out, sizeof out, "%04d:%02d:%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return out;
}

std::vector<std::string> XmpItems(const CTavMetadata& metadata, const TavMwgComposite& composite)
{
    const CTavVarPtr value = metadata.GetValue(IdOf(composite.xmpPath));
    if (!value)
        return {};
    std::vector<std::string> items;
    if (const auto* array = TavCast<CTavVarXmpArray>(value.Get())) {
        std::ranges::copy_if(array->GetItems(), std::back_inserter(items),
                             [](const std::string& item) { return !item.starts_with(kLanguagePrefix); });
    } else if (const std::string text = TextOf(*value); !text.empty()) {
        items.push_back(composite.kind == TavMwgKind::Date ? XmpDateText(text) : text);
    }
    if (composite.kind != TavMwgKind::List && items.size() > 1)
        items.resize(1);
    return items;
}

bool Fail(std::string* error, std::string why)
{
    if (error)
        *error = std::move(why);
    return false;
}

bool IsExifDate(std::string_view text)
{
    constexpr std::string_view kPattern = "dddd:dd:dd dd:dd:dd";
    if (text.size() != kPattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (kPattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != kPattern[i])
            return false;
    }
    return true;
}

// The guidelines' stars: 0 (none) to 5, and -1 for a rejected photo.
bool IsRating(std::string_view text)
{
    int stars = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stars);
    return error == std::errc() && end == text.data() + text.size() && stars >= -1 && stars <= 5;
}

} // namespace

bool CheckCompositeItems(const TavMwgComposite& composite, const std::vector<std::string>& items, std::string* error)
{
    if (composite.kind == TavMwgKind::List || items.empty())
        return true;
    if (items.size() > 1)
        return Fail(error, FormatText(Translate("%s takes one text"), composite.name));
    const std::string& item = items.front();
    if (composite.kind == TavMwgKind::Rating && !IsRating(item))
        return Fail(error, Translate("a rating is a whole number from 0 to 5, or -1 for rejected"));
    if (composite.kind == TavMwgKind::Date && !IsExifDate(item))
        return Fail(error, Translate("a date is written YYYY:MM:DD HH:MM:SS"));
    return true;
}

namespace {

// Sets the first items.size() entries of a tag and marks the others for removal.
void SetOccurrences(CTavMetadata& metadata, uint32_t id, const std::vector<std::string>& items)
{
    int32_t index = 0;
    for (const std::string& item : items)
        metadata.SetValueFromTextAt(id, index++, item);
    for (MetadataPosition p = metadata.FindOccurrence(id, index); p; p = metadata.FindEntry(id, p)) {
        MetadataEntry& entry = metadata.GetEntry(p);
        entry.value.Reset();
        entry.status = EntryChanged;
    }
}

void RemoveIfPresent(CTavMetadata& metadata, uint32_t id)
{
    if (id && metadata.FindEntry(id))
        metadata.SetValue(id, {});
}

// "2024:06:21 21:14:05" as the ISO form XMP dates take.
std::string XmpDate(std::string text)
{
    text[4] = text[7] = '-';
    text[10] = 'T';
    return text;
}

void WriteXmp(CTavMetadata& metadata, const TavMwgComposite& composite, std::vector<std::string> items)
{
    const uint32_t id = IdOf(composite.xmpPath);
    const CTagsRegNodeTag* tag = GetTagRegistry()->FindTagNodeById(id);
    if (!tag)
        return;
    if (items.empty()) {
        RemoveIfPresent(metadata, id);
        return;
    }
    if (composite.kind == TavMwgKind::Date)
        items.front() = XmpDate(items.front());
    if (tag->GetType() != TavTypeXmpArray) {
        const auto text = MakeTav<CTavVarXmpText>();
        text->SetText(items.front(), 0);
        metadata.SetValue(id, text);
        return;
    }
    // The other languages of a language alternative stay.
    if (const auto* old = TavCast<CTavVarXmpArray>(metadata.GetValue(id).Get()); old && composite.kind != TavMwgKind::List)
        std::ranges::copy_if(old->GetItems(), std::back_inserter(items),
                             [](const std::string& item) { return item.starts_with(kLanguagePrefix); });
    const auto array = MakeTav<CTavVarXmpArray>();
    array->SetItems(std::move(items));
    metadata.SetValue(id, array);
}

void WriteExif(CTavMetadata& metadata, const TavMwgComposite& composite, const std::vector<std::string>& items)
{
    const uint32_t id = IdOf(composite.exifPath);
    if (!id)
        return;
    // The item's text has whole seconds: an old fraction would be read as part of the new date.
    RemoveIfPresent(metadata, IdOf(composite.exifFractionPath));
    if (items.empty())
        RemoveIfPresent(metadata, id);
    else
        metadata.SetValueFromText(id, Join(items));
}

void WriteIptc(CTavMetadata& metadata, const TavMwgComposite& composite, const std::vector<std::string>& items)
{
    const uint32_t id = IdOf(composite.iptcPath);
    if (!id || metadata.GetEntryCount(TagFamilyIptc) == 0)
        return;
    if (composite.kind != TavMwgKind::Date) {
        SetOccurrences(metadata, id, items);
        return;
    }
    const uint32_t timeId = IdOf(composite.iptcTimePath);
    if (items.empty()) {
        SetOccurrences(metadata, id, {});
        SetOccurrences(metadata, timeId, {});
        return;
    }
    SetOccurrences(metadata, id, {items.front().substr(0, 10)});
    // A time needs its zone, which only a stored time gives.
    if (metadata.FindEntry(timeId))
        metadata.SetValueFromTextAt(timeId, 0, items.front().substr(11));
}

} // namespace

std::vector<std::string> ReadComposite(const CTavMetadata& metadata, const TavMwgComposite& composite)
{
    if (const CTavVarPtr exif = metadata.GetValue(IdOf(composite.exifPath))) {
        // A date's text follows the locale; its raw form is the one the item uses.
        const std::string text = composite.kind == TavMwgKind::Date ? WithoutNul(RawOf(*exif)) : TextOf(*exif);
        if (!IsBlank(text))
            return composite.kind == TavMwgKind::List ? Split(text) : std::vector<std::string>{text};
    }
    std::vector<std::string> items = IptcItems(metadata, composite);
    return items.empty() ? XmpItems(metadata, composite) : items;
}

bool WriteComposite(CTavMetadata& metadata, const TavMwgComposite& composite, const std::vector<std::string>& items,
                    std::string* error)
{
    if (!GetTagRegistry())
        return Fail(error, Translate("no tag registry"));
    if (!CheckCompositeItems(composite, items, error))
        return false;
    WriteExif(metadata, composite, items);
    WriteIptc(metadata, composite, items);
    WriteXmp(metadata, composite, items);
    return true;
}

void FollowExifEdits(CTavMetadata& metadata, const CTavMetadata& edited)
{
    for (const TavMwgComposite& composite : MwgComposites()) {
        const uint32_t id = IdOf(composite.exifPath);
        const MetadataPosition position = id ? edited.FindEntry(id) : MetadataPosition();
        // Dates are left alone: an edit may shift them, which only the merged value shows.
        if (!position || edited.GetEntry(position).status == EntryAsRead || composite.kind == TavMwgKind::Date)
            continue;
        const CTavVarPtr value = metadata.GetValue(id);
        WriteComposite(metadata, composite, value ? CompositeItems(composite, TextOf(*value)) : std::vector<std::string>());
    }
}

std::string CompositeText(const std::vector<std::string>& items) { return Join(items); }

std::vector<std::string> CompositeItems(const TavMwgComposite& composite, std::string_view text)
{
    if (text.empty())
        return {};
    return composite.kind == TavMwgKind::List ? Split(text) : std::vector<std::string>{std::string(text)};
}

} // namespace TAVLib
