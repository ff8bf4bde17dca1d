#include "ui/viewer/PropertyTree.h"

#include "ui/viewer/PropertyModel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

CPropertyTree::CPropertyTree(CPropertyModel* model, QWidget* parent) : QTreeView(parent), m_model(model)
{
    setModel(model);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setUniformRowHeights(true);
    // Both ends of a long path stay in sight: the folder it starts in and the file's name.
    setTextElideMode(Qt::ElideMiddle);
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
    auto* copyAll = new QAction(tr("Copy &All"), this);
    connect(copyAll, &QAction::triggered, this, &CPropertyTree::CopyAll);
    addActions({copyValue, copyBoth, copyAll});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

namespace {

QString FullText(const QModelIndex& index) { return index.data(CPropertyModel::FullTextRole).toString(); }

// Rows the view shows at once, at the least.
constexpr int ShownRows = 18;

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

void CPropertyTree::CopyAll() const
{
    QStringList lines;
    const auto addRows = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex name = m_model->index(row, CPropertyModel::NameColumn, parent);
            lines << FullText(name) + QLatin1Char('\t') + FullText(name.siblingAtColumn(CPropertyModel::ValueColumn));
        }
    };
    if (m_model->IsFlat()) {
        addRows({});
    } else {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QModelIndex category = m_model->index(row, CPropertyModel::NameColumn);
            lines << FullText(category);
            addRows(category);
        }
    }
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void CPropertyTree::ShowAllCategories()
{
    // The summary's rows stand alone: no margin for categories to open and close.
    setRootIsDecorated(!m_model->IsFlat());
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->IsCategory(m_model->index(row, CPropertyModel::NameColumn)))
            setFirstColumnSpanned(row, {}, true);
    }
    expandAll();
    resizeColumnToContents(CPropertyModel::NameColumn);
    // A gap between the longest name and its value.
    const int gap = 2 * fontMetrics().averageCharWidth();
    setColumnWidth(CPropertyModel::NameColumn, columnWidth(CPropertyModel::NameColumn) + gap);
}

QSize CPropertyTree::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A row is as high as the style draws it, which is more than a line of text.
    const int rowHeight = std::max(m_model->rowCount() > 0 ? sizeHintForRow(0) : 0, metrics.height() + 4);
    const int frame = 2 * frameWidth() + header()->sizeHint().height() + horizontalScrollBar()->sizeHint().height();
    return {metrics.averageCharWidth() * 96, frame + rowHeight * ShownRows};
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
