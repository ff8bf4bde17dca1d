// What the viewer needs of the desktop settings, handed down by the caller (ui/ reads no files).
#pragma once

#include <QString>

struct ViewerSettings {
    // The file replaced by a write-back goes to the user's trash.
    bool recycleReplacedFile = false;
    // An edited image without a thumbnail gets one.
    bool createMissingThumbnail = false;
    // Where the help page lives; empty when unset.
    QString pathToInstallFolder;
    // The family last chosen ("Summary", "Exif", ...), which the page opens on where the image has
    // it; empty the first time.
    QString family;
};
