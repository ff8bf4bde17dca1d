// "Edit Properties": the modal editor over a working copy of an image's metadata.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class CEditMetaDlgPage;
class QTabWidget;

namespace TAVLib {
class CTavMetadata;
}

class CEditMetadataPropertyDlg : public QDialog {
    Q_OBJECT
public:
    using PageMaker = std::function<CEditMetaDlgPage*(TAVLib::CTavMetadata&)>;

    // The container must outlive the dialog; only OK writes into it.
    explicit CEditMetadataPropertyDlg(TAVLib::CTavMetadata& container, QWidget* parent = nullptr);
    // The same frame over other pages, one tab each in this order.
    CEditMetadataPropertyDlg(TAVLib::CTavMetadata& container, const std::vector<PageMaker>& pages,
                             QWidget* parent = nullptr);

    // OK: closes only when every page's fields read back; then writes them into the container.
    void accept() override;
    // Reads every page; on the first failure shows its tab and the failed field and returns false.
    // Nothing is written unless all pages read back, so a failed OK leaves the container as it was.
    bool ValidateAndApply();

    QTabWidget* Tabs() const { return m_tabs; }
    const std::vector<CEditMetaDlgPage*>& Pages() const { return m_pages; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowFailure(int pageIndex);
    // What was typed on one page, shown in the fields of the other pages that show the same item,
    // so the pages never disagree (OK applies them in order, and the last would win).
    void ShowOnOtherPages(const char* tagPath, const QString& text);

    TAVLib::CTavMetadata& m_container;
    QTabWidget* m_tabs = nullptr;
    std::vector<CEditMetaDlgPage*> m_pages;
    bool m_sizeFixed = false;
};
