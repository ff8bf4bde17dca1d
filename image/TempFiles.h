// The "TAV" temporary files that replacements are written to before they are renamed into place,
// and the signal handlers that remove them when the process is ended in the middle of a write.
#pragma once

#include "image/FileOps.h"

#include <string>

namespace TAVLib {

// How many temporary files at once the handlers can clean up after.
inline constexpr unsigned kMaxConcurrentWriteBacks = 64;

struct TempFileSlot;

// A new temporary file in a folder, known to the signal handlers from the moment it exists: no
// signal is handled on this thread between its creation and its registration, and a handler running
// on another thread waits for the registration. The owner closes the descriptor and renames or
// removes the file before dropping this, which makes the handlers forget it.
class TavTempFile {
public:
    // Creates folder/TAVxxxxxx. Fails with ECANCELED once a termination signal arrived, so that no
    // file is started while the process ends, and with EAGAIN while kMaxConcurrentWriteBacks files
    // are being written.
    TavTempFile(const TavFileOps& ops, const std::string& folder);
    ~TavTempFile();
    TavTempFile(const TavTempFile&) = delete;
    TavTempFile& operator=(const TavTempFile&) = delete;

    TavResult Result() const { return m_result; }
    int Descriptor() const { return m_fd; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
    TavResult m_result = S_OK;
    TempFileSlot* m_slot = nullptr;
};

// For processes that write files: SIGINT, SIGTERM and SIGHUP stop new temporary files, remove those
// being written and end the process as the signal says; SIGXFSZ is ignored so that exceeding the
// file-size limit fails the write (EFBIG) and is cleaned up like any other error. Signals that are
// already ignored stay ignored.
void InstallWriteBackSignalHandlers();

} // namespace TAVLib
