#pragma once

#include "features/call/domain/audio_input_device.h"

#include <QAbstractButton>

namespace vesk {

class VoiceClipController;
namespace tulvane {
class TulvaneModalLayer;
}

// One microphone of the chooser: its icon, name, kind and rates, and a check mark when chosen.
class MicrophoneRow : public QAbstractButton
{
    Q_OBJECT

public:
    MicrophoneRow(const AudioInputDevice &device, int position, bool chosen, QWidget *parent = nullptr);

    const AudioInputDevice &device() const { return _device; }
    QString title() const { return _title; }
    QString subtitle() const { return _subtitle; }
    bool isChosen() const { return _chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AudioInputDevice _device;
    QString _title;
    QString _subtitle;
    bool _chosen;
};

// The bottom sheet that picks the voice clips' microphone; the choice is stored for the next recording.
class MicrophoneChooserSheet
{
public:
    static tulvane::TulvaneModalLayer *show(QWidget *anchor, VoiceClipController &controller);
};

} // namespace vesk
