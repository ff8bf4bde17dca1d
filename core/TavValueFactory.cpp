#include "core/TavVar.h"
#include "core/TavVarPlain.h"
#include "core/TavVarText.h"
#include "registry/TagsRegistry.h"

namespace TAVLib {

namespace {

// Tags whose values have kinds of their own.
constexpr uint32_t kUserComment = 0x02029286;

} // namespace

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
    case TavTypeUndefined:
        return MakeTav<CTavVarUndefined>();
    case TavTypeSLong:
        return MakeTav<CTavVarSLong>();
    case TavTypeSRational:
        return MakeTav<CTavVarSRational>();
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
    const CTagsRegNodeTag* tag = registry && IsTagId(tagId) ? registry->FindTagNodeById(tagId) : nullptr;
    if (!tag)
        return {};
    const int32_t count = tag->GetMinCount();
    switch (tag->GetType()) {
    case TavTypeByte:
        return MakeTav<CTavVarByte>(count, uint8_t(0));
    case TavTypeAscii:
        return MakeTav<CTavVarAscii>(count, '\0');
    case TavTypeShort:
        return MakeTav<CTavVarShort>(count, uint16_t(0));
    case TavTypeLong:
        return MakeTav<CTavVarLong>(count, 0u);
    case TavTypeRational:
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
        return CreateValueForType(tag->GetType());
    }
}

} // namespace TAVLib
