// Changes to a file as ranges of it replaced by other bytes, and where its other bytes end up after
// them: what a structure that points into the file needs to stay right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace TAVLib {

class CTavSplices {
public:
    // Bytes taking the place of [at, at + length) of the file; with a length of 0, put before the
    // byte at, after any replacement that ends there and before any that starts there, and after
    // what was put there before.
    void Replace(size_t at, size_t length, std::vector<uint8_t> bytes);
    void Insert(size_t at, std::vector<uint8_t> bytes) { Replace(at, 0, std::move(bytes)); }
    void Zero(size_t at, size_t length) { Replace(at, length, std::vector<uint8_t>(length)); }

    // Where the byte at that offset of the file ends up.
    size_t Moved(size_t at) const;
    // How much [begin, end] grows, counting insertions at its end.
    std::ptrdiff_t Growth(size_t begin, size_t end) const;
    // Whether the bytes of [begin, end) stay as they are and together.
    bool Keeps(size_t begin, size_t end) const;

    // The file with the changes, or nothing when two of them overlap or one lies past its end.
    std::optional<std::vector<uint8_t>> AppliedTo(std::span<const uint8_t> file) const;

private:
    struct Splice {
        size_t at;
        size_t length;
        std::vector<uint8_t> bytes;
    };

    std::vector<Splice> m_splices;
};

} // namespace TAVLib
