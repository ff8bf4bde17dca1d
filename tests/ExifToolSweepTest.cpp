// Every sample photo, edited through the command line, judged by ExifTool's full dump, which sees
// more than the engine: an edit changes the tags it asks for and nothing else, or is refused with
// the file unchanged.
#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Dump = std::multiset<std::string>;

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// "[Group] Tag : value" lines of every file, from one run of ExifTool over all of them.
std::map<std::string, Dump> FullDumps(const std::vector<std::string>& files)
{
    std::string command = "exiftool -a -G1 -s -n -m";
    for (const std::string& file : files)
        command += " " + Quoted(file);
    std::istringstream lines(OutputOf(command + " 2>/dev/null"));
    std::map<std::string, Dump> dumps;
    Dump* current = files.size() == 1 ? &dumps[files.front()] : nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("======== ")) {
            current = &dumps[line.substr(9)];
            continue;
        }
        // Facts of the file system change with every write; the count of files read ends the output.
        if (current && line.starts_with("[") && !line.starts_with("[System]") &&
            !line.starts_with("[ExifTool]      ExifToolVersion"))
            current->insert(line);
    }
    return dumps;
}

std::string TagOf(const std::string& line) { return line.substr(0, line.find(':')); }

bool Names(const std::string& line, std::initializer_list<const char*> tags)
{
    const std::string tag = TagOf(line);
    return std::any_of(tags.begin(), tags.end(), [&](const char* t) { return tag.find(std::string(" ") + t + " ") != std::string::npos; });
}

// The Windows-1252 byte of a code point, or -1. ExifTool reads undeclared IPTC in that code page.
int Windows1252Byte(uint32_t c)
{
    constexpr uint32_t kHigh[32] = {0x20ac, 0, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160,
                                    0x2039, 0x152, 0, 0x17d, 0, 0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013,
                                    0x2014, 0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0, 0x17e, 0x178};
    if (c < 0x80 || (c >= 0xa0 && c <= 0xff))
        return static_cast<int>(c);
    const auto found = std::find(std::begin(kHigh), std::end(kHigh), c);
    return c != 0 && found != std::end(kHigh) ? 0x80 + static_cast<int>(found - std::begin(kHigh)) : -1;
}

// Once a save declares IPTC UTF-8, the bytes ExifTool read as Windows-1252 read as the characters
// they were written as.
bool SameBytesNowReadAsUtf8(const std::string& before, const std::string& after)
{
    if (TagOf(before) != TagOf(after) || !before.starts_with("[IPTC]"))
        return false;
    std::string bytes;
    const std::string text = before.substr(before.find(':') + 2);
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        uint32_t c = length == 1 ? lead : lead & (0x7f >> length);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        const int byte = Windows1252Byte(c);
        if (byte < 0)
            return false;
        bytes += static_cast<char>(byte);
        i += length;
    }
    return bytes == after.substr(after.find(':') + 2);
}

// Offsets of data a rewrite may move: they must stay and point somewhere, not keep their value.
bool MovedOffset(const std::string& was, const std::string& is)
{
    return TagOf(was) == TagOf(is) && Names(was, {"ThumbnailOffset", "PreviewImageStart", "JpgFromRawStart"}) &&
           is.substr(is.find(':')) != ": 0";
}

// The real photos, and the small ones made in the newer formats (HEIF, AVIF, WebP, PNG forms).
std::vector<fs::path> SamplePhotos()
{
    std::vector<fs::path> photos;
    for (const std::string& root : {std::string(TAGROVE_SAMPLES), std::string(TAGROVE_TEST_DATA) + "/chunks",
                                   std::string(TAGROVE_TEST_DATA) + "/bmff"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const fs::path extension = entry.path().extension();
            if (entry.is_regular_file() && extension != ".txt" && extension != ".md" && extension != ".py")
                photos.push_back(entry.path());
        }
    }
    return photos;
}

// What tells a container's layout rather than metadata: a simple WebP that gains metadata becomes
// an extended one, a HEIF's new item data goes to a media data box of its own.
bool ContainerFact(const std::string& line)
{
    return line.starts_with("[RIFF]") || line.starts_with("[QuickTime]     MediaData") ||
           line.starts_with("[File]          FileType ");
}

struct Edit {
    const char* name;
    const char* assignment;
    // Tags the edit asks for, and tags a save may add beside them.
    std::initializer_list<const char*> asked;
};

