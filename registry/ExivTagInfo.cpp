/*
 * Looks up tag texts in Exiv2's tables by our numbers, and prints one value through the engine.
 * EXIF calls first turn the group number into the engine's group name, then either walk that
 * group's tag list or build an ExifKey. Exiv2 throws on keys it rejects, so its calls sit in try
 * blocks and a failure comes back as an empty text, which callers take as "the engine has none".
 */
#include "registry/ExivTagInfo.h"

#include "core/TavVar.h"
#include "registry/ExifGroups.h"

#include <exiv2/exiv2.hpp>

#include <memory>
#include <vector>

namespace TAVLib {

namespace {

// The engine's static record for the tag; its texts are untranslated and live for the process.
const Exiv2::TagInfo* FindExifTagInfo(int32_t group, int32_t tag)
{
    const char* engineGroup = ExifGroupToEngine(group);
    if (!engineGroup)
        return nullptr;
    try {
        const Exiv2::TagInfo* info = Exiv2::ExifTags::tagList(engineGroup);
        // The engine closes each tag list with a row numbered 0xffff, so that number ends the walk
        // and cannot be looked up itself.
        for (; info && info->tag_ != 0xffff; ++info) {
            if (info->tag_ == tag)
                return info;
        }
    } catch (const std::exception&) {
    }
    return nullptr;
}

// The engine's text pointers may be null, and a std::string must not be built from a null pointer.
std::string Text(const char* text) { return text ? text : ""; }

} // namespace

std::string ExivExifTitle(int32_t group, int32_t tag)
{
    const Exiv2::TagInfo* info = FindExifTagInfo(group, tag);
    return info ? Text(info->title_) : std::string();
}

std::string ExivExifDescription(int32_t group, int32_t tag)
{
    const Exiv2::TagInfo* info = FindExifTagInfo(group, tag);
    return info ? Text(info->desc_) : std::string();
}

std::string ExivIptcName(int32_t record, int32_t dataset)
{
    try {
        // The engine takes the dataset first and the record second, the reverse of our parameter
        // order.
        return Exiv2::IptcDataSets::dataSetName(static_cast<uint16_t>(dataset), static_cast<uint16_t>(record));
    } catch (const std::exception&) {
        return {};
    }
}

std::string ExivIptcTitle(int32_t record, int32_t dataset)
{
    try {
        return Text(Exiv2::IptcDataSets::dataSetTitle(static_cast<uint16_t>(dataset), static_cast<uint16_t>(record)));
    } catch (const std::exception&) {
        return {};
    }
}

std::string ExivIptcDescription(int32_t record, int32_t dataset)
{
    try {
        return Text(Exiv2::IptcDataSets::dataSetDesc(static_cast<uint16_t>(dataset), static_cast<uint16_t>(record)));
    } catch (const std::exception&) {
        return {};
    }
}

std::string ExivExifLabel(int32_t group, int32_t tag)
{
    const char* engineGroup = ExifGroupToEngine(group);
    if (!engineGroup)
        return {};
    try {
        return Exiv2::ExifKey(static_cast<uint16_t>(tag), engineGroup).tagLabel();
    } catch (const std::exception&) {
        return {};
    }
}

std::string ExivIptcLabel(int32_t record, int32_t dataset)
{
    // The engine names a dataset it does not know by its number, and titles it "Unknown dataset".
    const std::string name = ExivIptcName(record, dataset);
    // An exception in ExivIptcName gives the empty name, and an unknown dataset a name such as
    // "0x00fa"; both mean there is no label to show.
    if (name.empty() || name.starts_with("0x"))
        return {};
    return ExivIptcTitle(record, dataset);
}

std::string ExivXmpLabel(std::string_view prefix, std::string_view property)
{
    try {
        return Text(Exiv2::XmpProperties::propertyTitle(Exiv2::XmpKey(std::string(prefix), std::string(property))));
    } catch (const std::exception&) {
        return {};
    }
}

std::string ExivPrintExif(int32_t group, int32_t tag, const CTavVar& value)
{
    const char* engineGroup = ExifGroupToEngine(group);
    int32_t engineType;
    // TypeToEngine fills engineType on success, so it has to come last here and engineType must
    // not be read after a failure.
    if (!engineGroup || value.GetSize() <= 0 || !TypeToEngine(value.GetType(), engineType))
        return {};
    std::vector<Exiv2::byte> raw(static_cast<size_t>(value.GetSize()));
    // The bytes are fetched in little-endian order and read below with the same order; the two
    // must change together.
    if (!value.GetData(raw.data(), static_cast<int32_t>(raw.size()), TavLittleEndian))
        return {};
    try {
        // release() passes ownership on from whichever smart pointer type the engine returns.
        std::unique_ptr<Exiv2::Value> engineValue(Exiv2::Value::create(static_cast<Exiv2::TypeId>(engineType)).release());
        if (engineValue->read(raw.data(), static_cast<long>(raw.size()), Exiv2::littleEndian) != 0)
            return {};
        // The datum clones the value, so engineValue still frees its own copy at the end of the
        // block.
        Exiv2::Exifdatum datum(Exiv2::ExifKey(static_cast<uint16_t>(tag), engineGroup), engineValue.get());
        return datum.print();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace TAVLib
