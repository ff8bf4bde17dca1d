// The editor's button pictures: the desktop theme's icon where it has one, else our own.
#pragma once

#include <QIcon>

enum class EditorIcon { Clock, Globe, Undo };

QIcon LoadEditorIcon(EditorIcon icon);
