#include "cli/Commands.h"
#include "cli/ImageSession.h"

#include "exchange/ImportReport.h"
#include "registry/TagsRegistry.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace TAVLib;

namespace Tagrove {

namespace {

enum class ExchangeFormat { Xml, Csv };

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
std::string ExchangePath(const CTavImage& image, ExchangeFormat format)
{
    return image.GetPath() + (format == ExchangeFormat::Xml ? ".xml" : ".txt");
}

// On stderr, so that a user sees what was not applied (XMP records, read-only tags).
void PrintImportReport(const std::string& file, const TavImportReport& report)
{
    for (const TavSkippedRecord& skipped : report.skipped)
        std::fprintf(stderr, "tagrove: %s: skipped %s: %s\n", file.c_str(), skipped.path.c_str(), skipped.reason.c_str());
    std::fprintf(stderr, "tagrove: %s: %d records applied, %d unchanged, %d skipped, %d entries removed\n",
                 file.c_str(), report.applied, report.unchanged, static_cast<int>(report.skipped.size()), report.removed);
}

} // namespace

int RunExport(Arguments args)
{
    ExchangeFormat format;
    const Arguments images = args.empty() ? args : SkipEndOfOptions(args.subspan(1));
    if (images.empty() || !ParseFormat(args[0], format)) {
        std::fputs("usage: tagrove export --xml|--csv IMAGE...\n", stderr);
        return 2;
    }
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    int status = 0;
    for (std::string_view arg : images) {
        const CTavImagePtr image = OpenLoadedImage(std::string(arg));
        if (!image) {
            status = 1;
            continue;
        }
        const std::string target = ExchangePath(*image, format);
        std::vector<std::string> flattenedTags;
        const TavResult result =
            format == ExchangeFormat::Xml ? image->ExportXml(target) : image->ExportCsv(target, &flattenedTags);
        if (Failed(result)) {
            ReportError(target, result);
            status = 1;
            continue;
        }
        for (const std::string& tag : flattenedTags)
            ReportError(target, tag + ": line breaks written as spaces (CSV cannot hold them; XML can)");
        std::printf("%s\n", target.c_str());
    }
    return status;
}

int RunImport(Arguments args)
{
    ExchangeFormat format;
    const Arguments files = args.empty() ? args : SkipEndOfOptions(args.subspan(1));
    if (files.size() != 2 || !ParseFormat(args[0], format)) {
        std::fputs("usage: tagrove import --xml|--csv FILE IMAGE\n", stderr);
        return 2;
    }
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    const std::string exchangeFile(files[0]);
    CTavFileLock editLock;
    const CTavImagePtr image = OpenLoadedImage(std::string(files[1]), &editLock);
    if (!image)
        return 1;
    bool understood = false;
    TavImportReport report;
    const TavResult result = format == ExchangeFormat::Xml ? image->ImportXml(exchangeFile, &understood, &report)
                                                           : image->ImportCsv(exchangeFile, &understood, &report);
    if (result == TAV_E_EXCHANGE_TOOLARGE) {
        ReportError(exchangeFile, std::string(GetResultMessage(result)) + "; nothing was imported");
        return 1;
    }
    if (!understood) {
        ReportError(exchangeFile, format == ExchangeFormat::Xml ? "cannot be read as an XML exchange file"
                                                                : "cannot be read as a CSV exchange file");
        return 1;
    }
    if (report.Records() == 0) {
        ReportError(exchangeFile, "nothing to import; the image was not changed");
        return 1;
    }
    PrintImportReport(exchangeFile, report);
    // Nothing to write: a save would only rewrite what the file already holds.
    if (!report.ChangesImage())
        return 0;
    return WriteImageBack(*image) ? 0 : 1;
}

} // namespace Tagrove
