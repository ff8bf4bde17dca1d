#include "image/ExivEngine.h"

#include "core/TavVarPlain.h"
#include "image/ImagingKit.h"
#include "image/IptcCharset.h"
#include "image/PhotoshopResources.h"
#include "image/JpegSegments.h"
#include "image/PatchView.h"
#include "image/PictureParts.h"
#include "image/TavComposites.h"
#include "image/TiffStructure.h"
#include "image/XmpWrite.h"
#include "registry/ExifGroups.h"
#include "registry/TagsRegistry.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace TAVLib {

namespace {

constexpr uint16_t kGpsGroupFilter = 0x203;

// Exiv2 TypeId numbers of the IPTC kinds.
constexpr int32_t kEngineString = 0x10000;

// The engine type a value is written as, or false when the family has none for it.
bool EngineTypeFor(int32_t family, const CTavVar& value, int32_t& engineType)
{
    if (family == TagFamilyIptc && value.GetType() == TavTypeAscii) {
        engineType = kEngineString;
        return true;
    }
    if (family == TagFamilyIptc && value.GetType() != TavTypeIptcDate && value.GetType() != TavTypeIptcTime)
        return false;
    return TypeToEngine(value.GetType(), engineType);
}

std::unique_ptr<Exiv2::Value> EngineValue(int32_t family, const CTavVar& value)
{
    int32_t engineType;
    if (!value.IsValid() || !EngineTypeFor(family, value, engineType))
        return {};
    std::vector<Exiv2::byte> raw(static_cast<size_t>(value.GetSize()));
    if (!value.GetData(raw.data(), static_cast<int32_t>(raw.size()), TavLittleEndian))
        return {};
    // EXIF counts the terminating NUL of an ASCII value; IPTC strings have none.
    if (engineType == Exiv2::asciiString)
        raw.push_back(0);
    std::unique_ptr<Exiv2::Value> engineValue(Exiv2::Value::create(static_cast<Exiv2::TypeId>(engineType)).release());
    if (engineValue->read(raw.data(), static_cast<long>(raw.size()), Exiv2::littleEndian) != 0)
        return {};
    return engineValue;
}

// The value in the datum's own type when that differs only in signedness and holds the same
// numbers (a phone's SRATIONAL latitude read as RATIONAL), else the value itself.
std::unique_ptr<Exiv2::Value> InStoredType(std::unique_ptr<Exiv2::Value> value, const Exiv2::Metadatum& stored)
{
    const auto twins = [&](Exiv2::TypeId a, Exiv2::TypeId b) {
        return (value->typeId() == a && stored.typeId() == b) || (value->typeId() == b && stored.typeId() == a);
    };
    if (!twins(Exiv2::unsignedLong, Exiv2::signedLong) && !twins(Exiv2::unsignedRational, Exiv2::signedRational))
        return value;
    std::vector<Exiv2::byte> raw(static_cast<size_t>(value->size()));
    value->copy(raw.data(), Exiv2::littleEndian);
    std::unique_ptr<Exiv2::Value> converted(Exiv2::Value::create(stored.typeId()).release());
    if (converted->read(raw.data(), static_cast<long>(raw.size()), Exiv2::littleEndian) != 0 ||
        converted->toString() != value->toString())
        return value;
    return converted;
}

// Each key's datums in the order of the data, found in one pass: looking every occurrence up by a
// scan of the data made saves of many entries (thousands of keywords) quadratic.
template <class Data>
std::unordered_map<std::string, std::vector<typename Data::iterator>> DatumsByKey(Data& data)
{
    std::unordered_map<std::string, std::vector<typename Data::iterator>> byKey;
    for (auto it = data.begin(); it != data.end(); ++it)
        byKey[it->key()].push_back(it);
    return byKey;
}

// Erases the marked datums in one pass that keeps the others in order.
template <class Data>
void EraseMarked(Data& data, const std::unordered_set<const void*>& marked)
{
    const auto kept = std::remove_if(data.begin(), data.end(), [&](const auto& d) { return marked.count(&d) > 0; });
    for (auto n = std::distance(kept, data.end()); n > 0; --n)
        data.erase(std::prev(data.end()));
}

void AddDatum(Exiv2::ExifData& data, const std::string& key, const Exiv2::Value& value)
{
    data.add(Exiv2::ExifKey(key), &value);
}

void AddDatum(Exiv2::IptcData& data, const std::string& key, const Exiv2::Value& value)
{
    // This engine release takes the value by non-const pointer but only copies it.
    data.add(Exiv2::IptcKey(key), const_cast<Exiv2::Value*>(&value));
}

// The raw bytes in one byte order: texts differ between value classes of the same bytes.
std::string RawText(const Exiv2::Metadatum& datum)
{
    std::string raw(static_cast<size_t>(datum.size()), '\0');
    if (!raw.empty())
        datum.copy(reinterpret_cast<Exiv2::byte*>(raw.data()), Exiv2::littleEndian);
    return raw;
}

// XMP datums have no raw bytes (the engine refuses to copy them): their text stands for them.
std::string RawText(const Exiv2::Xmpdatum& datum) { return datum.toString(); }

std::string RawText(const Exiv2::Value& value)
{
    std::string raw(static_cast<size_t>(value.size()), '\0');
    if (!raw.empty())
        value.copy(reinterpret_cast<Exiv2::byte*>(raw.data()), Exiv2::littleEndian);
    return raw;
}

bool SameValue(const Exiv2::Metadatum& datum, const Exiv2::Value& value)
{
    return datum.typeId() == value.typeId() && RawText(datum) == RawText(value);
}

// The engine key of a tag, or an empty text when the tag is not written back.
std::string EngineKey(const CTagsRegistryServer& registry, uint32_t id)
{
    const int32_t family = GetFamilyNumber(id);
    const int32_t group = GetGroupNumber(id);
    const auto* tag = TavCast<CTagsRegNodeTag>(registry.FindNodeByNumbers({family, group, GetTagNumber(id)}));
    if (!tag || (tag->GetFlags() & (TagReadOnly | TagInternal)))
        return {};
    const auto number = static_cast<uint16_t>(GetTagNumber(id));
    if (family == TagFamilyIptc)
        return Exiv2::IptcKey(number, static_cast<uint16_t>(group)).key();
    const char* engineGroup = ExifGroupToEngine(group);
    return engineGroup ? Exiv2::ExifKey(number, engineGroup).key() : std::string();
}

// Writes the changed entries of one family: the k-th entry of a tag goes to the k-th datum of its
// key, further entries add datums, an emptied entry erases its own datum. Returns the keys it changed,
// each with its tag id. The data is only changed in place until every entry is matched, so that the
// datums found at the start stay where they were found.
template <class Data>
std::map<std::string, uint32_t> WriteFamily(const CTavMetadata& metadata, int32_t family, Data& data,
                                            const std::set<uint32_t>& unheld = {})
{
    const CTagsRegistryServer& registry = *GetTagRegistry();
    const auto filter = static_cast<uint16_t>(family);
    std::map<std::string, uint32_t> changedKeys;
    std::map<uint32_t, size_t> occurrences;
    auto byKey = DatumsByKey(data);
    std::unordered_set<const void*> erased;
    std::vector<std::pair<std::string, std::unique_ptr<Exiv2::Value>>> added;
    for (MetadataPosition pos = metadata.GetFirst(filter); pos; metadata.GetNext(pos, filter)) {
        const MetadataEntry& entry = metadata.GetEntry(pos);
        const size_t occurrence = occurrences[entry.id]++;
        if (entry.status == EntryAsRead || unheld.count(entry.id))
            continue;
        const std::string key = EngineKey(registry, entry.id);
        if (key.empty())
            continue;
        const auto& found = byKey[key];
        const auto datum = occurrence < found.size() ? std::optional(found[occurrence]) : std::nullopt;
        if (!entry.value) {
            if (datum) {
                erased.insert(&**datum);
                changedKeys.emplace(key, entry.id);
            }
            continue;
        }
        std::unique_ptr<Exiv2::Value> value = EngineValue(family, *entry.value);
        if (!value)
            continue;
        if (datum) {
            const auto stored = *datum;
            value = InStoredType(std::move(value), *stored);
            if (SameValue(*stored, *value))
                continue;
            stored->setValue(value.get());
        } else {
            added.emplace_back(key, std::move(value));
        }
        changedKeys.emplace(key, entry.id);
    }
    EraseMarked(data, erased);
    for (const auto& [key, value] : added)
        AddDatum(data, key, *value);
    return changedKeys;
}

// The raw bytes of every datum with the key, in order.
template <class Data>
std::vector<std::string> RawTextsOf(const Data& data, const std::string& key)
{
    std::vector<std::string> texts;
    for (const auto& d : data) {
        if (d.key() == key)
            texts.push_back(RawText(d));
    }
    return texts;
}

// What a re-read must find again for each key the user changed.
template <class Data>
void RecordExpected(const Data& data, const std::map<std::string, uint32_t>& keys, const std::set<uint32_t>& ownValues,
                    std::vector<TavWrittenDatum>& expected)
{
    for (const auto& [key, id] : keys) {
        if (!ownValues.count(id))
            expected.push_back({key, id, RawTextsOf(data, key)});
    }
}

void AddTouched(TavTouchedKeys& touched, const std::map<std::string, uint32_t>& keys)
{
    for (const auto& entry : keys)
        touched.insert(entry.first);
}

template <class Data>
bool ReadsBackAsWritten(const Data& data, const TavWrittenDatum& expected)
{
    return RawTextsOf(data, expected.key) == expected.texts;
}

TavResult ResultOfEngineError(const EngineError& error)
{
    switch (FailureOf(error)) {
    case EngineFailure::WritingUnsupported:
        return TAV_E_IMAGE_WRITENOTSUPPORTED;
    case EngineFailure::TooLargeJpegSegment:
        return TAV_E_METADATA_TOOLARGE;
    default:
        return TAV_E_METADATA_WRITE;
    }
}

// More than the engine's encoding of the EXIF data takes, cheaply. The maker note's own datum holds
// its directory's entries a second time: while the engine knows their layout, it writes the
// entries and not that datum.
long EncodedSizeAtMost(const Exiv2::ExifData& exif)
{
    long size = 0;
    long makerNote = 0;
    bool makerEntries = false;
    int directory = -1;
    for (const Exiv2::Exifdatum& datum : exif) {
        const long bytes = datum.size() + datum.sizeDataArea() + 12;
        size += bytes;
        if (static_cast<int>(datum.ifdId()) != directory) {
            directory = static_cast<int>(datum.ifdId());
            makerEntries = makerEntries || Exiv2::ExifTags::isMakerGroup(datum.groupName());
        }
        if (datum.tag() == kMakerNoteTag && datum.groupName() == "Photo")
            makerNote += bytes;
    }
    return makerEntries ? size - makerNote : size;
}

uint32_t PathTagId(const char* path) { return GetTagRegistry()->GetTagId(path); }

// Whether the EXIF data, encoded whole, would overflow a JPEG's APP1 segment. The engine then makes
// room by dropping its largest values instead of failing, Exiv2 0.28 from its own data as well.
bool ExifExceedsJpegSegment(const Exiv2::Image& image)
{
    constexpr long kSurelyFits = 60000;
    constexpr size_t kLargestExifPayload = 65527;
    if (image.mimeType() != "image/jpeg" || image.exifData().empty() ||
        EncodedSizeAtMost(image.exifData()) < kSurelyFits)
        return false;
    // Encoded from a copy: the encoder may erase directories that a TIFF does not hold.
    Exiv2::ExifData exif = image.exifData();
    Exiv2::IptcData noIptc;
    Exiv2::XmpData noXmp;
    Exiv2::MemIo encoded;
    Exiv2::TiffParser::encode(encoded, nullptr, 0, Exiv2::littleEndian, exif, noIptc, noXmp);
    return encoded.size() > kLargestExifPayload;
}

// Values the save added by itself go again when the EXIF data no longer fits a JPEG segment: the
// engine would otherwise make room by dropping the file's own large values (maker-note previews).
void DropOwnValuesThatOverflow(Exiv2::Image& image, std::map<std::string, uint32_t>& changedKeys,
                               const std::set<uint32_t>& ownValues)
{
    if (ownValues.empty() || !ExifExceedsJpegSegment(image))
        return;
    for (auto changed = changedKeys.begin(); changed != changedKeys.end();) {
        if (!ownValues.count(changed->second)) {
            ++changed;
            continue;
        }
        Exiv2::ExifData& exif = image.exifData();
        for (auto datum = exif.findKey(Exiv2::ExifKey(changed->first)); datum != exif.end();
             datum = exif.findKey(Exiv2::ExifKey(changed->first)))
            exif.erase(datum);
        changed = changedKeys.erase(changed);
    }
}

// Whether the container changes values of the family other than the ones given (those a save adds
// by itself).
bool EditsFamily(const CTavMetadata& metadata, TagFamily family, const std::set<uint32_t>& ownValues = {})
{
    const auto filter = static_cast<uint16_t>(family);
    for (MetadataPosition pos = metadata.GetFirst(filter); pos; metadata.GetNext(pos, filter)) {
        const MetadataEntry& entry = metadata.GetEntry(pos);
        if (entry.status != EntryAsRead && !ownValues.count(entry.id))
            return true;
    }
    return false;
}

// Any edit of a file whose IPTC digest is stale writes the IPTC anew with a digest that matches:
// readers then take the XMP forms, which first take what they read until now. Not while the XMP
// packet cannot be read, as it cannot be brought in line.
bool RefreshesStaleDigest(CTavMetadata& metadata, const std::string& xmpProblem, const std::set<uint32_t>& ownValues)
{
    if (metadata.GetIptcDigest() != TavIptcDigest::Stale || !xmpProblem.empty() ||
        !std::ranges::any_of(std::array{TagFamilyExif, TagFamilyIptc, TagFamilyXmp},
                             [&](TagFamily family) { return EditsFamily(metadata, family, ownValues); }))
        return false;
    ReconcileStaleIptc(metadata);
    return true;
}

// The first datum's key, so that the IPTC is written anew with its digest though no value changed.
void TouchIptc(const Exiv2::IptcData& iptc, std::map<std::string, uint32_t>& iptcKeys)
{
    if (iptc.empty() || !iptcKeys.empty())
        return;
    const Exiv2::Iptcdatum& first = *iptc.begin();
    iptcKeys.emplace(first.key(), MakeTagId(TagFamilyIptc, first.record(), first.tag()));
}

// A picture our decoders read before must still decode: the metadata sits in segments or tags
// a damaged rewrite can shift into the picture's way.
bool DecodesAsWell(std::span<const uint8_t> original, std::span<const uint8_t> saved)
{
    if (DetectImageFormat(saved) == TavImageFormat::Unknown)
        return true;
    CTavBitmap bitmap;
    return DecodeDetected(saved, bitmap) || !DecodeDetected(original, bitmap);
}

// CIFF holds only the few EXIF tags the engine maps onto its records (no computed aperture, no GPS):
// the engine drops the others without a word.
bool HoldsEveryExifTag(const Exiv2::Image& image) { return image.imageType() != Exiv2::ImageType::crw; }

// When nothing edits XMP, the packet goes back as the file had it: the engine's own encoding drops
// a packet it could not parse and items such as an empty default language. Its Photoshop writer
// encodes the data whatever it is told, so there the loss check has the last word.
bool WritesXmpPacket(const Exiv2::Image& image) { return image.imageType() != Exiv2::ImageType::psd; }

// A digest of the old IPTC would mark the new one as stale; no digest marks none.
bool DigestGoesStale(const std::map<std::string, uint32_t>& iptcKeys, const Exiv2::Image& image)
{
    return !iptcKeys.empty() || image.iptcData().empty();
}

// A TIFF keeps its Photoshop resources in one tag; true when the resource was there.
bool RemoveTiffResource(Exiv2::ExifData& exif, uint16_t resource)
{
    const auto tag = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageResources"));
    if (tag == exif.end())
        return false;
    std::vector<uint8_t> blocks(static_cast<size_t>(tag->size()));
    tag->copy(blocks.data(), Exiv2::bigEndian);
    const std::optional<std::vector<uint8_t>> kept = PhotoshopResourcesWithout(blocks, resource);
    if (!kept || kept->size() == blocks.size())
        return false;
    if (kept->empty()) {
        exif.erase(tag);
        return true;
    }
    std::unique_ptr<Exiv2::Value> value(Exiv2::Value::create(tag->typeId()).release());
    value->read(kept->data(), static_cast<long>(kept->size()), Exiv2::bigEndian);
    tag->setValue(value.get());
    return true;
}

// An XMP edit encodes the packet anew, whose other properties the engine may shape differently.
bool EditsXmp(const TavTouchedKeys& touched)
{
    return std::any_of(touched.begin(), touched.end(), [](const std::string& key) { return key.starts_with("Xmp."); });
}

} // namespace

