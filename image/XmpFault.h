// Where an XMP packet breaks the rules of XML, which the engine's parser only reports as failing.
#pragma once

#include <string>
#include <string_view>

namespace TAVLib {

// "line 12, in dc:title: the character reference &#x1;", or an empty text when no bad byte or
// character reference is found.
std::string DescribeXmlFault(std::string_view packet);

} // namespace TAVLib
