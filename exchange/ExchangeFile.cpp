#include "exchange/ExchangeFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace TAVLib {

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
