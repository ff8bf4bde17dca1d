#include "image/Inflate.h"

#include <zlib.h>

namespace TAVLib {

std::optional<std::vector<uint8_t>> Inflated(std::span<const uint8_t> compressed, size_t limit)
{
    z_stream stream{};
    if (compressed.size() > UINT32_MAX || inflateInit(&stream) != Z_OK)
        return std::nullopt;
    std::vector<uint8_t> out;
    constexpr size_t kPiece = 64 * 1024;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK && out.size() <= limit) {
        const size_t done = out.size();
        out.resize(done + kPiece);
        stream.next_out = out.data() + done;
        stream.avail_out = static_cast<uInt>(kPiece);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(done + kPiece - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || out.size() > limit)
        return std::nullopt;
    return out;
}

} // namespace TAVLib
