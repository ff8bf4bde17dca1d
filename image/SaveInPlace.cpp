/*
 * Saves an edited image over its own file, or only checks that it could, and words a failure for a
 * person. The check serializes into memory, reads that back and then asks CheckWriteBack about the
 * file; the save gives WriteBack a callback that writes the image into the descriptor it is
 * handed. Both pass on the identity the file had when it was opened. A detail string gathered on
 * the way says what went wrong, and DescribeFailure fits it into the sentence for the result code.
 */
#include "image/SaveInPlace.h"

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "image/WriteBack.h"

namespace TAVLib {

namespace {

// The detail is put together from counts and names at run time and stays English; the sentence around it
// is translated.
std::string DescribeFailure(TavResult result, const std::string& detail)
{
    const char* what = detail.c_str();
    // Tested first because the file has changed here, through another program, so the usual ending
    // would mislead.
    if (result == TAV_E_FILE_CHANGED)
        return GetResultMessage(result);
    // The sentences below insert the detail and would have a gap without one.
    if (detail.empty())
        return FormatText(Translate("%s; the file was not changed"), GetResultMessage(result));
    if (result == TAV_E_METADATA_VERIFY)
        return FormatText(Translate("the saved file did not read back %s as written; the file was not changed"), what);
    if (result == TAV_E_METADATA_LOSS)
        return FormatText(Translate("the engine would drop %s; nothing was written"), what);
    if (result == TAV_E_METADATA_NOTHELD)
        return FormatText(Translate("this image format has no place for %s; the file was not changed"), what);
    if (result == TAV_E_IMAGE_WRITENOTSUPPORTED)
        return FormatText(Translate("%s (%s); the file was not changed"), GetResultMessage(result), what);
    if (result == TAV_E_METADATA_REMAINS)
        return FormatText(Translate("the clear would leave %s readable; nothing was written"), what);
    if (result == TAV_E_XMP_UNREADABLE)
        return FormatText(Translate("the XMP packet cannot be read (%s), and an XMP edit would replace it by one "
                                    "holding only the edit; the file was not changed"),
                          what);
    // Other codes have no place for a detail, so it is dropped.
    return FormatText(Translate("%s; the file was not changed"), GetResultMessage(result));
}

// The new content, read back through the engine before any file is touched.
TavResult SaveVerified(CTavImage& image, std::vector<uint8_t>& bytes, std::string& detail)
{
    const TavResult result = image.SaveToMemory(bytes);
    // For these two codes the image itself keeps the explanation; VerifySaved, which fills in the
    // detail otherwise, does not run after a failed save.
    if (result == TAV_E_XMP_UNREADABLE)
        detail = image.GetXmpProblem();
    if (result == TAV_E_IMAGE_WRITENOTSUPPORTED)
        detail = image.GetUnwritableReason();
    return Succeeded(result) ? image.VerifySaved(bytes, &detail) : result;
}

} // namespace

TavResult CheckImageSave(CTavImage& image, std::string* reason)
{
    // Dropped on return: only the result of the trial save counts.
    std::vector<uint8_t> bytes;
    std::string detail;
    TavResult result = SaveVerified(image, bytes, detail);
    // Asked only once the content has passed, so a problem with the content is reported before one
    // with the file.
    if (Succeeded(result))
        result = CheckWriteBack(image.GetPath(), {.unchangedSince = TavFileIdentity::Of(image.GetOpenedFileStatus())});
    // On success reason keeps whatever it held.
    if (Failed(result) && reason)
        *reason = DescribeFailure(result, detail);
    return result;
}

TavResult SaveImageInPlace(CTavImage& image, bool recycleReplacedFile, std::string* reason)
{
    // Outlives the callback, which fills it in by reference, so that it can still be read after
    // WriteBack returns.
    std::string detail;
    TavWriteBackOptions options;
    options.recycleReplacedFile = recycleReplacedFile;
    // Taken from the status at opening, not from the file as it is now, which would hide a change
    // made since.
    options.unchangedSince = TavFileIdentity::Of(image.GetOpenedFileStatus());
    const TavResult result = WriteBack(
        image.GetPath(), [&](const TavFileOps& ops, int fd) { return image.SaveVerifiedInto(ops, fd, &detail); },
        options);
    if (Failed(result) && reason)
        *reason = DescribeFailure(result, detail);
    return result;
}

} // namespace TAVLib
