#include "exchange/CsvExchange.h"

#include "exchange/ExchangeTags.h"
#include "exchange/ExchangeText.h"
#include "exchange/OccurrenceImport.h"
#include "image/EntryTitle.h"
#include "image/TavComposites.h"
#include "image/TavMetadata.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace TAVLib {

namespace {

constexpr std::string_view kHeader =
    "ExifExport ver = 2.0; program = Tagrove; ProgramVersion = 2.0; Firm = Corvane.\r\n";
constexpr TagFamily kExportedFamilies[] = {TagFamilyFile, TagFamilyExif, TagFamilyIptc, TagFamilyXmp};
// Lines of other paths (the header, file facts) are not imported.
constexpr std::string_view kImportedMarkers[] = {"/Exif/", "/Iptc/", "/Xmp/", kMwgRoot};
constexpr std::string_view kLineBreaks = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// White space around the field, then the one quote the writer put at each end. What they enclose
// is the value exactly, spaces and quotes of its own included, so exports import unchanged.
std::string_view Unquote(std::string_view text)
{
    text = TrimWhiteSpace(text);
    if (text.starts_with('"'))
        text.remove_prefix(1);
    if (text.ends_with('"'))
        text.remove_suffix(1);
    return text;
}

bool HasImportedMarker(std::string_view field)
{
    for (std::string_view marker : kImportedMarkers) {
        if (field.find(marker) != std::string_view::npos)
            return true;
    }
    return false;
}

struct CsvPair {
    std::string_view path;
    std::string_view value;
};

// Everything after the first comma is the value, so commas inside values survive.
bool ReadPair(std::string_view line, CsvPair& pair)
{
    const size_t comma = line.find(',');
    const std::string_view field = TrimWhiteSpace(line.substr(0, comma));
    if (!HasImportedMarker(field))
        return false;
    pair.path = Unquote(field);
    pair.value = comma == std::string_view::npos ? std::string_view() : Unquote(line.substr(comma + 1));
    return true;
}

// Lines end in CR LF as written, but a lone CR or LF ends one too; empty lines are skipped.
template <class Take>
void ForEachLine(std::string_view text, Take take)
{
    size_t start = text.find_first_not_of(kLineBreaks);
    while (start != std::string_view::npos) {
        const size_t end = text.find_first_of(kLineBreaks, start);
        take(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        start = text.find_first_not_of(kLineBreaks, end);
    }
}

// CR LF, CR and LF each become one space. True when there was any.
bool FlattenLineBreaks(std::string& text)
{
    if (text.find_first_of(kLineBreaks) == std::string::npos)
        return false;
    std::string flat;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool lineBreak = text[i] == '\r' || text[i] == '\n';
        flat += lineBreak ? ' ' : text[i];
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    text = std::move(flat);
    return true;
}

// XMP properties that no table lists are exported under their own names.
bool ExportedPathAndText(const MetadataEntry& entry, std::string& path, std::string& text)
{
    if (const CTagsRegNodeTag* tag = FindExportedTag(entry)) {
        path = CTagsRegistryServer::GetNodePath(tag);
        return tag->ValueToExchangeText(entry.value.Get(), text);
    }
    const CTagsRegistryServer* registry = GetTagRegistry();
    path = registry ? GetUnlistedXmpPath(*registry, entry) : std::string();
    return !path.empty() && entry.value && entry.value->GetExchangeText(text);
}

void WriteLineBreaksAsSpaces(std::string& text) { FlattenLineBreaks(text); }

// The composite lines, by composite: the lines of a list add up to its items, the last line of
// any other item is its text.
struct CompositeRecords {
    std::vector<std::string> items;
    int32_t records = 0;
};
using CompositeRecordsMap = std::map<const TavMwgComposite*, CompositeRecords>;

void TakeCompositeLine(CompositeRecords& composite, const TavMwgComposite& item, std::string_view text)
{
    std::vector<std::string> items = CompositeItems(item, text);
    ++composite.records;
    if (item.kind != TavMwgKind::List)
        composite.items = std::move(items);
    else
        std::ranges::move(items, std::back_inserter(composite.items));
}

// Written after the tag lines, so that a composite's IPTC form is set occurrence by occurrence.
void ApplyComposites(CTavMetadata& metadata, const CompositeRecordsMap& composites, TavImportReport& report)
{
    for (const auto& [composite, records] : composites) {
        const std::string path = std::string(kMwgRoot) + composite->name;
        if (composite->kind != TavMwgKind::List && records.records > 1)
            report.replaced.push_back({path, records.records - 1});
        std::string error;
        std::vector<std::string> warnings;
        if (ReadComposite(metadata, *composite) == records.items) {
            report.unchanged += records.records;
        } else if (WriteComposite(metadata, *composite, records.items, &error, &warnings)) {
            report.applied += records.records;
            for (const std::string& warning : warnings)
                report.warnings.push_back(std::string(kMwgRoot) + warning);
        } else {
            report.skipped.push_back({path, error});
        }
    }
}

// Unlisted XMP properties, the fields of a structure among them, are exported under paths that no
// tag has as its own, though the field of a listed structure resolves to that structure's tag.
bool IsUnlistedXmp(std::string_view path, const CTagsRegNodeTag* tag)
{
    return path.starts_with("/Xmp/") && (!tag || CTagsRegistryServer::GetNodePath(tag) != path);
}

void ApplyLine(CTavOccurrenceImport& import, const CsvPair& pair, TavImportReport& report)
{
    const CTagsRegNodeTag* tag = FindImportedTag(pair.path);
    if (IsUnlistedXmp(pair.path, tag))
        report.skipped.push_back(SkippedRecord(pair.path, kSkipUnlistedXmp));
    else if (!tag)
        report.skipped.push_back(SkippedRecord(pair.path, kSkipUnknownTag));
    else if (tag->GetFlags() & (TagReadOnly | TagInternal))
        report.skipped.push_back(SkippedRecord(pair.path, kSkipReadOnly));
    else
        import.Apply(*tag, pair.value);
}

} // namespace

void WriteCsvFamily(const CTavMetadata& metadata, std::string& out, TagFamily family,
                    std::vector<std::string>* flattenedTags)
{
    const auto filter = static_cast<uint16_t>(family);
    std::string text;
    for (MetadataPosition p = metadata.GetFirst(filter); p; metadata.GetNext(p, filter)) {
        const MetadataEntry& entry = metadata.GetEntry(p);
        std::string path;
        if (!ExportedPathAndText(entry, path, text))
            continue;
        if (FlattenLineBreaks(text) && flattenedTags)
            flattenedTags->push_back(path);
        out += '"';
        out += path;
        out += "\", \"";
        out += text;
        out += "\"\r\n";
    }
}

std::string BuildCsvExport(const CTavMetadata* metadata, std::vector<std::string>* flattenedTags)
{
    std::string out(kHeader);
    if (!metadata)
        return out;
    for (TagFamily family : kExportedFamilies)
        WriteCsvFamily(*metadata, out, family, flattenedTags);
    return out;
}

bool ApplyCsvImport(CTavMetadata& metadata, std::string_view fileBytes, TavImportReport* report)
{
    TavImportReport ignored;
    report = report ? report : &ignored;
    // A text file holds no zero byte; this refuses images and UTF-16 files picked by mistake.
    if (fileBytes.find('\0') != std::string_view::npos) {
        report->unreadable = Translate("it holds zero bytes, so it is no text file");
        return false;
    }
    // Spreadsheets save UTF-8 text with one.
    if (fileBytes.starts_with(kByteOrderMark))
        fileBytes.remove_prefix(kByteOrderMark.size());
    report->exportHeader = fileBytes.starts_with(kHeader);
    CTavOccurrenceImport import(metadata, *report, WriteLineBreaksAsSpaces);
    CompositeRecordsMap composites;
    ForEachLine(fileBytes, [&](std::string_view line) {
        CsvPair pair;
        if (!ReadPair(line, pair))
            return;
        if (const TavMwgComposite* composite = FindMwgComposite(pair.path)) {
            TakeCompositeLine(composites[composite], *composite, pair.value);
            return;
        }
        ApplyLine(import, pair, *report);
    });
    import.Finish();
    ApplyComposites(metadata, composites, *report);
    return true;
}

} // namespace TAVLib
