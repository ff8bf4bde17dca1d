#include "ui/editor/EditMetaExifGpsDlgPage.h"

#include "registry/TagsRegistry.h"
#include "ui/editor/EditGpsCoordDlg.h"

#include <array>
#include <cstring>

using namespace TAVLib;

namespace {

constexpr std::array<FieldDef, 7> kGpsFields{{
    {"L&atitudeRef", "/Exif/Gps/LatitudeRef", FieldKind::Enum},
    {"&Latitude", "/Exif/Gps/Latitude", FieldKind::Coordinate},
    {"L&ongitudeRef", "/Exif/Gps/LongitudeRef", FieldKind::Enum},
    {"Lo&ngitude", "/Exif/Gps/Longitude", FieldKind::Coordinate},
    {"Altitude&Ref", "/Exif/Gps/AltitudeRef", FieldKind::Enum},
    {"Altit&ude", "/Exif/Gps/Altitude", FieldKind::Text},
    {"Time &Stamp", "/Exif/Gps/TimeStamp", FieldKind::Time},
}};

struct CoordinateRow {
    const char* path;
    CoordinateAxis axis;
    const char* referencePath;
};

constexpr std::array<CoordinateRow, 2> kCoordinateRows{{
    {"/Exif/Gps/Latitude", CoordinateAxis::Latitude, "/Exif/Gps/LatitudeRef"},
    {"/Exif/Gps/Longitude", CoordinateAxis::Longitude, "/Exif/Gps/LongitudeRef"},
}};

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
    const CTavVarPtr coordinate = dialog.GetCoordinate();
    // Marked explicitly: the edit reports no change when its text stays the same.
    SetFieldValue(field, coordinate);
    if (coordinate && dialog.GetPastedReference())
        SetReference(row->referencePath, dialog.GetPastedReference());
}

void CEditMetaExifGpsDlgPage::SetReference(const char* referencePath, char reference)
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    FieldRecord* field = registry ? FindByTag(registry->GetTagId(referencePath)) : nullptr;
    CTavVarPtr value = field ? CreateValueForTag(field->tagId) : CTavVarPtr();
    if (value && value->SetAt(reference, 0))
        SetFieldValue(*field, value);
}
