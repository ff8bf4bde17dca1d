// Writing the container's XMP entries into the engine's XMP data; engine side only.
#pragma once

#include "image/TavMetadata.h"

#include "image/ExivCompat.h"

#include <cstdint>
#include <map>
#include <string>

namespace TAVLib {

// The engine key of an XMP tag id ("Xmp.dc.subject"), or an empty text when it has none.
std::string XmpEngineKey(uint32_t id);

// Writes every changed XMP entry: a text or array value replaces the property, taking the form
// the property already has in the file, else the one its schema gives (bag, sequence, language
// alternative, text); an emptied entry or one without items removes it. Returns the keys it
// changed, each with its tag id.
std::map<std::string, uint32_t> WriteXmpEntries(const CTavMetadata& metadata, Exiv2::XmpData& data);

} // namespace TAVLib
