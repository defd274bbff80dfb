#pragma once

#include "hub_rows.h"

#include <QAbstractListModel>

namespace vesk {

// The narrow hub's rows; rows whose keys stay in place are updated, anything else resets the list.
class HubListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int kHubRowRole = Qt::UserRole + 2;

    explicit HubListModel(QObject *parent = nullptr);

    void setRows(QList<HubRow> rows);
    const QList<HubRow> &rows() const { return _rows; }
    const HubRow *rowAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<HubRow> _rows;
};

} // namespace vesk
