// Edits of a TIFF structure change the entries asked for and nothing else: every other byte stays,
// above all a maker note with offsets into the block, and what nothing refers to any more is zeroed.
#include "image/PatchView.h"
#include "image/TiffEntryCheck.h"
#include "image/TiffPatch.h"
#include "image/TiffStructure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TAVLib;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the parts of a TIFF block in one byte order. It does not work out offsets: the caller
// passes them in and must write the values so that they land there.
class BlockWriter {
public:
    explicit BlockWriter(bool bigEndian) : m_big(bigEndian) {}

    void U16(uint16_t v) { Put(v, 2); }
    void U32(uint32_t v) { Put(v, 4); }
    void Text(const std::string& text) { m_bytes.insert(m_bytes.end(), text.begin(), text.end()); }
    // Writes the 12 bytes of a directory entry: tag, type, count and a field of four bytes that
    // holds the value or its offset.
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        U16(tag);
        U16(type);
        U32(count);
        // A single short stands at the start of the four-byte field. Written as a 32-bit number, a
        // big-endian 1 would be 00 00 00 01, and a reader of the first two bytes would get 0.
        if (type == 3 && count == 1) {
            U16(static_cast<uint16_t>(value));
            U16(0);
        } else {
            U32(value);
        }
    }
    Bytes Done() const { return m_bytes; }

private:
    // Big-endian starts with the highest byte: 0x010f as two bytes is shifted by 8, then by 0, and
    // gives 01 0f. Little-endian shifts by 0, then by 8, and gives 0f 01.
    void Put(uint32_t v, int size)
    {
        for (int i = 0; i < size; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (m_big ? 8 * (size - 1 - i) : 8 * i)));
    }

    bool m_big;
    Bytes m_bytes;
};

// IFD0 at 8: Make "Canon" (out of line at 62), Artist "Jo" (in the entry), Orientation, the Exif
// pointer; the Exif directory at 68: ExposureTime (at 98) and a maker note (at 106) that holds an
// offset of its own into the block, as Canon's do.
constexpr size_t kMakeAt = 62;
// The offsets follow from the layout. The first directory takes 2 + 4 × 12 + 4 = 54 bytes from 8,
// so Make is at 62, and its 6 bytes end at 68. The Exif directory takes 30 bytes, which puts the
// exposure time at 98 and the maker note at 106. An entry added to the sample shifts everything
// behind it.
constexpr size_t kExifAt = 68;
constexpr size_t kMakerNoteAt = 106;
constexpr size_t kMakerNoteSize = 16;

// Writes the parts in the order of their offsets, 122 bytes in all. The maker note fills the last
// 16: ten letters, an offset of four bytes and a final short.
Bytes SampleBlock(bool bigEndian)
{
    BlockWriter w(bigEndian);
    w.Text(bigEndian ? "MM" : "II");
    w.U16(42);
    w.U32(8);
    w.U16(4);
    w.Entry(0x010f, 2, 6, kMakeAt);
    w.Entry(0x0112, 3, 1, 1);
    // The value is left at zero here and filled in at the end, since Entry() would turn the
    // letters round with the byte order.
    w.Entry(0x013b, 2, 3, 0);
    w.Entry(0x8769, 4, 1, kExifAt);
    w.U32(0);
    // The length is given because the string would otherwise end before its zero byte, and the
    // entry counts six.
    w.Text(std::string("Canon\0", 6));
    w.U16(2);
    w.Entry(0x829a, 5, 1, 98);
    w.Entry(0x927c, 7, kMakerNoteSize, kMakerNoteAt);
    w.U32(0);
    w.U32(1);
    w.U32(250);
    w.Text("MAKERNOTE:");
    // An offset inside the maker note that a patch does not know about. It stays right only while
    // the Exif directory keeps its place.
    w.U32(kExifAt);
    w.U16(0xbeef);
    Bytes block = w.Done();
    // Artist's text lies in its entry.
    const size_t artist = 8 + 2 + 2 * 12 + 8;
    // The offset is 42: the header's 8 bytes, 2 for the count, two entries of 12, and 8 for this
    // entry's tag, type and count.
    block[artist] = 'J';
    block[artist + 1] = 'o';
    block[artist + 2] = 0;
    return block;
}

