#include "image/ExivEngine.h"

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "core/TavVarDate.h"
#include "core/TavVarPlain.h"
#include "core/TavVarText.h"
#include "image/ImagingKit.h"
#include "image/IptcDigest.h"
#include "image/JxlMetadata.h"
#include "image/XmpFault.h"
#include "registry/ExifGroups.h"
#include "registry/TagsRegistry.h"
#include "registry/XmpProperties.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace TAVLib {

namespace {

// The formats the product reads and writes; the engine knows more (video, GIF, ...).
constexpr EngineImageType kHandledImageTypes[] = {
    Exiv2::ImageType::jpeg, Exiv2::ImageType::crw, Exiv2::ImageType::tiff, Exiv2::ImageType::mrw,
    Exiv2::ImageType::png,  Exiv2::ImageType::cr2, Exiv2::ImageType::raf,  Exiv2::ImageType::orf,
    Exiv2::ImageType::psd,  Exiv2::ImageType::jp2,  Exiv2::ImageType::bmff, Exiv2::ImageType::webp,
};

constexpr uint16_t kUnknownXmpProperty = 0xFFFF;

bool IsHandledImageType(EngineImageType type)
{
    for (EngineImageType handled : kHandledImageTypes) {
        if (type == handled)
            return true;
    }
    return false;
}

uint32_t PathTagId(const char* path)
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    return registry ? registry->GetTagId(path) : 0;
}

// The datum's raw bytes, little-endian, as the value kinds read them.
std::vector<Exiv2::byte> RawBytes(const Exiv2::Metadatum& datum)
{
    std::vector<Exiv2::byte> bytes(static_cast<size_t>(datum.size()));
    if (!bytes.empty())
        datum.copy(bytes.data(), Exiv2::littleEndian);
    return bytes;
}

CTavVarPtr ValueFromRaw(CTavVarPtr value, const std::vector<Exiv2::byte>& bytes, long count)
{
    // The kinds take no null pointer, not even for no bytes (an ASCII datum of count 0).
    static constexpr Exiv2::byte kNoBytes = 0;
    if (!value || !value->SetData(bytes.empty() ? &kNoBytes : bytes.data(), static_cast<int32_t>(bytes.size()),
                                  static_cast<int32_t>(count), TavLittleEndian))
        return {};
    return value;
}

// LONG and SLONG, RATIONAL and SRATIONAL: the same bytes stand for the same numbers in both
// while no 32-bit unit has its top bit set.
bool ReadsAsTwin(int32_t tableType, int32_t storedType, const std::vector<Exiv2::byte>& bytes)
{
    const auto twins = [&](int32_t a, int32_t b) {
        return (tableType == a && storedType == b) || (tableType == b && storedType == a);
    };
    if (!twins(TavTypeLong, TavTypeSLong) && !twins(TavTypeRational, TavTypeSRational))
        return false;
    for (size_t top = 3; top < bytes.size(); top += 4) {
        if (bytes[top] & 0x80)
            return false;
    }
    return true;
}

std::vector<std::string> XmpItems(const Exiv2::Value& value)
{
    std::vector<std::string> items;
    if (value.typeId() == Exiv2::langAlt) {
        // Each language is an item; the per-index text of this kind would repeat the default one.
        for (const auto& [language, text] : static_cast<const Exiv2::LangAltValue&>(value).value_)
            items.push_back(language == "x-default" ? text : "lang=" + language + " " + text);
        return items;
    }
    // A plain text under an array row is one item: its count is that of its characters.
    if (value.typeId() == Exiv2::xmpText)
        return {value.toString()};
    for (size_t i = 0; i < static_cast<size_t>(value.count()); ++i)
        items.push_back(value.toString(i));
    return items;
}

// A packet without properties parses too: the parser is only asked when none came out.
std::string XmpProblemOf(const Exiv2::Image& image)
{
    const std::string& packet = image.xmpPacket();
    if (packet.empty() || !image.xmpData().empty())
        return {};
    const std::string complaint = EngineXmpComplaint(packet);
    if (complaint.empty())
        return {};
    const std::string fault = DescribeXmlFault(packet);
    return fault.empty() ? complaint : fault + " (" + complaint + ")";
}

} // namespace

CTavImage::CTavImage() = default;

CTavImage::~CTavImage()
{
    // The engine reads the mapped bytes, so it goes before the mapping.
    m_engine.reset();
}

