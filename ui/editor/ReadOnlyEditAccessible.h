// Read-only line edits as assistive tools should see them: Qt 6.4 reports every line edit as
// editable, so screen readers would offer typing in fields that only their dialogs change.
#pragma once

#include <QLineEdit>

// A read-only line edit whose accessible state says so. A class of its own, because Qt looks for an
// accessible interface by class name, most derived first.
class CReadOnlyLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CReadOnlyLineEdit(QWidget* parent = nullptr);
};
