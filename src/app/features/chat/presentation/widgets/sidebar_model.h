#pragma once

#include "sidebar_row.h"

#include <QAbstractListModel>
#include <QList>

namespace vesk {

// The sidebar's rows as a list model. A new list with the same keys in the same order updates the
// changed rows in place; only a new structure resets the model.
class SidebarModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The row value under this role: its address, as a quintptr.
    static constexpr int kRowRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<SidebarRow> rows);
    // Marks the rows of `conversation` (and unmarks the others) in place, the rest kept as they are.
    void setSelectedConversation(const QString &conversation);
    const QList<SidebarRow> &rows() const { return _rows; }
    const SidebarRow *rowAt(int row) const;
    // The row of `key`, or -1.
    int indexOfKey(const QString &key) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // Runs `update` on every row (it returns whether the row changed) and tells each run of changed
    // rows once.
    template<typename Update> void updateRows(Update update);

    QList<SidebarRow> _rows;
};

} // namespace vesk
