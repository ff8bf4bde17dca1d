/*
 * Decides from the paths alone whether the menu or the page is offered.
 */
#include "extensions/fmcore/FmSelection.h"

#include "image/ImageTypes.h"

#include <algorithm>

namespace {

bool IsSupportedLocalImage(const std::string& path) { return !path.empty() && IsSupportedImagePath(path); }

} // namespace

bool MenuApplies(std::span<const std::string> paths)
{
    // all_of is true for an empty range, so emptiness is checked first.
    return !paths.empty() && std::ranges::all_of(paths, IsSupportedLocalImage);
}

bool PageApplies(std::span<const std::string> paths)
{
    return paths.size() == 1 && IsSupportedLocalImage(paths.front());
}
