/*
 * Collects edits to a file, all given in offsets of the unchanged file, and applies them in one
 * pass. Until then Moved, Growth and Keeps answer from the same list, so pointers can be corrected
 * before the new file exists. Their answers cover just the edits recorded so far.
 */
#include "image/ByteSplices.h"

#include <algorithm>

namespace TAVLib {

void CTavSplices::Replace(size_t at, size_t length, std::vector<uint8_t> bytes)
{
    m_splices.push_back({at, length, std::move(bytes)});
}

size_t CTavSplices::Moved(size_t at) const
{
    size_t moved = at;
    for (const Splice& s : m_splices) {
        // An insertion at the byte itself pushes it on, while a replacement counts once it ends at
        // or before it: 6 bytes in place of [10, 14) move byte 14 to 16.
        if (s.length == 0 ? s.at <= at : s.at + s.length <= at)
            moved = moved + s.bytes.size() - s.length;
    }
    return moved;
}

std::ptrdiff_t CTavSplices::Growth(size_t begin, size_t end) const
{
    std::ptrdiff_t growth = 0;
    for (const Splice& s : m_splices) {
        if (s.at >= begin && s.at + s.length <= end)
            growth += static_cast<std::ptrdiff_t>(s.bytes.size()) - static_cast<std::ptrdiff_t>(s.length);
    }
    return growth;
}

bool CTavSplices::Keeps(size_t begin, size_t end) const
{
    return std::none_of(m_splices.begin(), m_splices.end(), [&](const Splice& s) {
        // An insertion at either edge leaves the range whole; one strictly inside splits it.
        return s.length == 0 ? begin < s.at && s.at < end : s.at < end && begin < s.at + s.length;
    });
}

std::optional<std::vector<uint8_t>> CTavSplices::AppliedTo(std::span<const uint8_t> file) const
{
    std::vector<const Splice*> order;
    for (const Splice& s : m_splices)
        order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](const Splice* a, const Splice* b) {
        // At equal offsets insertions go first, or the replacement would move copied past them and
        // they would be refused as overlapping. The stable sort keeps insertions in call order.
        return a->at != b->at ? a->at < b->at : a->length == 0 && b->length != 0;
    });
    std::vector<uint8_t> out;
    size_t copied = 0;
    for (const Splice* s : order) {
        // The length is compared with what is left of the file, so a huge one cannot wrap round.
        if (s->at < copied || s->at > file.size() || s->length > file.size() - s->at)
            return std::nullopt;
        out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(copied),
                   file.begin() + static_cast<std::ptrdiff_t>(s->at));
        out.insert(out.end(), s->bytes.begin(), s->bytes.end());
        copied = s->at + s->length;
    }
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(copied), file.end());
    return out;
}

} // namespace TAVLib