TavResult CTavImage::Open(std::string_view path)
{
    InitializeEngine();
    m_engine.reset();
    if (m_io.IsOpen())
        m_io.Close();
    m_io.SetPath(path);
    if (const TavResult result = m_io.Open(TavIoRead); Failed(result))
        return result;
    auto engine = std::make_unique<Engine>();
    try {
        const auto* data = m_io.GetData();
        const long size = static_cast<long>(m_io.GetSize());
        const EngineImageType type = Exiv2::ImageFactory::getType(data, size);
        if (type == Exiv2::ImageType::none)
            return TAV_E_IMAGE_NOTOPEN;
        if (!IsHandledImageType(type))
            return TAV_E_IMAGE_UNKNOWNTYPE;
        engine->image.reset(Exiv2::ImageFactory::open(data, size).release());
    } catch (const std::exception&) {
        return TAV_E_IMAGE_NOTOPEN;
    }
    if (!engine->image)
        return TAV_E_IMAGE_UNKNOWNTYPE;
    m_engine = std::move(engine);
    return S_OK;
}

TavResult CTavImage::Load()
{
    if (!m_io.IsOpen() || !m_engine)
        return TAV_E_IMAGE_NOTOPEN;
    m_metadata = MakeTav<CTavMetadata>();
    AddFileFacts();
    try {
        const auto xmpToolkit = HoldXmpToolkit();
        ReadContainerMetadata(*m_engine->image, {m_io.GetData(), m_io.GetSize()});
    } catch (const std::exception&) {
        return TAV_E_METADATA_READ;
    }
    m_engine->xmpProblem = XmpProblemOf(*m_engine->image);
    try {
        LoadExif();
        LoadIptc();
        LoadXmp();
    } catch (const std::exception&) {
        // A datum the engine cannot convert after a successful parse: what loaded so far stays.
        return TAV_E_METADATA_READ;
    }
    // The composite items read their IPTC or XMP form by these.
    if (m_metadata->GetEntryCount(TagFamilyIptc) > 0)
        m_metadata->SetIptcDigest(IptcDigestOf({m_io.GetData(), m_io.GetSize()}));
    m_metadata->SetXmpProblem(m_engine->xmpProblem);
    return S_OK;
}

std::string CTavImage::GetUnopenedFormat() const
{
    // The one format the engine of no release opens.
    if (m_engine || !m_io.IsOpen() || !IsBareJxlCodestream({m_io.GetData(), m_io.GetSize()}))
        return {};
    return Translate(kBareJxlCodestream);
}

std::string CTavImage::GetXmpProblem() const { return m_engine ? m_engine->xmpProblem : std::string(); }

TavSize CTavImage::GetPictureSize() const
{
    if (!m_engine || !m_engine->image)
        return {0, 0};
    try {
        const auto width = static_cast<int64_t>(m_engine->image->pixelWidth());
        const auto height = static_cast<int64_t>(m_engine->image->pixelHeight());
        if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX)
            return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
    } catch (const std::exception&) {
    }
    return {0, 0};
}

std::string CTavImage::GetUnwritableReason() const { return m_engine ? m_engine->unwritable : std::string(); }

TavResult CTavImage::LoadFileFacts()
{
    // A file that cannot be read (an empty one, one without read access) still has a name, a size
    // and dates worth showing.
    if (!m_io.IsOpen()) {
        if (m_io.GetPath().empty())
            return TAV_E_IMAGE_NOTOPEN;
        if (::access(m_io.GetPath().c_str(), F_OK) != 0)
            return ResultFromErrno(errno);
    }
    m_metadata = MakeTav<CTavMetadata>();
    AddFileFacts();
    return S_OK;
}

void CTavImage::AddFileFacts()
{
    m_metadata->AddEntry(PathTagId("/File/Main/FilePath"), CTavVarAscii(m_io.GetPath(), 0));
    m_metadata->AddEntry(PathTagId("/File/Main/FileName"), CTavVarAscii(m_io.GetFileName(), 0));
    m_metadata->AddEntry(PathTagId("/File/Main/FileLocation"), CTavVarAscii(m_io.GetFileLocation(), 0));
    m_metadata->AddEntry(PathTagId("/File/Main/FileExtension"), CTavVarAscii(m_io.GetFileExtension(), 0));
    // The size is a LONG: a file past 4 GiB (which only gets its facts shown) goes without one
    // rather than with a wrong one.
    if (const uint64_t size = m_io.GetFileSize(); size <= UINT32_MAX)
        m_metadata->AddEntry(PathTagId("/File/Main/FileSize"), CTavVarLong(1, static_cast<uint32_t>(size)));
    m_metadata->AddEntry(PathTagId("/File/Main/DateCreation"), CTavVarSysDateTime(m_io.GetCreationTime()));
    m_metadata->AddEntry(PathTagId("/File/Main/DateLastAccess"), CTavVarSysDateTime(m_io.GetLastAccessTime()));
    m_metadata->AddEntry(PathTagId("/File/Main/DateLastWrite"), CTavVarSysDateTime(m_io.GetLastWriteTime()));
}