std::vector<uint32_t> CTavImage::AddGpsDefaults()
{
    std::vector<uint32_t> added;
    if (!m_metadata || !GetTagRegistry() || m_metadata->GetEntryCount(TagFamilyExif) == 0 ||
        m_metadata->GetEntryCount(kGpsGroupFilter) == 0)
        return added;
    const uint32_t version = PathTagId("/Exif/Gps/VersionID");
    if (!m_metadata->FindEntry(version)) {
        const uint8_t bytes[] = {2, 2, 0, 0};
        m_metadata->AddEntry(version, CTavVarByte(bytes, 4));
        added.push_back(version);
    }
    const uint32_t datum = PathTagId("/Exif/Gps/MapDatum");
    if (!m_metadata->FindEntry(datum)) {
        m_metadata->AddEntry(datum, CTavVarAscii("WGS-84", 0));
        added.push_back(datum);
    }
    return added;
}

bool CTavImage::HoldsComputedAperture() const
{
    if (!m_computedAperture)
        return false;
    const CTavVarPtr value = m_metadata->GetValue(PathTagId("/Exif/Photo/Aperture"));
    std::string current, computed;
    return value && value->GetText(current, 0) && m_computedAperture->GetText(computed, 0) && current == computed;
}

std::set<uint32_t> CTavImage::AddOwnValues()
{
    std::set<uint32_t> own;
    RefreshComputedAperture();
    if (HoldsComputedAperture())
        own.insert(PathTagId("/Exif/Photo/Aperture"));
    if (HoldsEveryExifTag(*m_engine->image)) {
        for (uint32_t id : AddGpsDefaults())
            own.insert(id);
    }
    return own;
}

