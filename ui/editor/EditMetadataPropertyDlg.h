// "Edit Properties": the modal editor over a working copy of an image's metadata.
#pragma once

#include <QDialog>

namespace TAVLib {
class CTavMetadata;
}

class CEditMetadataPropertyDlg : public QDialog {
    Q_OBJECT
public:
    // The container must outlive the dialog; only OK writes into it.
    explicit CEditMetadataPropertyDlg(TAVLib::CTavMetadata& container, QWidget* parent = nullptr);

private:
    TAVLib::CTavMetadata& m_container;
};
