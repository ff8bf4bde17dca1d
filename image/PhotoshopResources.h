// Photoshop image resources inside JPEG APP13 segments and a Photoshop file's resource section.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TAVLib {

inline constexpr uint16_t kIptcResource = 0x0404;
// The MD5 of the IPTC block when it was last written; a reader takes IPTC that no longer matches as stale.
inline constexpr uint16_t kIptcDigestResource = 0x0425;

struct TavResourceBlock {
    uint16_t id;
    // Photoshop's own "8BIM" blocks; the ids of other signatures (AgHg, DCSR, PHUT) mean other things.
    bool photoshop;
    // Of the block in the run, and past its padded data.
    size_t start;
    size_t end;
    std::span<const uint8_t> data;
};

// The blocks of a run of resources, or nothing when they do not parse.
std::optional<std::vector<TavResourceBlock>> ParsePhotoshopResources(std::span<const uint8_t> blocks);

// The run with the "8BIM" resource's data replaced (added at the end when it has none; removed by nothing),
// every other block byte for byte as it was; nothing when the run does not parse.
std::optional<std::vector<uint8_t>> PhotoshopResourcesWith(std::span<const uint8_t> blocks, uint16_t id,
                                                           const std::optional<std::vector<uint8_t>>& data);

// The run with new IPTC data and Photoshop's digest of it (MD5), or without both for empty data.
// Each is added when absent unless onlyExisting.
std::optional<std::vector<uint8_t>> PhotoshopResourcesWithIptc(std::span<const uint8_t> blocks,
                                                               const std::vector<uint8_t>& iptc,
                                                               bool onlyExisting = false);

// A run of resource blocks without the removed one, or nothing when the blocks do not parse.
std::optional<std::vector<uint8_t>> PhotoshopResourcesWithout(std::span<const uint8_t> blocks, uint16_t removed);

// Removes an image resource from every APP13 "Photoshop 3.0" segment of a JPEG, and a segment
// left without resources. The engine rewrites only the first such segment, so a file with two
// kept the second one's IPTC after clearing; and it leaves the IPTC digest as it was, which readers
// then take as a sign of IPTC changed by a tool that does not know it. Other bytes are left as they are.
void RemoveJpegResource(std::vector<uint8_t>& jpeg, uint16_t resource);

// The data of the first "8BIM" resource with the id, if the run has one.
std::optional<std::span<const uint8_t>> PhotoshopResourceData(std::span<const uint8_t> blocks, uint16_t id);

// The run with a Photoshop block first: readers check the signature the section starts with, and
// refuse a file whose first block is another program's (AgHg, DCSR, PHUT).
std::vector<uint8_t> PhotoshopBlockFirst(std::span<const uint8_t> blocks);

// The resource blocks of a Photoshop file, or nothing when its sections do not parse.
std::optional<std::span<const uint8_t>> PsdResources(std::span<const uint8_t> psd);

// The Photoshop file with another run of resources (the sections after it follow one another, so
// nothing else changes), with a Photoshop block first; nothing when its sections do not parse.
std::optional<std::vector<uint8_t>> PsdWithResources(std::span<const uint8_t> psd, std::span<const uint8_t> blocks);

// Removes an image resource from the resource section of a Photoshop file; a file whose sections
// do not parse is left as it is.
void RemovePsdResource(std::vector<uint8_t>& psd, uint16_t resource);

// Moves a Photoshop block to the front of the file's resources when another program's is first.
void PutPhotoshopBlockFirst(std::vector<uint8_t>& psd);

} // namespace TAVLib
