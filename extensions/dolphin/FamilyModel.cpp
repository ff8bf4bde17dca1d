/*
 * Turns one family's groups and rows into the tree a Qt view walks. SetFamily flattens them into a
 * vector of nodes, and a node's position in that vector travels as the internal id of its
 * QModelIndex, so index, parent and data find their node by direct lookup. Nodes refer to groups
 * and rows by number in the family held beside them, so both are replaced together inside one
 * model reset.
 */
#include "FamilyModel.h"

#include "PageText.h"

#include "extensions/fmcore/PageRows.h"

#include <QFont>
#include <QTextDocument>

FamilyModel::FamilyModel(QObject* parent) : QAbstractItemModel(parent) {}

int FamilyModel::AddNode(size_t group, int row, int parent)
{
    // A negative parent selects the top-level list, so headings and rows without a heading share
    // one path.
    const auto siblings = [&]() -> std::vector<int>& {
        return parent < 0 ? m_top : m_nodes[static_cast<size_t>(parent)].children;
    };
    const int node = static_cast<int>(m_nodes.size());
    // Taken again after the push, which may move every node.
    m_nodes.push_back({group, row, parent, static_cast<int>(siblings().size()), {}});
    siblings().push_back(node);
    return node;
}

void FamilyModel::SetFamily(PageFamily family)
{
    beginResetModel();
    m_family = std::move(family);
    m_nodes.clear();
    m_top.clear();
    for (size_t g = 0; g < m_family.groups.size(); ++g) {
        const PageGroup& group = m_family.groups[g];
        const int heading = group.title.empty() ? -1 : AddNode(g, -1, -1);
        // A parent row must come before its children, since its node number is read from nodes
        // while that vector is still being filled. With an empty model, a titled group and parents
        // {-1, 0, 0}, the heading is node 0, the first row node 1 under it, and the other two are
        // nodes 2 and 3 under node 1.
        const std::vector<int> parents = TreeParents(group);
        std::vector<int> nodes(group.rows.size());
        for (size_t r = 0; r < group.rows.size(); ++r)
            nodes[r] = AddNode(g, static_cast<int>(r), parents[r] < 0 ? heading : nodes[static_cast<size_t>(parents[r])]);
    }
    endResetModel();
}

const std::vector<int>& FamilyModel::ChildrenOf(const QModelIndex& parent) const
{
    return parent.isValid() ? NodeOf(parent).children : m_top;
}

QModelIndex FamilyModel::index(int row, int column, const QModelIndex& parent) const
{
    const std::vector<int>& children = ChildrenOf(parent);
    if (row < 0 || static_cast<size_t>(row) >= children.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column, static_cast<quintptr>(children[static_cast<size_t>(row)]));
}

QModelIndex FamilyModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || NodeOf(child).parent < 0)
        return {};
    const int parent = NodeOf(child).parent;
    // The stored place gives the parent's row without a search; column 0 is used because only that
    // column has children.
    return createIndex(m_nodes[static_cast<size_t>(parent)].place, 0, static_cast<quintptr>(parent));
}

int FamilyModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(ChildrenOf(parent).size());
}

int FamilyModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant FamilyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node& node = NodeOf(index);
    const PageGroup& group = m_family.groups[node.group];
    const bool value = index.column() == ValueColumn;
    // A heading is bold in both columns but shows its title in the name column only; both copy
    // roles give the title from either column.
    if (node.row < 0) {
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        const bool title = !value && (role == Qt::DisplayRole || role == RawNameRole);
        return title || role == CopiedValueRole || role == CopiedNameAndValueRole ? PageString(group.title) : QVariant();
    }
    const PageRow& row = group.rows[static_cast<size_t>(node.row)];
    switch (role) {
    case Qt::DisplayRole:
        return PageString(value ? OneLineValue(row.value) : row.label);
    case Qt::ToolTipRole: {
        // Made when asked for: a nested item's path is its parents' paths, which the rows do not repeat.
        const QString tip = PageString(RowTooltip(group, static_cast<size_t>(node.row)));
        // Tooltips detect rich text by themselves, so a value that looks like markup is converted
        // to show its characters literally.
        return Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip, Qt::WhiteSpacePre) : tip;
    }
    case ElideRole:
        return value && ElidesInTheMiddle(row.value) ? Qt::ElideMiddle : Qt::ElideRight;
    case RawNameRole:
        return PageString(row.name);
    case CopiedValueRole:
        return PageString(row.value);
    case CopiedNameAndValueRole:
        return PageString(NameAndValueText(row));
    default:
        return {};
    }
}

QVariant FamilyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NameColumn ? PageText("Name") : PageText("Value");
}
