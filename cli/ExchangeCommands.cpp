/*
 * Writes an image's metadata to an XML or CSV file named after it, and applies such files to
 * images. RunExport and RunImport share one parser, which strips the leading options from the
 * argument span and leaves the file names, then give RunOnImages a callback that handles one
 * image. The callback opens the image, does the exchange and returns an ImageResult. Bad arguments
 * print the usage on stderr and return 2 before an image is opened.
 */
#include "cli/Batch.h"
#include "cli/Commands.h"
#include "cli/ImageSession.h"

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "exchange/ImportReport.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

using namespace TAVLib;

namespace Tagrove {

namespace {

enum class ExchangeFormat { Xml, Csv };

// An unknown option leaves format untouched; callers act on the return value.
bool ParseFormat(std::string_view option, ExchangeFormat& format)
{
    if (option == "--xml")
        format = ExchangeFormat::Xml;
    else if (option == "--csv")
        format = ExchangeFormat::Csv;
    else
        return false;
    return true;
}

// The exchange file beside the image: its name with ".xml" or ".txt" appended.
std::string ExchangePath(const std::string& imagePath, ExchangeFormat format)
{
    // Appending keeps the image's own extension, so a.jpg and a.png in one folder get a.jpg.xml
    // and a.png.xml and not one shared target.
    return imagePath + (format == ExchangeFormat::Xml ? ".xml" : ".txt");
}

// On stderr, so that a user sees what was not applied (XMP records, read-only tags).
void PrintImportReport(const std::string& file, const TavImportReport& report)
{
    for (const TavSkippedRecord& skipped : report.skipped)
        std::fprintf(ImageErr(), Translate("tagrove: %s: skipped %s: %s\n"), file.c_str(), skipped.path.c_str(),
                     skipped.reason.c_str());
    for (const std::string& warning : report.warnings)
        std::fprintf(ImageErr(), "tagrove: %s: %s\n", file.c_str(), warning.c_str());
    for (const TavReplacedRecords& replaced : report.replaced)
        std::fprintf(ImageErr(), Translate("tagrove: %s: %s holds one value: %d earlier records replaced by the last\n"),
                     file.c_str(), replaced.path.c_str(), replaced.earlierRecords);
    std::fprintf(ImageErr(), Translate("tagrove: %s: %d records applied, %d unchanged, %d skipped, %d entries removed\n"),
                 file.c_str(), report.applied, report.unchanged, static_cast<int>(report.skipped.size()),
                 report.removed);
}

// Why the file is no exchange file of the format, with the reader's reason where it gave one.
std::string UnreadableText(ExchangeFormat format, const std::string& reason)
{
    if (format == ExchangeFormat::Xml)
        return reason.empty() ? Translate("cannot be read as an XML exchange file")
                              : Substitute(Translate("cannot be read as an XML exchange file: %1"), {reason});
    return reason.empty() ? Translate("cannot be read as a CSV exchange file")
                          : Substitute(Translate("cannot be read as a CSV exchange file: %1"), {reason});
}

// The format option first, then the batch options; the rest are files. False on a bad option.
bool ParseExchangeArguments(Arguments& args, ExchangeFormat& format, BatchOptions& batch, bool* each = nullptr)
{
    // The format is mandatory and must be the first argument: "--each --xml" fails here.
    if (args.empty() || !ParseFormat(args[0], format))
        return false;
    args = args.subspan(1);
    // Looked for only directly after the format, and only when the caller passes a pointer. Export
    // passes none, so there "--each" stays in the span for the batch option parser.
    if (each && !args.empty() && args[0] == "--each") {
        *each = true;
        args = args.subspan(1);
    }
    if (!TakeLeadingBatchOptions(args, batch))
        return false;
    args = SkipEndOfOptions(args);
    return true;
}

ImageResult ExportImage(const std::string& file, ExchangeFormat format)
{
    // Opened without an edit lock, since exporting only reads the image.
    const CTavImagePtr image = OpenLoadedImage(file);
    if (!image)
        return ImageResult::Failed;
    const std::string target = ExchangePath(image->GetPath(), format);
    // Only the CSV export is given this list, so for XML the loop below has nothing to report.
    std::vector<std::string> flattenedTags;
    const TavResult result =
        format == ExchangeFormat::Xml ? image->ExportXml(target) : image->ExportCsv(target, &flattenedTags);
    if (Failed(result)) {
        ReportError(target, result);
        return ImageResult::Failed;
    }
    for (const std::string& tag : flattenedTags)
        ReportError(target,
                    Substitute(Translate("%1: line breaks written as spaces (CSV cannot hold them; XML can)"), {tag}));
    std::fprintf(ImageOut(), "%s\n", target.c_str());
    return ImageResult::Done;
}

// Each image's own exchange file (--each) has a name anyone who can write the folder may take, so a
// link planted there is refused instead of read: it could name a file only the caller may read.
ImageResult ImportInto(const std::string& file, const std::string& exchangeFile, ExchangeFormat format, bool dryRun,
                       bool derivedName)
{
    // Held until the function returns, so one lock covers the load, the import and the write-back.
    CTavFileLock editLock;
    const CTavImagePtr image = OpenLoadedImage(file, &editLock);
    if (!image)
        return ImageResult::Failed;
    bool understood = false;
    TavImportReport report;
    // The last argument is true for a file the user named, which may be a symbolic link, and false
    // for a derived name, where a link comes back as ELOOP.
    const TavResult result = format == ExchangeFormat::Xml
                                 ? image->ImportXml(exchangeFile, &understood, &report, !derivedName)
                                 : image->ImportCsv(exchangeFile, &understood, &report, !derivedName);
    // This result and the size limit are tested before understood, so that each gets its own
    // message instead of the general one about an unreadable format.
    if (result == ResultFromErrno(ELOOP)) {
        ReportError(exchangeFile, Translate("is a symbolic link; an image's own exchange file must be a regular file, "
                                            "so nothing was imported"));
        return ImageResult::Failed;
    }
    if (result == TAV_E_EXCHANGE_TOOLARGE) {
        ReportError(exchangeFile, Substitute(Translate("%1; nothing was imported"), {GetResultMessage(result)}));
        return ImageResult::Failed;
    }
    if (!understood) {
        ReportError(exchangeFile, UnreadableText(format, report.unreadable));
        return ImageResult::Failed;
    }
    // A file that was understood but holds no records is an error only if it also lacks the export
    // header; with the header the image counts as unchanged.
    if (report.Records() == 0) {
        ReportError(exchangeFile, Translate("nothing to import; the image was not changed"));
        return report.exportHeader ? ImageResult::Unchanged : ImageResult::Failed;
    }
    // Printed before the write-back, so the user also sees it in a dry run, when nothing changes
    // and when the save fails.
    PrintImportReport(exchangeFile, report);
    // Nothing to write: a save would only rewrite what the file already holds.
    if (!report.ChangesImage())
        return ImageResult::Unchanged;
    return WriteImageBack(*image, dryRun) ? ImageResult::Done : ImageResult::Failed;
}

} // namespace

int RunExport(Arguments args)
{
    ExchangeFormat format = ExchangeFormat::Xml;
    BatchOptions batch;
    const bool parsed = ParseExchangeArguments(args, format, batch);
    batch.images.assign(args.begin(), args.end());
    // Images may come from the command line or from filesFrom; either source is enough.
    if (!parsed || (batch.images.empty() && batch.filesFrom.empty())) {
        std::fputs(Translate("usage: tagrove export --xml|--csv [BATCH OPTIONS] IMAGE...\n"), stderr);
        return 2;
    }
    return RunOnImages(batch, [&](const std::string& file) { return ExportImage(file, format); });
}

int RunImport(Arguments args)
{
    ExchangeFormat format = ExchangeFormat::Xml;
    BatchOptions batch;
    // Set before parsing, so the batch option parser already gets a batch marked as replacing its
    // images.
    batch.replacesImages = true;
    bool each = false;
    std::string exchangeFile;
    // The right side runs only after a successful parse, when the options are gone from args and
    // each is final. Without --each a name must remain to serve as FILE: "--csv t.txt a.jpg b.jpg"
    // reads t.txt into a.jpg and b.jpg.
    const bool parsed = ParseExchangeArguments(args, format, batch, &each) && (each || !args.empty());
    if (parsed && !each) {
        exchangeFile = args[0];
        args = args.subspan(1);
    }
    batch.images.assign(args.begin(), args.end());
    if (!parsed || (batch.images.empty() && batch.filesFrom.empty())) {
        std::fputs(Translate("usage: tagrove import --xml|--csv [BATCH OPTIONS] FILE IMAGE...\n"
                             "       tagrove import --xml|--csv --each [BATCH OPTIONS] IMAGE...\n"),
                   stderr);
        return 2;
    }
    // With --each the exchange file is derived anew per image, b.jpg reading b.jpg.txt for CSV,
    // and the same flag makes ImportInto refuse links.
    return RunOnImages(batch, [&](const std::string& file) {
        return ImportInto(file, each ? ExchangePath(file, format) : exchangeFile, format, batch.dryRun, each);
    });
}

} // namespace Tagrove
