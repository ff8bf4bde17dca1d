#include "exchange/XmlExchange.h"

#include "exchange/ExchangeTags.h"
#include "exchange/ExchangeText.h"
#include "exchange/OccurrenceImport.h"
#include "exchange/XmlCheck.h"
#include "exchange/XmlPrinter.h"
#include "image/TavMetadata.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

namespace TAVLib {

namespace {

// The space before "?>" is part of the file's fixed first line.
constexpr const char* kDeclaration = R"(xml version="1.0" encoding="UTF-8" )";
constexpr const char* kRootName = "ExifExport";

struct XmlAttribute {
    const char* name;
    const char* value;
};

constexpr XmlAttribute kRootAttributes[] = {
    {"ver", "2.0"},
    {"program", "Tagrove"},
    {"ProgramVersion", "2.0"},
    {"Firm", "Corvane"},
};

struct XmlSection {
    TagFamily family;
    const char* name;
};

constexpr XmlSection kExportedSections[] = {
    {TagFamilyFile, "FileInfo"},
    {TagFamilyExif, "ExifInfo"},
    {TagFamilyIptc, "IptcInfo"},
};

// File facts describe the file the container was read from, so they are never imported.
constexpr const char* kImportedSections[] = {"ExifInfo", "IptcInfo"};

// Texts of one Property; they point into the parsed document.
struct PropertyRecord {
    const char* path = nullptr;
    const char* type = nullptr;
    const char* count = nullptr;
    const char* value = nullptr;
    bool escaped = false;
};

struct PropertyField {
    const char* name;
    const char* PropertyRecord::*text;
};

constexpr PropertyField kPropertyFields[] = {
    {"tag", &PropertyRecord::path},
    {"type", &PropertyRecord::type},
    {"count", &PropertyRecord::count},
    {"Value", &PropertyRecord::value},
};

void AppendTextElement(tinyxml2::XMLElement& parent, const char* name, const std::string& text)
{
    parent.InsertNewChildElement(name)->SetText(text.c_str());
}

void AppendProperty(tinyxml2::XMLElement& parent, const CTagsRegNodeTag& tag, const CTavVar& value)
{
    // A type without an exchange name could not be read back. The value's own type, which is
    // the tag's unless the file stores the datum with another one.
    const char* typeName = GetTypeName(value.GetType());
    if (!typeName)
        return;
    tinyxml2::XMLElement& property = *parent.InsertNewChildElement("Property");
    AppendTextElement(property, "tag", CTagsRegistryServer::GetNodePath(&tag));
    AppendTextElement(property, "type", typeName);
    AppendTextElement(property, "count", std::to_string(static_cast<uint32_t>(value.GetCount())));
    std::string text;
    if (!tag.ValueToExchangeText(&value, text))
        return;
    if (!NeedsXmlEscape(text)) {
        AppendTextElement(property, "Value", text);
        return;
    }
    tinyxml2::XMLElement& element = *property.InsertNewChildElement("Value");
    element.SetAttribute(kXmlEscapedAttribute, "true");
    element.SetText(EscapeForXml(text).c_str());
}

// Later fields of the same name win; fields without text are left out.
PropertyRecord ReadRecord(const tinyxml2::XMLElement& property)
{
    PropertyRecord record;
    for (const tinyxml2::XMLElement* child = property.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* text = child->GetText();
        if (!text)
            continue;
        for (const PropertyField& field : kPropertyFields) {
            if (std::strcmp(child->Name(), field.name) == 0)
                record.*field.text = text;
        }
        if (std::strcmp(child->Name(), "Value") == 0)
            record.escaped = child->BoolAttribute(kXmlEscapedAttribute);
    }
    return record;
}

// A count starts with decimal digits; what follows them is not looked at.
bool IsCount(std::string_view text)
{
    uint32_t count;
    return std::from_chars(text.data(), text.data() + text.size(), count).ec == std::errc();
}

// The type and count are checked but not used: the value is parsed as the tag's own type.
// White space around the path, type and count (a file indented by hand) is not part of them.
bool HasWellFormedTypeAndCount(const PropertyRecord& record)
{
    int32_t code;
    return record.type && record.count && FindTypeByName(TrimWhiteSpace(record.type), code) &&
           IsCount(TrimWhiteSpace(record.count));
}

void ApplyRecord(CTavOccurrenceImport& import, const PropertyRecord& record, TavImportReport& report)
{
    const std::string_view path = record.path ? TrimWhiteSpace(record.path) : std::string_view();
    const CTagsRegNodeTag* tag = FindImportedTag(path);
    if (!tag)
        report.skipped.push_back(SkippedRecord(path, kSkipUnknownTag));
    else if (tag->GetFlags() & (TagReadOnly | TagInternal))
        report.skipped.push_back(SkippedRecord(path, kSkipReadOnly));
    else if (!HasWellFormedTypeAndCount(record))
        import.Skip(*tag, kSkipMalformed);
    else if (!record.escaped)
        import.Apply(*tag, record.value ? record.value : "");
    else if (std::string bytes; UnescapeFromXml(record.value, bytes))
        import.Apply(*tag, bytes);
    else
        import.Skip(*tag, kSkipBadEscape);
}

} // namespace

void WriteXmlFamily(const CTavMetadata& metadata, tinyxml2::XMLElement& parent, TagFamily family)
{
    const auto filter = static_cast<uint16_t>(family);
    for (MetadataPosition p = metadata.GetFirst(filter); p; metadata.GetNext(p, filter)) {
        const MetadataEntry& entry = metadata.GetEntry(p);
        if (const CTagsRegNodeTag* tag = FindExportedTag(entry))
            AppendProperty(parent, *tag, *entry.value);
    }
}

void ReadXmlProperties(CTavOccurrenceImport& import, const tinyxml2::XMLElement* first, TavImportReport& report)
{
    for (const tinyxml2::XMLElement* property = first; property; property = property->NextSiblingElement())
        ApplyRecord(import, ReadRecord(*property), report);
}

std::string BuildXmlExport(const CTavMetadata* metadata)
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration(kDeclaration));
    tinyxml2::XMLElement& root = *document.NewElement(kRootName);
    document.InsertEndChild(&root);
    for (const XmlAttribute& attribute : kRootAttributes)
        root.SetAttribute(attribute.name, attribute.value);
    for (const XmlSection& section : kExportedSections) {
        tinyxml2::XMLElement& element = *root.InsertNewChildElement(section.name);
        if (metadata)
            WriteXmlFamily(*metadata, element, section.family);
    }
    return PrintXmlDocument(document);
}

bool ApplyXmlImport(CTavMetadata& metadata, std::string_view fileBytes, TavImportReport* report)
{
    TavImportReport ignored;
    report = report ? report : &ignored;
    // White space inside values is kept as written.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    report->unreadable = FindXmlCharacterProblem(fileBytes);
    if (report->unreadable.empty() && document.Parse(fileBytes.data(), fileBytes.size()) != tinyxml2::XML_SUCCESS)
        report->unreadable = document.ErrorStr();
    if (!report->unreadable.empty())
        return false;
    // The root's name and the order of the sections do not matter.
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root)
        return true;
    report->exportHeader = std::strcmp(root->Name(), kRootName) == 0;
    CTavOccurrenceImport import(metadata, *report);
    for (const char* name : kImportedSections) {
        if (const tinyxml2::XMLElement* section = root->FirstChildElement(name))
            ReadXmlProperties(import, section->FirstChildElement(), *report);
    }
    import.Finish();
    return true;
}

} // namespace TAVLib
