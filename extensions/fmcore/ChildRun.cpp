/*
 * Runs child programs from GLib's main loop in three ways: captured under limits, watched for
 * their end, or detached. A captured run shares one ChildState between two chains of reads, a wait
 * and a timer; the reads fill the outcome, and it is reported once both pipes and the process have
 * ended. The timer, too much output or a failed start can settle it sooner, and the first to reach
 * Finish wins. Callers hold a handle on the same state, so letting go of it silences the callback.
 * FailureReason afterwards puts an outcome into words.
 */
#include "extensions/fmcore/ChildRun.h"

#include "extensions/fmcore/PageTexts.h"

#include <gio/gio.h>

#include <cstring>
#include <utility>

namespace {

constexpr gsize ReadChunk = 64 * 1024;
// Only the first line is shown; the rest is read and dropped so the child never blocks on it.
constexpr size_t KeptErrorBytes = 4096;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

// The pointers borrow from args, which must outlive them unchanged. GLib finds the end of the
// vector by the closing null.
std::vector<const char*> ArgumentPointers(const std::vector<std::string>& args)
{
    std::vector<const char*> pointers;
    for (const std::string& arg : args)
        pointers.push_back(arg.c_str());
    pointers.push_back(nullptr);
    return pointers;
}

// Returns a reference the caller must release, or null with error set; error is left alone on
// success.
GSubprocess* Spawn(const std::vector<std::string>& args, GSubprocessFlags flags, std::string& error)
{
    GError* raw = nullptr;
    GSubprocess* process = g_subprocess_newv(ArgumentPointers(args).data(), flags, &raw);
    if (!process) {
        error = raw ? raw->message : TAVLib::Translate("the program could not be started");
        g_clear_error(&raw);
    }
    return process;
}

// Shared by the caller's handle and every pending asynchronous operation.
struct ChildState : std::enable_shared_from_this<ChildState> {
    ChildLimits limits;
    std::function<void(ChildOutcome)> done;
    ChildOutcome outcome;
    GSubprocess* process = nullptr;
    GCancellable* cancel = g_cancellable_new();
    guint timer = 0;
    // The three endings arrive from separate callbacks in no fixed order; finished means settled
    // or abandoned.
    bool outputEnded = false, errorsEnded = false, exited = false, finished = false;

    ~ChildState()
    {
        if (timer)
            g_source_remove(timer);
        g_object_unref(cancel);
        if (process)
            g_object_unref(process);
    }

    // Ends the run without reporting. Cancelled reads and waits still deliver their callbacks
    // later, and finished tells those to do no more than clean up.
    void Stop()
    {
        finished = true;
        if (timer)
            g_source_remove(timer);
        timer = 0;
        if (process && !exited)
            g_subprocess_force_exit(process);
        g_cancellable_cancel(cancel);
    }

    // Later calls return at the finished check, which also covers an abandoned run, whose done is
    // empty.
    void Finish(ChildOutcome::Status status)
    {
        if (finished)
            return;
        Stop();
        outcome.status = status;
        // The callback may drop the last handle: keep this alive while it runs.
        const auto self = shared_from_this();
        // Moved to a local, so that a callback dropping its handle, which clears done, does not
        // destroy the function being run.
        auto callback = std::move(done);
        callback(std::move(outcome));
    }

