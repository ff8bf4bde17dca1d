// What the writer tests share to judge a written file by ExifTool, and the smallest EXIF structure
// to write.
#pragma once

#include "ProcessOutput.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline bool HasTool(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// What ExifTool reads of a file with -a -G1 -s -n.
class ExifToolReading {
public:
    explicit ExifToolReading(const std::string& path)
    {
        std::istringstream lines(OutputOf("exiftool -a -G1 -s -n '" + path + "' 2>&1"));
        for (std::string line; std::getline(lines, line);) {
            const size_t group = line.find(']');
            const size_t colon = line.find(" : ");
            if (!line.starts_with("[") || group == std::string::npos || colon == std::string::npos)
                continue;
            std::string tag = line.substr(group + 1, colon - group - 1);
            tag.erase(0, tag.find_first_not_of(' '));
            tag.erase(tag.find_last_not_of(' ') + 1);
            m_values.insert({line.substr(1, group - 1) + ":" + tag, line.substr(colon + 3)});
        }
    }

    // Every value of the "Group:Tag", in file order.
    std::vector<std::string> Values(const std::string& tag) const
    {
        std::vector<std::string> values;
        for (auto [at, end] = m_values.equal_range(tag); at != end; ++at)
            values.push_back(at->second);
        return values;
    }

    // The first value of the "Group:Tag", or an empty text.
    std::string Value(const std::string& tag) const
    {
        const auto found = m_values.find(tag);
        return found == m_values.end() ? std::string() : found->second;
    }

    // Without the count newer ExifTools add ("... [x2]"): a warning about fewer chunks is no new one.
    std::set<std::string> Warnings() const
    {
        std::set<std::string> warnings;
        for (std::string warning : Values("ExifTool:Warning")) {
            if (const size_t count = warning.rfind(" [x"); count != std::string::npos && warning.ends_with("]"))
                warning.erase(count);
            warnings.insert(warning);
        }
        return warnings;
    }

private:
    std::multimap<std::string, std::string> m_values;
};

// A big-endian TIFF structure with one directory and one entry: the Artist.
inline Bytes TiffWithArtist(const std::string& artist)
{
    Bytes tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x3B, 0, 2};
    const auto put32 = [&tiff](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            tiff.push_back(static_cast<uint8_t>(v >> shift));
    };
    // Past the header, the directory and its link to no next one; an Artist of 4 characters or more.
    constexpr uint32_t kValueAt = 8 + 2 + 12 + 4;
    put32(static_cast<uint32_t>(artist.size() + 1));
    put32(kValueAt);
    put32(0);
    tiff.insert(tiff.end(), artist.begin(), artist.end());
    tiff.push_back(0);
    return tiff;
}

// The Artist of a structure that TiffWithArtist made.
inline std::string ArtistIn(const Bytes& tiff)
{
    return std::string(tiff.begin() + 26, tiff.end() - 1);
}
