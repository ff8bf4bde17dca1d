// One command over many images in one process: the images from the arguments, a list file or
// folders, worked on several at a time, with each image's output printed whole and in order.
#pragma once

#include "cli/Commands.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Tagrove {

struct BatchOptions {
    std::vector<std::string> images;
    std::string filesFrom; // "-" reads the list from standard input
    bool nulSeparated = false;
    bool recursive = false;
    unsigned jobs = 0; // 0: the default for the command
    // set, clear and import: they take --dry-run, and by default run two images per core, since
    // each spends about as long waiting for its file to reach the disk as computing.
    bool replacesImages = false;
    bool dryRun = false;
    // Printed between the outputs of two images that printed something.
    std::string separator;
};

enum class OptionMatch { None, Taken, Invalid };

// Takes the batch option at args[i], moving i past its value; reports a missing or bad value.
OptionMatch TakeBatchOption(Arguments args, size_t& i, BatchOptions& options);

// Takes the batch options before the first other argument, leaving the rest in args (still
// starting with any "--"). False after reporting a bad option.
bool TakeLeadingBatchOptions(Arguments& args, BatchOptions& options);

// Adds the images of the list file and, with recursive, replaces each folder by the images in it.
// False after reporting why not.
bool GatherImages(BatchOptions& options);

enum class ImageResult { Failed, Done, Unchanged };

// Runs job on every image, options.jobs at a time, and returns the exit status: 1 when any failed.
int RunBatch(const BatchOptions& options, const std::function<ImageResult(const std::string&)>& job);

// GatherImages, then RunBatch with one tag registry built for the whole batch.
int RunOnImages(BatchOptions& options, const std::function<ImageResult(const std::string&)>& job);

// Where the image being worked on prints: its own buffers inside a batch.
FILE* ImageOut();
FILE* ImageErr();

} // namespace Tagrove
