// "Exif General": camera, author and caption texts and the three EXIF dates.
#pragma once

#include "ui/editor/EditMetaDlgPage.h"

class CEditDateTimeDlg;

class CEditMetaGeneralDlgPage : public CEditMetaDlgPage {
    Q_OBJECT
public:
    explicit CEditMetaGeneralDlgPage(TAVLib::CTavMetadata& container, QWidget* parent = nullptr);

protected:
    // A date row's button: the date dialog, and with its option the same shift for the other dates.
    void EditField(FieldRecord& field) override;

private:
    void ProposeOtherDate(CEditDateTimeDlg& dialog, const FieldRecord& field);
};
