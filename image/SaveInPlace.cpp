/*
 * Saves an image over its own file, or tries out whether that would work. CheckImageSave builds
 * the new content in memory, verifies it and then asks CheckWriteBack about the file;
 * SaveImageInPlace hands WriteBack a callback that has the image write its verified content to the
 * given descriptor. Both pass on the file's identity as of its opening, and turn a failure into a
 * sentence for the caller if a reason is wanted.
 */
#include "image/SaveInPlace.h"

#include "image/WriteBack.h"

namespace TAVLib {

namespace {

// The order matters: a changed file comes first, as its message must not claim the file was not
// changed, and an empty detail next, so that no sentence below has a gap where the detail belongs.
std::string DescribeFailure(TavResult result, const std::string& detail)
{
    if (result == TAV_E_FILE_CHANGED)
        return GetResultMessage(result);
    if (detail.empty())
        return std::string(GetResultMessage(result)) + "; the file was not changed";
    if (result == TAV_E_METADATA_VERIFY)
        return "the saved file did not read back " + detail + " as written; the file was not changed";
    if (result == TAV_E_METADATA_LOSS)
        return "the engine would drop " + detail + "; nothing was written";
    if (result == TAV_E_METADATA_NOTHELD)
        return "this image format has no place for " + detail + "; the file was not changed";
    if (result == TAV_E_IMAGE_WRITENOTSUPPORTED)
        return std::string(GetResultMessage(result)) + " (" + detail + "); the file was not changed";
    if (result == TAV_E_METADATA_REMAINS)
        return "the clear would leave " + detail + " readable; nothing was written";
    if (result == TAV_E_XMP_UNREADABLE)
        return "the XMP packet cannot be read (" + detail + "), and an XMP edit would replace it by one holding only "
               "the edit; the file was not changed";
    // Other results have no sentence for their detail, which is dropped.
    return std::string(GetResultMessage(result)) + "; the file was not changed";
}

// The new content, read back through the engine before any file is touched.
TavResult SaveVerified(CTavImage& image, std::vector<uint8_t>& bytes, std::string& detail)
{
    // On failure, only the two results below fill in the detail; after a success, VerifySaved may.
    const TavResult result = image.SaveToMemory(bytes);
    if (result == TAV_E_XMP_UNREADABLE)
        detail = image.GetXmpProblem();
    if (result == TAV_E_IMAGE_WRITENOTSUPPORTED)
        detail = image.GetUnwritableReason();
    return Succeeded(result) ? image.VerifySaved(bytes, &detail) : result;
}

} // namespace

TavResult CheckImageSave(CTavImage& image, std::string* reason)
{
    // Needed only for the verification, and discarded on return.
    std::vector<uint8_t> bytes;
    std::string detail;
    TavResult result = SaveVerified(image, bytes, detail);
    // The file is checked only once the content has passed, so a content failure is the one
    // reported.
    if (Succeeded(result))
        result = CheckWriteBack(image.GetPath(), {.unchangedSince = TavFileIdentity::Of(image.GetOpenedFileStatus())});
    if (Failed(result) && reason)
        *reason = DescribeFailure(result, detail);
    return result;
}

TavResult SaveImageInPlace(CTavImage& image, bool recycleReplacedFile, std::string* reason)
{
    std::string detail;
    TavWriteBackOptions options;
    options.recycleReplacedFile = recycleReplacedFile;
    options.unchangedSince = TavFileIdentity::Of(image.GetOpenedFileStatus());
    // The callback fills detail by reference. If WriteBack fails without it having done so, the
    // reason is the result's general message.
    const TavResult result = WriteBack(
        image.GetPath(), [&](const TavFileOps& ops, int fd) { return image.SaveVerifiedInto(ops, fd, &detail); },
        options);
    if (Failed(result) && reason)
        *reason = DescribeFailure(result, detail);
    return result;
}

} // namespace TAVLib
