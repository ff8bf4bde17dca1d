// The XML exchange file: tag path, type, count and value of every exported entry.
#pragma once

#include "exchange/ImportReport.h"
#include "registry/TagsRegistry.h"

#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLElement;
}

namespace TAVLib {

class CTavMetadata;
class CTavOccurrenceImport;

// Appends one "Property" element to parent per exported entry of the family, in container order.
void WriteXmlFamily(const CTavMetadata& metadata, tinyxml2::XMLElement& parent, TagFamily family);

// Takes first and its following sibling elements as Property records. Read-only and internal
// tags, unknown paths and records without a well-formed type and count are not applied.
void ReadXmlProperties(CTavOccurrenceImport& import, const tinyxml2::XMLElement* first, TavImportReport& report);

// The bytes of the exchange file; without a container its three sections are empty.
std::string BuildXmlExport(const CTavMetadata* metadata);

// Applies the EXIF and IPTC sections of an exchange file and tells what it did with each record
// in report. False, with nothing changed and the reason in report->unreadable, when the bytes are
// not well-formed XML.
bool ApplyXmlImport(CTavMetadata& metadata, std::string_view fileBytes, TavImportReport* report = nullptr);

} // namespace TAVLib