void CTavImage::ClearMetadata()
{
    if (!m_metadata || !m_engine)
        return;
    m_engine->KeepOriginal();
    m_engine->cleared = true;
    Exiv2::Image& image = *m_engine->image;
    if (IsTiffBased(image))
        EraseAllButPictureStructure(image.exifData());
    else
        image.clearExifData();
    image.clearIptcData();
    image.clearXmpData();
}

TavResult CTavImage::SaveToMemory(std::vector<uint8_t>& bytes)
{
    std::optional<std::vector<TavTiffChange>> tiffChanges;
    if (const TavResult result = SaveEdits(bytes, tiffChanges); Failed(result) || !tiffChanges)
        return result;
    bytes.assign(m_io.GetData(), m_io.GetData() + m_io.GetSize());
    return PatchTiff(bytes, *tiffChanges) ? S_OK : TAV_E_METADATA_WRITE;
}

TavResult CTavImage::SaveVerifiedInto(const TavFileOps& ops, int fd, std::string* detail)
{
    std::vector<uint8_t> bytes;
    std::optional<std::vector<TavTiffChange>> tiffChanges;
    const TavResult result = SaveEdits(bytes, tiffChanges);
    if (result == TAV_E_XMP_UNREADABLE && detail)
        *detail = GetXmpProblem();
    if (result == TAV_E_IMAGE_WRITENOTSUPPORTED && detail)
        *detail = GetUnwritableReason();
    if (Failed(result))
        return result;
    if (tiffChanges)
        return WritePatchedFile(*tiffChanges, ops, fd, detail);
    const TavResult verified = VerifySaved(bytes, detail);
    return Succeeded(verified) ? WriteAll(ops, fd, bytes) : verified;
}

