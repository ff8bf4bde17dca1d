/*
 * Sets up the Exiv2 library, serialises its XMP toolkit behind one process-wide mutex and controls
 * what it logs. InitializeEngine gives the toolkit LockXmpToolkit as its lock callback, so the
 * toolkit's own locking and the callers of HoldXmpToolkit meet on the same mutex.
 * EngineXmpComplaint borrows the global log handler and level under that mutex.
 */
#include "image/ExivEngine.h"

#include "core/TavTranslate.h"

#include <atomic>
#include <cctype>
#include <mutex>

namespace TAVLib {

namespace {

std::atomic<bool> g_engineWarnings{false};

// What the engine logged while a complaint was asked for; guarded by the XMP toolkit's lock.
std::string g_complaint;

void KeepComplaint(int, const char* message) { g_complaint += message; }

// Recursive because a thread that holds it through HoldXmpToolkit takes it again when the toolkit
// calls LockXmpToolkit.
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
        EnableEngineFormats();
        ApplyLogLevel();
    });
}

std::unique_lock<std::recursive_mutex> HoldXmpToolkit(bool touchesXmp)
{
    return touchesXmp ? std::unique_lock(XmpToolkitMutex()) : std::unique_lock<std::recursive_mutex>();
}

std::string EngineXmpComplaint(const std::string& packet)
{
    const auto xmpToolkit = HoldXmpToolkit();
    const Exiv2::LogMsg::Handler handler = Exiv2::LogMsg::handler();
    const Exiv2::LogMsg::Level level = Exiv2::LogMsg::level();
    // Handler and level are global to the engine, so the previous ones are saved first and put
    // back right after decoding.
    Exiv2::LogMsg::setHandler(KeepComplaint);
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
    g_complaint.clear();
    Exiv2::XmpData data;
    const int result = Exiv2::XmpParser::decode(data, packet);
    Exiv2::LogMsg::setHandler(handler);
    Exiv2::LogMsg::setLevel(level);
    if (result == 0)
        return {};
    std::string complaint = std::move(g_complaint);
    while (!complaint.empty() && std::isspace(static_cast<unsigned char>(complaint.back())))
        complaint.pop_back();
    return complaint.empty() ? Translate("the engine's XMP parser refuses it") : complaint;
}

void SetEngineWarnings(bool enabled)
{
    // Stored as well as applied, so a choice made before InitializeEngine outlasts the
    // ApplyLogLevel there.
    g_engineWarnings = enabled;
    ApplyLogLevel();
}

} // namespace TAVLib
