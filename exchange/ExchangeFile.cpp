#include "exchange/ExchangeFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace TAVLib {

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace TAVLib
