/*
 * Runs the GPS page of the editor, where a latitude or longitude and its hemisphere reference are
 * separate tags that have to agree. The base page loads, exchanges and writes the fields; the code
 * here adds the coordinate dialog and the check across fields. An accepted dialog can change up to
 * four fields: its own coordinate, that one's reference, and the same pair for the other axis when
 * a pasted text held both. CheckFields relies on the controls having been read into the fields
 * first, so it belongs after a successful save exchange.
 */
#include "ui/editor/EditMetaExifGpsDlgPage.h"

#include "registry/TagsRegistry.h"
#include "ui/editor/EditGpsCoordDlg.h"

#include <array>
#include <cstring>

using namespace TAVLib;

namespace {

constexpr std::array<FieldDef, 7> kGpsFields{{
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "L&atitudeRef"), "/Exif/Gps/LatitudeRef", FieldKind::Enum},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "&Latitude"), "/Exif/Gps/Latitude", FieldKind::Coordinate},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "L&ongitudeRef"), "/Exif/Gps/LongitudeRef", FieldKind::Enum},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Lo&ngitude"), "/Exif/Gps/Longitude", FieldKind::Coordinate},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Altitude&Ref"), "/Exif/Gps/AltitudeRef", FieldKind::Enum},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Altit&ude"), "/Exif/Gps/Altitude", FieldKind::Text,
     QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Enter the height in metres as a number, such as 35 or 12.5.")},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Time &Stamp"), "/Exif/Gps/TimeStamp", FieldKind::Time},
}};

struct CoordinateRow {
    const char* path;
    CoordinateAxis axis;
    const char* referencePath;
    // What to choose when the reference is empty, with the reference's label for %1.
    const char* chooseReference;
};

// EditField finds the other axis by testing for the first entry, so this must stay a table of
// exactly two rows.
constexpr std::array<CoordinateRow, 2> kCoordinateRows{{
    {"/Exif/Gps/Latitude", CoordinateAxis::Latitude, "/Exif/Gps/LatitudeRef",
     QT_TRANSLATE_NOOP("CEditMetaDlgPage", "%1 is empty. Choose North or South for the latitude before saving.")},
    {"/Exif/Gps/Longitude", CoordinateAxis::Longitude, "/Exif/Gps/LongitudeRef",
     QT_TRANSLATE_NOOP("CEditMetaDlgPage", "%1 is empty. Choose East or West for the longitude before saving.")},
}};

// Gives 0 when there is no registry, the same id a field has when its path is unknown.
uint32_t TagIdOf(const char* path)
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    return registry ? registry->GetTagId(path) : 0;
}

} // namespace

CEditMetaExifGpsDlgPage::CEditMetaExifGpsDlgPage(CTavMetadata& container, QWidget* parent)
    : CEditMetaDlgPage(container, tr("Exif GPS"), kGpsFields, parent)
{
}

void CEditMetaExifGpsDlgPage::EditField(FieldRecord& field)
{
    const auto row = std::ranges::find_if(kCoordinateRows, [&](const CoordinateRow& each) {
        return std::strcmp(each.path, field.def->tagPath) == 0;
    });
    if (row == kCoordinateRows.end())
        return;
    CEditGpsCoordDlg dialog(row->axis, this);
    dialog.SetCoordinate(field.current);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    // May be null, which empties the field; the pasted reference and the other axis are then left
    // alone.
    const CTavVarPtr coordinate = dialog.GetCoordinate();
    // Marked explicitly: the edit reports no change when its text stays the same.
    SetFieldValue(field, coordinate);
    if (coordinate && dialog.GetPastedReference())
        SetReference(row->referencePath, dialog.GetPastedReference());
    if (coordinate && dialog.GetPastedOther()) {
        // From the Latitude row, the first, this picks Longitude; from Longitude it picks
        // Latitude.
        const CoordinateRow& other = row == kCoordinateRows.begin() ? kCoordinateRows[1] : kCoordinateRows[0];
        SetPastedOther(*dialog.GetPastedOther(), other.axis, other.path, other.referencePath);
    }
}

// A pasted pair fills the other axis too, read as its own dialog would read it.
void CEditMetaExifGpsDlgPage::SetPastedOther(const PastedCoordinate& pasted, CoordinateAxis axis, const char* path,
                                             const char* referencePath)
{
    FieldRecord* field = FindByTag(TagIdOf(path));
    if (!field)
        return;
    // This dialog is never run: it only turns the pasted part into a value for its axis. If that
    // yields nothing, both the coordinate and its reference keep what they had.
    CEditGpsCoordDlg other(axis, this);
    other.ApplyPasted(pasted);
    if (const CTavVarPtr coordinate = other.GetCoordinate()) {
        SetFieldValue(*field, coordinate);
        SetReference(referencePath, pasted.reference);
    }
}

// Builds a new value of the tag's own type and puts the letter at index 0, so 'S' becomes the
// whole reference. If the field, the value or the store fails, the old reference stays.
void CEditMetaExifGpsDlgPage::SetReference(const char* referencePath, char reference)
{
    FieldRecord* field = FindByTag(TagIdOf(referencePath));
    CTavVarPtr value = field ? CreateValueForTag(field->tagId) : CTavVarPtr();
    if (value && value->SetAt(reference, 0))
        SetFieldValue(*field, value);
}

bool CEditMetaExifGpsDlgPage::CheckFields()
{
    for (const CoordinateRow& row : kCoordinateRows) {
        const FieldRecord* coordinate = FindByTag(TagIdOf(row.path));
        FieldRecord* reference = FindByTag(TagIdOf(row.referencePath));
        if (!coordinate || !reference || !coordinate->current || reference->current)
            continue;
        // Readers take a missing hemisphere as North or East, or drop the position.
        if (coordinate->modified || reference->modified)
            return Refuse(reference->edit, tr(row.chooseReference).arg(PlainLabel(*reference->def)));
    }
    return true;
}
