/*
 * Checks how plain array values turn into text, parse from text, convert to and from raw bytes,
 * copy and compare. Most cases build a value, feed it text or bytes and compare what it then
 * holds, with Text and Rationals as shortcuts. Refused input is followed by a second read of the
 * value, because a failed call must leave the old elements in place. The last two tests cover type
 * codes: their names, sizes, engine codes and the values made for them. The tests share no state,
 * so their order does not matter.
 */
#include "core/TavVarPlain.h"

#include <gtest/gtest.h>

#include <array>

using namespace TAVLib;

namespace {

// The string starts as a word that no value here prints, so a GetText call that leaves it alone
// can be told from one that writes an empty text. A maxItems of 0 sets no limit: twenty elements
// print in full.
std::string Text(const CTavVar& value, int32_t maxItems = 0)
{
    std::string text = "unchanged";
    value.GetText(text, maxItems);
    return text;
}

CTavVarRational Rationals(std::initializer_list<TavRational> elements)
{
    CTavVarRational value;
    value.SetElements(elements);
    return value;
}

} // namespace

TEST(RationalText, ReducesFractionsAndMarksZeroDenominators)
{
    struct Case {
        // The array behind each list lives as long as the case that holds it, since aggregate
        // initialisation extends its life.
        std::initializer_list<TavRational> elements;
        const char* text;
    };
    // 28/10 loses the common divisor 2 and gives 14/5; 0/7 loses 7 and gives 0/1. A zero
    // denominator prints as infinite whatever the numerator, so 0/0 does too.
    const Case cases[] = {
        {{{72, 1}, {0, 1}}, "72/1 0/1"},
        {{{28, 10}}, "14/5"},
        {{{1, 0}, {0, 0}}, "<infinite> <infinite>"},
        {{{0, 7}}, "0/1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Rationals(c.elements)), c.text);
}

TEST(SignedRationalText, KeepsSignsWhenReducing)
{
    CTavVarSRational value;
    value.SetElements({{-10, 30}, {20, -30}});
    // Only the magnitudes are divided, here by 10. A sign stays on the side where it was stored,
    // so 20/-30 gives 2/-3 and not -2/3.
    EXPECT_EQ(Text(value), "-1/3 2/-3");
}

TEST(ArrayText, DisplayShowsSixteenElementsThenEllipsis)
{
    // The count comes first, then the fill value: twenty sevens, four more than the display shows.
    CTavVarLong value(20, 7);
    std::string display;
    ASSERT_TRUE(value.GetDisplayText(display));
    EXPECT_EQ(display, "7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 ...");
    EXPECT_EQ(Text(value), "7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7");
}

TEST(ArrayText, EmptyValueHasNoText)
{
    EXPECT_EQ(Text(CTavVarShort()), "unchanged");
}

TEST(ByteText, ParsesThePaddedHexItPrints)
{
    CTavVarByte value;
    ASSERT_TRUE(value.SetText("a ff", 0));
    // Bytes are read as hexadecimal without a prefix and printed two characters wide, padded with
    // a blank, so 10 becomes " A".
    EXPECT_EQ(Text(value), " A FF");
    CTavVarUndefined copy;
    // The printed text begins with the padding blank, so the parser has to skip separators before
    // the first token.
    ASSERT_TRUE(copy.SetText(Text(value), 0));
    EXPECT_EQ(copy.GetBytes(), (std::vector<uint8_t>{10, 255}));
}

TEST(ArrayParsing, AcceptsEverySeparatorRun)
{
    CTavVarShort value;
    // A comma with a blank after it separates once; it does not leave an empty element between 1
    // and 2.
    ASSERT_TRUE(value.SetText("1, 2\t3\n4", 0));
    EXPECT_EQ(value.Elements(), (std::vector<uint16_t>{1, 2, 3, 4}));
}

TEST(ArrayParsing, KeepsTrailingElementsAndReadsAWholeNumberAsAFraction)
{
    // Text with fewer tokens than elements overwrites from the front and keeps the rest. A default
    // TavRational prints as 0/1, so its denominator is not zero.
    CTavVarRational time(3, TavRational{});
    EXPECT_TRUE(time.SetText("12/1", 0));
    EXPECT_EQ(Text(time), "12/1 0/1 0/1");
    EXPECT_TRUE(time.SetText("13", 0));
    EXPECT_EQ(Text(time), "13/1 0/1 0/1");
    CTavVarRational empty;
    EXPECT_FALSE(empty.SetText("", 0));
}

// Reading a token's leading digits stored something else than what was typed ("0x19" as 0).
TEST(ArrayParsing, RefusesTheWholeTextForATokenThatIsNotANumberOfTheKind)
{
    // The numbers sit just outside their kinds where a limit is meant: 65536 for 16 bits,
    // 4294967296 for 32, 2147483648 for signed 32 and -129 for a signed byte. "255" fails for a
    // byte because it is read as hexadecimal, which makes 597.
    const struct {
        CTavVarPtr value;
        const char* text;
    } cases[] = {
        {MakeTav<CTavVarShort>(1, uint16_t(5)), "0x19"},
        {MakeTav<CTavVarShort>(1, uint16_t(5)), "-1"},
        {MakeTav<CTavVarShort>(1, uint16_t(5)), "65536"},
        {MakeTav<CTavVarShort>(1, uint16_t(5)), "1 2 x"},
        {MakeTav<CTavVarLong>(1, 5u), "12abc 7"},
        {MakeTav<CTavVarLong>(1, 5u), "4294967296"},
        {MakeTav<CTavVarSLong>(1, 5), "2147483648"},
        {MakeTav<CTavVarByte>(1, uint8_t(5)), "255"},
        {MakeTav<CTavVarSShort>(1, int16_t(5)), "40000"},
        {MakeTav<CTavVarSByte>(1, int8_t(5)), "-129"},
        {MakeTav<CTavVarRational>(1, TavRational{5, 1}), "1/2x"},
        {MakeTav<CTavVarRational>(1, TavRational{5, 1}), "1.5"},
        {MakeTav<CTavVarSRational>(1, TavSRational{5, 1}), "1/-"},
    };
    // In "1 2 x" two good tokens precede the bad one, so nothing may be stored until the whole
    // text is accepted. Comparing the text before and after shows a partial write.
    for (const auto& c : cases) {
        std::string before;
        c.value->GetText(before, 0);
        EXPECT_FALSE(c.value->SetText(c.text, 0)) << c.text;
        std::string after;
        c.value->GetText(after, 0);
        EXPECT_EQ(after, before) << c.text;
    }
}

TEST(ArrayParsing, ReadsSignedAndHexadecimalByteForms)
{
    CTavVarSShort signedShort;
    ASSERT_TRUE(signedShort.SetText("-1 +7 32767", 0));
    EXPECT_EQ(Text(signedShort), "-1 7 32767");
    CTavVarSByte signedByte;
    ASSERT_TRUE(signedByte.SetText("-128 127", 0));
    EXPECT_EQ(Text(signedByte), "-128 127");
    CTavVarByte bytes;
    ASSERT_TRUE(bytes.SetText("ff 0 1a", 0));
    EXPECT_EQ(bytes.GetBytes(), (std::vector<uint8_t>{0xFF, 0, 0x1A}));
}

TEST(RawForm, RoundTripsEachByteOrder)
{
    const std::array<uint8_t, 8> bigEndian{0, 0, 0, 28, 0, 0, 0, 10};
    CTavVarRational value;
    ASSERT_TRUE(value.SetData(bigEndian.data(), 8, 1, TavBigEndian));
    // The stored fraction stays 28/10; reducing happens only in the text.
    EXPECT_EQ(value.GetRational(0), (TavRational{28, 10}));
    std::array<uint8_t, 8> little{};
    ASSERT_TRUE(value.GetData(little.data(), 8, TavLittleEndian));
    EXPECT_EQ(little, (std::array<uint8_t, 8>{28, 0, 0, 0, 10, 0, 0, 0}));

    const std::array<uint8_t, 4> shorts{0x01, 0x02, 0x03, 0x04};
    CTavVarShort s;
    ASSERT_TRUE(s.SetData(shorts.data(), 4, 2, TavBigEndian));
    EXPECT_EQ(s.Elements(), (std::vector<uint16_t>{0x0102, 0x0304}));
}

TEST(RawForm, RefusesShortInputAndShortBuffersWithoutChange)
{
    // One byte short of the eight that a rational takes. A null pointer is refused even with a
    // sufficient size.
    const std::array<uint8_t, 7> bytes{};
    CTavVarRational value(1, TavRational{5, 1});
    EXPECT_FALSE(value.SetData(bytes.data(), 7, 1, TavLittleEndian));
    EXPECT_FALSE(value.SetData(nullptr, 8, 1, TavLittleEndian));
    EXPECT_EQ(value.GetRational(0), (TavRational{5, 1}));
    std::array<uint8_t, 8> out{};
    EXPECT_FALSE(value.GetData(out.data(), 7, TavLittleEndian));
}

TEST(AsciiValue, DropsTerminatorFromRawForm)
{
    const char raw[] = {'H', 'e', 'l', 'l', 'o', '\0'};
    CTavVarAscii value;
    ASSERT_TRUE(value.SetData(raw, 6, 6, TavLittleEndian));
    EXPECT_EQ(value.GetString(), "Hello");
    EXPECT_EQ(value.GetSize(), 5);
    // The x in the sixth place must survive, which shows that GetData writes five characters and
    // no terminator after them.
    char out[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    ASSERT_TRUE(value.GetData(out, 5, TavLittleEndian));
    EXPECT_EQ(std::string(out, 6), "Hellox");
}

TEST(AsciiValue, ElementsAreSignExtendedCharacters)
{
    CTavVarAscii value("N\xB0", 0);
    int32_t element = 0;
    ASSERT_TRUE(value.GetAt(element, 0));
    EXPECT_EQ(element, 'N');
    ASSERT_TRUE(value.GetAt(element, 1));
    // 0xB0 read as a signed character is -80, not 176.
    EXPECT_EQ(element, static_cast<signed char>(0xB0));
    EXPECT_FALSE(value.GetAt(element, 2));
}

TEST(CopyTo, CopiesInPlaceForSameClassAndClonesOtherwise)
{
    // A target of the same class keeps its object, so its address does not change. A target of
    // another class, or an empty one, receives a new object of the source's class, and the pointer
    // is then its only owner.
    CTavVarShort source(2, 9);
    CTavVarPtr sameClass = MakeTav<CTavVarShort>();
    CTavVar* before = sameClass.Get();
    source.CopyTo(sameClass);
    EXPECT_EQ(sameClass.Get(), before);
    EXPECT_EQ(Text(*sameClass), "9 9");

    CTavVarPtr otherClass = MakeTav<CTavVarLong>();
    source.CopyTo(otherClass);
    EXPECT_TRUE(IsClass(otherClass.Get(), CTavVarShort::ClassInfo));

    CTavVarPtr empty;
    source.CopyTo(empty);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetRefCount(), 1);
}

TEST(Compare, OrdersByFirstElement)
{
    // Fractions compare by value, so 2/4 equals 1/2. Values of different classes give 1 even when
    // both hold 5, so that result says "different" and gives no order.
    EXPECT_LT(Rationals({{1, 3}}).Compare(Rationals({{1, 2}})), 0);
    EXPECT_EQ(Rationals({{2, 4}}).Compare(Rationals({{1, 2}})), 0);
    EXPECT_EQ(Rationals({{1, 2}}).Compare(CTavVarShort(1, 1)), 1);
    EXPECT_GT(CTavVarShort(1, 5).Compare(CTavVarShort(1, 2)), 0);
    EXPECT_EQ(CTavVarSLong(1, 5).Compare(CTavVarShort(1, 5)), 1);
}

TEST(TypeHelpers, NamesAreCaseSensitiveAndEngineTypesMap)
{
    // Starts at a value that is no type code, so a lookup that succeeds without writing would be
    // noticed.
    int32_t code = -1;
    EXPECT_TRUE(FindTypeByName("urational", code));
    EXPECT_EQ(code, TavTypeRational);
    EXPECT_FALSE(FindTypeByName("URATIONAL", code));
    EXPECT_TRUE(FindTypeByName("sshort", code));
    EXPECT_EQ(code, TavTypeSShort);
    EXPECT_EQ(GetElementSize(TavTypeSByte), 1);
    EXPECT_FALSE(IsKnownType(TavTypeXmpText));
    EXPECT_EQ(GetElementSize(TavTypeIptcTime), 11);
    int32_t engine = 0;
    EXPECT_TRUE(TypeToEngine(TavTypeIptcDate, engine));
    EXPECT_EQ(engine, 0x10001);
    EXPECT_TRUE(TypeFromEngine(0x10002, code));
    EXPECT_EQ(code, TavTypeIptcTime);
    EXPECT_FALSE(TypeFromEngine(11, code));
    EXPECT_FALSE(TypeToEngine(TavTypeSysDateTime, engine));
}

TEST(ValueFactory, MakesNothingForCodesWithoutKind)
{
    for (int32_t code : {0, 14, 17, 255})
        EXPECT_FALSE(CreateValueForType(code)) << code;
    EXPECT_TRUE(IsClass(CreateValueForType(TavTypeSRational).Get(), CTavVarSRational::ClassInfo));
    // Signed bytes and shorts have kinds for data that files store so.
    EXPECT_TRUE(IsClass(CreateValueForType(TavTypeSByte).Get(), CTavVarSByte::ClassInfo));
    EXPECT_TRUE(IsClass(CreateValueForType(TavTypeSShort).Get(), CTavVarSShort::ClassInfo));
}
