// The image files tagrove reads: the menu commands, the Properties window and folder walks accept these.
#pragma once

#include <span>
#include <string_view>

struct SupportedImageType {
    std::string_view extension; // with its dot, lower case
    std::string_view mimeType;  // as shared-mime-info names it
};

// In the order in which a path is tested.
std::span<const SupportedImageType> SupportedImageTypes();

// The path ends in one of the extensions, compared without regard to case.
bool IsSupportedImagePath(std::string_view path);
