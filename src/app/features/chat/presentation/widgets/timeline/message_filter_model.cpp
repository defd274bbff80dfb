/*
 * Presents a filtered view of a MessageListModel as a flat one-column list, stored as the
 * ascending source rows that pass the predicate. A source reset is wrapped by this model's own
 * reset. Appending at the source's end adds only the accepted new rows; removals, moves, layout
 * changes and insertions elsewhere rebuild everything. A data change refreshes the row and the row
 * after it, or rebuilds when the row's acceptance flips. The day-divider and sender-header roles
 * are answered here from the filtered neighbours; every other role comes from the source.
 */
#include "message_filter_model.h"

#include "message_list_model.h"

#include <algorithm>

namespace vesk {

MessageFilterModel::MessageFilterModel(MessageListModel &source, Predicate predicate, QObject *parent)
    : QAbstractProxyModel(parent)
    , _source(source)
    , _predicate(std::move(predicate))
{
    QAbstractProxyModel::setSourceModel(&source);
    // The filter's reset spans the source's, so no one reads its rows while they point at new records.
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // Rows are recomputed before endResetModel, so views that read after the reset see the new
    // source rows.
    connect(&source, &QAbstractItemModel::modelReset, this, [this] {
        refilter();
        endResetModel();
    });
    connect(&source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsInserted(first, last); });
    // Removals, moves and layout changes all shift source row numbers, so the stored mapping is
    // rebuilt from scratch.
    connect(&source, &QAbstractItemModel::rowsRemoved, this, &MessageFilterModel::rebuild);
    connect(&source, &QAbstractItemModel::rowsMoved, this, &MessageFilterModel::rebuild);
    connect(&source, &QAbstractItemModel::layoutChanged, this, &MessageFilterModel::rebuild);
    connect(&source, &QAbstractItemModel::dataChanged, this, &MessageFilterModel::sourceDataChanged);
    rebuild();
}

QModelIndex MessageFilterModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= _rows.size())
        return {};
    return createIndex(row, 0);
}

QModelIndex MessageFilterModel::parent(const QModelIndex &) const
{
    return {};
}

int MessageFilterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

int MessageFilterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QModelIndex MessageFilterModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.row() >= _rows.size())
        return {};
    return _source.index(_rows.at(proxyIndex.row()));
}

QModelIndex MessageFilterModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // _rows is ascending, so a binary search finds the source row; a row missing from _rows is
    // filtered out and maps to an invalid index.
    const auto it = std::lower_bound(_rows.cbegin(), _rows.cend(), sourceIndex.row());
    if (it == _rows.cend() || *it != sourceIndex.row())
        return {};
    return index(int(it - _rows.cbegin()), 0);
}

QVariant MessageFilterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // These two roles come from the filtered neighbours, not from the source, so a hidden message
    // between two shown rows does not break their grouping.
    if (role == DayDividerRole)
        return showsDayDivider(index.row());
    if (role == SenderHeaderRole)
        return showsSenderHeader(index.row());
    return _source.data(mapToSource(index), role);
}

const MessageEntity &MessageFilterModel::message(int row) const
{
    return _source.message(_rows.at(row));
}

int MessageFilterModel::rowOf(const QString &messageId) const
{
    // Finds the id in the full source list first and then maps it; for a filtered-out message the
    // index is invalid and row() is -1.
    const qsizetype at = _source.messages().indexOf(messageId);
    if (at < 0)
        return -1;
    return mapFromSource(_source.index(int(at))).row();
}

bool MessageFilterModel::showsDayDivider(int row) const
{
    if (row <= 0)
        return true;
    return message(row - 1).timestamp.date() != message(row).timestamp.date();
}

bool MessageFilterModel::showsSenderHeader(int row) const
{
    // For row 0 the divider test is true and short-circuits, so message(-1) is never read.
    return showsDayDivider(row) || message(row - 1).senderName != message(row).senderName;
}

bool MessageFilterModel::accepts(int sourceRow) const
{
    return !_predicate || _predicate(_source.message(sourceRow));
}

void MessageFilterModel::rebuild()
{
    beginResetModel();
    refilter();
    endResetModel();
}

void MessageFilterModel::refilter()
{
    _rows.clear();
    for (int row = 0, n = _source.rowCount(); row < n; ++row) {
        if (accepts(row))
            _rows.append(row);
    }
}

void MessageFilterModel::sourceRowsInserted(int first, int last)
{
    // Only an append at the source's end leaves earlier source rows where they were. For example,
    // 10 rows plus rows 10..12 gives rowCount 13 and last 12, which is handled incrementally. An
    // insertion at row 3 shifts every later row and forces a rebuild.
    if (last != _source.rowCount() - 1) {
        rebuild();
        return;
    }
    QList<int> accepted;
    for (int row = first; row <= last; ++row) {
        if (accepts(row))
            accepted.append(row);
    }
    if (accepted.isEmpty())
        return;
    beginInsertRows({}, int(_rows.size()), int(_rows.size() + accepted.size() - 1));
    _rows.append(accepted);
    endInsertRows();
}

void MessageFilterModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex shown = mapFromSource(_source.index(row));
        // A message that starts or stops matching changes which rows exist, so the mapping is
        // rebuilt and the loop stops.
        if (shown.isValid() != accepts(row)) {
            rebuild();
            return;
        }
        if (!shown.isValid())
            continue;
        // The next row's divider and header follow this one's day and sender.
        const int last = std::min(shown.row() + 1, int(_rows.size()) - 1);
        // For example, shown row 2 of 5 notifies rows 2..3, while the last shown row 4 notifies
        // only itself.
        Q_EMIT dataChanged(shown, index(last, 0));
    }
}

} // namespace vesk
