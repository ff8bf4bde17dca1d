// The property list as a two-level tree: category rows with read-only name/value rows beneath; a
// single category without a title (the summary) lists its rows at the top level.
#pragma once

#include "ui/viewer/FamilyRows.h"

#include <QAbstractItemModel>

class CPropertyModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { NameColumn, ValueColumn, ColumnCount };
    enum Role {
        // The whole text of the cell: a value's display form is cut to one line.
        FullTextRole = Qt::UserRole,
        // Where the row's value can be looked up, as a URL text; empty for most rows.
        LinkRole,
    };

    using QAbstractItemModel::QAbstractItemModel;

    void SetCategories(std::vector<PropertyCategory> categories);
    bool IsCategory(const QModelIndex& index) const;
    // The rows stand at the top level, without categories.
    bool IsFlat() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // A child's internal id is its category's row plus one; a category's is 0.
    static constexpr quintptr CategoryMark = 0;

    QVariant CategoryData(const PropertyCategory& category, int column, int role) const;
    QVariant RowData(const PropertyRow& row, int column, int role) const;

    std::vector<PropertyCategory> m_categories;
};
