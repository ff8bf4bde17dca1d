/*
 * Pairs each editor icon with a theme name and a built-in fallback.
 */
#include "ui/editor/EditorIcons.h"

#include <array>

namespace {

struct IconSource {
    const char* themeName;
    const char* resource;
};

// Indexed by the EditorIcon value, so rows must keep the enum's order: Clock 0, Globe 1, Undo 2.
constexpr std::array<IconSource, 3> kIconSources{{
    {"preferences-system-time", ":/icons/clock.svg"},
    {"applications-internet", ":/icons/globe.svg"},
    {"edit-undo", ":/icons/undo.svg"},
}};

} // namespace

QIcon LoadEditorIcon(EditorIcon icon)
{
    const IconSource& source = kIconSources[static_cast<size_t>(icon)];
    return QIcon::fromTheme(QString::fromLatin1(source.themeName), QIcon(QString::fromLatin1(source.resource)));
}
