// Prints an exchange document the way the exchange file is laid out.
#pragma once

#include <string>

namespace tinyxml2 {
class XMLDocument;
}

namespace TAVLib {

// Four spaces per level, an element holding only text on one line, an empty element as "<name />",
// CR LF after every line. Text is escaped so that the parser gives back exactly the same characters.
std::string PrintXmlDocument(const tinyxml2::XMLDocument& document);

} // namespace TAVLib
