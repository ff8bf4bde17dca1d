// Our custom actions inside Thunar's uca.xml, which also holds the user's own: the user's text is
// kept as it is, ours are found by their unique ids.
#pragma once

#include <QString>

#include <optional>

// The document without our actions; nothing when it is not a uca.xml document.
std::optional<QString> WithoutOwnThunarActions(const QString& document);
// The document with ours (replacing any earlier ones) before the closing </actions>.
std::optional<QString> WithOwnThunarActions(const QString& document, const QString& actions);