// An ASCII value as TIFF stores it, with the closing zero byte included in the count. "Leo"
// therefore takes 4 bytes and fits in an entry, while "Sony" takes 5 and does not.
TavTiffValue Ascii(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return {2, static_cast<uint32_t>(bytes.size()), bytes};
}

// Reads the block anew and returns the value's raw bytes, closing zero included, whether they lie
// in the entry or elsewhere. "-" stands for a block that cannot be read, a missing directory or a
// missing entry.
std::string ValueText(const Bytes& block, const char* group, uint16_t tag)
{
    const auto tiff = CTavTiffStructure::Read(block);
    const TavTiffDirectory* directory = tiff ? tiff->Find(group) : nullptr;
    const TavTiffEntry* entry = directory ? directory->Find(tag) : nullptr;
    if (!entry)
        return "-";
    return std::string(block.begin() + static_cast<std::ptrdiff_t>(entry->valueAt),
                       block.begin() + static_cast<std::ptrdiff_t>(entry->valueAt + entry->valueSize));
}

// The bytes that differ between the two blocks over the length of the first.
std::vector<size_t> ChangedBytes(const Bytes& before, const Bytes& after)
{
    std::vector<size_t> changed;
    for (size_t i = 0; i < before.size(); ++i) {
        // A block that became shorter counts its lost bytes as changed. Bytes added after the old
        // end are not reported.
        if (i >= after.size() || before[i] != after[i])
            changed.push_back(i);
    }
    return changed;
}

// The note must be found through the directory, at its old offset and with its old bytes. A copy
// that was moved would fail even if it were identical, because the offsets in such a note may
// count on its place.
bool MakerNoteKept(const Bytes& before, const Bytes& after)
{
    const auto tiff = CTavTiffStructure::Read(after);
    const TavTiffEntry* entry = tiff && tiff->Find("Photo") ? tiff->Find("Photo")->Find(0x927c) : nullptr;
    return entry && entry->valueAt == kMakerNoteAt &&
           std::equal(before.begin() + kMakerNoteAt, before.begin() + kMakerNoteAt + kMakerNoteSize,
                      after.begin() + static_cast<std::ptrdiff_t>(kMakerNoteAt));
}

// The parameter is true for big-endian, and each test below runs once for either byte order.
class TiffPatchOrder : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(TiffPatchOrder, APointerWhoseValueLiesOutsideTheBlockLeadsNowhere)
{
    BlockWriter w(GetParam());
    w.Text(GetParam() ? "MM" : "II");
    w.U16(42);
    w.U32(8);
    w.U16(1);
    // Two counts: the value is at the offset, far past the block's end.
    w.Entry(0x8769, 4, 2, 0x7ffffff0);
    w.U32(0);
    const auto tiff = CTavTiffStructure::Read(w.Done());
    // The bad pointer costs only the directory it should lead to; the block as a whole is still
    // read.
    ASSERT_TRUE(tiff);
    EXPECT_FALSE(tiff->Find("Photo"));
}

TEST_P(TiffPatchOrder, AValueThatFitsIsWrittenInItsPlaceAndNothingElseChanges)
{
    const Bytes before = SampleBlock(GetParam());
    Bytes block = before;
    ASSERT_TRUE(PatchTiff(block, std::vector<TavTiffChange>{{"Image", 0x010f, Ascii("Nikon")}}));
    EXPECT_EQ(block.size(), before.size());
    EXPECT_EQ(ValueText(block, "Image", 0x010f), std::string("Nikon\0", 6));
    // "Nikon" and "Canon" are equally long, so count, offset and closing zero stay the same and
    // only the five letters from 62 may differ.
    for (size_t at : ChangedBytes(before, block))
        EXPECT_TRUE(at >= kMakeAt && at < kMakeAt + 5) << at;
}