// The file is copied by writing a copy-on-write view of it, patched, and checked where it was written,
// so that a large TIFF never has to fit in memory.
TavResult CTavImage::WritePatchedFile(std::span<const TavTiffChange> changes, const TavFileOps& ops, int fd,
                                      std::string* detail) const
{
    const std::span<const uint8_t> original(m_io.GetData(), m_io.GetSize());
    CTavPatchView view(m_io.GetDescriptor(), original.size(), TiffPatchGrowthBound(original, changes));
    if (!view.IsMapped() || !PatchTiff(view, changes))
        return TAV_E_METADATA_WRITE;
    const size_t size = view.Bytes().size();
    if (const TavResult result = view.WriteOut(ops, fd); Failed(result))
        return result;
    const CTavFileMapping saved(fd, size);
    if (!saved.IsMapped())
        return TAV_E_METADATA_WRITE;
    const auto offsetIn = [](std::span<const uint8_t> file, std::string_view part) {
        return static_cast<size_t>(reinterpret_cast<const uint8_t*>(part.data()) - file.data());
    };
    const auto samePicture = [&](std::string_view before, std::string_view after) {
        return before.size() == after.size() && SameFileRanges(m_io.GetDescriptor(), offsetIn(original, before), fd,
                                                               offsetIn(saved.Bytes(), after), before.size());
    };
    return VerifySaved(saved.Bytes(), detail, samePicture);
}

