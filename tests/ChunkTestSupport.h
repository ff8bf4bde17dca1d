// The files of tests/data/chunks, and what other programs make of an edited one: the tags and
// warnings ExifTool reads, the pixels a decoder gives.
#pragma once

#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes ChunkSample(const std::string& name)
{
    const std::string text = ReadWholeFile(TAGROVE_TEST_DATA "/chunks/" + name);
    return {text.begin(), text.end()};
}

inline bool HasTool(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null").c_str()) == 0; }

inline std::string WriteBytes(const ScratchFolder& folder, const std::string& name, const Bytes& bytes)
{
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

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

// The decoded pixels, as 8-bit RGBA from ImageMagick or a PAM from dwebp.
inline std::string PixelsOf(const std::string& path)
{
    return OutputOf(path.ends_with(".webp") ? "dwebp -quiet '" + path + "' -pam -o - 2>/dev/null"
                                            : "convert '" + path + "' -depth 8 rgba:- 2>/dev/null");
}

// A small TIFF structure of one IFD0 entry: the artist.
inline Bytes TiffWithArtist(const std::string& artist)
{
    const auto count = static_cast<uint8_t>(artist.size() + 1);
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x3b, 0x01, 2, 0, count, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0};
    tiff.insert(tiff.end(), artist.begin(), artist.end());
    tiff.push_back(0);
    return tiff;
}

// The City dataset of the application record.
inline Bytes IptcWithCity(const std::string& city)
{
    Bytes iptc = {0x1c, 2, 90, 0, static_cast<uint8_t>(city.size())};
    iptc.insert(iptc.end(), city.begin(), city.end());
    return iptc;
}

inline std::string XmpWithRating(int rating)
{
    return "<?xpacket begin='\xef\xbb\xbf' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=''"
           " xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:Rating>" +
           std::to_string(rating) + "</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}