constexpr std::initializer_list<const char*> kOwnValues = {
    // What every save that writes EXIF adds: the aperture computed from the F-number, the GPS version
    // and map datum; and the byte order of an EXIF block made new.
    "ApertureValue", "GPSVersionID", "GPSMapDatum", "ExifByteOrder",
    // The writer's name in an XMP packet written anew, as every XMP writer does.
    "XMPToolkit",
};

const Edit kEdits[] = {
    {"Artist", "/Exif/Image/Artist=Ann Example", {"Artist"}},
    {"keyword", "/Mwg/Keywords+=beach", {"Keywords", "Subject", "CodedCharacterSet", "IPTCDigest", "CurrentIPTCDigest"}},
};

struct Exception {
    const char* file;
    const char* edit;
    const char* reason;
};

// Photos an edit is refused for, though ExifTool edits them.
const Exception kRefusals[] = {
    {"exiv2-canon-powershot-s40.crw", "*", "the engine writes only the few EXIF tags CIFF records map to, and no IPTC or XMP"},
    {"brob.jxl", "*", "its metadata boxes are Brotli-compressed, and it keeps what rebuilding its original JPEG takes"},
    {"jbrd.jxl", "*", "it keeps what rebuilding its original JPEG takes, which a change of its metadata breaks"},
    {"tiny.cr3", "*", "Canon CR3 raw files are read only: the engine cannot write them, nor can we"},
    {"bare.jxl", "*", "a bare JPEG XL code stream has no place for metadata, and the engine does not open one"},
};

// Where the result differs by ExifTool's measure, and why that is right.
const Exception kExceptions[] = {
    {"cve_2017_18005_reproducer.tiff", "*",
     "a directory ExifTool rejects as too large is written anew and whole: ExifTool then reads its last entry"},
    {"gps_DSCN0010.jpg", "keyword", "the engine writes the namespace of Microsoft's photo schema with a slash ExifTool adds itself"},
    {"long_description.jpg", "keyword", "the engine leaves out a copyright notice without text when it writes XMP"},
    {"xmp-deflate.heic", "keyword",
     "its XMP item is compressed, which ExifTool cannot read: written plain, its other properties show for the first time"},
    {"iptc-psAPP13-wIPTC1-psAPP13-wIPTC2.jpg", "Artist",
     "its IPTC digest is stale: any edit writes the IPTC anew with a digest that matches"},
};

const Exception* ExceptionFor(std::span<const Exception> exceptions, const std::string& file, const std::string& edit)
{
    for (const Exception& e : exceptions) {
        if (file == e.file && (std::string(e.edit) == "*" || edit == e.edit))
            return &e;
    }
    return nullptr;
}

std::vector<std::string> Difference(const Dump& a, const Dump& b)
{
    std::vector<std::string> rest;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(rest));
    return rest;
}

} // namespace

TEST(ExifToolSweep, EveryPhotoEditedChangesOnlyTheAskedTagsOrIsRefusedUnchanged)
{
    ScratchFolder folder;
    const std::vector<fs::path> samples = SamplePhotos();
    ASSERT_GT(samples.size(), 40u);
    for (const Edit& edit : kEdits) {
        std::vector<std::string> copies;
        for (const fs::path& sample : samples) {
            copies.push_back(folder.Path() + "/" + edit.name + "-" + sample.filename().string());
            fs::copy_file(sample, copies.back(), fs::copy_options::overwrite_existing);
        }
        const std::map<std::string, Dump> before = FullDumps(copies);
        std::map<std::string, std::string> refused;
        for (size_t i = 0; i < copies.size(); ++i) {
            const std::string command = Quoted(TAGROVE_CLI) + " set " + Quoted(copies[i]) + " " + Quoted(edit.assignment);
            if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
                refused[copies[i]] = samples[i].string();
        }
        const std::map<std::string, Dump> after = FullDumps(copies);
        for (size_t i = 0; i < copies.size(); ++i) {
            const std::string file = samples[i].filename().string();
            SCOPED_TRACE(std::string(edit.name) + " edit of " + file);
            if (refused.count(copies[i])) {
                EXPECT_EQ(ReadWholeFile(copies[i]), ReadWholeFile(samples[i].string()));
                continue;
            }
            if (ExceptionFor(kExceptions, file, edit.name))
                continue;
            const Dump& was = before.at(copies[i]);
            const Dump& is = after.at(copies[i]);
            std::vector<std::string> lost = Difference(was, is), added = Difference(is, was);
            const auto same = [](const std::string& was, const std::string& is) {
                return SameBytesNowReadAsUtf8(was, is) || MovedOffset(was, is);
            };
            std::erase_if(lost, [&](const std::string& line) {
                return Names(line, edit.asked) || Names(line, kOwnValues) || line.starts_with("[ExifTool]") || ContainerFact(line) ||
                       std::any_of(is.begin(), is.end(), [&](const std::string& a) { return same(line, a); });
            });
            std::erase_if(added, [&](const std::string& line) {
                return Names(line, edit.asked) || Names(line, kOwnValues) || ContainerFact(line) ||
                       std::any_of(was.begin(), was.end(), [&](const std::string& w) { return same(w, line); });
            });
            EXPECT_EQ(lost, std::vector<std::string>());
            EXPECT_EQ(added, std::vector<std::string>());
        }
        // Damaged samples may be refused, the others only as listed.
        for (const auto& [copy, sample] : refused) {
            EXPECT_TRUE(sample.find("/bad/") != std::string::npos ||
                        ExceptionFor(kRefusals, fs::path(sample).filename().string(), edit.name))
                << sample << " was refused";
        }
    }
}

