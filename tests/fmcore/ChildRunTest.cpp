#include "extensions/fmcore/ChildRun.h"
#include "extensions/fmcore/FmMenu.h"

#include "MainLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <signal.h>

using namespace std::chrono_literals;

namespace {

// Gives nullopt when the deadline passes before the callback has run, so callers assert on the
// result before they look inside.
std::optional<ChildOutcome> RunToEnd(const std::vector<std::string>& args, const ChildLimits& limits,
                                     std::chrono::milliseconds deadline = 10s)
{
    std::optional<ChildOutcome> outcome;
    // The handle is not read again but must stay alive during the loop, since letting it go
    // abandons the child. Being declared after outcome, it is also destroyed before the variable
    // its callback writes to.
    const auto run = StartChild(args, limits, [&](ChildOutcome o) { outcome = std::move(o); });
    RunMainLoopUntil([&] { return outcome.has_value(); }, deadline);
    return outcome;
}

std::vector<std::string> SplitAtNul(const std::string& text)
{
    std::vector<std::string> parts;
    // A part ends at its NUL, and the last NUL opens no empty part: for "a\0b\0" start goes 0, 2,
    // 4, and 4 is the size, so the result is "a" and "b".
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\0', start);
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

TEST(ChildRun, SelectedFilesWithAwkwardNamesReachTheCommandIntact)
{
    // An argument cannot contain a NUL, so the separated output stays unambiguous even for the
    // name with a line break. Had a shell seen these names, it would have split or expanded
    // several of them.
    const std::vector<std::string> files{"/p/two  spaces.jpg", "/p/quote's \"and\" $(rm -rf x).jpg",
                                         "/p/line\nbreak.jpg", "/p/-starts-with-dash.JPG", "/p/ünï cødé 写真.jpg",
                                         "/p/back\\slash `tick` ; | & * ?.png"};
    const std::optional<ChildOutcome> outcome = RunToEnd(InvokeArguments(TAGROVE_STAND_IN, "export-xml", files), {});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, ChildOutcome::Status::Exited);
    std::vector<std::string> expected{"invoke", "export-xml", "--"};
    expected.insert(expected.end(), files.begin(), files.end());
    EXPECT_EQ(SplitAtNul(outcome->output), expected);
}

TEST(ChildRun, AHangingChildIsKilledAtTheTimeLimitWhileTheLoopKeepsRunning)
{
    int ticks = 0;
    // The ticker shares the default main context with the child's callback. In 400 ms it is due
    // about 20 times; asking for more than 5 leaves room for a slow machine, while a blocking wait
    // would leave it near zero.
    const guint ticker = g_timeout_add(20, [](gpointer count) -> gboolean {
        ++*static_cast<int*>(count);
        return G_SOURCE_CONTINUE;
    }, &ticks);
    const auto start = std::chrono::steady_clock::now();
    const ChildLimits limits{400ms, 1 << 20};
    const std::optional<ChildOutcome> outcome = RunToEnd({TAGROVE_STAND_IN, "hang"}, limits);
    const auto took = std::chrono::steady_clock::now() - start;
    // Removed before the first ASSERT, which may return from the test while the timer still points
    // at the local ticks.
    g_source_remove(ticker);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, ChildOutcome::Status::TimedOut);
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, 3s);
    EXPECT_GT(ticks, 5) << "the main loop was blocked while the child ran";
    EXPECT_EQ(FailureReason(*outcome, limits), "the reader gave no answer within 0.4 seconds");
}

TEST(ChildRun, AChildWritingWithoutEndIsStoppedAtTheOutputLimit)
{
    // 1 << 20 is 1048576 bytes, which the failure text calls 1 MB.
    const ChildLimits limits{10s, 1 << 20};
    const std::optional<ChildOutcome> outcome = RunToEnd({TAGROVE_STAND_IN, "flood"}, limits);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, ChildOutcome::Status::TooMuchOutput);
    EXPECT_EQ(FailureReason(*outcome, limits), "the reader's answer is larger than 1 MB");
}

TEST(ChildRun, FailuresAreExplainedByTheToolsFirstErrorLineOrWhatHappened)
{
    const ChildLimits limits;
    const std::optional<ChildOutcome> failed = RunToEnd({TAGROVE_STAND_IN, "fail"}, limits);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, ChildOutcome::Status::Exited);
    EXPECT_EQ(failed->code, 1);
    EXPECT_EQ(FailureReason(*failed, limits), "tagrove: bad.jpg: the file is not an image");

    // A program that does not exist is reported through the callback like other endings, not by a
    // missing outcome.
    const std::optional<ChildOutcome> missing = RunToEnd({"/nonexistent/tagrove", "show"}, limits);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, ChildOutcome::Status::NotStarted);
    EXPECT_NE(FailureReason(*missing, limits).find("could not be started"), std::string::npos);

    // An outcome built by hand covers the crash text without crashing a process.
    ChildOutcome crashed{ChildOutcome::Status::Signaled, SIGSEGV, {}, {}};
    EXPECT_NE(FailureReason(crashed, limits).find("signal 11"), std::string::npos);
    EXPECT_EQ(FailureReason({ChildOutcome::Status::Exited, 0, "[]", {}}, limits), "");
}

TEST(ChildRun, AnAbandonedChildIsKilledAndItsCallbackNeverRuns)
{
    bool called = false;
    auto run = StartChild({TAGROVE_STAND_IN, "hang"}, {10s, 1 << 20}, [&](ChildOutcome) { called = true; });
    // The condition is never true, so this simply turns the loop for 100 ms and gives the child
    // time to start.
    RunMainLoopUntil([] { return false; }, 100ms);
    run.reset();
    // Keeps turning the loop after the handle is gone, so that a callback still pending would have
    // the chance to run and set called.
    RunMainLoopUntil([] { return false; }, 300ms);
    EXPECT_FALSE(called);
}

TEST(ChildRun, AWatchedChildReportsItsEndAndCanBeForgotten)
{
    bool ended = false;
    const auto watched = StartWatched({TAGROVE_STAND_IN, "done"}, [&] { ended = true; });
    EXPECT_TRUE(RunMainLoopUntil([&] { return ended; }, 10s));

    bool forgottenEnded = false;
    auto forgotten = StartWatched({TAGROVE_STAND_IN, "done"}, [&] { forgottenEnded = true; });
    // Dropped before the loop turns again; the child ends by itself soon after, and that end must
    // go unreported.
    forgotten.reset();
    RunMainLoopUntil([] { return false; }, 300ms);
    EXPECT_FALSE(forgottenEnded);
}

} // namespace
