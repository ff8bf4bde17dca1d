/*
 * Creates value objects, chosen either by a bare type code or by a tag's entry in the current
 * registry. For a tag, the registered type picks the class and the minimum count sets its size,
 * except that a few tag ids get a specialised class instead of the plain one for their type. Types
 * without a case of their own there are passed on to CreateValueForType. An empty handle means
 * that nothing matched, so callers must test the result.
 */
#include "core/TavVar.h"
#include "core/TavVarDate.h"
#include "core/TavVarPlain.h"
#include "core/TavVarText.h"
#include "registry/TagsRegistry.h"

#include <algorithm>
#include <span>

namespace TAVLib {

namespace {

// Tags whose values have kinds of their own.
constexpr uint32_t kUserComment = 0x02029286;
// Consulted only after the registry has reported the ASCII type; the coordinate ids below likewise
// matter only for the rational type.
constexpr uint32_t kDateTimeTags[] = {0x02010132, 0x02029003, 0x02029004};
constexpr uint32_t kGpsCoordinateTags[] = {0x02030002, 0x02030004, 0x02030014, 0x02030016};

bool IsOneOf(uint32_t id, std::span<const uint32_t> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

} // namespace

// The XMP codes 15 and 16 are accepted here although GetElementSize and GetTypeName have no entry
// for them.
CTavVarPtr CreateValueForType(int32_t code)
{
    switch (code) {
    case TavTypeByte:
        return MakeTav<CTavVarByte>();
    case TavTypeAscii:
        return MakeTav<CTavVarAscii>();
    case TavTypeShort:
        return MakeTav<CTavVarShort>();
    case TavTypeLong:
        return MakeTav<CTavVarLong>();
    case TavTypeRational:
        return MakeTav<CTavVarRational>();
    case TavTypeSByte:
        return MakeTav<CTavVarSByte>();
    case TavTypeUndefined:
        return MakeTav<CTavVarUndefined>();
    case TavTypeSShort:
        return MakeTav<CTavVarSShort>();
    case TavTypeSLong:
        return MakeTav<CTavVarSLong>();
    case TavTypeSRational:
        return MakeTav<CTavVarSRational>();
    case TavTypeIptcDate:
        return MakeTav<CTavVarIptcDate>();
    case TavTypeIptcTime:
        return MakeTav<CTavVarIptcTime>();
    case TavTypeSysDateTime:
        return MakeTav<CTavVarSysDateTime>();
    case TavTypeXmpText:
        return MakeTav<CTavVarXmpText>();
    case TavTypeXmpArray:
        return MakeTav<CTavVarXmpArray>();
    default:
        return {};
    }
}

CTavVarPtr CreateValueForTag(uint32_t tagId)
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    // The order of the tests matters: the registry pointer may be null, and only an id that passes
    // IsTagId is looked up.
    const CTagsRegNodeTag* tag = registry && IsTagId(tagId) ? registry->FindTagNodeById(tagId) : nullptr;
    if (!tag)
        return {};
    const int32_t count = tag->GetMinCount();
    switch (tag->GetType()) {
    case TavTypeByte:
        // MakeTav forwards each argument with its own type, so the zero is cast to the element
        // type instead of arriving as an int.
        return MakeTav<CTavVarByte>(count, uint8_t(0));
    case TavTypeAscii:
        if (IsOneOf(tagId, kDateTimeTags))
            return MakeTav<CTavVarExifDateTime>();
        return MakeTav<CTavVarAscii>(count, '\0');
    case TavTypeShort:
        return MakeTav<CTavVarShort>(count, uint16_t(0));
    case TavTypeLong:
        return MakeTav<CTavVarLong>(count, 0u);
    case TavTypeRational:
        if (IsOneOf(tagId, kGpsCoordinateTags))
            return MakeTav<CTavVarExifGpsCoord>();
        return MakeTav<CTavVarRational>(count, TavRational{});
    case TavTypeUndefined:
        if (tagId == kUserComment)
            return MakeTav<CTavVarExifComment>();
        return MakeTav<CTavVarUndefined>(count, uint8_t(0));
    case TavTypeSLong:
        return MakeTav<CTavVarSLong>(count, 0);
    case TavTypeSRational:
        return MakeTav<CTavVarSRational>(count, TavSRational{});
    default:
        // IPTC date and time, system date and XMP kinds end up here and are made without the
        // count.
        return CreateValueForType(tag->GetType());
    }
}

} // namespace TAVLib
