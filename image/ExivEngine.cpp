#include "image/ExivEngine.h"

#include <atomic>
#include <mutex>

namespace TAVLib {

namespace {

std::atomic<bool> g_engineWarnings{false};

std::recursive_mutex& XmpToolkitMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

void LockXmpToolkit(void*, bool lock)
{
    if (lock)
        XmpToolkitMutex().lock();
    else
        XmpToolkitMutex().unlock();
}

void ApplyLogLevel()
{
    Exiv2::LogMsg::setLevel(g_engineWarnings ? Exiv2::LogMsg::warn : Exiv2::LogMsg::mute);
}

} // namespace

void InitializeEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The XMP toolkit's lazy set-up is not thread-safe; its namespace registrations then take the lock.
        Exiv2::XmpParser::initialize(LockXmpToolkit);
        ApplyLogLevel();
    });
}

std::unique_lock<std::recursive_mutex> HoldXmpToolkit(bool touchesXmp)
{
    return touchesXmp ? std::unique_lock(XmpToolkitMutex()) : std::unique_lock<std::recursive_mutex>();
}

void SetEngineWarnings(bool enabled)
{
    g_engineWarnings = enabled;
    ApplyLogLevel();
}

} // namespace TAVLib
