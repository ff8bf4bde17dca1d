// Tag texts from the engine's own tables, for tags the registry does not hold.
// Every function returns an empty text when the engine has none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TAVLib {

class CTavVar;

std::string ExivExifTitle(int32_t group, int32_t tag);
std::string ExivExifDescription(int32_t group, int32_t tag);
std::string ExivIptcName(int32_t record, int32_t dataset);
std::string ExivIptcTitle(int32_t record, int32_t dataset);
std::string ExivIptcDescription(int32_t record, int32_t dataset);
// Labels for people, in the user's language where the engine has a translation.
std::string ExivExifLabel(int32_t group, int32_t tag);
std::string ExivIptcLabel(int32_t record, int32_t dataset);
// The title of one property ("action" of the namespace "stEvt"), not of a path inside a structure.
std::string ExivXmpLabel(std::string_view prefix, std::string_view property);

// The value as the engine's printer for that tag renders it.
std::string ExivPrintExif(int32_t group, int32_t tag, const CTavVar& value);

} // namespace TAVLib
