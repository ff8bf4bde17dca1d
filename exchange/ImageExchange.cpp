#include "exchange/CsvExchange.h"
#include "exchange/ExchangeFile.h"
#include "exchange/XmlExchange.h"
#include "image/TavImage.h"
#include "image/WriteBack.h"

namespace TAVLib {

namespace {

TavResult WriteExchangeFile(const std::string& path, const std::string& bytes)
{
    TavWriteBackOptions options;
    options.createMissing = true;
    options.durable = false;
    return WriteBack(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), options);
}

template <class Apply>
TavResult ImportExchangeFile(const std::string& path, CTavMetadata* metadata, bool* understood,
                             TavImportReport* report, Apply apply)
{
    std::string bytes;
    const bool applied = metadata && ReadWholeFile(path, bytes) && apply(*metadata, bytes, report);
    if (understood)
        *understood = applied;
    return S_OK;
}

} // namespace

TavResult CTavImage::ExportXml(const std::string& path) const
{
    return WriteExchangeFile(path, BuildXmlExport(m_metadata.Get()));
}

TavResult CTavImage::ExportCsv(const std::string& path) const
{
    return WriteExchangeFile(path, BuildCsvExport(m_metadata.Get()));
}

TavResult CTavImage::ImportXml(const std::string& path, bool* understood, TavImportReport* report)
{
    return ImportExchangeFile(path, m_metadata.Get(), understood, report, ApplyXmlImport);
}

TavResult CTavImage::ImportCsv(const std::string& path, bool* understood, TavImportReport* report)
{
    return ImportExchangeFile(path, m_metadata.Get(), understood, report, ApplyCsvImport);
}

} // namespace TAVLib
