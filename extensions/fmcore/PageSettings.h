// The family the pages open on, remembered in the settings file the desktop window shares: an INI
// file as Qt's QSettings writes it, whose [Page] group holds Family=.
#pragma once

#include "extensions/fmcore/PageData.h"

#include <string>
#include <string_view>

// $XDG_CONFIG_HOME/tagrove/tagrove.conf, ~/.config/tagrove/tagrove.conf when that is unset or empty.
std::string SettingsFilePath();

// The key's value in the group of an INI text; empty when there is none.
std::string IniValue(std::string_view ini, std::string_view group, std::string_view key);
// The INI text with the key set in the group; every other line stays as it was.
std::string WithIniValue(std::string_view ini, std::string_view group, std::string_view key, std::string_view value);

// The family last chosen as the file at path remembers it; empty when it names none.
std::string RememberedFamily(const std::string& path);
// Replaces the file at path (or the one a link there points to) by one that remembers family, in a
// single rename; false, with error, when it could not.
bool RememberFamily(const std::string& path, std::string_view family, std::string& error);

// The index of the family a page opens on: the remembered one where the image has it, else the
// summary, else the first.
size_t OpeningFamily(const PageData& data, std::string_view remembered);
// The index of the family a page shows once it has read data: after an edit the one it showed
// (shown, an index into the families of old) stays; a new page opens on the one last chosen.
size_t FamilyAfterReading(const PageData& old, int shown, const PageData& data);
