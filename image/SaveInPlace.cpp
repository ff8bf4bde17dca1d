#include "image/SaveInPlace.h"

#include "image/WriteBack.h"

namespace TAVLib {

namespace {

std::string DescribeFailure(TavResult result, const std::string& unreadTag)
{
    if (result == TAV_E_FILE_CHANGED)
        return GetResultMessage(result);
    if (result == TAV_E_METADATA_VERIFY && !unreadTag.empty())
        return "the saved file did not read back " + unreadTag + " as written; the file was not changed";
    return std::string(GetResultMessage(result)) + "; the file was not changed";
}

} // namespace

TavResult SaveImageInPlace(CTavImage& image, bool recycleReplacedFile, std::string* reason)
{
    std::vector<uint8_t> bytes;
    std::string unreadTag;
    TavResult result = image.SaveToMemory(bytes);
    if (Succeeded(result)) {
        TavWriteBackOptions options;
        options.recycleReplacedFile = recycleReplacedFile;
        options.verify = [&](const std::string& tempPath) { return image.VerifySaved(tempPath, &unreadTag); };
        options.unchangedSince = TavFileIdentity::Of(image.GetOpenedFileStatus());
        result = WriteBack(image.GetPath(), bytes, options);
    }
    if (Failed(result) && reason)
        *reason = DescribeFailure(result, unreadTag);
    return result;
}

} // namespace TAVLib
