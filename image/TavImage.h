// One image file: its bytes in memory, its metadata as typed values, its EXIF thumbnail.
#pragma once

#include "core/TavIo.h"
#include "image/PictureParts.h"
#include "image/TavBitmap.h"
#include "image/TavMetadata.h"
#include "image/TavThumbnail.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

using CTavThumbnailPtr = CTavPtr<CTavThumbnail>;
struct TavImportReport;
struct TavFileOps;
struct TavTiffChange;

class CTavImage final : public CTavRefCounted {
    TAV_DECLARE_CLASS(CTavImage, CTavRefCounted)
public:
    CTavImage();
    ~CTavImage() override;

    // Maps the file and lets the engine recognise it; the file itself is never written.
    TavResult Open(std::string_view path);
    // Builds a new container: file facts, then EXIF, IPTC and XMP, and the thumbnail.
    TavResult Load();
    // A container of the file facts alone, for a file that could be read but that the engine does
    // not take (Open failed after reading it); TAV_E_IMAGE_NOTOPEN when it could not be read.
    TavResult LoadFileFacts();
    TavResult DecodeImage(CTavBitmap& bitmap) const;

    const CTavMetadataPtr& GetMetadata() const { return m_metadata; }
    void SetMetadata(const CTavMetadataPtr& metadata) { m_metadata = metadata; }
    // After Open failed on a file of a format we know but whose metadata cannot be read, what that
    // format is and why ("a bare JPEG XL codestream, ..."); empty otherwise.
    std::string GetUnopenedFormat() const;
    // Why the file's XMP packet could not be read ("line 3, in dc:title: ..."), or an empty text; an
    // XMP edit of such a file is refused (TAV_E_XMP_UNREADABLE), other edits keep the packet as it is.
    std::string GetXmpProblem() const;
    // Why the last save could not write the file (TAV_E_IMAGE_WRITENOTSUPPORTED) where the format is
    // written by our own writer ("the XMP item is compressed"); empty when the format is not written.
    std::string GetUnwritableReason() const;
    // Why no edit of this file can be saved, found without trying one: a format that is read only
    // (Canon CR3) or a structure our writer must leave as it is (compressed metadata, a JPEG XL that
    // keeps what rebuilding its original JPEG takes); empty when edits can be saved.
    std::string GetWriteRestriction() const;
    // The picture's size in pixels as the file's own structure gives it, after Load; zeros when it
    // does not.
    TavSize GetPictureSize() const;
    // Decoded when first asked for: most uses of an image never look at its thumbnail.
    const CTavThumbnailPtr& GetThumbnail() const;
    void SetThumbnail(const CTavThumbnailPtr& thumbnail);

    const std::string& GetPath() const { return m_io.GetPath(); }
    std::string GetFileName() const { return m_io.GetFileName(); }
    std::string GetFileLocation() const { return m_io.GetFileLocation(); }
    std::string GetFileExtension() const { return m_io.GetFileExtension(); }
    // The file as it was when opened: a write-back refuses to replace it once it has changed.
    const struct stat& GetOpenedFileStatus() const { return m_io.GetOpenedStatus(); }

    // Writes the image with the container's changes to path (never the open file).
    TavResult Save(const std::string& path);
    // The same, into memory.
    TavResult SaveToMemory(std::vector<uint8_t>& bytes);
    // Reads SaveToMemory's bytes back through the engine: they must parse, and every datum the save
    // changed must read back as written. Otherwise TAV_E_METADATA_VERIFY, with the path of the
    // first tag that did not in detail when it is given, TAV_E_METADATA_NOTHELD (with that path) when
    // the format has no place for the tag, or TAV_E_METADATA_TOOLARGE when the EXIF data lost tags
    // because it did not fit a JPEG segment. The result must also hold the
    // file's picture unchanged and every value the engine read from the file that no save since
    // loading changed, else TAV_E_METADATA_LOSS with what it lacks in detail ("58 XMP properties",
    // "the picture data"). After ClearMetadata it must instead hold no metadata any more
    // (TAV_E_METADATA_REMAINS, with what remains) and still decode.
    TavResult VerifySaved(std::span<const uint8_t> bytes, std::string* detail = nullptr) const;
    // Saves into the empty file open at fd and verifies it there as VerifySaved does, with the reason
    // of a failure in detail: the file need not fit in memory twice.
    TavResult SaveVerifiedInto(const TavFileOps& ops, int fd, std::string* detail);
    // Empties the engine's EXIF, IPTC and XMP data; the next save writes none. The layout of a
    // TIFF-based file's picture directories stays: it is the picture, not metadata.
    void ClearMetadata();
    // Completes GPS data with the version and map datum that readers expect; returns the ids it added.
    std::vector<uint32_t> AddGpsDefaults();

