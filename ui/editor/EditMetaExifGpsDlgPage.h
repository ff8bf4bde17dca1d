// "Exif GPS": latitude and longitude with their hemispheres, altitude with its reference, and the
// GPS time stamp.
#pragma once

#include "ui/editor/EditMetaDlgPage.h"
#include "ui/editor/PastedCoordinate.h"

class CEditMetaExifGpsDlgPage : public CEditMetaDlgPage {
    Q_OBJECT
public:
    explicit CEditMetaExifGpsDlgPage(TAVLib::CTavMetadata& container, QWidget* parent = nullptr);

    // A latitude or longitude that will be saved needs its hemisphere.
    bool CheckFields() override;

protected:
    // A coordinate row's button: the coordinate dialog; a pasted hemisphere sets the row's reference,
    // and a pasted pair sets the other axis and its reference as well.
    void EditField(FieldRecord& field) override;

private:
    void SetReference(const char* referencePath, char reference);
    void SetPastedOther(const PastedCoordinate& pasted, CoordinateAxis axis, const char* path,
                        const char* referencePath);
};
