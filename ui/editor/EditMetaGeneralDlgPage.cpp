#include "ui/editor/EditMetaGeneralDlgPage.h"

#include "ui/editor/EditDateTimeDlg.h"

#include <array>

using namespace TAVLib;

namespace {

constexpr std::array<FieldDef, 9> kGeneralFields{{
    {"Camera M&odel", "/Exif/Image/Model", FieldKind::Text},
    {"Camera Ma&nufacturer", "/Exif/Image/Make", FieldKind::Text},
    {"&Artist", "/Exif/Image/Artist", FieldKind::Text},
    {"&Copyright", "/Exif/Image/Copyright", FieldKind::Text},
    {"Image &Description", "/Exif/Image/Description", FieldKind::Text},
    {"Co&mment", "/Exif/Photo/UserComment", FieldKind::Text},
    {"Date &Time", "/Exif/Image/DateTime", FieldKind::DateTime},
    {"Date Time O&riginal", "/Exif/Photo/DateTimeOriginal", FieldKind::DateTime},
    {"Date Time Di&gitized", "/Exif/Photo/DateTimeDigitized", FieldKind::DateTime},
}};

} // namespace

CEditMetaGeneralDlgPage::CEditMetaGeneralDlgPage(CTavMetadata& container, QWidget* parent)
    : CEditMetaDlgPage(container, tr("Exif General"), kGeneralFields, parent)
{
}

void CEditMetaGeneralDlgPage::EditField(FieldRecord& field)
{
    CEditDateTimeDlg dialog(this);
    dialog.SetInitialValue(field.current);
    dialog.SetImageDate(field.loaded.Get());
    if (RunDialog(dialog) != QDialog::Accepted || !dialog.HasResult())
        return;
    const CTavVarPtr result = dialog.GetResultValue();
    SetFieldValue(field, result);
    if (!dialog.ShiftAllDates())
        return;
    for (FieldRecord& other : MutableFields()) {
        if (&other != &field && other.def->kind == FieldKind::DateTime && HoldsExifDate(other.loaded.Get()))
            SetFieldValue(other, result->Clone());
    }
}
