#include "cli/Commands.h"
#include "cli/ImageSession.h"

#include "registry/TagsRegistry.h"

#include <cstdio>
#include <string>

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

} // namespace

int RunExport(Arguments args)
{
    ExchangeFormat format;
    if (args.size() < 2 || !ParseFormat(args[0], format)) {
        std::fputs("usage: tagrove export --xml|--csv IMAGE...\n", stderr);
        return 2;
    }
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    int status = 0;
    for (std::string_view arg : args.subspan(1)) {
        const CTavImagePtr image = OpenLoadedImage(std::string(arg));
        if (!image) {
            status = 1;
            continue;
        }
        const std::string target = ExchangePath(*image, format);
        const TavResult result = format == ExchangeFormat::Xml ? image->ExportXml(target) : image->ExportCsv(target);
        if (Failed(result)) {
            ReportError(target, result);
            status = 1;
            continue;
        }
        std::printf("%s\n", target.c_str());
    }
    return status;
}

int RunImport(Arguments args)
{
    ExchangeFormat format;
    if (args.size() != 3 || !ParseFormat(args[0], format)) {
        std::fputs("usage: tagrove import --xml|--csv FILE IMAGE\n", stderr);
        return 2;
    }
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    const std::string exchangeFile(args[1]);
    const CTavImagePtr image = OpenLoadedImage(std::string(args[2]));
    if (!image)
        return 1;
    bool understood = false;
    if (format == ExchangeFormat::Xml)
        image->ImportXml(exchangeFile, &understood);
    else
        image->ImportCsv(exchangeFile, &understood);
    if (!understood) {
        ReportError(exchangeFile, format == ExchangeFormat::Xml ? "cannot be read as an XML exchange file"
                                                                : "cannot be read as a CSV exchange file");
        return 1;
    }
    return WriteImageBack(*image) ? 0 : 1;
}

} // namespace Tagrove
