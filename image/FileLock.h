// An advisory lock that keeps other editors of the same file waiting from load to rename.
#pragma once

#include "core/TavObject.h"
#include "image/FileOps.h"

#include <string>

namespace TAVLib {

// Held for one edit's whole load -> save -> rename. A second editor waits, and since the rename
// gives the path a new file, it then locks and loads that new file, so neither edit is lost.
class CTavFileLock {
public:
    CTavFileLock() = default;
    CTavFileLock(const CTavFileLock&) = delete;
    CTavFileLock& operator=(const CTavFileLock&) = delete;
    ~CTavFileLock();

    // Waits for the lock on the file the path names (through links) and records its identity.
    TavResult Acquire(const std::string& path);
    // The file as it was when the lock was taken.
    const TavFileIdentity& GetIdentity() const { return m_identity; }

private:
    int m_fd = -1;
    TavFileIdentity m_identity;
};

} // namespace TAVLib
