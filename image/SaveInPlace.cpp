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

// The new content, read back through the engine before any file is touched.
TavResult SaveVerified(CTavImage& image, std::vector<uint8_t>& bytes, std::string& unreadTag)
{
    const TavResult result = image.SaveToMemory(bytes);
    return Succeeded(result) ? image.VerifySaved(bytes, &unreadTag) : result;
}

} // namespace

TavResult CheckImageSave(CTavImage& image, std::string* reason)
{
    std::vector<uint8_t> bytes;
    std::string unreadTag;
    TavResult result = SaveVerified(image, bytes, unreadTag);
    if (Succeeded(result))
        result = CheckWriteBack(image.GetPath(), {.unchangedSince = TavFileIdentity::Of(image.GetOpenedFileStatus())});
    if (Failed(result) && reason)
        *reason = DescribeFailure(result, unreadTag);
    return result;
}

TavResult SaveImageInPlace(CTavImage& image, bool recycleReplacedFile, std::string* reason)
{
    std::vector<uint8_t> bytes;
    std::string unreadTag;
    TavResult result = SaveVerified(image, bytes, unreadTag);
    if (Succeeded(result)) {
        TavWriteBackOptions options;
        options.recycleReplacedFile = recycleReplacedFile;
        options.unchangedSince = TavFileIdentity::Of(image.GetOpenedFileStatus());
        result = WriteBack(image.GetPath(), bytes, options);
    }
    if (Failed(result) && reason)
        *reason = DescribeFailure(result, unreadTag);
    return result;
}

} // namespace TAVLib
