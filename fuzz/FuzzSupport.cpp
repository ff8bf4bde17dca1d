/*
 * Gives the harnesses their shared state, each piece made on first use and kept for later inputs:
 * the tag registry, the in-memory file and the example photo's bytes.
 */
#include "FuzzSupport.h"

#include "registry/TagsRegistry.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace TAVLib;

namespace TagroveFuzz {

void UseBuiltRegistry()
{
    // Built once and not deleted, so tags taken from it stay valid between inputs.
    static CTagsRegistryServer* registry = [] {
        auto* built = new CTagsRegistryServer;
        BuildTagRegistry(*built);
        return built;
    }();
    MakeCurrentTagRegistry(*registry);
}

CTavImagePtr LoadImageFromBytes(std::span<const uint8_t> bytes)
{
    // One file for the whole run: the image maps it and unmaps it again before the next input.
    static const int fd = memfd_create("tagrove-fuzz", 0);
    // Truncating first matters: 10 bytes written over an earlier 100 would leave 90 old ones
    // behind.
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
        std::abort();
    CTavImagePtr image = MakeTav<CTavImage>();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (Failed(image->Open(path)) || Failed(image->Load()))
        return {};
    return image;
}

const std::vector<uint8_t>& BaseImageBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream file(TAGROVE_BASE_IMAGE, std::ios::binary);
        std::vector<uint8_t> read((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A missing or empty photo stops the run at once.
        if (read.empty())
            std::abort();
        return read;
    }();
    return bytes;
}

} // namespace TagroveFuzz
