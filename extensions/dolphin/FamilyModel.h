// One family's rows for the Dolphin page's tree: its groups as headings (the summary has none), their
// rows, and nested XMP items under the rows that hold them.
#pragma once

#include "extensions/fmcore/PageData.h"

#include <QAbstractItemModel>

#include <vector>

class FamilyModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { NameColumn, ValueColumn, ColumnCount };
    enum Role {
        ElideRole = Qt::UserRole, // how the text is cut to fit: a Qt::TextElideMode
        RawNameRole,              // the tag's raw name; a heading's title
        CopiedValueRole,          // what "Copy Value" copies
        CopiedNameAndValueRole,   // what "Copy Name and Value" copies
    };

    explicit FamilyModel(QObject* parent);

    // Shows these rows (a family as the filter leaves it) in place of the model's rows.
    void SetFamily(PageFamily family);
    const PageFamily& Family() const { return m_family; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // A heading (row < 0) or a row of a group, with where it hangs in the tree.
    struct Node {
        size_t group;
        int row;
        int parent; // a node, or -1 at the top
        int place;  // among the parent's children
        std::vector<int> children;
    };

    const Node& NodeOf(const QModelIndex& index) const { return m_nodes[index.internalId()]; }
    const std::vector<int>& ChildrenOf(const QModelIndex& parent) const;
    int AddNode(size_t group, int row, int parent);

    PageFamily m_family;
    std::vector<Node> m_nodes;
    std::vector<int> m_top;
};