TEST_P(TiffPatchOrder, AShorterValueStaysInPlaceAndItsOldRestIsZeroed)
{
    Bytes block = SampleBlock(GetParam());
    ASSERT_TRUE(PatchTiff(block, std::vector<TavTiffChange>{{"Image", 0x010f, Ascii("Sony")}}));
    // The entry's count must have gone down to 5, or the text would come back with six bytes.
    EXPECT_EQ(ValueText(block, "Image", 0x010f), std::string("Sony\0", 5));
    EXPECT_EQ(std::string(block.begin() + kMakeAt, block.begin() + kMakeAt + 6), std::string("Sony\0\0", 6));
}

TEST_P(TiffPatchOrder, AValueOfFourBytesOrLessGoesIntoItsEntryAndItsOldPlaceIsZeroed)
{
    Bytes block = SampleBlock(GetParam());
    ASSERT_TRUE(PatchTiff(block, std::vector<TavTiffChange>{{"Image", 0x010f, Ascii("Leo")}}));
    const auto tiff = CTavTiffStructure::Read(block);
    const TavTiffEntry* make = tiff->Find("Image")->Find(0x010f);
    // The value field starts 8 bytes into an entry, after tag, type and count, so the value now
    // lies in the entry itself.
    EXPECT_EQ(make->valueAt, make->at + 8);
    EXPECT_EQ(ValueText(block, "Image", 0x010f), std::string("Leo\0", 4));
    EXPECT_EQ(std::string(block.begin() + kMakeAt, block.begin() + kMakeAt + 6), std::string(6, '\0'));
}

TEST_P(TiffPatchOrder, ALargerValueGoesAfterTheEndAndTheOldOneIsZeroed)
{
    const Bytes before = SampleBlock(GetParam());
    Bytes block = before;
    ASSERT_TRUE(PatchTiff(block, std::vector<TavTiffChange>{{"Image", 0x010f, Ascii("Hasselblad")}}));
    // Eleven bytes do not fit in the six that "Canon" had, so the block has to grow.
    EXPECT_GT(block.size(), before.size());
    EXPECT_EQ(ValueText(block, "Image", 0x010f), std::string("Hasselblad\0", 11));
    EXPECT_EQ(std::string(block.begin() + kMakeAt, block.begin() + kMakeAt + 6), std::string(6, '\0'));
    EXPECT_TRUE(MakerNoteKept(before, block));
    EXPECT_EQ(ValueText(block, "Photo", 0x829a), ValueText(before, "Photo", 0x829a));
}

TEST_P(TiffPatchOrder, AddedAndRemovedEntriesRewriteOnlyTheirDirectory)
{
    const Bytes before = SampleBlock(GetParam());
    Bytes block = before;
    // One entry comes and one goes, so the count stays at four, but the directory is still written
    // anew. A change without a value removes its entry.
    const std::vector<TavTiffChange> changes = {
        {"Image", 0x8298, Ascii("(c) Jo")},
        {"Image", 0x013b, std::nullopt},
    };
    ASSERT_TRUE(PatchTiff(block, changes));
    const auto tiff = CTavTiffStructure::Read(block);
    ASSERT_TRUE(tiff);
    const TavTiffDirectory& main = *tiff->Find("Image");
    // The new directory lies past the old end, so nothing that was there had to make room for it.
    EXPECT_GE(main.at, before.size());
    EXPECT_EQ(ValueText(block, "Image", 0x8298), std::string("(c) Jo\0", 7));
    EXPECT_EQ(ValueText(block, "Image", 0x013b), "-");
    EXPECT_EQ(ValueText(block, "Image", 0x010f), std::string("Canon\0", 6));
    // The Exif directory, its values and the maker note did not move.
    EXPECT_EQ(tiff->Find("Photo")->at, kExifAt);
    EXPECT_TRUE(MakerNoteKept(before, block));
    // Entries sorted by tag, as readers expect.
    for (size_t i = 1; i < main.entries.size(); ++i)
        EXPECT_LT(main.entries[i - 1].tag, main.entries[i].tag);
    // Nothing is left to read at the old directory.
    EXPECT_TRUE(std::all_of(block.begin() + 8, block.begin() + 8 + 2 + 4 * 12 + 4, [](uint8_t b) { return b == 0; }));
}

