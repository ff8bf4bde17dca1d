#include "ui/viewer/PropertyTree.h"

#include "ui/viewer/PropertyModel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CPropertyTree::CPropertyTree(CPropertyModel* model, QWidget* parent) : QTreeView(parent), m_model(model)
{
    setModel(model);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setUniformRowHeights(true);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setAllColumnsShowFocus(true);
    // Toggling is ours, so that a double-click on the margin does not toggle twice.
    setExpandsOnDoubleClick(false);
    setItemsExpandable(false);
    // A narrow margin: the arrows need little more than a line's height.
    setIndentation(fontMetrics().height());
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(CPropertyModel::NameColumn, QHeaderView::Interactive);

    auto* copyValue = new QAction(tr("Copy &Value"), this);
    copyValue->setShortcut(QKeySequence::Copy);
    // Only while the list has the focus, so Ctrl+C in the filter box copies its own text.
    copyValue->setShortcutContext(Qt::WidgetShortcut);
    connect(copyValue, &QAction::triggered, this, &CPropertyTree::CopyValue);
    auto* copyBoth = new QAction(tr("Copy &Name and Value"), this);
    connect(copyBoth, &QAction::triggered, this, &CPropertyTree::CopyNameAndValue);
    addActions({copyValue, copyBoth});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

namespace {

// The whole text (a value's display form is cut to one line).
QString FullText(const QModelIndex& index) { return index.data(Qt::ToolTipRole).toString(); }

} // namespace

void CPropertyTree::CopyValue() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int column = m_model->IsCategory(current.siblingAtColumn(0)) ? CPropertyModel::NameColumn
                                                                         : CPropertyModel::ValueColumn;
    QGuiApplication::clipboard()->setText(FullText(current.siblingAtColumn(column)));
}

void CPropertyTree::CopyNameAndValue() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QString name = FullText(current.siblingAtColumn(CPropertyModel::NameColumn));
    QGuiApplication::clipboard()->setText(m_model->IsCategory(current.siblingAtColumn(0))
                                              ? name
                                              : name + QStringLiteral(": ") +
                                                    FullText(current.siblingAtColumn(CPropertyModel::ValueColumn)));
}

void CPropertyTree::ShowAllCategories()
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        setFirstColumnSpanned(row, {}, true);
    expandAll();
    resizeColumnToContents(CPropertyModel::NameColumn);
}

QSize CPropertyTree::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * 96, metrics.height() * 30};
}

bool CPropertyTree::ToggleCategory(const QModelIndex& index)
{
    const QModelIndex category = index.siblingAtColumn(CPropertyModel::NameColumn);
    if (!m_model->IsCategory(category))
        return false;
    setExpanded(category, !isExpanded(category));
    return true;
}

void CPropertyTree::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The margin is the indentation column left of the rows, where the branch arrows are drawn.
    const bool inMargin = event->position().x() < indentation();
    if (event->button() == Qt::LeftButton && inMargin && ToggleCategory(index)) {
        setCurrentIndex(index);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void CPropertyTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ToggleCategory(indexAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void CPropertyTree::keyPressEvent(QKeyEvent* event)
{
    const bool toggleKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_F2;
    if (toggleKey && event->modifiers() == Qt::NoModifier && ToggleCategory(currentIndex())) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CPropertyTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // The margin carries the caption colour, so the category rows read as one column of headings.
    painter->fillRect(rect, palette().color(QPalette::Active, QPalette::Highlight).lighter(170));
    QTreeView::drawBranches(painter, rect, index);
}
