// The page's texts as Qt strings: those of the pages' core, and its own through the "tagrove"
// catalogue that the GTK pages use too.
#pragma once

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"

#include <QString>

#include <string>

inline QString PageString(const std::string& text) { return QString::fromStdString(text); }
inline QString PageText(const char* english) { return QString::fromUtf8(TAVLib::Translate(english)); }
