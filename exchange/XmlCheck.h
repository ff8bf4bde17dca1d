// What the XML parser lets pass but XML forbids.
#pragma once

#include <string>
#include <string_view>

namespace TAVLib {

// Empty when every character of the document is UTF-8 that XML allows and every '&' outside
// comments, CDATA sections and processing instructions starts a predefined entity or a reference
// to an allowed character; else the first problem with its line number. The parser itself
// accepts all of these, and would hand the bytes on as values.
std::string FindXmlCharacterProblem(std::string_view document);

} // namespace TAVLib
