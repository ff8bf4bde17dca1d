// The text chunks of a PNG file (tEXt, zTXt, iTXt), and the hex "raw profiles" that ImageMagick and
// Exiv2 keep EXIF and IPTC in as such text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

struct TavPngText {
    // tEXt, zTXt or iTXt.
    std::string type;
    std::string keyword;
    // Of an iTXt chunk: whether its text is compressed, its language tag and its keyword translated.
    bool compressed = false;
    std::string language;
    std::string translated;
    std::string text;
};

// The keyword a text chunk's data starts with; empty when it has none.
std::string_view PngTextKeyword(std::span<const uint8_t> data);

// The text chunk's data read, or nothing when it does not parse or decompress.
std::optional<TavPngText> ReadPngText(std::string_view type, std::span<const uint8_t> data);

// The data of a text chunk of the text's form.
std::vector<uint8_t> PngTextData(const TavPngText& text);

// The bytes of a raw profile: a line with its name, one with its length, then the bytes in hex;
// nothing when the text is not one or holds another number of bytes than it says.
std::optional<std::vector<uint8_t>> RawProfileBytes(std::string_view text);

// A raw profile as ImageMagick writes it: 36 bytes a line, in lower-case hex, which is all Exiv2 reads.
std::string RawProfileText(std::string_view name, std::span<const uint8_t> bytes);

} // namespace TAVLib