    // Exchange files. Exports replace path atomically (a link in its place is replaced, never
    // written through) and return the write's result; the CSV export lists in flattenedTags the
    // tags whose line breaks it wrote as spaces. Imports apply the file to the container (the image
    // file is written by the caller); a file beyond kMaxExchangeFileSize, or holding a value beyond
    // kMaxExchangeValueSize, is TAV_E_EXCHANGE_TOOLARGE and not parsed; otherwise they succeed
    // whether or not the file could be read, say which in understood, and count the records in report.
    // Without followLinks (a name the caller derived, not one the user gave) a symbolic link in the
    // file's place is refused with the ELOOP code and not read.
    TavResult ExportXml(const std::string& path) const;
    TavResult ImportXml(const std::string& path, bool* understood = nullptr, TavImportReport* report = nullptr,
                        bool followLinks = true);
    TavResult ExportCsv(const std::string& path, std::vector<std::string>* flattenedTags = nullptr) const;
    TavResult ImportCsv(const std::string& path, bool* understood = nullptr, TavImportReport* report = nullptr,
                        bool followLinks = true);

    struct Engine;

private:
    void AddFileFacts();
    void LoadExif();
    void AddComputedAperture();
    // The computed aperture follows an F-number changed since loading, or goes when there is none.
    void RefreshComputedAperture();
    void LoadIptc();
    void LoadXmp();
    void LoadThumbnail();
    void DecodeFileThumbnail() const;
    // Returns whether it changed the file's thumbnail.
    bool WriteThumbnail();
    bool HoldsComputedAperture() const;
    std::optional<std::vector<uint8_t>> HeadWithoutKeptPacket(std::span<const uint8_t> bytes) const;
    // The values a save adds by itself where the format holds them; never the user's.
    std::set<uint32_t> AddOwnValues();
    // The file with every change since loading written into its own structures, everything else
    // byte for byte; nothing when a change has no place there, and the engine's writer must do.
    std::optional<std::vector<uint8_t>> SaveByPatching() const;
    // The same for a TIFF-based file, as changes to its structure, which is the whole file.
    std::optional<std::vector<TavTiffChange>> TiffFileChanges() const;
    // Writes the engine's data into its own copy, or, for a TIFF-based file, the changes to make to it.
    TavResult SaveEdits(std::vector<uint8_t>& bytes, std::optional<std::vector<TavTiffChange>>& tiffChanges);
    TavResult WritePatchedFile(std::span<const TavTiffChange> changes, const TavFileOps& ops, int fd,
                               std::string* detail) const;
    TavResult VerifySaved(std::span<const uint8_t> bytes, std::string* detail, const TavSameBlock& samePicture) const;

    CTavMemFileIo m_io;
    CTavMetadataPtr m_metadata;
    // The file's thumbnail until it is decoded: its bytes and the engine's extension for them.
    struct PendingThumbnail {
        std::vector<uint8_t> bytes;
        std::string extension;
    };
    mutable std::optional<PendingThumbnail> m_pendingThumbnail;
    mutable CTavThumbnailPtr m_thumbnail;
    // The file has a thumbnail we cannot decode: saving leaves it as it is instead of dropping it.
    mutable bool m_keepFileThumbnail = false;
    std::unique_ptr<Engine> m_engine;
    // What Load computed for the aperture, while the container holds it unchanged.
    CTavVarPtr m_computedAperture;
};

using CTavImagePtr = CTavPtr<CTavImage>;

// An opened image, or an empty handle when the path names nothing or the file cannot be opened.
CTavImagePtr OpenImage(std::string_view path);

// Lets the engine's own warnings reach stderr (they are silenced otherwise).
void SetEngineWarnings(bool enabled);

} // namespace TAVLib
