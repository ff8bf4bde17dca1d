/*
 * Unpacks a zlib stream held in memory into a buffer that grows as output arrives, and hands it
 * over only if the stream came to its proper end.
 */
#include "image/Inflate.h"

#include <algorithm>
#include <new>
#include <zlib.h>

namespace TAVLib {

std::optional<std::vector<uint8_t>> Inflated(std::span<const uint8_t> compressed, size_t limit)
{
    // zlib counts what it reads in one go in 32 bits.
    if (compressed.size() > UINT32_MAX)
        return std::nullopt;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw std::bad_alloc();
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::vector<uint8_t> out;
    int result = Z_OK;
    while (result == Z_OK && out.size() < limit) {
        const size_t done = out.size();
        // The buffer grows from 4096 bytes by doubling (4096, 8192, 16384) and is capped at limit.
        out.resize(std::min(limit, done + std::max<size_t>(4096, done)));
        stream.next_out = out.data() + done;
        stream.avail_out = static_cast<uInt>(out.size() - done);
        // Input cut short ends the loop: with nothing left to read, zlib reports an error instead
        // of Z_OK.
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    if (result == Z_MEM_ERROR)
        throw std::bad_alloc();
    return result == Z_STREAM_END ? std::optional(std::move(out)) : std::nullopt;
}

} // namespace TAVLib
