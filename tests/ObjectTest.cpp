/*
 * Checks three basics the library rests on: reference counting through CTavPtr handles, class
 * queries on values and registry nodes, and the packing and naming of result codes.
 */
#include "core/TavVarPlain.h"
#include "registry/TagsRegistry.h"

#include <gtest/gtest.h>

using namespace TAVLib;

TEST(RefCountedObject, CountsHandlesAndDiesOnLastRelease)
{
    CTavPtr<CTavVarLong> first = MakeTav<CTavVarLong>();
    EXPECT_EQ(first->GetRefCount(), 1);
    {
        CTavPtr<CTavVarLong> second = first;
        EXPECT_EQ(first->GetRefCount(), 2);
    }
    EXPECT_EQ(first->GetRefCount(), 1);
}

TEST(RefCountedObject, SelfAssignmentKeepsObjectAlive)
{
    CTavPtr<CTavVar> handle = MakeTav<CTavVarShort>(2, uint16_t(7));
    CTavVar* raw = handle.Get();
    const CTavPtr<CTavVar>& same = handle; // through a reference, as code that self-assigns meets it
    handle = same;
    // Both assignments must leave one reference. Releasing the old object before taking the new
    // reference would drop the count to zero and destroy the very object being assigned.
    handle = raw;
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->GetRefCount(), 1);
    EXPECT_EQ(handle->GetCount(), 2);
}

// IsKindOf also accepts base classes, while IsClass wants the exact class. Values and registry
// nodes share only the reference-counted base.
TEST(ClassTests, EnumNodeIsKindOfTagButNotClassTag)
{
    CTavPtr<CTagsRegNodeEnum> node = MakeTav<CTagsRegNodeEnum>(1, "x", TavTypeShort, 0, 0, 0, nullptr);
    EXPECT_TRUE(IsKindOf(node.Get(), CTagsRegNodeTag::ClassInfo));
    EXPECT_FALSE(IsClass(node.Get(), CTagsRegNodeTag::ClassInfo));
    EXPECT_TRUE(IsKindOf(node.Get(), CTavRefCounted::ClassInfo));
    EXPECT_FALSE(IsKindOf(node.Get(), CTavVar::ClassInfo));
    EXPECT_STREQ(node->GetClassInfo()->name, "TAVLib::CTagsRegNodeEnum");
}

TEST(ClassTests, ValueIsKindOfRefCounted)
{
    CTavVarRational value;
    EXPECT_TRUE(IsKindOf(&value, CTavRefCounted::ClassInfo));
    EXPECT_TRUE(IsKindOf(&value, CTavVar::ClassInfo));
    EXPECT_FALSE(IsKindOf(&value, CTagsRegNode::ClassInfo));
}

// 0x80070002 is the failure bit, facility 7 and errno 2. Zero needs its own case, since packing it
// the same way would give the failure 0x80070000.
TEST(ResultCodes, ErrnoPacksIntoFacilitySevenAndZeroIsSuccess)
{
    EXPECT_EQ(ResultFromErrno(0), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(ResultFromErrno(2)), 0x80070002u);
    EXPECT_STREQ(GetResultName(TAV_E_IMAGE_WRITENOTSUPPORTED), "TAV_E_IMAGE_WRITENOTSUPPORTED");
    EXPECT_EQ(static_cast<uint32_t>(TAV_E_THUMB_DECODE), 0x80040301u);
}
