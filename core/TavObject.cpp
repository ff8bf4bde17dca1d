/*
 * Answers class questions about counted objects and turns result codes into text. The class tests
 * compare the address of the record an object returns from GetClassInfo. The code lookups share
 * one table, so a code's name and message come from the same row; messages stay in English there
 * and are translated at lookup.
 */
#include "core/TavObject.h"

#include "core/TavTranslate.h"

#include <cstring>

namespace TAVLib {

// Exact match: an object of a derived class with its own record fails. CTavVarCopyable::CopyTo
// relies on this before it assigns in place.
bool IsClass(const CTavRefCounted* object, const CTavClassInfo& record)
{
    return object && object->GetClassInfo() == &record;
}

// Climbs the base links from the object's own record until the root's null base ends the loop.
// TavCast does its static_cast on the strength of this answer, and a null object gives false, so
// casting null yields nullptr.
bool IsKindOf(const CTavRefCounted* object, const CTavClassInfo& record)
{
    if (!object)
        return false;
    for (const CTavClassInfo* info = object->GetClassInfo(); info; info = info->base) {
        if (info == &record)
            return true;
    }
    return false;
}

namespace {

struct ResultText {
    TavResult code;
    const char* name;
    const char* message;
};

// Searched linearly, so row order is free. ToTranslate hands back its argument, which keeps the
// table constexpr.
constexpr ResultText kResultTexts[] = {
    {TAV_E_IO_OUTOFRANGE, "TAV_E_IO_OUTOFRANGE", ToTranslate("position or range beyond the end of the data")},
    {TAV_E_IMAGE_NOTOPEN, "TAV_E_IMAGE_NOTOPEN", ToTranslate("not a recognised image file")},
    {TAV_E_IO_ALREADYOPEN, "TAV_E_IO_ALREADYOPEN", ToTranslate("already open")},
    {TAV_E_IO_NOBUFFER, "TAV_E_IO_NOBUFFER", ToTranslate("no data")},
    {TAV_E_IO_EMPTYFILE, "TAV_E_IO_EMPTYFILE", ToTranslate("the file is empty, so it is not an image")},
    {TAV_E_IMAGE_WRITENOTSUPPORTED, "TAV_E_IMAGE_WRITENOTSUPPORTED", ToTranslate("writing metadata to this image format is not supported")},
    {TAV_E_IMAGE_UNKNOWNTYPE, "TAV_E_IMAGE_UNKNOWNTYPE", ToTranslate("this image format is not supported")},
    {TAV_E_METADATA_READ, "TAV_E_METADATA_READ", ToTranslate("the file is damaged or does not follow its format")},
    {TAV_E_METADATA_WRITE, "TAV_E_METADATA_WRITE", ToTranslate("the metadata could not be written")},
    {TAV_E_METADATA_TOOLARGE, "TAV_E_METADATA_TOOLARGE", ToTranslate("the metadata does not fit the image format's segment")},
    {TAV_E_METADATA_VERIFY, "TAV_E_METADATA_VERIFY", ToTranslate("a changed tag did not read back as written")},
    {TAV_E_METADATA_LOSS, "TAV_E_METADATA_LOSS", ToTranslate("the save would lose metadata or picture data that the edit did not remove")},
    {TAV_E_METADATA_REMAINS, "TAV_E_METADATA_REMAINS", ToTranslate("metadata would remain readable after clearing")},
    {TAV_E_METADATA_NOTHELD, "TAV_E_METADATA_NOTHELD", ToTranslate("the image format has no place for a changed tag")},
    {TAV_E_XMP_UNREADABLE, "TAV_E_XMP_UNREADABLE", ToTranslate("the file's XMP packet cannot be read, so an XMP edit would lose it")},
    {TAV_E_FILE_CHANGED, "TAV_E_FILE_CHANGED", ToTranslate("the file was changed by another program; nothing was written")},
    {TAV_E_EXCHANGE_TOOLARGE, "TAV_E_EXCHANGE_TOOLARGE", ToTranslate("too large for an exchange file (more than 64 MB)")},
    {TAV_E_THUMB_DATA, "TAV_E_THUMB_DATA", ToTranslate("the image data could not be read")},
    {TAV_E_THUMB_DECODE, "TAV_E_THUMB_DECODE", ToTranslate("the image could not be decoded")},
};

const ResultText* FindResultText(TavResult result)
{
    for (const ResultText& text : kResultTexts) {
        if (text.code == result)
            return &text;
    }
    return nullptr;
}

} // namespace

// Also nullptr for S_OK, which has no row, so test the result before printing it.
const char* GetResultName(TavResult result)
{
    const ResultText* text = FindResultText(result);
    return text ? text->name : nullptr;
}

const char* GetResultMessage(TavResult result)
{
    if (result == S_OK)
        return Translate("success");
    if (const ResultText* text = FindResultText(result))
        return Translate(text->message);
    // Undoes ResultFromErrno: errno 2 is packed as 0x80070002, the upper half matches and the low
    // 16 bits give strerror(2). The table is tried first.
    if ((static_cast<uint32_t>(result) & 0xFFFF0000u) == 0x80070000u)
        return std::strerror(static_cast<int>(result & 0xFFFF));
    return Translate("unexpected error");
}

} // namespace TAVLib
