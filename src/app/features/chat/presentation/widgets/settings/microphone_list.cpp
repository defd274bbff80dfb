/*
 * Shows the microphones as a flat, non-editable, non-selectable list painted by
 * MicrophoneRowDelegate; each item carries the device id, a Bluetooth flag and a chosen flag in
 * item roles. setDevices rebuilds the rows only when the device list differs, and otherwise just
 * moves the chosen mark. A click or Enter emits chosen with that row's device.
 */
#include "microphone_list.h"

#include "microphone_row_delegate.h"

#include <QKeyEvent>
#include <QStandardItemModel>

namespace vesk {

MicrophoneList::MicrophoneList(QWidget *parent)
    : QListView(parent)
    , _model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("microphoneList"));
    setModel(_model);
    setItemDelegate(new MicrophoneRowDelegate(this));
    setSpacing(4);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Which microphone is chosen lives in ChosenRole, not in the view's selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, &MicrophoneList::choose);
}

QString MicrophoneList::labelFor(const AudioInputDevice &device, int row)
{
    // Unnamed devices are numbered from 1 by row; for example, row 2 shows "Microfone 3".
    if (device.label.isEmpty())
        return QStringLiteral("Microfone ") + QString::number(row + 1);
    return device.label;
}

void MicrophoneList::setDevices(const QList<AudioInputDevice> &devices,
                                const std::optional<AudioInputDevice> &chosen)
{
    // This is read before the model may be cleared, because clearing drops the current index.
    const QString currentId = currentIndex().data(MicrophoneRowDelegate::IdRole).toString();
    const bool changed = devices != _devices;
    _devices = devices;
    if (changed) {
        _model->clear();
        for (int row = 0; row < devices.size(); ++row) {
            const AudioInputDevice &device = devices.at(row);
            auto *item = new QStandardItem(labelFor(device, row));
            item->setToolTip(labelFor(device, row));
            item->setData(device.id, MicrophoneRowDelegate::IdRole);
            item->setData(device.bluetooth, MicrophoneRowDelegate::BluetoothRole);
            _model->appendRow(item);
        }
    }
    for (int row = 0; row < _model->rowCount(); ++row) {
        QStandardItem *item = _model->item(row);
        // The match is by id, so a chosen device whose label changed still matches; a nullopt
        // choice clears every mark.
        const bool isChosen = chosen && chosen->id == devices.at(row).id;
        item->setData(isChosen, MicrophoneRowDelegate::ChosenRole);
        // Keyboard focus returns to the same microphone after a re-read.
        if (changed && item->data(MicrophoneRowDelegate::IdRole).toString() == currentId)
            setCurrentIndex(item->index());
    }
}

int MicrophoneList::rowCount() const
{
    return _model->rowCount();
}

QString MicrophoneList::rowLabel(int row) const
{
    // Returns the row's display text. An out-of-range row gives an invalid index and an empty
    // string.
    return _model->index(row, 0).data().toString();
}

bool MicrophoneList::isRowChosen(int row) const
{
    return _model->index(row, 0).data(MicrophoneRowDelegate::ChosenRole).toBool();
}

QRect MicrophoneList::rowRect(int row) const
{
    return visualRect(_model->index(row, 0));
}

void MicrophoneList::keyPressEvent(QKeyEvent *event)
{
    // Enter chooses; a click already did, so the view's own activation is not used.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void MicrophoneList::choose(const QModelIndex &index)
{
    // An invalid index, such as Enter with no current row, emits nothing.
    if (index.isValid() && index.row() < _devices.size())
        Q_EMIT chosen(_devices.at(index.row()));
}

} // namespace vesk
