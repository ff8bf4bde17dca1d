// tagrove-desktop properties [--screenshot OUT.png] [--screenshot-editor OUT.png] IMAGE
#pragma once

#include <QStringList>

// The arguments after "properties"; returns the process's exit status.
int RunProperties(const QStringList& args);
