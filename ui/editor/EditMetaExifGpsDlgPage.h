// "Exif GPS": latitude and longitude with their hemispheres, altitude with its reference, and the
// GPS time stamp.
#pragma once

#include "ui/editor/EditMetaDlgPage.h"

class CEditMetaExifGpsDlgPage : public CEditMetaDlgPage {
    Q_OBJECT
public:
    explicit CEditMetaExifGpsDlgPage(TAVLib::CTavMetadata& container, QWidget* parent = nullptr);

protected:
    // A coordinate row's button: the coordinate dialog; a pasted hemisphere sets the row's reference.
    void EditField(FieldRecord& field) override;

private:
    void SetReference(const char* referencePath, char reference);
};
