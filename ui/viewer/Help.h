// The help page TagroveFree.html in the install folder, opened in the desktop's browser.
#pragma once

class QString;
class QWidget;

// Shows "TagroveFree.html not found!" when the folder is unset, the page is missing or no
// browser takes it.
void ShowHelp(const QString& installFolder, QWidget* parent);
