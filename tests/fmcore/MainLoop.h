// Runs the default main context until a condition holds or a deadline passes.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

inline bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done() && std::chrono::steady_clock::now() < end) {
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    return done();
}
