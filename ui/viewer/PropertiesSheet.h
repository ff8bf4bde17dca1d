// The window that stands for the file's property sheet: "NAME Properties" with the "Tagrove Free"
// page and the buttons OK, Cancel, Apply and Help.
#pragma once

#include "ui/viewer/ViewerSettings.h"

#include <QDialog>

class CMainDlg;

class CPropertiesSheet : public QDialog {
    Q_OBJECT
public:
    CPropertiesSheet(const QString& path, const ViewerSettings& settings, QWidget* parent = nullptr);

    CMainDlg& Page() { return *m_page; }

private:
    CMainDlg* m_page;
};
