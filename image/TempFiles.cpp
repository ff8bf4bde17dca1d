#include "image/TempFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace TAVLib {

namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

enum SlotState : int { Free, Creating, Ready };

} // namespace

// Constant-initialised, so the table stays untouched zero pages until a write uses a slot.
struct TempFileSlot {
    std::atomic<int> state{Free};
    char path[PATH_MAX]{};
};

namespace {

TempFileSlot g_slots[kMaxConcurrentWriteBacks];
std::atomic<bool> g_stopping{false};

// Keeps the cleanup signals from being handled on this thread for a scope: the handler waits for
// registrations in progress and must never wait for its own thread's.
class CleanupSignalsBlocked {
public:
    CleanupSignalsBlocked()
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : kCleanupSignals)
            sigaddset(&blocked, signal);
        pthread_sigmask(SIG_BLOCK, &blocked, &m_previous);
    }
    ~CleanupSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
    CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

private:
    sigset_t m_previous;
};

TempFileSlot* ClaimSlot()
{
    for (TempFileSlot& slot : g_slots) {
        int expected = Free;
        if (slot.state.compare_exchange_strong(expected, Creating))
            return &slot;
    }
    return nullptr;
}

// The stop is published before the slots are read, and a writer reads it after claiming a slot, so
// every file either is seen here or is never created.
void RemoveTempFilesAndDie(int signal)
{
    g_stopping.store(true);
    for (TempFileSlot& slot : g_slots) {
        int state;
        // A registration in progress on another thread ends with its one system call.
        while ((state = slot.state.load()) == Creating) {
        }
        if (state == Ready)
            ::unlink(slot.path);
    }
    // The handler was reset on entry: the signal, delivered again on return, ends the process.
    ::raise(signal);
}

} // namespace

TavTempFile::TavTempFile(const TavFileOps& ops, const std::string& folder) : m_path(folder + "/TAVXXXXXX")
{
    if (m_path.size() >= PATH_MAX) {
        m_result = ResultFromErrno(ENAMETOOLONG);
        return;
    }
    const CleanupSignalsBlocked blocked;
    m_slot = ClaimSlot();
    if (!m_slot) {
        m_result = ResultFromErrno(EAGAIN);
        return;
    }
    if (g_stopping.load()) {
        m_result = ResultFromErrno(ECANCELED);
    } else if ((m_fd = ops.mkostemp(m_path.data(), O_CLOEXEC)) < 0) {
        m_result = ResultFromErrno(errno);
    } else {
        std::memcpy(m_slot->path, m_path.c_str(), m_path.size() + 1);
        m_slot->state.store(Ready);
        return;
    }
    m_slot->state.store(Free);
    m_slot = nullptr;
}

TavTempFile::~TavTempFile()
{
    if (m_slot)
        m_slot->state.store(Free);
}

void InstallWriteBackSignalHandlers()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);

    struct sigaction cleanup {};
    cleanup.sa_handler = RemoveTempFilesAndDie;
    cleanup.sa_flags = SA_RESETHAND;
    sigfillset(&cleanup.sa_mask);
    for (int signal : kCleanupSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaction(signal, &cleanup, nullptr);
    }
}

} // namespace TAVLib
