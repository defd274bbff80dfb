#pragma once

#include "features/call/domain/audio_input_device.h"

#include <QListView>
#include <optional>

class QStandardItemModel;

namespace vesk {

// The microphones as rows, in the audio system's order; a row with no label reads "Microfone " and its
// number. Arrows move, Enter or a click chooses.
class MicrophoneList : public QListView
{
    Q_OBJECT

public:
    explicit MicrophoneList(QWidget *parent = nullptr);

    void setDevices(const QList<AudioInputDevice> &devices, const std::optional<AudioInputDevice> &chosen);
    int rowCount() const;
    QString rowLabel(int row) const;
    bool isRowChosen(int row) const;
    // The row's area in the list's viewport, for clicks.
    QRect rowRect(int row) const;

    static QString labelFor(const AudioInputDevice &device, int row);

Q_SIGNALS:
    void chosen(const AudioInputDevice &device);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(const QModelIndex &index);

    QStandardItemModel *_model;
    QList<AudioInputDevice> _devices;
};

} // namespace vesk
