#include "cli/Batch.h"
#include "cli/ImageSession.h"

#include "core/TavTranslate.h"

#include "image/ImageTypes.h"
#include "image/TempFiles.h"
#include "registry/TagsRegistry.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace Tagrove {

namespace {

// Set by RunOne only while a job runs on this thread, so that workers do not see each other's
// buffers.
thread_local FILE* t_imageOut = nullptr;
thread_local FILE* t_imageErr = nullptr;

// format names the option with %.*s.
void ReportUsage(const char* format, std::string_view arg)
{
    std::fputs("tagrove: ", stderr);
    std::fprintf(stderr, format, int(arg.size()), arg.data());
    std::fputc('\n', stderr);
}

// The end check refuses trailing text: "8" passes, while "8x", "-1", "0" and an empty text fail.
bool ParseJobs(std::string_view text, unsigned& jobs)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    return error == std::errc() && end == text.data() + text.size() && jobs > 0 &&
           jobs <= TAVLib::kMaxConcurrentWriteBacks;
}

// Empty pieces are dropped, so blank lines and a final separator name no image: "a\n\nb\n" gives
// "a" and "b".
std::vector<std::string> SplitList(const std::string& text, char separator)
{
    std::vector<std::string> names;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            names.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return names;
}

bool ReadList(const std::string& listFile, bool nulSeparated, std::vector<std::string>& images)
{
    std::string text;
    if (listFile == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(listFile, std::ios::binary);
        if (!in) {
            ReportError(listFile, TAVLib::Translate("cannot read the list of images"));
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::vector<std::string> names = SplitList(text, nulSeparated ? '\0' : '\n');
    images.insert(images.end(), names.begin(), names.end());
    return true;
}

// The images below a folder, sorted so that batches run in a stable order. The temporary files
// of an interrupted save (TAVxxxxxx) have no extension, so they are never taken for images.
bool WalkFolder(const std::string& folder, std::vector<std::string>& images)
{
    std::vector<std::string> found;
    std::error_code error;
    namespace fs = std::filesystem;
    // The error_code overloads end the walk instead of throwing. increment resets the error left
    // by is_regular_file, so one entry that cannot be examined is passed over without ending the
    // walk.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && IsSupportedImagePath(it->path().filename().string()))
            found.push_back(it->path().string());
    }
    // The images found so far are dropped here, so the caller's list gains either the whole folder
    // or nothing.
    if (error) {
        ReportError(folder, error.message());
        return false;
    }
    std::sort(found.begin(), found.end());
    images.insert(images.end(), found.begin(), found.end());
    return true;
}

// One image's output, kept until the images before it have printed theirs.
class CapturedStream {
public:
    explicit CapturedStream(FILE* fallback) : m_stream(::open_memstream(&m_data, &m_size)), m_fallback(fallback) {}
    // Not copyable: the stream keeps the addresses of m_data and m_size, and the destructor frees
    // the buffer.
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    ~CapturedStream()
    {
        // Closing comes first, because it may still move the buffer and store its final address in
        // m_data.
        if (m_stream)
            std::fclose(m_stream);
        std::free(m_data);
    }

    // Without a memory stream the output goes directly to the real one, and Take returns an empty
    // text.
    FILE* Get() const { return m_stream ? m_stream : m_fallback; }
    // m_data and m_size cover the whole text only once the stream is closed. The length is passed
    // on, so NUL bytes in the output survive. The buffer itself stays until the destructor frees
    // it.
    std::string Take()
    {
        if (!m_stream)
            return {};
        std::fclose(m_stream);
        m_stream = nullptr;
        return std::string(m_data, m_size);
    }

private:
    // These two stand before m_stream so that they are initialized before open_memstream gets
    // their addresses; in the other order their initial values would be written afterwards.
    char* m_data = nullptr;
    size_t m_size = 0;
    FILE* m_stream;
    FILE* m_fallback;
};

struct ImageRun {
    std::string out;
    std::string err;
    // Starts as Failed, so a job that throws counts as failed.
    ImageResult result = ImageResult::Failed;
    bool finished = false;
};

ImageResult RunJob(const std::string& image, const std::function<ImageResult(const std::string&)>& job, FILE* out,
                   FILE* err)
{
    t_imageOut = out;
    t_imageErr = err;
    ImageResult result = ImageResult::Failed;
    try {
        result = job(image);
    } catch (const std::exception& e) {
        ReportError(image, e.what());
    }
    t_imageOut = t_imageErr = nullptr;
    return result;
}

ImageRun RunOne(const std::string& image, const std::function<ImageResult(const std::string&)>& job)
{
    CapturedStream out(stdout), err(stderr);
    ImageRun run;
    run.result = RunJob(image, job, out.Get(), err.Get());
    run.out = out.Take();
    run.err = err.Take();
    run.finished = true;
    return run;
}

// "done/total" on the terminal while a long batch runs; nothing when stderr is a file or pipe.
class ProgressLine {
public:
    explicit ProgressLine(size_t total) : m_total(total), m_enabled(::isatty(STDERR_FILENO)) {}

    void Show(size_t done, size_t failed)
    {
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::duration<double> elapsed = now - m_start;
        // A few redraws a second are enough to read, and cheap next to the images.
        if (!m_enabled || elapsed.count() < 1.0 || now - m_lastShown < std::chrono::milliseconds(200))
            return;
        m_lastShown = now;
        std::fputs("\rtagrove: ", stderr);
        std::fprintf(stderr, TAVLib::Translate("%zu/%zu, %zu failed, %.0f images/s"), done, m_total, failed,
                     double(done) / elapsed.count());
        std::fputs("\x1b[K", stderr);
        m_shown = true;
    }
    void Clear()
    {
        if (m_shown)
            std::fputs("\r\x1b[K", stderr);
        m_shown = false;
    }

private:
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_lastShown;
    size_t m_total;
    bool m_enabled;
    bool m_shown = false;
};

// Prints each image's output as it comes, counts the results, and keeps the progress line.
class BatchPrinter {
public:
    explicit BatchPrinter(const BatchOptions& options) : m_options(options), m_progress(options.images.size()) {}

    void Print(const ImageRun& run)
    {
        if (!run.out.empty())
            BeginOutput();
        std::fwrite(run.out.data(), 1, run.out.size(), stdout);
        if (!run.err.empty())
            m_progress.Clear();
        // Flushed, so that each image's messages follow its output on a terminal.
        std::fflush(stdout);
        NoteClosedOutput(stdout);
        std::fwrite(run.err.data(), 1, run.err.size(), stderr);
        NoteClosedOutput(stderr);
        Count(run.result);
    }
    // Before an image's first output: the progress line goes and the separator comes.
    void BeginOutput()
    {
        m_progress.Clear();
        if (m_printedAny)
            std::fputs(m_options.separator.c_str(), stdout);
        m_printedAny = true;
    }
    void ClearProgress() { m_progress.Clear(); }
    // After an image that printed straight to the streams.
    void Finished(ImageResult result)
    {
        std::fflush(stdout);
        NoteClosedOutput(stdout);
        NoteClosedOutput(stderr);
        Count(result);
    }
    void ShowProgress() { m_progress.Show(m_done + m_unchanged + m_failed, m_failed); }

    // A reader gone from either stream: no image is started any more, the ones under way finish.
    bool OutputClosed() const { return m_outputClosed; }

    // Prints the summary and returns the exit status: 1 when any image failed.
    int Finish()
    {
        m_progress.Clear();
        if (m_outputClosed) {
            std::fputs(TAVLib::Translate("tagrove: the output was closed; no further image was started\n"), stderr);
            return 1;
        }
        if (m_options.dryRun)
            std::fprintf(stderr,
                         TAVLib::Translate("tagrove: dry run: %zu would change, %zu unchanged, %zu failed; no file was replaced\n"),
                         m_done, m_unchanged, m_failed);
        else if (m_failed > 0 && m_options.images.size() > 1)
            std::fprintf(stderr, TAVLib::Translate("tagrove: %zu succeeded, %zu failed\n"), m_done + m_unchanged, m_failed);
        return m_failed > 0 ? 1 : 0;
    }

private:
    void Count(ImageResult result)
    {
        (result == ImageResult::Failed ? m_failed : result == ImageResult::Done ? m_done : m_unchanged)++;
    }
    void NoteClosedOutput(FILE* stream)
    {
        if (std::ferror(stream) && errno == EPIPE)
            m_outputClosed = true;
    }

    // Held by reference, so the options must outlive the printer.
    const BatchOptions& m_options;
    ProgressLine m_progress;
    size_t m_done = 0, m_unchanged = 0, m_failed = 0;
    bool m_printedAny = false;
    bool m_outputClosed = false;
};

// What /proc/meminfo calls MemAvailable, in bytes; 0 when unknown.
uint64_t AvailableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    uint64_t kibibytes = 0;
    // Reads a name and its number, then skips the rest of the line with its unit. A line without a
    // number in second place ends the loop, and the result is 0.
    while (meminfo >> name >> kibibytes) {
        if (name == "MemAvailable:")
            return kibibytes << 10;
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

// How many images the available memory lets work at once when each is the batch's largest: saving
// one holds about twice its file, so that a folder of large files cannot exhaust the memory.
size_t JobsTheMemoryHolds(const std::vector<std::string>& images)
{
    constexpr uint64_t kPerImageOverhead = 16u << 20;
    off_t largest = 0;
    // A file that stat cannot examine is left out of the measure.
    for (const std::string& image : images) {
        struct stat info;
        if (::stat(image.c_str(), &info) == 0)
            largest = std::max(largest, info.st_size);
    }
    const uint64_t available = AvailableMemory();
    // Unknown memory sets no limit: the caller takes the smaller of this and its own number.
    if (available == 0)
        return SIZE_MAX;
    // With a largest file of 50 MiB an image is reckoned at 2 * 50 + 16 = 116 MiB, so 8192 MiB
    // available allow 70 at once. The result is at least 1, however little memory there is.
    return std::max<uint64_t>(1, available / (2 * static_cast<uint64_t>(largest) + kPerImageOverhead));
}

// A stream that passes an image's output on as it is written, opening with what the printer puts
// before it: one image's output, however large, is never held in memory.
class PassedStream {
public:
    PassedStream(FILE* to, BatchPrinter& printer, void (BatchPrinter::*before)())
        : m_to(to), m_printer(printer), m_before(before)
    {
        m_stream = ::fopencookie(this, "w", {nullptr, &PassedStream::Write, nullptr, nullptr});
    }
    PassedStream(const PassedStream&) = delete;
    PassedStream& operator=(const PassedStream&) = delete;
    ~PassedStream()
    {
        if (m_stream)
            std::fclose(m_stream);
    }

    FILE* Get() const { return m_stream ? m_stream : m_to; }

private:
    static ssize_t Write(void* cookie, const char* data, size_t size)
    {
        auto& self = *static_cast<PassedStream*>(cookie);
        if (!self.m_begun)
            (self.m_printer.*self.m_before)();
        self.m_begun = true;
        return std::fwrite(data, 1, size, self.m_to) == size ? static_cast<ssize_t>(size) : -1;
    }

    FILE* m_to;
    BatchPrinter& m_printer;
    void (BatchPrinter::*m_before)();
    FILE* m_stream = nullptr;
    bool m_begun = false;
};

// One worker needs no thread: the images run in order where the batch was started, each printing
// as it goes.
int RunInOrder(const BatchOptions& options, const std::function<ImageResult(const std::string&)>& job)
{
    BatchPrinter printer(options);
    for (size_t i = 0; i < options.images.size() && !printer.OutputClosed(); ++i) {
        ImageResult result;
        {
            // The output is closed first, so that the image's messages follow it.
            PassedStream err(stderr, printer, &BatchPrinter::ClearProgress);
            PassedStream out(stdout, printer, &BatchPrinter::BeginOutput);
            result = RunJob(options.images[i], job, out.Get(), err.Get());
        }
        printer.Finished(result);
        printer.ShowProgress();
    }
    return printer.Finish();
}

} // namespace

FILE* ImageOut() { return t_imageOut ? t_imageOut : stdout; }
FILE* ImageErr() { return t_imageErr ? t_imageErr : stderr; }

OptionMatch TakeBatchOption(Arguments args, size_t& i, BatchOptions& options)
{
    const std::string_view arg = args[i];
    if (arg == "-0") {
        options.nulSeparated = true;
    } else if (arg == "-r") {
        options.recursive = true;
    } else if (arg == "--dry-run") {
        if (!options.replacesImages) {
            ReportUsage(TAVLib::Translate("%.*s only goes with set, clear and import"), arg);
            return OptionMatch::Invalid;
        }
        options.dryRun = true;
    } else if (arg == "-j" || arg == "--files-from") {
        if (i + 1 == args.size()) {
            ReportUsage(TAVLib::Translate("%.*s needs a value"), arg);
            return OptionMatch::Invalid;
        }
        const std::string_view value = args[++i];
        if (arg == "--files-from") {
            options.filesFrom = value;
        } else if (!ParseJobs(value, options.jobs)) {
            ReportUsage(TAVLib::Translate("%.*s takes a number of images to work on at once, 1 to 64"), arg);
            return OptionMatch::Invalid;
        }
    } else {
        return OptionMatch::None;
    }
    return OptionMatch::Taken;
}

bool TakeLeadingBatchOptions(Arguments& args, BatchOptions& options)
{
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const OptionMatch match = TakeBatchOption(args, i, options);
        if (match == OptionMatch::Invalid)
            return false;
        if (match == OptionMatch::None)
            break;
    }
    args = args.subspan(i);
    return true;
}