TavResult CTavImage::SaveEdits(std::vector<uint8_t>& bytes, std::optional<std::vector<TavTiffChange>>& tiffChanges)
{
    if (!m_engine || !GetTagRegistry())
        return TAV_E_IMAGE_NOTOPEN;
    Exiv2::Image& image = *m_engine->image;
    m_engine->written.clear();
    m_engine->unwritable.clear();
    m_engine->KeepOriginal();
    try {
        std::map<std::string, uint32_t> exifKeys, iptcKeys, xmpKeys;
        std::set<uint32_t> ownValues;
        if (m_metadata) {
            ownValues = AddOwnValues();
            const bool refreshDigest = RefreshesStaleDigest(*m_metadata, m_engine->xmpProblem, ownValues);
            // They go where a save writes EXIF anyway: an IPTC or XMP edit leaves EXIF as it is.
            const std::set<uint32_t> unheld =
                HoldsEveryExifTag(image) && EditsFamily(*m_metadata, TagFamilyExif, ownValues) ? std::set<uint32_t>() : ownValues;
            // A container without EXIF or IPTC entries writes none: what it could not hold is
            // then missing from the result, which the loss check reports.
            if (m_metadata->GetEntryCount(TagFamilyExif) > 0) {
                exifKeys = WriteFamily(*m_metadata, TagFamilyExif, image.exifData(), unheld);
                DropOwnValuesThatOverflow(image, exifKeys, ownValues);
                const bool thumbnailWritten = WriteThumbnail();
                if (thumbnailWritten)
                    m_engine->touched.insert("Exif.Thumbnail.");
                // Refused before the engine can make room by dropping values.
                if ((thumbnailWritten || !exifKeys.empty()) && ExifExceedsJpegSegment(image))
                    return TAV_E_METADATA_TOOLARGE;
            } else {
                image.clearExifData();
            }
            if (m_metadata->GetEntryCount(TagFamilyIptc) > 0) {
                iptcKeys = WriteFamily(*m_metadata, TagFamilyIptc, image.iptcData());
                if (!iptcKeys.empty())
                    iptcKeys.merge(DeclareUtf8Iptc(image.iptcData()));
                if (refreshDigest)
                    TouchIptc(image.iptcData(), iptcKeys);
            } else {
                image.clearIptcData();
            }
            xmpKeys = WriteXmpEntries(*m_metadata, image.xmpData());
            // The engine holds none of the packet's properties: a new packet would hold the edit alone.
            if (!xmpKeys.empty() && !m_engine->xmpProblem.empty())
                return TAV_E_XMP_UNREADABLE;
        }
        // What a re-read must find, taken before the engine writes: it may drop values from its data.
        RecordExpected(image.exifData(), exifKeys, ownValues, m_engine->written);
        RecordExpected(image.iptcData(), iptcKeys, ownValues, m_engine->written);
        RecordExpected(image.xmpData(), xmpKeys, ownValues, m_engine->written);
        AddTouched(m_engine->touched, exifKeys);
        AddTouched(m_engine->touched, iptcKeys);
        AddTouched(m_engine->touched, xmpKeys);
        // A TIFF keeps Photoshop's digest of its IPTC in another tag, which an IPTC edit changes.
        if (!iptcKeys.empty() && IsTiffBased(image))
            m_engine->touched.insert("Exif.Image.ImageResources");
        if (IsTiffBased(image) && (tiffChanges = TiffFileChanges()))
            return S_OK;
        if (std::optional<std::vector<uint8_t>> patched = SaveByPatching()) {
            bytes = std::move(*patched);
            return S_OK;
        }
        if (DigestGoesStale(iptcKeys, image) && IsTiffBased(image) &&
            RemoveTiffResource(image.exifData(), kIptcDigestResource))
            m_engine->touched.insert("Exif.Image.ImageResources");
        // Edited XMP is encoded anew from the data; the flag outlives one save.
        const bool fromPacket = !m_engine->cleared && xmpKeys.empty() && WritesXmpPacket(image);
        image.writeXmpFromPacket(fromPacket);
        {
            const auto xmpToolkit = HoldXmpToolkit(!fromPacket);
            image.writeMetadata();
        }
        Exiv2::BasicIo& io = image.io();
        io.open();
        const Exiv2::byte* saved = io.mmap();
        // Unless the engine rewrote the file's own bytes in place, it now holds the new content on
        // its own, and the file's pages can go before the copy: a save then holds a large file about
        // twice instead of four times.
        const bool rewritten = saved != m_io.GetData();
        if (rewritten)
            m_io.ReleaseResidentPages();
        bytes.assign(saved, saved + io.size());
        io.munmap();
        io.close();
        // The engine's copy goes as soon as ours exists (the check that follows reads the original
        // again), and a later save starts again from the file as it was read.
        if (rewritten) {
            Exiv2::MemIo original(m_io.GetData(), static_cast<long>(m_io.GetSize()));
            io.transfer(original);
        }
        // The engine keeps the IPTC of a second Photoshop segment, which other readers find.
        if (image.iptcData().empty())
            RemoveJpegResource(bytes, kIptcResource);
        if (DigestGoesStale(iptcKeys, image)) {
            RemoveJpegResource(bytes, kIptcDigestResource);
            RemovePsdResource(bytes, kIptcDigestResource);
        }
        if (image.imageType() == Exiv2::ImageType::psd)
            PutPhotoshopBlockFirst(bytes);
    } catch (const EngineError& error) {
        return ResultOfEngineError(error);
    } catch (const std::exception&) {
        return TAV_E_METADATA_WRITE;
    }
    return S_OK;
}

