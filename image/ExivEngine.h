// The engine's side of an image; included only by the image sources that call Exiv2.
#pragma once

#include "image/ExivCompat.h"
#include "image/TavImage.h"
#include "image/ValueCensus.h"

#include <exiv2/exiv2.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TAVLib {

// A key that a save changed, with the raw bytes of all its datums as a re-read must find them.
struct TavWrittenDatum {
    std::string key;
    uint32_t id;
    std::vector<std::string> texts;
};

struct CTavImage::Engine {
    std::unique_ptr<Exiv2::Image> image;
    std::vector<TavWrittenDatum> written;
    // What the engine read from the file, taken before the first change to its data, and the
    // keys every save since has changed on purpose: a saved result is checked against both.
    std::optional<CTavValueCensus> original;
    TavTouchedKeys touched;
    bool cleared = false;
    // Why the file's XMP packet could not be parsed; empty when it was, or when there is none.
    std::string xmpProblem;
    // Why the last save could not write the file's own structures, where the engine cannot either.
    std::string unwritable;

    void KeepOriginal()
    {
        if (!original)
            original = CTavValueCensus::Of(*image);
    }
};

// The EXIF entries of the original, apart from the touched ones, that the saved file lacks or holds
// otherwise by its own structure, for a message ("the EXIF entry Photo.MakerNote as it was"); empty
// when it keeps them all.
std::string LostExifEntries(const Exiv2::Image& image, std::span<const uint8_t> original, std::span<const uint8_t> saved,
                            const TavTouchedKeys& touched);

// The EXIF structure of the file, which saves patch and the loss check reads: the file itself when
// it is TIFF-based; a copy in held where the file stores it otherwise (a PNG's text, a HEIF's item).
std::span<const uint8_t> ExifBlockOf(const Exiv2::Image& image, std::span<const uint8_t> file, std::vector<uint8_t>& held);

// The engine's reading of the file's metadata, with what we read better ourselves (HEIF items) in
// place of its own.
void ReadContainerMetadata(Exiv2::Image& image, std::span<const uint8_t> file);

// Prepares the engine once per process; safe from any thread.
void InitializeEngine();

// What the engine's XMP parser says of a packet it refuses ("XMP Toolkit error 201: ..."), or an
// empty text when it parses.
std::string EngineXmpComplaint(const std::string& packet);

// The XMP toolkit inside the engine fills one namespace table for all threads while it parses or
// encodes a packet: two threads doing so at once fail ("Schema namespace URI and prefix
// mismatch") and lose the packet's properties. Every engine call that may parse or encode XMP
// holds this; the lock is empty when the caller knows the call touches no packet.
std::unique_lock<std::recursive_mutex> HoldXmpToolkit(bool touchesXmp = true);

} // namespace TAVLib