bool GatherImages(BatchOptions& options)
{
    // The list is read before folders are expanded, so folders named in it are walked as well. Its
    // names follow those from the arguments.
    if (!options.filesFrom.empty() && !ReadList(options.filesFrom, options.nulSeparated, options.images))
        return false;
    if (!options.recursive)
        return true;
    std::vector<std::string> images;
    for (const std::string& image : options.images) {
        std::error_code error;
        // Whatever is not a folder, a missing path included, stays in the list and is left to the
        // job.
        if (!std::filesystem::is_directory(image, error))
            images.push_back(image);
        else if (!WalkFolder(image, images))
            return false;
    }
    options.images = std::move(images);
    return true;
}

int RunBatch(const BatchOptions& options, const std::function<ImageResult(const std::string&)>& job)
{
    const std::vector<std::string>& images = options.images;
    const size_t total = images.size();
    // hardware_concurrency may return 0 when the number is unknown.
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const unsigned perCore = options.replacesImages ? 2 : 1;
    // On 8 cores the default is 16 workers for commands that replace images and 8 for the others,
    // before the cap.
    const unsigned jobs = options.jobs ? options.jobs : std::min(perCore * cores, TAVLib::kMaxConcurrentWriteBacks);
    // No more workers than images. The inner max keeps the upper bound at 1 for an empty batch,
    // since clamp needs bounds in order.
    size_t workers = std::clamp<size_t>(jobs, 1, std::max<size_t>(total, 1));
    // The memory limit also lowers a number given with -j. A single worker skips the look at every
    // file's size.
    if (workers > 1)
        workers = std::min(workers, JobsTheMemoryHolds(images));
    if (workers == 1)
        return RunInOrder(options, job);
    // Finished images wait for the ones before them; the window bounds how many wait in memory.
    const size_t window = 2 * workers;
    // One slot per image, at the image's own index, which lets workers finish in any order while
    // printing follows the list.
    std::vector<ImageRun> runs(total);
    std::mutex mutex;
    std::condition_variable changed;
    // next is the first image not handed out, printed the first not yet taken for printing. Both,
    // like stopped and the slots, are touched only under the mutex while workers run.
    size_t next = 0, printed = 0;
    bool stopped = false;
    auto work = [&] {
        for (;;) {
            size_t index;
            {
                std::unique_lock lock(mutex);
                // With 4 workers the window is 8: while image 0 is still running, images 1 to 7
                // may start, and image 8 waits until image 0 is taken for printing.
                changed.wait(lock, [&] { return next == total || stopped || next < printed + window; });
                if (next == total || stopped)
                    return;
                index = next++;
            }
            // Runs without the lock; holding it here would let only one image be worked on at a
            // time.
            ImageRun run = RunOne(images[index], job);
            {
                std::lock_guard lock(mutex);
                // The finished flag arrives with the output under the lock, so the printing loop
                // never sees a half-filled slot.
                runs[index] = std::move(run);
            }
            // Workers and the printing loop wait on the same condition, so waking just one could
            // pick a worker that cannot go on.
            changed.notify_all();
        }
    };
    // Declared after everything the workers use: a jthread joins when destroyed, and their shared
    // state must still exist then.
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < workers; ++i)
        threads.emplace_back(work);

    BatchPrinter printer(options);
    std::unique_lock lock(mutex);
    while (printed < total && !stopped) {
        // Gives up after 250 ms, so that the progress line is refreshed while a slow image holds
        // back those behind it.
        changed.wait_for(lock, std::chrono::milliseconds(250), [&] { return runs[printed].finished; });
        while (printed < total && runs[printed].finished && !stopped) {
            // Empties the slot, so the text is freed once printed instead of piling up until the
            // end of the batch.
            const ImageRun run = std::exchange(runs[printed], {});
            ++printed;
            // A slow terminal or pipe must not keep workers from storing results or taking the
            // next image, so printing happens without the lock.
            lock.unlock();
            changed.notify_all();
            printer.Print(run);
            lock.lock();
            stopped = printer.OutputClosed();
        }
        printer.ShowProgress();
    }
    // The workers need the mutex to store their last result and leave, so joining with it held
    // would never end.
    lock.unlock();
    // stopped may have been set after the last wake-up; without this one, workers waiting for the
    // window would sleep on and the joins would hang.
    changed.notify_all();
    // The images under way finish before the summary, so that none is cut off in its write.
    for (std::jthread& thread : threads)
        thread.join();
    return printer.Finish();
}

int RunOnImages(BatchOptions& options, const std::function<ImageResult(const std::string&)>& job)
{
    // A list or folder that cannot be read ends the command before any job runs.
    if (!GatherImages(options))
        return 1;
    // Built once; every worker reads it as the current registry.
    TAVLib::CTagsRegistryServer registry;
    TAVLib::BuildTagRegistry(registry);
    return RunBatch(options, job);
}

} // namespace Tagrove
