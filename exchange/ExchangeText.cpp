#include "exchange/ExchangeText.h"

namespace TAVLib {

std::string_view TrimCharacters(std::string_view text, std::string_view characters)
{
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

} // namespace TAVLib
