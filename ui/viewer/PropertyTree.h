// The property list's view: category rows toggle on a click in the left margin, a double-click,
// Space or F2; the rows are read-only. Ctrl+C and the context menu copy the selected row, or all
// rows shown.
#pragma once

#include <QTreeView>

class CPropertyModel;

class CPropertyTree : public QTreeView {
    Q_OBJECT
public:
    explicit CPropertyTree(CPropertyModel* model, QWidget* parent = nullptr);

    // Spans category titles over both columns and opens every category; call after the model resets.
    void ShowAllCategories();
    // Room for at least 18 rows of a typical tag name and value, in the user's font.
    QSize sizeHint() const override;
    // The whole value of the current row (a group's title for a group) to the clipboard.
    void CopyValue() const;
    // "Name: value" of the current row.
    void CopyNameAndValue() const;
    // Every row shown as "name<Tab>value" lines, a category's title on a line of its own.
    void CopyAll() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    bool ToggleCategory(const QModelIndex& index);

    CPropertyModel* m_model;
};
