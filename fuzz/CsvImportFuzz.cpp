// Applies any bytes as a CSV exchange file to the example photo and saves the result to memory.
#include "FuzzSupport.h"

#include "exchange/CsvExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TagroveFuzz::UseBuiltRegistry();
    const TAVLib::CTavImagePtr image = TagroveFuzz::LoadImageFromBytes(TagroveFuzz::BaseImageBytes());
    if (!image || !TAVLib::ApplyCsvImport(*image->GetMetadata(), {reinterpret_cast<const char*>(data), size}))
        return 0;
    std::vector<uint8_t> saved;
    image->SaveToMemory(saved);
    return 0;
}
