// Applies any bytes as an XML exchange file to the example photo and saves the result to memory.
#include "FuzzSupport.h"

#include "exchange/XmlExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TagroveFuzz::UseBuiltRegistry();
    const TAVLib::CTavImagePtr image = TagroveFuzz::LoadImageFromBytes(TagroveFuzz::BaseImageBytes());
    if (!image || !TAVLib::ApplyXmlImport(*image->GetMetadata(), {reinterpret_cast<const char*>(data), size}))
        return 0;
    std::vector<uint8_t> saved;
    image->SaveToMemory(saved);
    return 0;
}
