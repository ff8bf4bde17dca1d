// "Description": caption, keywords, creator, copyright, place and rating, each written to its EXIF,
// IPTC and XMP forms at once so that every program reads the same.
#pragma once

#include "ui/editor/EditMetaDlgPage.h"

class CEditMetaDescriptionDlgPage : public CEditMetaDlgPage {
    Q_OBJECT
public:
    explicit CEditMetaDescriptionDlgPage(TAVLib::CTavMetadata& container, QWidget* parent = nullptr);
};
