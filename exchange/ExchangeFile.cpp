#include "exchange/ExchangeFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace TAVLib {

namespace {

size_t LongestRunWithout(std::string_view bytes, std::string_view separators)
{
    size_t longest = 0;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = std::min(bytes.find_first_of(separators, start), bytes.size());
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

} // namespace

size_t LongestCsvValue(std::string_view bytes) { return LongestRunWithout(bytes, "\r\n"); }

size_t LongestXmlValue(std::string_view bytes) { return LongestRunWithout(bytes, "<>"); }

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.clear();
    char chunk[65536];
    while (bytes.size() <= limit && file.read(chunk, sizeof chunk).gcount() > 0)
        bytes.append(chunk, std::min<size_t>(static_cast<size_t>(file.gcount()), limit + 1 - bytes.size()));
    return !file.bad();
}

} // namespace TAVLib
