// The items of a HEIF file (HEIC, AVIF), read from its meta box without the engine: what each item
// is, where its data lies, which items describe which, and where each of those boxes sits in the file.
#pragma once

#include "image/IsoBmff.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TAVLib {

struct TavItemExtent {
    uint64_t index;
    uint64_t offset;
    uint64_t length;
};

enum class TavItemConstruction : uint8_t { FileOffset = 0, MetaData = 1, ItemOffset = 2 };

struct TavItemLocation {
    uint32_t id;
    TavItemConstruction construction;
    // 0 for this file.
    uint16_t dataReference;
    uint64_t base;
    std::vector<TavItemExtent> extents;
};

// The iloc box: how wide its fields are, and an entry an item.
struct TavItemLocations {
    TavFullBoxHeader header;
    uint8_t offsetSize;
    uint8_t lengthSize;
    uint8_t baseSize;
    uint8_t indexSize;
    std::vector<TavItemLocation> items;
};

// The payload of an iloc box; nothing when it does not parse or holds more than its entries.
std::optional<TavItemLocations> ParseItemLocations(std::span<const uint8_t> payload);

// Whether every value fits the width of its field (and every id and count the box's version).
bool ItemLocationsFit(const TavItemLocations& locations);

// The payload of an iloc box; fields too narrow for their value keep its low bytes.
std::vector<uint8_t> ItemLocationsPayload(const TavItemLocations& locations);

struct TavItemInfo {
    uint32_t id;
    // "mime" for the entries of versions 0 and 1, which have no type field.
    uint32_t type;
    std::string contentType;
    std::string contentEncoding;
    TavBox infe;
};

struct TavItemReference {
    uint32_t type;
    uint32_t from;
    std::vector<uint32_t> to;
    TavBox box;
};

struct TavHeifMeta {
    TavBox meta;
    std::optional<uint32_t> primary;
    TavBox iinf;
    TavFullBoxHeader iinfHeader;
    std::vector<TavItemInfo> infos;
    TavBox iloc;
    TavItemLocations locations;
    std::optional<TavBox> iref;
    TavFullBoxHeader irefHeader{};
    std::vector<TavItemReference> references;
    std::optional<TavBox> idat;
    // Items that have properties, and the ids of entity groups and their members, which share the
    // items' ids.
    std::vector<uint32_t> itemsWithProperties;
    std::vector<uint32_t> groupIds;

    const TavItemInfo* Info(uint32_t id) const;
    const TavItemLocation* Location(uint32_t id) const;
};

// The meta box at the top of the file with its items, or nothing, saying why, when it is missing,
// repeated, or does not parse.
std::optional<TavHeifMeta> ParseHeifMeta(std::span<const uint8_t> file, std::string* reason = nullptr);

struct TavFileRange {
    size_t begin;
    size_t end;
};

// Where in the file an item's data lies, extent by extent; nothing when it is not all in this file
// (another file, another item's data, an extent to the end of everything) or reaches past its end.
std::optional<std::vector<TavFileRange>> ItemRanges(std::span<const uint8_t> file, const TavHeifMeta& meta,
                                                    const TavItemLocation& location);

// The item's data, its extents joined.
std::optional<std::vector<uint8_t>> ItemData(std::span<const uint8_t> file, const TavHeifMeta& meta, uint32_t id);

} // namespace TAVLib
