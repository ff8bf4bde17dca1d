/*
 * Moves an image's metadata to and from XML and CSV files. Exports build the whole text in memory
 * and hand it to WriteBack; imports read the whole file and pass its bytes to the format's apply
 * function. An import's result alone does not tell success: a missing or unparsable file gives
 * S_OK with understood set to false.
 */
#include "exchange/CsvExchange.h"
#include "exchange/ExchangeFile.h"
#include "exchange/XmlExchange.h"
#include "image/TavImage.h"
#include "image/WriteBack.h"

#include <cerrno>

namespace TAVLib {

namespace {

TavResult WriteExchangeFile(const std::string& path, const std::string& bytes)
{
    TavWriteBackOptions options;
    options.createMissing = true;
    options.durable = false;
    options.followLinks = false;
    return WriteBack(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), options);
}

template <class Apply>
TavResult ImportExchangeFile(const std::string& path, bool followLinks, CTavMetadata* metadata, bool* understood,
                             TavImportReport* report, Apply apply)
{
    std::string bytes;
    const bool read = metadata && ReadWholeFile(path, bytes, kMaxExchangeFileSize, followLinks);
    // Copied before later calls can change errno; it has a meaning only when the read was tried
    // and failed.
    const int readError = errno;
    // The one read failure returned as an error; the others go into report.
    if (metadata && !read && !followLinks && readError == ELOOP) {
        if (understood)
            *understood = false;
        return ResultFromErrno(ELOOP);
    }
    // A file that is missing or cannot be opened is told apart from one that does not parse.
    if (metadata && !read && report)
        report->unreadable = GetResultMessage(ResultFromErrno(readError));
    // A file of exactly 64 MB is applied; one byte more is refused before apply runs, leaving the
    // metadata unchanged.
    const bool tooLarge = read && bytes.size() > kMaxExchangeFileSize;
    const bool applied = read && !tooLarge && apply(*metadata, bytes, report);
    if (understood)
        *understood = applied;
    return tooLarge ? TAV_E_EXCHANGE_TOOLARGE : S_OK;
}

} // namespace

TavResult CTavImage::ExportXml(const std::string& path) const
{
    return WriteExchangeFile(path, BuildXmlExport(m_metadata.Get()));
}

TavResult CTavImage::ExportCsv(const std::string& path, std::vector<std::string>* flattenedTags) const
{
    return WriteExchangeFile(path, BuildCsvExport(m_metadata.Get(), flattenedTags));
}

TavResult CTavImage::ImportXml(const std::string& path, bool* understood, TavImportReport* report, bool followLinks)
{
    return ImportExchangeFile(path, followLinks, m_metadata.Get(), understood, report, ApplyXmlImport);
}

TavResult CTavImage::ImportCsv(const std::string& path, bool* understood, TavImportReport* report, bool followLinks)
{
    return ImportExchangeFile(path, followLinks, m_metadata.Get(), understood, report, ApplyCsvImport);
}

} // namespace TAVLib
