/*
 * Computes a 16-byte MD5 digest in one call over bytes held in memory. Md5 passes each whole
 * 64-byte block to Compress, which folds it into four 32-bit state words, then builds the padded
 * end in a local buffer and runs it through the same function. Blocks must go in order, since each
 * starts from the state the last one left.
 */
#include "core/TavMd5.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace TAVLib {

namespace {

constexpr int kShifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// The additive constants: the integer part of 2^32 * |sin(i + 1)|.
std::array<uint32_t, 64> SineTable()
{
    std::array<uint32_t, 64> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0));
    return table;
}

uint32_t LittleEndianWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void Compress(std::array<uint32_t, 4>& state, const uint8_t* block)
{
    // Filled on the first call and then reused; initialisation of a local static is thread-safe.
    static const std::array<uint32_t, 64> kSines = SineTable();
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = LittleEndianWord(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t mixed;
        int word;
        switch (i / 16) {
        case 0:
            mixed = (b & c) | (~b & d);
            word = i;
            break;
        case 1:
            mixed = (d & b) | (~d & c);
            // Stays within 0 to 15: i = 17 gives 86 % 16 = 6.
            word = (5 * i + 1) % 16;
            break;
        case 2:
            mixed = b ^ c ^ d;
            word = (3 * i + 5) % 16;
            break;
        default:
            mixed = c ^ (b | ~d);
            word = (7 * i) % 16;
            break;
        }
        const uint32_t rotated = std::rotl(a + mixed + kSines[static_cast<size_t>(i)] + words[word], kShifts[i]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

std::array<uint8_t, 16> Md5(std::span<const uint8_t> bytes)
{
    std::array<uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    size_t whole = bytes.size() / 64 * 64;
    for (size_t at = 0; at < whole; at += 64)
        Compress(state, bytes.data() + at);
    // The rest, a 1 bit, zeros and the length in bits: one or two last blocks.
    uint8_t tail[128] = {};
    const size_t rest = bytes.size() - whole;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.end(), tail);
    tail[rest] = 0x80;
    // The marker byte and the 8 length bytes must fit too: 55 left-over bytes give 55 + 1 + 8 =
    // 64, one block, while 56 need a second.
    const size_t tailSize = rest < 56 ? 64 : 128;
    const uint64_t bits = uint64_t(bytes.size()) * 8;
    // The length goes in low byte first: a 3-byte input has 24 bits, so tail[56] becomes 24 and
    // the seven bytes after it stay 0.
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
    for (size_t at = 0; at < tailSize; at += 64)
        Compress(state, tail + at);
    std::array<uint8_t, 16> digest{};
    // Low byte first again: a state word 0x67452301 comes out as 01 23 45 67.
    for (size_t i = 0; i < 16; ++i)
        digest[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
    return digest;
}

} // namespace TAVLib
