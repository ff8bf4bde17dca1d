// The result codes of the menu commands and of registration that the library does not define.
#pragma once

#include "core/TavObject.h"

inline constexpr TAVLib::TavResult E_NOTIMPL = static_cast<TAVLib::TavResult>(0x80004001);
inline constexpr TAVLib::TavResult E_ACCESSDENIED = static_cast<TAVLib::TavResult>(0x80070005);