bool CTavImage::WriteThumbnail()
{
    // Nobody looked at the file's thumbnail, so nobody changed it: it stays as it is.
    if (m_pendingThumbnail)
        return false;
    Exiv2::ExifThumb thumb(m_engine->image->exifData());
    if (!m_thumbnail) {
        // Only a thumbnail image is dropped: without one the thumbnail directory's tags stay.
        if (m_keepFileThumbnail || BytesOf(Exiv2::ExifThumbC(m_engine->image->exifData()).copy()).empty())
            return false;
        thumb.erase();
        return true;
    }
    std::vector<uint8_t> jpeg;
    if (!m_thumbnail->GetData(jpeg) || jpeg.empty())
        return false;
    // Storing the same bytes again would still rewrite the thumbnail's directory.
    const Exiv2::DataBuf buffer = Exiv2::ExifThumbC(m_engine->image->exifData()).copy();
    if (std::ranges::equal(jpeg, BytesOf(buffer)))
        return false;
    thumb.setJpegThumbnail(jpeg.data(), static_cast<long>(jpeg.size()));
    return true;
}

TavResult CTavImage::Save(const std::string& path)
{
    CTavStreamFileIo output(path);
    if (const TavResult result = output.Open(TavIoWrite); Failed(result))
        return result;
    std::vector<uint8_t> bytes;
    if (const TavResult result = SaveToMemory(bytes); Failed(result))
        return result;
    return output.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Parsing XMP costs the engine several times what the rest of a JPEG's metadata does. A packet that
// the save carried over byte for byte would parse as before, so the re-read may leave it out.
std::optional<std::vector<uint8_t>> CTavImage::HeadWithoutKeptPacket(std::span<const uint8_t> bytes) const
{
    const std::optional<CTavValueCensus>& original = m_engine->original;
    if (m_engine->cleared || !original || original->XmpPacket().empty() || EditsXmp(m_engine->touched) ||
        m_engine->image->imageType() != Exiv2::ImageType::jpeg)
        return std::nullopt;
    return JpegHeadWithoutXmp(bytes, original->XmpPacket());
}

TavResult CTavImage::VerifySaved(std::span<const uint8_t> bytes, std::string* detail) const
{
    return VerifySaved(bytes, detail, {});
}

TavResult CTavImage::VerifySaved(std::span<const uint8_t> bytes, std::string* detail, const TavSameBlock& samePicture) const
{
    if (!m_engine)
        return TAV_E_IMAGE_NOTOPEN;
    const auto fail = [detail](TavResult result, const std::string& text) {
        if (detail)
            *detail = text;
        return result;
    };
    try {
        const std::optional<std::vector<uint8_t>> head = HeadWithoutKeptPacket(bytes);
        const std::span<const uint8_t> readBack = head ? std::span<const uint8_t>(*head) : bytes;
        std::unique_ptr<Exiv2::Image> reread(
            Exiv2::ImageFactory::open(readBack.data(), static_cast<long>(readBack.size())).release());
        if (!reread)
            return TAV_E_METADATA_WRITE;
        {
            const auto xmpToolkit = HoldXmpToolkit(!head);
            ReadContainerMetadata(*reread, readBack);
        }
        for (const TavWrittenDatum& expected : m_engine->written) {
            const bool iptc = expected.key.starts_with("Iptc.");
            const bool xmp = expected.key.starts_with("Xmp.");
            if (iptc  ? ReadsBackAsWritten(reread->iptcData(), expected)
                : xmp ? ReadsBackAsWritten(reread->xmpData(), expected)
                      : ReadsBackAsWritten(reread->exifData(), expected))
                continue;
            const bool held = iptc || xmp || HoldsEveryExifTag(*m_engine->image);
            return fail(held ? TAV_E_METADATA_VERIFY : TAV_E_METADATA_NOTHELD,
                        CTagsRegistryServer::GetNodePath(GetTagRegistry()->FindTagNodeById(expected.id)));
        }
        const std::span<const uint8_t> original(m_io.GetData(), m_io.GetSize());
        if (const std::string missing = MissingPicture(original, bytes, samePicture); !missing.empty())
            return fail(TAV_E_METADATA_LOSS, missing);
        CTavValueCensus saved = CTavValueCensus::Of(*reread);
        if (head)
            saved.TakeXmpFrom(*m_engine->original);
        if (m_engine->cleared) {
            // Our own count of a CRW's records first: engine releases read different parts of them.
            if (const int records = CountCiffValueRecords(bytes); records > 0)
                return fail(TAV_E_METADATA_REMAINS, std::to_string(records) + " Canon raw records");
            if (const std::string remaining = saved.Remaining(); !remaining.empty())
                return fail(TAV_E_METADATA_REMAINS, remaining);
            if (!DecodesAsWell(original, bytes))
                return fail(TAV_E_METADATA_LOSS, "a picture that decodes");
        } else if (m_engine->original) {
            if (const std::string lost = m_engine->original->LostIn(saved, m_engine->touched, EditsXmp(m_engine->touched)); !lost.empty())
                return fail(TAV_E_METADATA_LOSS, lost);
            if (const std::string lost = LostExifEntries(*m_engine->image, original, bytes, m_engine->touched); !lost.empty())
                return fail(TAV_E_METADATA_LOSS, lost);
        }
    } catch (const std::exception&) {
        return TAV_E_METADATA_WRITE;
    }
    return S_OK;
}

} // namespace TAVLib