namespace {

// What a clear leaves by design: the file's own facts, what decoding the picture needs (colour
// profile, JFIF and Adobe segments, the PNG and JPEG 2000 headers, a TIFF's picture directories),
// a Photoshop file's resources and a PNG's text chunks that are not EXIF, IPTC or XMP.
constexpr std::string_view kKeptByClear[] = {"[File]",      "[ExifTool]",  "[JFIF]",   "[Composite]", "[ICC",
                                             "[Adobe]",     "[PNG",        "[Jpeg2000]", "[Photoshop]", "[IFD0]",
                                             "[SubIFD",     "[QuickTime]", "[Meta]",   "[RIFF]"};

bool KeptByClear(const std::string& line)
{
    const bool picture = line.starts_with("[IFD0]") || line.starts_with("[SubIFD");
    return std::any_of(std::begin(kKeptByClear), std::end(kKeptByClear),
                       [&](std::string_view kept) { return line.starts_with(kept); }) &&
           !Names(line, {"IPTCDigest"}) &&
           !(picture && Names(line, {"Artist", "Copyright", "ImageDescription", "DateTime", "Make", "Model", "Software"}));
}

// ImageMagick's digest of the decoded pixels, or an empty text for a file it cannot decode. JPEG XL,
// which ImageMagick 6 does not read, is decoded by djxl first.
std::string PixelDigest(const std::string& file)
{
    const std::string decoded = file + ".png";
    const std::string source = file.ends_with(".jxl") && std::system(("djxl " + Quoted(file) + " " + Quoted(decoded) +
                                                                      " >/dev/null 2>&1").c_str()) == 0
                                   ? decoded
                                   : file;
    std::string digest = OutputOf("identify -quiet -format '%#\\n' " + Quoted(source) + " 2>/dev/null");
    std::remove(decoded.c_str());
    return digest.substr(0, digest.find('\n'));
}

} // namespace

TEST(ExifToolSweep, EveryPhotoClearedKeepsItsPixelsAndNothingReadableButWhatDecodingNeeds)
{
    ScratchFolder folder;
    std::vector<std::string> copies;
    for (const fs::path& sample : SamplePhotos()) {
        if (sample.string().find("/bad/") != std::string::npos)
            continue;
        copies.push_back(folder.Path() + "/" + sample.filename().string());
        fs::copy_file(sample, copies.back());
    }
    for (const std::string& copy : copies) {
        const std::string file = fs::path(copy).filename().string();
        SCOPED_TRACE("clear of " + file);
        const std::string pixels = PixelDigest(copy);
        if (std::system((Quoted(TAGROVE_CLI) + " clear " + Quoted(copy) + " >/dev/null 2>&1").c_str()) != 0) {
            EXPECT_TRUE(ExceptionFor(kRefusals, file, "clear")) << file << " was refused";
            continue;
        }
        // A picture the release's decoder cannot read before (libheif 1.19 inflates a compressed XMP item
        // it does not need) has nothing to compare.
        if (!pixels.empty()) {
            EXPECT_EQ(PixelDigest(copy), pixels);
        }
        std::vector<std::string> left;
        const std::map<std::string, Dump> dumps = FullDumps({copy});
        for (const std::string& line : dumps.begin()->second) {
            if (!KeptByClear(line))
                left.push_back(line);
        }
        // A DNG's depth map keeps its own small XMP packet: it belongs to that picture.
        if (file.ends_with(".dng"))
            std::erase_if(left, [](const std::string& line) { return line.starts_with("[XMP-"); });
        EXPECT_EQ(left, std::vector<std::string>());
    }
}
