/*
 * Supplies the rows of a metadata page as a table of label, tag path and field kind; the base
 * class builds, loads and saves them.
 */
#include "ui/editor/EditMetaDescriptionDlgPage.h"

#include <array>

namespace {

// The base page keeps pointers into this table, so it must outlive every page. The letters after
// "&" are keyboard shortcuts and must stay distinct.
constexpr std::array<FieldDef, 10> kDescriptionFields{{
    {"&Title", "/Mwg/Title", FieldKind::Text},
    {"&Description", "/Mwg/Description", FieldKind::Paragraph},
    {"&Keywords", "/Mwg/Keywords", FieldKind::Keywords},
    {"&Creator", "/Mwg/Creator", FieldKind::Text},
    {"Cop&yright", "/Mwg/Copyright", FieldKind::Text},
    {"&Sublocation", "/Mwg/Sublocation", FieldKind::Text},
    {"C&ity", "/Mwg/City", FieldKind::Text},
    {"State/&Province", "/Mwg/State", FieldKind::Text},
    {"Co&untry", "/Mwg/Country", FieldKind::Text},
    {"&Rating", "/Mwg/Rating", FieldKind::Rating},
}};

} // namespace

CEditMetaDescriptionDlgPage::CEditMetaDescriptionDlgPage(TAVLib::CTavMetadata& container, QWidget* parent)
    : CEditMetaDlgPage(container, tr("Description"), kDescriptionFields, parent)
{
}
