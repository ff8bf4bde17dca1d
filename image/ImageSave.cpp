#include "image/ExivEngine.h"

#include "core/TavVarPlain.h"
#include "image/IptcCharset.h"
#include "image/JpegResources.h"
#include "image/XmpWrite.h"
#include "registry/ExifGroups.h"
#include "registry/TagsRegistry.h"

#include <algorithm>
#include <map>

namespace TAVLib {

namespace {

constexpr uint16_t kGpsGroupFilter = 0x203;

// Exiv2 TypeId numbers of the IPTC kinds.
constexpr int32_t kEngineString = 0x10000;

struct PendingErase {
    std::string key;
    uint32_t id;
    int occurrence;
};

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

// The occurrence-th datum with this key, or end().
template <class Data>
typename Data::iterator FindOccurrence(Data& data, const std::string& key, int occurrence)
{
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it->key() == key && occurrence-- == 0)
            return it;
    }
    return data.end();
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
// each with its tag id.
template <class Data>
std::map<std::string, uint32_t> WriteFamily(const CTavMetadata& metadata, int32_t family, Data& data)
{
    const CTagsRegistryServer& registry = *GetTagRegistry();
    const auto filter = static_cast<uint16_t>(family);
    std::map<std::string, uint32_t> changedKeys;
    std::map<uint32_t, int> occurrences;
    std::vector<PendingErase> erases;
    for (MetadataPosition pos = metadata.GetFirst(filter); pos; metadata.GetNext(pos, filter)) {
        const MetadataEntry& entry = metadata.GetEntry(pos);
        const int occurrence = occurrences[entry.id]++;
        if (entry.status == EntryAsRead)
            continue;
        const std::string key = EngineKey(registry, entry.id);
        if (key.empty())
            continue;
        if (!entry.value) {
            erases.push_back({key, entry.id, occurrence});
            continue;
        }
        const std::unique_ptr<Exiv2::Value> value = EngineValue(family, *entry.value);
        if (!value)
            continue;
        auto datum = FindOccurrence(data, key, occurrence);
        if (datum != data.end() && SameValue(*datum, *value))
            continue;
        if (datum != data.end())
            datum->setValue(value.get());
        else
            AddDatum(data, key, *value);
        changedKeys.emplace(key, entry.id);
    }
    // Later occurrences first, so that erasing one does not shift the others.
    std::sort(erases.begin(), erases.end(), [](const auto& a, const auto& b) { return a.occurrence > b.occurrence; });
    for (const PendingErase& erase : erases) {
        auto datum = FindOccurrence(data, erase.key, erase.occurrence);
        if (datum != data.end()) {
            data.erase(datum);
            changedKeys.emplace(erase.key, erase.id);
        }
    }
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

// What a re-read must find again for each changed key.
template <class Data>
void RecordExpected(const Data& data, const std::map<std::string, uint32_t>& keys,
                    std::vector<TavWrittenDatum>& expected)
{
    for (const auto& [key, id] : keys)
        expected.push_back({key, id, RawTextsOf(data, key)});
}

template <class Data>
bool ReadsBackAsWritten(const Data& data, const TavWrittenDatum& expected)
{
    return RawTextsOf(data, expected.key) == expected.texts;
}

TavResult ResultOfEngineError(int code)
{
    switch (code) {
    case Exiv2::kerWritingImageFormatUnsupported:
        return TAV_E_IMAGE_WRITENOTSUPPORTED;
    case Exiv2::kerTooLargeJpegSegment:
        return TAV_E_METADATA_TOOLARGE;
    default:
        return TAV_E_METADATA_WRITE;
    }
}

// Whether the EXIF data, encoded whole, would overflow a JPEG's APP1 segment. The engine then
// drops its largest tags to make it fit instead of failing, which verification finds.
bool ExifExceedsJpegSegment(Exiv2::Image& image)
{
    constexpr size_t kLargestExifPayload = 65527;
    if (image.mimeType() != "image/jpeg" || image.exifData().empty())
        return false;
    Exiv2::MemIo encoded;
    Exiv2::TiffParser::encode(encoded, nullptr, 0, Exiv2::littleEndian, image.exifData(), Exiv2::IptcData(),
                              Exiv2::XmpData());
    return encoded.size() > kLargestExifPayload;
}

uint32_t PathTagId(const char* path) { return GetTagRegistry()->GetTagId(path); }

} // namespace

void CTavImage::AddGpsDefaults()
{
    if (!m_metadata || !GetTagRegistry() || m_metadata->GetEntryCount(TagFamilyExif) == 0 ||
        m_metadata->GetEntryCount(kGpsGroupFilter) == 0)
        return;
    const uint32_t version = PathTagId("/Exif/Gps/VersionID");
    if (!m_metadata->FindEntry(version)) {
        const uint8_t bytes[] = {2, 2, 0, 0};
        m_metadata->AddEntry(version, CTavVarByte(bytes, 4));
    }
    const uint32_t datum = PathTagId("/Exif/Gps/MapDatum");
    if (!m_metadata->FindEntry(datum))
        m_metadata->AddEntry(datum, CTavVarAscii("WGS-84", 0));
}

void CTavImage::ClearMetadata()
{
    if (!m_metadata || !m_engine)
        return;
    m_engine->image->clearExifData();
    m_engine->image->clearIptcData();
    m_engine->image->clearXmpData();
}

TavResult CTavImage::SaveToMemory(std::vector<uint8_t>& bytes)
{
    if (!m_engine || !GetTagRegistry())
        return TAV_E_IMAGE_NOTOPEN;
    Exiv2::Image& image = *m_engine->image;
    m_engine->written.clear();
    try {
        std::map<std::string, uint32_t> exifKeys, iptcKeys, xmpKeys;
        if (m_metadata) {
            AddGpsDefaults();
            RefreshComputedAperture();
            if (m_metadata->GetEntryCount(TagFamilyExif) > 0) {
                exifKeys = WriteFamily(*m_metadata, TagFamilyExif, image.exifData());
                WriteThumbnail();
            } else {
                image.clearExifData();
            }
            if (m_metadata->GetEntryCount(TagFamilyIptc) > 0) {
                iptcKeys = WriteFamily(*m_metadata, TagFamilyIptc, image.iptcData());
                if (!iptcKeys.empty())
                    iptcKeys.merge(DeclareUtf8Iptc(image.iptcData()));
            } else {
                image.clearIptcData();
            }
            xmpKeys = WriteXmpEntries(*m_metadata, image.xmpData());
        }
        image.writeMetadata();
        RecordExpected(image.exifData(), exifKeys, m_engine->written);
        RecordExpected(image.iptcData(), iptcKeys, m_engine->written);
        RecordExpected(image.xmpData(), xmpKeys, m_engine->written);
        Exiv2::BasicIo& io = image.io();
        io.open();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf out = io.read(static_cast<long>(io.size()));
        io.close();
        bytes.assign(out.pData_, out.pData_ + out.size_);
        // The engine keeps the IPTC of a second Photoshop segment, which other readers find.
        if (image.iptcData().empty())
            RemoveJpegResource(bytes, kIptcResource);
        // A digest of the old IPTC would mark the new one as stale; no digest marks none.
        if (!iptcKeys.empty() || image.iptcData().empty())
            RemoveJpegResource(bytes, kIptcDigestResource);
    } catch (const Exiv2::AnyError& error) {
        return ResultOfEngineError(error.code());
    } catch (const std::exception&) {
        return TAV_E_METADATA_WRITE;
    }
    return S_OK;
}

void CTavImage::WriteThumbnail()
{
    // Nobody looked at the file's thumbnail, so nobody changed it: it stays as it is.
    if (m_pendingThumbnail)
        return;
    Exiv2::ExifThumb thumb(m_engine->image->exifData());
    if (!m_thumbnail) {
        // Only a thumbnail image is dropped: without one the thumbnail directory's tags stay.
        if (!m_keepFileThumbnail && Exiv2::ExifThumbC(m_engine->image->exifData()).copy().size_ > 0)
            thumb.erase();
        return;
    }
    std::vector<uint8_t> jpeg;
    if (!m_thumbnail->GetData(jpeg) || jpeg.empty())
        return;
    // Storing the same bytes again would still rewrite the thumbnail's directory.
    const Exiv2::DataBuf stored = Exiv2::ExifThumbC(m_engine->image->exifData()).copy();
    if (std::equal(jpeg.begin(), jpeg.end(), stored.pData_, stored.pData_ + std::max(stored.size_, 0L)))
        return;
    thumb.setJpegThumbnail(jpeg.data(), static_cast<long>(jpeg.size()));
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

TavResult CTavImage::VerifySaved(std::span<const uint8_t> bytes, std::string* unreadTag) const
{
    if (!m_engine)
        return TAV_E_IMAGE_NOTOPEN;
    try {
        std::unique_ptr<Exiv2::Image> reread(
            Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size())).release());
        if (!reread)
            return TAV_E_METADATA_WRITE;
        reread->readMetadata();
        for (const TavWrittenDatum& expected : m_engine->written) {
            const bool iptc = expected.key.starts_with("Iptc.");
            const bool xmp = expected.key.starts_with("Xmp.");
            if (iptc  ? ReadsBackAsWritten(reread->iptcData(), expected)
                : xmp ? ReadsBackAsWritten(reread->xmpData(), expected)
                      : ReadsBackAsWritten(reread->exifData(), expected))
                continue;
            if (!iptc && !xmp && ExifExceedsJpegSegment(*m_engine->image))
                return TAV_E_METADATA_TOOLARGE;
            if (unreadTag)
                *unreadTag = CTagsRegistryServer::GetNodePath(GetTagRegistry()->FindTagNodeById(expected.id));
            return TAV_E_METADATA_VERIFY;
        }
    } catch (const std::exception&) {
        return TAV_E_METADATA_WRITE;
    }
    return S_OK;
}

} // namespace TAVLib
