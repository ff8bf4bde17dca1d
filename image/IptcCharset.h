// The character set of written IPTC text; engine side only.
#pragma once

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace TAVLib {

// When any text dataset holds a byte beyond ASCII, declares UTF-8 (1:90, ESC % G) and rewrites the
// texts that are not valid UTF-8 from Latin-1, the set readers assume for undeclared IPTC, so that
// every text reads as before under the declaration. Returns the keys it changed, each with its tag id.
std::map<std::string, uint32_t> DeclareUtf8Iptc(Exiv2::IptcData& data);

} // namespace TAVLib
