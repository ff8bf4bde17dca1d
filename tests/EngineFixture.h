// Copies of sample photos changed by the exiv2 tool, loaded, edited, saved in place and read
// back through the exiv2 tool.
#pragma once

#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include "image/SaveInPlace.h"
#include "image/TavImage.h"
#include "registry/TagsRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Runs a round trip on a copy of a sample photo and judges the result with a separate program.
// Fixture makes the copy and lets the exiv2 tool prepare it, Loaded opens it, Set edits it by tag
// path, and SaveInPlace writes it. EngineValues then reads the file afresh, and a map taken before
// the edit can be compared with one taken after it through WithoutDerived and Differences.
// GoogleTest builds a new fixture for each test, so the registry, the folder and the file counter
// are not shared between tests.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() { TAVLib::BuildTagRegistry(registry); }

    // Commands and paths reach the shell inside single quotes, so neither may contain one.
    std::string Fixture(const std::vector<std::string>& commands, const std::string& source = TAGROVE_EXAMPLE_PHOTO)
    {
        // Counting up first gives fixture1.jpg, then fixture2.jpg. The names must differ, because
        // copy_file throws when its target exists.
        const std::string path = folder.Path() + "/fixture" + std::to_string(++fixtures) +
                                 std::filesystem::path(source).extension().string();
        std::filesystem::copy_file(source, path);
        std::string command = "exiv2";
        for (const std::string& c : commands)
            command += " -M'" + c + "'";
        if (commands.size() > 0) {
            // An ASSERT would not compile in a function that returns a value, so after a failure
            // the path is still returned.
            EXPECT_EQ(std::system((command + " '" + path + "'").c_str()), 0) << command;
        }
        return path;
    }

    // A failed load is recorded but does not stop the test: the pointer returned may then be null.
    TAVLib::CTavImagePtr Loaded(const std::string& path) const
    {
        TAVLib::CTavImagePtr image = TAVLib::OpenImage(path);
        EXPECT_TRUE(image && TAVLib::Succeeded(image->Load())) << path;
        return image;
    }

    // A failed ASSERT leaves only this helper; the calling test runs on.
    static void SaveInPlace(TAVLib::CTavImage& image)
    {
        std::string reason;
        ASSERT_EQ(TAVLib::SaveImageInPlace(image, false, &reason), TAVLib::S_OK) << reason;
    }

    bool Set(TAVLib::CTavImage& image, const char* path, const std::string& text) const
    {
        return image.GetMetadata()->SetValueFromText(registry.GetTagId(path), text);
    }

    std::string Text(const TAVLib::CTavImage& image, const char* path) const
    {
        std::string text;
        const TAVLib::CTavVarPtr value = image.GetMetadata()->GetValue(registry.GetTagId(path));
        return value && value->GetText(text, 0) ? text : "<none>";
    }

    // The exiv2 tool's "type value" per key (repeated keys: values joined by " | "), for the families given as in -P.
    static std::map<std::string, std::string> EngineValues(const std::string& path, const char* families = "EIX")
    {
        std::map<std::string, std::string> values;
        // Points into the map, whose elements stay in place when further keys are inserted.
        std::string* last = nullptr;
        const std::string out = OutputOf(std::string("exiv2 -P") + families + "kyv '" + path + "' 2>/dev/null");
        for (size_t start = 0; start < out.size();) {
            // Without a final line break, find gives npos; the minimum ends the line at the end of
            // the output.
            const size_t end = std::min(out.find('\n', start), out.size());
            const std::string line = out.substr(start, end - start);
            start = end + 1;
            // A value with line breaks goes on over the next lines.
            if (!line.starts_with("Exif.") && !line.starts_with("Iptc.") && !line.starts_with("Xmp.")) {
                if (last)
                    *last += "\n" + line;
                continue;
            }
            const size_t keyEnd = line.find(' ');
            const size_t typeStart = line.find_first_not_of(' ', keyEnd);
            if (typeStart == std::string::npos)
                continue;
            const size_t typeEnd = line.find(' ', typeStart);
            const size_t valueStart = line.find_first_not_of(' ', typeEnd);
            const std::string item = line.substr(typeStart, typeEnd - typeStart) + " " +
                                     (valueStart == std::string::npos ? "" : line.substr(valueStart));
            std::string& value = values[line.substr(0, keyEnd)];
            // A first "String beach" stands alone; a second keyword makes it "String beach |
            // String sea".
            value += (value.empty() ? "" : " | ") + item;
            last = &value;
        }
        return values;
    }

    // Offsets and pointers move whenever a file's metadata grows; every save adds the aperture that
    // the F-number gives and completes GPS data; a new date drops its old fraction of a second.
    static std::map<std::string, std::string> WithoutDerived(std::map<std::string, std::string> values)
    {
        // Works on a copy of the map, so apply it to both sides of a comparison.
        for (const char* key : {"Exif.Photo.ApertureValue", "Exif.GPSInfo.GPSMapDatum", "Exif.MakerNote.Offset",
                                "Exif.Photo.SubSecTimeOriginal", "Exif.Image.ExifTag", "Exif.Image.GPSTag",
                                "Exif.Image.StripOffsets", "Exif.Thumbnail.JPEGInterchangeFormat", "Exif.Image.XMLPacket",
                                "Exif.Image.IPTCNAA", "Exif.Image.ImageResources"})
            values.erase(key);
        return values;
    }

    // "key: before -> after" for every key whose value differs.
    static std::vector<std::string> Differences(const std::map<std::string, std::string>& before,
                                                const std::map<std::string, std::string>& after)
    {
        std::vector<std::string> differences;
        std::map<std::string, std::string> all = before;
        all.insert(after.begin(), after.end());
        for (const auto& [key, ignored] : all) {
            const auto b = before.find(key);
            const auto a = after.find(key);
            // Values are compared by their first 80 characters, type name included.
            const std::string was = b == before.end() ? "<none>" : b->second.substr(0, 80);
            const std::string is = a == after.end() ? "<none>" : a->second.substr(0, 80);
            if (was != is)
                differences.push_back(key + ": " + was + " -> " + is);
        }
        return differences;
    }

    TAVLib::CTagsRegistryServer registry;
    ScratchFolder folder;
    int fixtures = 0;
};
