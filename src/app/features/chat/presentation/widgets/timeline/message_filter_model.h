#pragma once

#include <QAbstractProxyModel>
#include <QList>
#include <functional>

namespace vesk {

class MessageListModel;
struct MessageEntity;

// The messages one tab shows, in the channel's order. The day divider and the sender header of a row
// depend on the row before it in this filtered list. A new tail of the source is filtered on its own
// (no pass over the whole list); other changes re-test only the changed rows.
class MessageFilterModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    using Predicate = std::function<bool(const MessageEntity &)>;
    enum Role { DayDividerRole = Qt::UserRole + 100, SenderHeaderRole };

    // No predicate: every message.
    MessageFilterModel(MessageListModel &source, Predicate predicate, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    MessageListModel &messages() const { return _source; }
    const MessageEntity &message(int row) const;
    int sourceRow(int row) const { return _rows.at(row); }
    // The row of the message with that id in this list, -1 when it is not shown here.
    int rowOf(const QString &messageId) const;
    // The calendar day changes before this row (or it is the first).
    bool showsDayDivider(int row) const;
    // The row has a divider, or the row before it has another sender name (exact comparison).
    bool showsSenderHeader(int row) const;

private:
    void rebuild();
    void refilter();
    void sourceRowsInserted(int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    bool accepts(int sourceRow) const;

    MessageListModel &_source;
    Predicate _predicate;
    // Source row of each shown row, ascending.
    QList<int> _rows;
};

} // namespace vesk
