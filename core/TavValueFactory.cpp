#include "core/TavVar.h"
#include "core/TavVarPlain.h"
#include "registry/TagsRegistry.h"

namespace TAVLib {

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
