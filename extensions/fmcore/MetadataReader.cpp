/*
 * Asks a child process for one image's metadata and turns the outcome into page data or a text for
 * the user. ReadMetadata starts the child and hands its handle back; the callback parses the
 * output later. A failed run and an answer that does not parse both end up in ReadFailureText.
 */
#include "extensions/fmcore/MetadataReader.h"

#include "extensions/fmcore/FmMenu.h"
#include "extensions/fmcore/PageTexts.h"
#include "extensions/fmcore/ToolPaths.h"

#include <glib.h>

namespace {

// The tool says "tagrove: PATH: what went wrong"; the page names the file already.
std::string WithoutToolAndPath(std::string reason, const std::string& path)
{
    // The tool's name has to go first, since the path is a prefix only once that is gone:
    // "tagrove: /p/a.jpg: no access" becomes "no access". A reason without these prefixes comes
    // back unchanged.
    for (const std::string& prefix : {std::string("tagrove: "), path + ": "})
        if (reason.starts_with(prefix))
            reason.erase(0, prefix.size());
    return reason;
}

} // namespace

std::string DisplayName(const std::string& path)
{
    char* name = g_filename_display_basename(path.c_str());
    std::string text = name;
    g_free(name);
    return text;
}

std::string ReadFailureText(const std::string& path, const std::string& reason)
{
    return TAVLib::Substitute(TAVLib::Translate("The metadata of %1 could not be read: %2"), {DisplayName(path), reason});
}

std::shared_ptr<ChildRun> ReadMetadata(const std::string& path, std::function<void(const MetadataReading&)> done,
                                       const ChildLimits& limits)
{
    // The callback runs after this call has returned, so it holds its own copies of path and
    // limits instead of the references.
    return StartChild(ShowArguments(TagroveCliPath(), path), limits,
                      [path, limits, done = std::move(done)](const ChildOutcome& outcome) {
                          MetadataReading reading;
                          std::string reason = FailureReason(outcome, limits);
                          // The answer is parsed only when the run gave no reason for failure. A
                          // parse that fails late can leave data partly filled, so a caller looks
                          // at failure first.
                          if (reason.empty() && !ParseShowJson(outcome.output, reading.data, reason))
                              reason = TAVLib::Substitute(TAVLib::Translate("the reader's answer cannot be understood (%1)"), {reason});
                          if (!reason.empty())
                              reading.failure = ReadFailureText(path, WithoutToolAndPath(reason, path));
                          done(reading);
                      });
}
