// The user's trash as freedesktop.org desktops share it (files/ and info/NAME.trashinfo).
#pragma once

#include "core/TavObject.h"
#include "image/FileOps.h"

#include <string>
#include <string_view>

namespace TAVLib {

struct TavTrashEntry {
    std::string filePath; // the trashed content, in files/
    std::string infoPath; // its record, in info/
};

// Adds an entry holding the file's current content to the trash while the file itself stays where
// it is, so that the caller can then replace or remove the path without a moment in which it is
// missing. The content is a second hard link, or a copy when the trash is on another file system
// or the file system cannot link. The trash is the home trash, or for a file on another file system
// than the home trash the trash at the top of that file system ($topdir/.Trash/$uid or
// $topdir/.Trash-$uid). absolutePath must be absolute and free of symbolic links.
// On failure nothing is left in the trash.
TavResult AddToTrash(const std::string& absolutePath, TavTrashEntry& entry, const TavFileOps& ops = RealFileOps());

// Takes an entry made by AddToTrash out again.
void RemoveTrashEntry(const TavTrashEntry& entry, const TavFileOps& ops = RealFileOps());

// The Path= value form: every byte except unreserved URI characters and '/' as %XX.
std::string EscapeTrashPath(std::string_view path);

} // namespace TAVLib
