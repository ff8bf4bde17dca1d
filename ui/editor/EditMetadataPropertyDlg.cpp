#include "ui/editor/EditMetadataPropertyDlg.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

CEditMetadataPropertyDlg::CEditMetadataPropertyDlg(TAVLib::CTavMetadata& container, QWidget* parent)
    : QDialog(parent), m_container(container)
{
    setWindowTitle(tr("Edit Properties"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buttons);
}
