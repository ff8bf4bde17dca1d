// A file's run of segments or chunks with some of them replaced or dropped and new ones added, every
// other one copied as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace TAVLib {

class TavChunkPlan {
public:
    explicit TavChunkPlan(size_t parts) : m_replaced(parts) {}

    void Replace(size_t index, std::vector<uint8_t> bytes) { m_replaced[index] = std::move(bytes); }
    void Drop(size_t index) { m_replaced[index] = std::vector<uint8_t>(); }
    // After: the index of the part the new one follows, or none for before the first.
    void Add(std::optional<size_t> after, std::vector<uint8_t> bytes) { m_added.push_back({after, std::move(bytes)}); }

    // Appends the run to out; each part tells where its bytes start and end in the file.
    template <typename Part>
    void AppendTo(std::vector<uint8_t>& out, std::span<const uint8_t> file, const std::vector<Part>& parts) const
    {
        AddedAfter(std::nullopt, out);
        for (size_t i = 0; i < parts.size(); ++i) {
            if (m_replaced[i])
                out.insert(out.end(), m_replaced[i]->begin(), m_replaced[i]->end());
            else
                out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(parts[i].start),
                           file.begin() + static_cast<std::ptrdiff_t>(parts[i].end));
            AddedAfter(i, out);
        }
    }

private:
    void AddedAfter(std::optional<size_t> index, std::vector<uint8_t>& out) const
    {
        for (const auto& [after, bytes] : m_added) {
            if (after == index)
                out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }

    std::vector<std::optional<std::vector<uint8_t>>> m_replaced;
    std::vector<std::pair<std::optional<size_t>, std::vector<uint8_t>>> m_added;
};

} // namespace TAVLib