void CTavImage::LoadExif()
{
    const Exiv2::ExifData& exif = m_engine->image->exifData();
    if (exif.empty())
        return;
    for (const Exiv2::Exifdatum& datum : exif) {
        const int32_t group = ExifGroupFromEngine(datum.groupName());
        // An empty text is a value (readers list it); other empty datums hold nothing to show.
        if (group == 0 || (datum.size() == 0 && datum.typeId() != Exiv2::asciiString))
            continue;
        const uint32_t id = MakeTagId(TagFamilyExif, static_cast<uint32_t>(group), datum.tag());
        // A datum stored with another type than the table's (SHORT for LONG, a signed or wider
        // maker-note array), or with bytes the table's kind refuses (a comment without a known
        // character code), is read as what it is, so that it shows and its bytes survive a save.
        // One that differs only in signedness, with numbers both types hold, reads as the table's
        // kind (a phone's SRATIONAL latitude); a save writes it back in the stored type.
        const std::vector<Exiv2::byte> bytes = RawBytes(datum);
        CTavVarPtr value = CreateValueForTag(id);
        int32_t code;
        const bool typed = TypeFromEngine(datum.typeId(), code);
        if (typed && value && value->GetType() != code && !ReadsAsTwin(value->GetType(), code, bytes))
            value.Reset();
        value = ValueFromRaw(value, bytes, datum.count());
        if (!value && typed)
            value = ValueFromRaw(CreateValueForType(code), bytes, datum.count());
        if (value)
            m_metadata->AddEntry(id, value).status = EntryAsRead;
    }
    LoadThumbnail();
    AddComputedAperture();
}

void CTavImage::LoadThumbnail()
{
    const Exiv2::ExifThumbC thumb(m_engine->image->exifData());
    const Exiv2::DataBuf buffer = thumb.copy();
    const std::span<const uint8_t> bytes = BytesOf(buffer);
    m_thumbnail.Reset();
    m_keepFileThumbnail = false;
    m_pendingThumbnail.reset();
    if (!bytes.empty())
        m_pendingThumbnail = PendingThumbnail{{bytes.begin(), bytes.end()}, thumb.extension()};
}

void CTavImage::DecodeFileThumbnail() const
{
    const PendingThumbnail pending = std::move(*m_pendingThumbnail);
    m_pendingThumbnail.reset();
    CTavThumbnailPtr thumbnail;
    if (pending.extension.compare(0, 4, ".jpg") == 0)
        thumbnail = MakeTav<CTavThumbnailCompressed>();
    else if (pending.extension.compare(0, 4, ".tif") == 0)
        thumbnail = MakeTav<CTavThumbnailUncompressed>();
    if (thumbnail && thumbnail->SetData(pending.bytes.data(), pending.bytes.size()))
        m_thumbnail = thumbnail;
    else
        m_keepFileThumbnail = true;
}

const CTavThumbnailPtr& CTavImage::GetThumbnail() const
{
    if (m_pendingThumbnail)
        DecodeFileThumbnail();
    return m_thumbnail;
}

void CTavImage::SetThumbnail(const CTavThumbnailPtr& thumbnail)
{
    m_pendingThumbnail.reset();
    m_thumbnail = thumbnail;
    m_keepFileThumbnail = false;
}

namespace {

// Av = 2 log2(F) to one decimal, or nothing for an F-number that is not a finite positive
// unsigned fraction.
CTavVarPtr ComputeAperture(const CTavVarPtr& fNumber)
{
    if (!IsClass(fNumber.Get(), CTavVarRational::ClassInfo))
        return {};
    const auto& rational = static_cast<const CTavVarRational&>(*fNumber);
    if (rational.GetCount() == 0)
        return {};
    const double f = RationalToDouble(rational.GetRational(0));
    if (!std::isfinite(f) || !(f > 0))
        return {};
    const double av = 2 * std::log(f) / std::log(2.0);
    double whole = std::floor(av * 10);
    if (av * 10 - whole > 0.5)
        whole += 1;
    if (whole < 0)
        return {};
    return MakeTav<CTavVarRational>(1, TavRational{static_cast<uint32_t>(whole), 10});
}

} // namespace

void CTavImage::AddComputedAperture()
{
    m_computedAperture.Reset();
    const uint32_t aperture = PathTagId("/Exif/Photo/Aperture");
    if (m_metadata->FindEntry(aperture))
        return;
    if (const CTavVarPtr value = ComputeAperture(m_metadata->GetValue(PathTagId("/Exif/Photo/FNumber")))) {
        m_metadata->AddEntry(aperture, *value);
        m_computedAperture = value;
    }
}