TEST_P(TiffPatchOrder, AGpsDirectoryIsAddedWithItsPointerAndGoesWithItsLastEntry)
{
    const Bytes before = SampleBlock(GetParam());
    Bytes block = before;
    // The sample has no GPS directory, so this one change must create the directory and also its
    // pointer in the main one.
    ASSERT_TRUE(PatchTiff(block, std::vector<TavTiffChange>{{"GPSInfo", 0x0001, Ascii("N")}}));
    EXPECT_EQ(ValueText(block, "GPSInfo", 0x0001), std::string("N\0", 2));
    EXPECT_TRUE(MakerNoteKept(before, block));

    ASSERT_TRUE(PatchTiff(block, std::vector<TavTiffChange>{{"GPSInfo", 0x0001, std::nullopt}}));
    const auto tiff = CTavTiffStructure::Read(block);
    ASSERT_TRUE(tiff);
    EXPECT_FALSE(tiff->Find("GPSInfo"));
    // 0x8825 is the pointer to the GPS directory. If it stayed behind, it would lead to a
    // directory that is gone.
    EXPECT_FALSE(tiff->Find("Image")->Find(0x8825));
    EXPECT_TRUE(MakerNoteKept(before, block));
}

TEST_P(TiffPatchOrder, ADirectoryThatCannotBeAddedLeavesTheBlockAsItWas)
{
    const Bytes before = SampleBlock(GetParam());
    Bytes block = before;
    // The first change could be made by itself, but the second names a directory that the sample
    // lacks and that cannot be added. The whole patch must then fail without leaving the new
    // artist in the block.
    const std::vector<TavTiffChange> changes = {{"Image", 0x013b, Ascii("Ann")}, {"SubImage1", 0x0100, Ascii("x")}};
    EXPECT_FALSE(PatchTiff(block, changes));
    EXPECT_EQ(block, before);
}

// A large TIFF is patched in a copy-on-write view of its file instead of a copy in memory.
TEST_P(TiffPatchOrder, APatchInAViewOfTheFileWritesWhatAPatchInMemoryDoes)
{
    const Bytes before = SampleBlock(GetParam());
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    // Written through the descriptor and not through the stream, so that no bytes wait in a buffer
    // when the view opens the same descriptor.
    ASSERT_EQ(::write(fileno(file), before.data(), before.size()), static_cast<ssize_t>(before.size()));
    const std::vector<TavTiffChange> changes = {
        {"Image", 0x8298, Ascii("(c) Jo, who took it")},
        {"Image", 0x010f, Ascii("Leo")},
        {"GPSInfo", 0x0001, Ascii("N")},
    };
    // The same changes on a plain vector give the result that the view is measured against.
    Bytes inMemory = before;
    ASSERT_TRUE(PatchTiff(inMemory, changes));

    // The room to grow is fixed when the view is made, so the bound has to be worked out from the
    // changes beforehand.
    CTavPatchView view(fileno(file), before.size(), TiffPatchGrowthBound(before, changes));
    ASSERT_TRUE(PatchTiff(view, changes));
    EXPECT_TRUE(std::ranges::equal(view.Bytes(), inMemory));
    CTavPatchView cramped(fileno(file), before.size(), 8);
    EXPECT_FALSE(PatchTiff(cramped, changes));

    std::FILE* copy = std::tmpfile();
    ASSERT_TRUE(copy);
    ASSERT_EQ(view.WriteOut(RealFileOps(), fileno(copy)), S_OK);
    const CTavFileMapping written(fileno(copy), inMemory.size());
    EXPECT_TRUE(std::ranges::equal(written.Bytes(), inMemory));
    // The view never writes through to its file.
    Bytes onDisk(before.size());
    // Reads from offset 0 whatever the file position is; the write above left it at the end.
    ASSERT_EQ(::pread(fileno(file), onDisk.data(), onDisk.size(), 0), static_cast<ssize_t>(onDisk.size()));
    EXPECT_EQ(onDisk, before);
    // The maker note is equal in both files. The comparison of the full old length must fail, as
    // it takes in the main directory that the patch replaced.
    EXPECT_TRUE(SameFileRanges(fileno(file), kMakerNoteAt, fileno(copy), kMakerNoteAt, kMakerNoteSize));
    EXPECT_FALSE(SameFileRanges(fileno(file), 0, fileno(copy), 0, before.size()));
    std::fclose(copy);
    std::fclose(file);
}

