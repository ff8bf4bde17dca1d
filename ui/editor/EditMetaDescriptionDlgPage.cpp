/*
 * Supplies the table of descriptive fields from which the base page builds its rows and loads and
 * writes their values. The one thing added here is a note below the rows when the container
 * reports a problem with its XMP.
 */
#include "ui/editor/EditMetaDescriptionDlgPage.h"

#include "image/TavMetadata.h"

#include <QGridLayout>
#include <QLabel>

#include <array>

namespace {

// The base keeps pointers to these entries, so the table must outlive the page. Labels are
// translated in the base's context, and each letter after an & occurs once, so that a shortcut
// reaches one field.
constexpr std::array<FieldDef, 10> kDescriptionFields{{
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "&Title"), "/Mwg/Title", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "&Description"), "/Mwg/Description", FieldKind::Paragraph},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "&Keywords"), "/Mwg/Keywords", FieldKind::Keywords},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "&Creator"), "/Mwg/Creator", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Cop&yright"), "/Mwg/Copyright", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "&Sublocation"), "/Mwg/Sublocation", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "C&ity"), "/Mwg/City", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "State/&Province"), "/Mwg/State", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "Co&untry"), "/Mwg/Country", FieldKind::Text},
    {QT_TRANSLATE_NOOP("CEditMetaDlgPage", "&Rating"), "/Mwg/Rating", FieldKind::Rating},
}};

} // namespace

CEditMetaDescriptionDlgPage::CEditMetaDescriptionDlgPage(TAVLib::CTavMetadata& container, QWidget* parent)
    : CEditMetaDlgPage(container, tr("Description"), kDescriptionFields, parent)
{
    // Else an item the packet holds would show as empty.
    if (container.GetXmpProblem().empty())
        return;
    auto* note = new QLabel(tr("The photo's XMP could not be read (%1): the fields show its EXIF and IPTC forms, "
                               "and saving a change to them is refused.")
                                .arg(QString::fromStdString(container.GetXmpProblem())),
                            this);
    note->setObjectName(QStringLiteral("xmpProblem"));
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Relies on the grid the base constructor installed. rowCount is the first row number not yet
    // in use, so the note covers none of the base's rows.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
}
