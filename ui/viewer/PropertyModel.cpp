/*
 * Presents the categories to Qt's views as a two-level tree of groups and rows, or as a flat list
 * when there is a single untitled category. No node objects exist: an index keeps its place in the
 * internal id, which is CategoryMark for a group and the category's position plus one for a row.
 * index() writes that id, and parent() and data() decode it, so they must change together.
 */
#include "ui/viewer/PropertyModel.h"

#include <QFont>

#include <algorithm>

namespace {

// Values are shown on one line; the whole text stays in the tool tip.
QString OneLine(const std::string& text)
{
    QString line = QString::fromStdString(text);
    // Each character is replaced on its own, so a CR LF pair becomes two spaces.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// Rows inside XMP structures are indented, a few levels at most.
QString Indented(const PropertyRow& row)
{
    constexpr size_t MaxLevels = 4;
    // Three spaces per level: depth 2 gives 6, and depth 7 is capped at 4 levels and gives 12.
    return QString(int(3 * std::min(row.depth, MaxLevels)), QLatin1Char(' ')) + OneLine(row.label);
}

} // namespace

void CPropertyModel::SetCategories(std::vector<PropertyCategory> categories)
{
    // Internal ids hold positions in m_categories, so the swap must sit inside a reset that makes
    // views drop their old indexes.
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
}

// The size test comes first, so an empty model is not flat and element 0 is not touched.
bool CPropertyModel::IsFlat() const { return m_categories.size() == 1 && m_categories[0].title.empty(); }

bool CPropertyModel::IsCategory(const QModelIndex& index) const
{
    return index.isValid() && index.internalId() == CategoryMark;
}

QModelIndex CPropertyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    // Flat rows have no parent but belong to category 0, hence id 1, which data() turns back into
    // 0.
    if (IsFlat())
        return createIndex(row, column, quintptr(1));
    // A row under the third group (parent row 2) gets id 3; parent() subtracts one to get row 2,
    // and data() reads m_categories[2].
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row()) + 1 : CategoryMark);
}

QModelIndex CPropertyModel::parent(const QModelIndex& child) const
{
    // Flat rows need the IsFlat test: their id 1 would otherwise name a parent in row 0.
    if (!child.isValid() || child.internalId() == CategoryMark || IsFlat())
        return {};
    return createIndex(int(child.internalId() - 1), NameColumn, CategoryMark);
}

int CPropertyModel::rowCount(const QModelIndex& parent) const
{
    if (IsFlat())
        return parent.isValid() ? 0 : int(m_categories[0].rows.size());
    if (!parent.isValid())
        return int(m_categories.size());
    // Children hang under the name column only, matching the column parent() returns.
    if (IsCategory(parent) && parent.column() == NameColumn)
        return int(m_categories[size_t(parent.row())].rows.size());
    return 0;
}

int CPropertyModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant CPropertyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (IsCategory(index))
        return CategoryData(m_categories[size_t(index.row())], index.column(), role);
    // Reached only for rows, because CategoryMark does not stand for a position plus one.
    return RowData(m_categories[size_t(index.internalId() - 1)].rows[size_t(index.row())], index.column(), role);
}

QVariant CPropertyModel::CategoryData(const PropertyCategory& category, int column, int role) const
{
    const bool text = role == Qt::DisplayRole || role == Qt::ToolTipRole || role == FullTextRole;
    if (column == NameColumn && text)
        return QString::fromStdString(category.title);
    // Applies to both columns, though a group has text only in the name column.
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant CPropertyModel::RowData(const PropertyRow& row, int column, int role) const
{
    const bool name = column == NameColumn;
    switch (role) {
    case Qt::DisplayRole:
        return name ? Indented(row) : OneLine(row.value);
    case FullTextRole:
        // Unlike the display text, this has no indent and keeps its line breaks.
        return QString::fromStdString(name ? row.label : row.value);
    case Qt::ToolTipRole:
        // The label's tool tip says which tag it is.
        if (!name)
            return QString::fromStdString(row.value);
        // A row without a path, such as a summary row, has no tag to name, so its label is shown
        // in full.
        if (row.path.empty())
            return QString::fromStdString(row.label);
        return QStringLiteral("%1\n%2").arg(QString::fromStdString(row.name), QString::fromStdString(row.path));
    case LinkRole:
        return QString::fromStdString(row.link);
    default:
        return {};
    }
}

QVariant CPropertyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NameColumn ? tr("Name") : tr("Value");
}

Qt::ItemFlags CPropertyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Marking rows as childless spares a view from asking for their children; groups must not
    // carry the flag, or they could not be opened.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (IsCategory(index) ? Qt::NoItemFlags : Qt::ItemNeverHasChildren);
}
