/*
 * Serves a list of categories, each with its name/value rows, to a Qt view as a two-level tree. No
 * node objects exist: an index carries its own row plus an internal id that leads back to its
 * category, and the data is looked up in the vector on each request. New content replaces the old
 * as a whole through a model reset.
 */
#include "ui/viewer/PropertyModel.h"

#include <QFont>

namespace {

// Values are shown on one line; the whole text stays in the tool tip.
QString OneLine(const std::string& text)
{
    // Each break character becomes one space, so "a\r\nb" shows with two spaces between the
    // letters.
    QString line = QString::fromStdString(text);
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace

void CPropertyModel::SetCategories(std::vector<PropertyCategory> categories)
{
    // Indexes hold positions in m_categories, so the swap has to happen inside the reset, which
    // makes views drop the indexes they kept.
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
}

bool CPropertyModel::IsCategory(const QModelIndex& index) const
{
    return index.isValid() && index.internalId() == CategoryMark;
}

QModelIndex CPropertyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    // A row under the second category (row 1) gets id 2, and parent() turns 2 back into row 1. The
    // added one keeps children of row 0 distinct from categories.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row()) + 1 : CategoryMark);
}

QModelIndex CPropertyModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == CategoryMark)
        return {};
    return createIndex(int(child.internalId() - 1), NameColumn, CategoryMark);
}

int CPropertyModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_categories.size());
    // Only the first column has children, matching parent(), which always returns an index in that
    // column.
    if (IsCategory(parent) && parent.column() == NameColumn)
        return int(m_categories[size_t(parent.row())].rows.size());
    return 0;
}

int CPropertyModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant CPropertyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (IsCategory(index)) {
        const PropertyCategory& category = m_categories[size_t(index.row())];
        if (index.column() == NameColumn && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
            return QString::fromStdString(category.title);
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    // Neither lookup is bounds-checked; they rely on index() having refused positions out of
    // range.
    const PropertyRow& row = m_categories[size_t(index.internalId() - 1)].rows[size_t(index.row())];
    const std::string& text = index.column() == NameColumn ? row.name : row.value;
    if (role == Qt::DisplayRole)
        return OneLine(text);
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(text);
    return {};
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (IsCategory(index) ? Qt::NoItemFlags : Qt::ItemNeverHasChildren);
}