// What the loss check finds by comparing the structures: an entry dropped or changed, a maker note's
// bytes changed; never a directory moved by a patch, nor what the edit asked for.
TEST_P(TiffPatchOrder, TheStructureCheckFindsEveryEntryChangedThatTheEditDidNotAskFor)
{
    const Bytes before = SampleBlock(GetParam());
    // The check asks this for an entry that differs: true means that the edit wanted the change,
    // so it is not reported.
    const auto nothingAsked = [](const TavTiffEntryId&) { return false; };
    const auto artistAsked = [](const TavTiffEntryId& id) { return id == TavTiffEntryId{"Image", 0x013b}; };

    Bytes patched = before;
    ASSERT_TRUE(PatchTiff(patched, std::vector<TavTiffChange>{{"Image", 0x013b, Ascii("Ann, who took it")},
                                                                {"GPSInfo", 0x0001, Ascii("N")}}));
    // The new GPS entry and its pointer are not reported in either call, since the comparison
    // looks for what the old block had. Only the artist differs, and only where nobody asked for
    // it.
    EXPECT_EQ(ChangedTiffEntries(before, patched, artistAsked), std::vector<TavTiffEntryId>{});
    EXPECT_EQ(ChangedTiffEntries(before, patched, nothingAsked), (std::vector<TavTiffEntryId>{{"Image", 0x013b}}));

    Bytes noteChanged = before;
    // Flipping one bit makes sure that the byte differs from what it was.
    noteChanged[kMakerNoteAt + 2] ^= 1;
    EXPECT_EQ(ChangedTiffEntries(before, noteChanged, artistAsked), (std::vector<TavTiffEntryId>{{"Photo", 0x927c}}));

    Bytes orientationDropped = before;
    ASSERT_TRUE(PatchTiff(orientationDropped, std::vector<TavTiffChange>{{"Image", 0x0112, std::nullopt}}));
    EXPECT_EQ(ChangedTiffEntries(before, orientationDropped, artistAsked), (std::vector<TavTiffEntryId>{{"Image", 0x0112}}));

    // Eight zero bytes are no TIFF, so every old entry counts as lost. The sample has four in the
    // main directory, the Exif pointer among them, and two in the Exif one; without the artist
    // that was asked for, five remain.
    EXPECT_EQ(ChangedTiffEntries(before, Bytes(8, 0), artistAsked).size(), 5u);
    // The other way round there were no entries to lose, so nothing is reported.
    EXPECT_TRUE(ChangedTiffEntries(Bytes(8, 0), before, nothingAsked).empty());
}

// Names the two runs by their byte order, so a failure tells which one it was.
INSTANTIATE_TEST_SUITE_P(ByteOrders, TiffPatchOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });
