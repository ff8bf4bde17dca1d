#include "image/SaveInPlace.h"

#include "image/WriteBack.h"

namespace TAVLib {

TavResult SaveImageInPlace(CTavImage& image, bool recycleReplacedFile)
{
    std::vector<uint8_t> bytes;
    if (const TavResult result = image.SaveToMemory(bytes); Failed(result))
        return result;
    TavWriteBackOptions options;
    options.recycleReplacedFile = recycleReplacedFile;
    options.verify = [&image](const std::string& tempPath) { return image.VerifySaved(tempPath); };
    return WriteBack(image.GetPath(), bytes, options);
}

} // namespace TAVLib
