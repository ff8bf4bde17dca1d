/*
 * Carries changed XMP entries from the metadata container into Exiv2's XMP data and reports which
 * properties really changed. WriteXmpEntries walks the entries, turns each tag id into an engine
 * key and hands both to WriteEntry, which splits the value into items, picks the form of the
 * property and builds an engine value from them. The data is touched only when the new value
 * differs from the stored one, or when an entry without items removes a stored property.
 */
#include "image/XmpWrite.h"

#include "core/TavVarText.h"
#include "registry/TagsRegistry.h"
#include "registry/XmpProperties.h"

namespace TAVLib {

namespace {

constexpr std::string_view kLanguagePrefix = "lang=";
constexpr const char* kDefaultLanguage = "x-default";

std::vector<std::string> ItemsOf(const CTavVar& value)
{
    if (const auto* array = TavCast<CTavVarXmpArray>(&value))
        return array->GetItems();
    // A value without text, or with an empty one, gives no items, which WriteEntry takes as a
    // removal.
    std::string text;
    if (!value.GetText(text, 0) || text.empty())
        return {};
    return {text};
}

Exiv2::TypeId SchemaForm(const Exiv2::XmpData& data, const Exiv2::XmpKey& key)
{
    // Plain text in the file does not settle the form: a dc:subject stored as text still gets the
    // bag of its schema.
    const auto datum = data.findKey(key);
    if (datum != data.end() && datum->typeId() != Exiv2::xmpText)
        return datum->typeId();
    return Exiv2::XmpProperties::propertyType(key);
}

// "lang=fr texte" is the French alternative; any other item is the default one.
std::unique_ptr<Exiv2::Value> LanguageAlternatives(const std::vector<std::string>& items)
{
    auto value = std::make_unique<Exiv2::LangAltValue>();
    for (const std::string& item : items) {
        const size_t space = item.find(' ');
        // The text after the first space is kept whole: "lang=fr bon jour" stores "bon jour" under
        // "fr". Without a space the item is default text, and of several default items the last
        // one stays.
        if (item.starts_with(kLanguagePrefix) && space != std::string::npos)
            value->value_[item.substr(kLanguagePrefix.size(), space - kLanguagePrefix.size())] = item.substr(space + 1);
        else
            value->value_[kDefaultLanguage] = item;
    }
    return value;
}

std::unique_ptr<Exiv2::Value> EngineXmpValue(const std::vector<std::string>& items, Exiv2::TypeId form)
{
    switch (form) {
    case Exiv2::langAlt:
        return LanguageAlternatives(items);
    case Exiv2::xmpBag:
    case Exiv2::xmpSeq:
    case Exiv2::xmpAlt: {
        auto value = std::make_unique<Exiv2::XmpArrayValue>(form);
        // Each read call appends one element, so the items keep their order and an item holding
        // commas stays one element.
        for (const std::string& item : items)
            value->read(item);
        return value;
    }
    default:
        // A simple property: several items only come from a text that held the separator.
        if (items.size() == 1)
            return std::make_unique<Exiv2::XmpTextValue>(items.front());
        return EngineXmpValue(items, Exiv2::xmpBag);
    }
}

bool SameValue(const Exiv2::Xmpdatum& datum, const Exiv2::Value& value)
{
    // The type counts too: a bag of one item and a simple text print the same.
    return datum.typeId() == value.typeId() && datum.toString() == value.toString();
}

// True when the data changed.
bool WriteEntry(const MetadataEntry& entry, const Exiv2::XmpKey& key, Exiv2::XmpData& data)
{
    auto datum = data.findKey(key);
    const std::vector<std::string> items = entry.value ? ItemsOf(*entry.value) : std::vector<std::string>();
    if (items.empty()) {
        if (datum == data.end())
            return false;
        data.erase(datum);
        return true;
    }
    const std::unique_ptr<Exiv2::Value> value = EngineXmpValue(items, SchemaForm(data, key));
    if (datum != data.end() && SameValue(*datum, *value))
        return false;
    if (datum != data.end())
        datum->setValue(value.get());
    else
        data.add(key, value.get());
    return true;
}

} // namespace

std::string XmpEngineKey(uint32_t id)
{
    if (GetFamilyNumber(id) != TagFamilyXmp)
        return {};
    const int32_t space = GetGroupNumber(id);
    const char* prefix = XmpNamespacePrefix(space);
    const char* property = XmpPropertyName(space, static_cast<uint16_t>(GetTagNumber(id)));
    if (!prefix || !property)
        return {};
    return std::string("Xmp.") + prefix + "." + property;
}

std::map<std::string, uint32_t> WriteXmpEntries(const CTavMetadata& metadata, Exiv2::XmpData& data)
{
    std::map<std::string, uint32_t> changedKeys;
    const auto filter = static_cast<uint16_t>(TagFamilyXmp);
    for (MetadataPosition pos = metadata.GetFirst(filter); pos; metadata.GetNext(pos, filter)) {
        const MetadataEntry& entry = metadata.GetEntry(pos);
        const std::string key = entry.status == EntryAsRead ? std::string() : XmpEngineKey(entry.id);
        // The key is empty for an entry still as read and for an id without an engine key.
        if (key.empty() || changedKeys.contains(key))
            continue;
        try {
            if (WriteEntry(entry, Exiv2::XmpKey(key), data))
                changedKeys.emplace(key, entry.id);
        } catch (const EngineError&) {
            // A namespace the engine does not know (it names no prefix for it): the entry is skipped.
        }
    }
    return changedKeys;
}

} // namespace TAVLib
