// A child process run from the file manager's main loop, never blocking it: its output is read
// asynchronously, and it is killed when it runs too long or writes too much.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ChildLimits {
    std::chrono::milliseconds time{5000};
    size_t outputBytes = 32u << 20;
};

struct ChildOutcome {
    enum class Status { Exited, Signaled, TimedOut, TooMuchOutput, NotStarted };
    Status status = Status::NotStarted;
    int code = 0;       // exit status, or the signal's number
    std::string output; // standard output
    std::string errors; // the start of standard error, or why the child could not start
};

// The running child; dropping the last handle or calling Abandon kills it, and its callback never runs.
class ChildRun {
public:
    virtual ~ChildRun() = default;
    virtual void Abandon() = 0;
};

// Starts args (args[0] a path, no shell); done runs once on the thread-default main context.
std::shared_ptr<ChildRun> StartChild(const std::vector<std::string>& args, const ChildLimits& limits,
                                     std::function<void(ChildOutcome)> done);

// Starts args without waiting for it or reading its output; false when it could not start.
bool StartDetached(const std::vector<std::string>& args, std::string& error);

// Why the outcome is not a successful exit, in words for the page; empty when it is one.
std::string FailureReason(const ChildOutcome& outcome, const ChildLimits& limits);

// Starts args and runs ended once when it exits (also when it could not start). Abandoning only
// forgets the callback: the child, an editor the user works in, keeps running.
std::shared_ptr<ChildRun> StartWatched(const std::vector<std::string>& args, std::function<void()> ended);
