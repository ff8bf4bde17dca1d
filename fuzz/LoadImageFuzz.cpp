// Loads any bytes as an image, exports its metadata both ways and saves it to memory.
#include "FuzzSupport.h"

#include "exchange/CsvExchange.h"
#include "exchange/XmlExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TagroveFuzz::UseBuiltRegistry();
    const TAVLib::CTavImagePtr image = TagroveFuzz::LoadImageFromBytes({data, size});
    if (!image)
        return 0;
    TAVLib::BuildXmlExport(image->GetMetadata().Get());
    TAVLib::BuildCsvExport(image->GetMetadata().Get());
    std::vector<uint8_t> saved;
    image->SaveToMemory(saved);
    return 0;
}