void CTavImage::RefreshComputedAperture()
{
    const uint32_t aperture = PathTagId("/Exif/Photo/Aperture");
    const MetadataPosition position = m_computedAperture ? m_metadata->FindEntry(aperture) : MetadataPosition();
    if (!position)
        return;
    MetadataEntry& entry = m_metadata->GetEntry(position);
    std::string computed, current;
    // A value set since loading is the user's own and stays.
    if (!entry.value || !entry.value->GetText(current, 0) || !m_computedAperture->GetText(computed, 0) ||
        current != computed)
        return;
    m_computedAperture = ComputeAperture(m_metadata->GetValue(PathTagId("/Exif/Photo/FNumber")));
    if (m_computedAperture)
        entry.value = m_computedAperture->Clone();
    else
        m_metadata->RemoveAt(position);
}

void CTavImage::LoadIptc()
{
    const Exiv2::IptcData& iptc = m_engine->image->iptcData();
    // Text is UTF-8 throughout; IPTC text without a declared character set predates it, and
    // text of that kind which is not UTF-8 is Latin-1.
    const bool declared = iptc.findKey(Exiv2::IptcKey("Iptc.Envelope.CharacterSet")) != iptc.end();
    for (const Exiv2::Iptcdatum& datum : iptc) {
        const uint32_t id = MakeTagId(TagFamilyIptc, datum.record(), datum.tag());
        std::vector<Exiv2::byte> bytes = RawBytes(datum);
        long count = datum.count();
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!declared && datum.typeId() == Exiv2::string && !IsValidUtf8(text)) {
            const std::string utf8 = Latin1ToUtf8(text);
            bytes.assign(utf8.begin(), utf8.end());
            count = static_cast<long>(bytes.size());
        }
        if (CTavVarPtr value = ValueFromRaw(CreateValueForTag(id), bytes, count))
            m_metadata->AddEntry(id, value).status = EntryAsRead;
    }
}

void CTavImage::LoadXmp()
{
    const Exiv2::XmpData& xmp = m_engine->image->xmpData();
    CTavXmpNames names;
    std::string namespacePrefix;
    for (const Exiv2::Xmpdatum& datum : xmp) {
        if (datum.groupName() != namespacePrefix) {
            names.Restart();
            namespacePrefix = datum.groupName();
        }
        const int32_t known = XmpNamespaceIndex(datum.groupName());
        const int32_t space = known != 0 ? known : kXmpOtherNamespaces;
        const std::string property = known != 0 ? datum.tagName() : datum.groupName() + ":" + datum.tagName();
        // A property the table does not know gets a number no tag has: number 0 would show and
        // export it under the name of the namespace's first property.
        const uint16_t number = FindXmpPropertyNumber(space, property).value_or(kUnknownXmpProperty);
        const uint32_t id = MakeTagId(TagFamilyXmp, static_cast<uint32_t>(space), number);
        CTavVarPtr value = CreateValueForTag(id);
        if (!value)
            value = MakeTav<CTavVarXmpText>();
        const std::string text = datum.toString();
        if (value->GetType() == TavTypeXmpArray) {
            // The size is that of the item array itself, so that short items ("sea", "sky") load.
            const std::vector<std::string> items = XmpItems(datum.value());
            const auto count = static_cast<int32_t>(items.size());
            value->SetData(items.data(), count * 8, count, TavLittleEndian);
        } else if (!value->SetData(text.data(), static_cast<int32_t>(text.size()), static_cast<int32_t>(text.size()),
                                   TavLittleEndian)) {
            continue;
        }
        MetadataEntry& entry = m_metadata->AddEntry(id, value);
        entry.status = EntryAsRead;
        entry.xmpName = names.Next(property);
    }
}

TavResult CTavImage::DecodeImage(CTavBitmap& bitmap) const
{
    if (!m_io.IsOpen())
        return TAV_E_IMAGE_NOTOPEN;
    return DecodeDetected(std::span<const uint8_t>(m_io.GetData(), m_io.GetSize()), bitmap) ? S_OK
                                                                                              : TAV_E_THUMB_DECODE;
}

CTavImagePtr OpenImage(std::string_view path)
{
    struct stat info;
    if (::stat(std::string(path).c_str(), &info) != 0)
        return {};
    CTavImagePtr image = MakeTav<CTavImage>();
    if (Failed(image->Open(path)))
        return {};
    return image;
}

} // namespace TAVLib