    // Tried after each ending. The exit may be noticed while output still waits in the pipes, so
    // finishing on it alone could lose the tail.
    void FinishWhenAllEnded()
    {
        if (!outputEnded || !errorsEnded || !exited)
            return;
        // GLib gives a signal number only for a death by signal and an exit status only for a
        // normal exit, so the kind is settled first.
        const bool signaled = g_subprocess_get_if_signaled(process);
        outcome.code = signaled ? g_subprocess_get_term_sig(process) : g_subprocess_get_exit_status(process);
        Finish(signaled ? ChildOutcome::Status::Signaled : ChildOutcome::Status::Exited);
    }
};

// One per pipe, handed on from read to read. The stream belongs to the process, which the state
// keeps alive.
struct PendingRead {
    std::shared_ptr<ChildState> state;
    GInputStream* stream;
    bool isOutput;
};

void ReadMore(PendingRead* pending);

// Takes pending back from GIO, so an early return frees it together with its hold on the state;
// only the last step passes it on to another read.
void OnRead(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingRead> pending(static_cast<PendingRead*>(data));
    ChildState& state = *pending->state;
    GError* raw = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(pending->stream, result, &raw);
    // Held just to be freed: a failed read leaves bytes null and size 0, which counts as the end
    // of the stream below.
    const ErrorPtr error(raw);
    if (state.finished) {
        if (bytes)
            g_bytes_unref(bytes);
        return;
    }
    gsize size = 0;
    const char* chunk = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    std::string& text = pending->isOutput ? state.outcome.output : state.outcome.errors;
    // Error text stops growing at the cap while reading goes on: with 4000 bytes kept and 500
    // arriving, min(500, 4096 - 4000) adds 96. The inner min keeps the unsigned subtraction from
    // wrapping.
    if (pending->isOutput)
        text.append(chunk ? chunk : "", size);
    else
        text.append(chunk ? chunk : "", std::min(size, KeptErrorBytes - std::min(KeptErrorBytes, text.size())));
    if (bytes)
        g_bytes_unref(bytes);
    // Checked after appending, so the text passes the limit by one chunk at most; exactly
    // outputBytes is still accepted.
    if (pending->isOutput && text.size() > state.limits.outputBytes) {
        state.Finish(ChildOutcome::Status::TooMuchOutput);
        return;
    }
    if (size == 0) {
        (pending->isOutput ? state.outputEnded : state.errorsEnded) = true;
        state.FinishWhenAllEnded();
        return;
    }
    ReadMore(pending.release());
}

void ReadMore(PendingRead* pending)
{
    g_input_stream_read_bytes_async(pending->stream, ReadChunk, G_PRIORITY_DEFAULT, pending->state->cancel, OnRead,
                                    pending);
}

void OnExit(GObject*, GAsyncResult* result, gpointer data)
{
    // The heap-held shared_ptr kept the state alive during the wait and is freed on every return.
    const std::unique_ptr<std::shared_ptr<ChildState>> state(static_cast<std::shared_ptr<ChildState>*>(data));
    GSubprocess* process = (*state)->process;
    const bool waited = g_subprocess_wait_finish(process, result, nullptr);
    if (!waited || (*state)->finished)
        return;
    (*state)->exited = true;
    (*state)->FinishWhenAllEnded();
}

gboolean OnTimeout(gpointer data)
{
    auto& state = *static_cast<ChildState*>(data);
    // Returning G_SOURCE_REMOVE ends this source, so Stop must not find its id and remove it too.
    state.timer = 0;
    state.Finish(ChildOutcome::Status::TimedOut);
    return G_SOURCE_REMOVE;
}

gboolean OnNotStarted(gpointer data)
{
    auto& state = *static_cast<ChildState*>(data);
    // Cleared before Finish, as the callback may drop the last handle and the state with it.
    state.timer = 0;
    state.Finish(ChildOutcome::Status::NotStarted);
    return G_SOURCE_REMOVE;
}

class ChildHandle final : public ChildRun {
public:
    explicit ChildHandle(std::shared_ptr<ChildState> state) : m_state(std::move(state)) {}
    ~ChildHandle() override { Abandon(); }
    void Abandon() override
    {
        // Also releases what the callback captured, though pending operations may keep the state a
        // little longer.
        m_state->done = nullptr;
        m_state->Stop();
    }

private:
    std::shared_ptr<ChildState> m_state;
};

// The watched child: only the wait is pending, and abandoning cancels nothing but that.
struct WatchState {
    std::function<void()> ended;
    GCancellable* cancel = g_cancellable_new();
    ~WatchState() { g_object_unref(cancel); }
};

class WatchHandle final : public ChildRun {
public:
    explicit WatchHandle(std::shared_ptr<WatchState> state) : m_state(std::move(state)) {}
    ~WatchHandle() override { Abandon(); }
    void Abandon() override
    {
        m_state->ended = nullptr;
        g_cancellable_cancel(m_state->cancel);
    }

private:
    std::shared_ptr<WatchState> m_state;
};

void OnWatchedExit(GObject* process, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<std::shared_ptr<WatchState>> state(static_cast<std::shared_ptr<WatchState>*>(data));
    const bool waited = g_subprocess_wait_finish(G_SUBPROCESS(process), result, nullptr);
    // This is the reference StartWatched got from Spawn; the pending wait carried it here.
    g_object_unref(process);
    if (waited && (*state)->ended)
        std::exchange((*state)->ended, nullptr)();
}

// This idle call owns its hold on the state, so it still comes after the handle is dropped and
// then finds ended empty.
gboolean OnWatchedNotStarted(gpointer data)
{
    const std::unique_ptr<std::shared_ptr<WatchState>> state(static_cast<std::shared_ptr<WatchState>*>(data));
    if ((*state)->ended)
        std::exchange((*state)->ended, nullptr)();
    return G_SOURCE_REMOVE;
}

std::string SecondsText(std::chrono::milliseconds time)
{
    // Rounds to tenths: 5000 ms gives 50 and "5", 1250 ms gives 13 and "1.3".
    const auto tenths = (time.count() + 50) / 100;
    return tenths % 10 == 0 ? std::to_string(tenths / 10) : std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string FirstLine(const std::string& text)
{
    const size_t start = text.find_first_not_of("\n\r\t ");
    if (start == std::string::npos)
        return {};
    // Without a line end find_first_of gives npos, and substr cuts the huge length to the rest of
    // the text.
    return text.substr(start, text.find_first_of("\n\r", start) - start);
}

} // namespace

std::shared_ptr<ChildRun> StartChild(const std::vector<std::string>& args, const ChildLimits& limits,
                                     std::function<void(ChildOutcome)> done)
{
    auto state = std::make_shared<ChildState>();
    state->limits = limits;
    state->done = std::move(done);
    state->process = Spawn(args, GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
                           state->outcome.errors);
    if (!state->process) {
        // Reported from an idle call, so done never runs before the caller has its handle. Spawn
        // has already put the reason in outcome.errors.
        state->timer = g_idle_add(OnNotStarted, state.get());
        return std::make_shared<ChildHandle>(state);
    }
    // The timer takes no reference to the state; Stop and the destructor remove it in time.
    state->timer = g_timeout_add(static_cast<guint>(limits.time.count()), OnTimeout, state.get());
    ReadMore(new PendingRead{state, g_subprocess_get_stdout_pipe(state->process), true});
    ReadMore(new PendingRead{state, g_subprocess_get_stderr_pipe(state->process), false});
    g_subprocess_wait_async(state->process, state->cancel, OnExit, new std::shared_ptr<ChildState>(state));
    return std::make_shared<ChildHandle>(state);
}

std::shared_ptr<ChildRun> StartWatched(const std::vector<std::string>& args, std::function<void()> ended)
{
    auto state = std::make_shared<WatchState>();
    state->ended = std::move(ended);
    std::string error;
    if (GSubprocess* process = Spawn(args, G_SUBPROCESS_FLAGS_NONE, error))
        g_subprocess_wait_async(process, state->cancel, OnWatchedExit, new std::shared_ptr<WatchState>(state));
    else
        g_idle_add(OnWatchedNotStarted, new std::shared_ptr<WatchState>(state));
    return std::make_shared<WatchHandle>(state);
}

// G_SPAWN_DEFAULT does not search PATH, and leaves reaping the child to GLib.
bool StartDetached(const std::vector<std::string>& args, std::string& error)
{
    GError* raw = nullptr;
    std::vector<const char*> pointers = ArgumentPointers(args);
    const bool started = g_spawn_async(nullptr, const_cast<char**>(pointers.data()), nullptr, G_SPAWN_DEFAULT, nullptr,
                                       nullptr, nullptr, &raw);
    if (!started) {
        error = raw ? raw->message : TAVLib::Translate("the program could not be started");
        g_clear_error(&raw);
    }
    return started;
}

// The limits must be those the run was started with, since the texts quote them. A failing exit
// prefers the first line of error output to the bare status.
std::string FailureReason(const ChildOutcome& outcome, const ChildLimits& limits)
{
    using TAVLib::Translate;
    switch (outcome.status) {
    case ChildOutcome::Status::Exited:
        if (outcome.code == 0)
            return {};
        if (std::string line = FirstLine(outcome.errors); !line.empty())
            return line;
        return TAVLib::Substitute(Translate("the reader ended with status %1"), {std::to_string(outcome.code)});
    case ChildOutcome::Status::Signaled:
        return TAVLib::Substitute(Translate("the reader stopped on signal %1 (%2)"), {std::to_string(outcome.code), g_strsignal(outcome.code)});
    case ChildOutcome::Status::TimedOut:
        return TAVLib::Substitute(Translate("the reader gave no answer within %1 seconds"), {SecondsText(limits.time)});
    case ChildOutcome::Status::TooMuchOutput:
        return TAVLib::Substitute(Translate("the reader's answer is larger than %1 MB"), {std::to_string(limits.outputBytes >> 20)});
    case ChildOutcome::Status::NotStarted:
        return TAVLib::Substitute(Translate("the reader could not be started: %1"), {outcome.errors});
    }
    return {};
}
