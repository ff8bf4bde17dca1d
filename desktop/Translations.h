// The program's texts in the user's language: ours from the "tagrove" catalogue, Qt's own (the
// buttons of its dialogs, its context menus) from Qt's.
#pragma once

class QCoreApplication;

void InstallTranslations(QCoreApplication& app);
