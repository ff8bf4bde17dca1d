/*
 * Sets up the editor page for the EXIF texts and dates and runs the date dialog for a date row.
 * The field table goes to the base page in the constructor; EditField hands a row's values to the
 * dialog and puts an accepted result back through SetFieldValue. The date rows influence each
 * other: an empty one starts from another's date, and on request the result also goes to the other
 * dates.
 */
#include "ui/editor/EditMetaGeneralDlgPage.h"

#include "core/TavVarDate.h"
#include "ui/editor/EditDateTimeDlg.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace TAVLib;

namespace {

constexpr std::array<FieldDef, 9> kGeneralFields{{
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Camera M&odel"), "/Exif/Image/Model", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Camera Ma&nufacturer"), "/Exif/Image/Make", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "&Artist"), "/Exif/Image/Artist", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "&Copyright"), "/Exif/Image/Copyright", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Image &Description"), "/Exif/Image/Description", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Co&mment"), "/Exif/Photo/UserComment", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Date &Time"), "/Exif/Image/DateTime", FieldKind::DateTime},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Date Time O&riginal"), "/Exif/Photo/DateTimeOriginal", FieldKind::DateTime},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Date Time Di&gitized"), "/Exif/Photo/DateTimeDigitized", FieldKind::DateTime},
}};

// Where an empty date row's dialog starts: the photo's other dates in this order.
constexpr std::array<const char*, 3> kProposedDates{"/Exif/Photo/DateTimeOriginal", "/Exif/Photo/DateTimeDigitized",
                                                    "/Exif/Image/DateTime"};

} // namespace

CEditMetaGeneralDlgPage::CEditMetaGeneralDlgPage(CTavMetadata& container, QWidget* parent)
    : CEditMetaDlgPage(container, tr("Exif General"), kGeneralFields, parent)
{
}

void CEditMetaGeneralDlgPage::EditField(FieldRecord& field)
{
    CEditDateTimeDlg dialog(this);
    // Only a row without a value needs a proposal; a filled one starts from its own date.
    if (!field.current)
        ProposeOtherDate(dialog, field);
    dialog.SetInitialValue(field.current);
    dialog.SetImageDate(field.loaded.Get());
    if (RunDialog(dialog) != QDialog::Accepted || !dialog.HasResult())
        return;
    const CTavVarPtr result = dialog.GetResultValue();
    SetFieldValue(field, result);
    if (!dialog.ShiftAllDates())
        return;
    // Rows are picked by the value loaded, not the current one, so a row loaded without an EXIF
    // date is left alone.
    for (FieldRecord& other : MutableFields()) {
        if (&other != &field && other.def->kind == FieldKind::DateTime && HoldsExifDate(other.loaded.Get()))
            SetFieldValue(other, result->Clone());
    }
}

void CEditMetaGeneralDlgPage::ProposeOtherDate(CEditDateTimeDlg& dialog, const FieldRecord& field)
{
    // For an empty DateTime row with no DateTimeOriginal but a DateTimeDigitized, the second path
    // matches and its date is proposed; with no other date the dialog gets no proposal.
    for (const char* path : kProposedDates) {
        const auto other = std::ranges::find_if(MutableFields(), [&](const FieldRecord& each) {
            return &each != &field && std::strcmp(each.def->tagPath, path) == 0 && HoldsExifDate(each.current.Get());
        });
        if (other != MutableFields().end()) {
            // HoldsExifDate in the search has checked the type this cast relies on.
            dialog.ProposeDate(static_cast<const CTavVarExifDateTime*>(other->current.Get())->GetDateTime());
            return;
        }
    }
}
