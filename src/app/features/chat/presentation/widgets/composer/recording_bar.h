#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vesk {

class RecordingWave;
class RoundIconButton;

// The bar that stands in for the composer's frame while a voice clip records: a red dot and
// "Gravando", the elapsed time, the clips' waveform filling with the seconds, the bin (cancel) and "Enviar
// (Ns)" (finish). Esc cancels; Return presses the focused button, and sends when no button has the focus.
class RecordingBar : public QWidget
{
    Q_OBJECT

public:
    explicit RecordingBar(QWidget *parent = nullptr);

    void setSeconds(int seconds);
    QString elapsedText() const;
    // The played share of the moving waveform: (seconds mod 10) / 10, at least a tenth.
    qreal waveProgress() const;
    QPushButton *sendButton() const { return _send; }
    RoundIconButton *cancelButton() const { return _cancel; }

Q_SIGNALS:
    void cancelRequested();
    void finishRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *_elapsed;
    RecordingWave *_wave;
    RoundIconButton *_cancel;
    QPushButton *_send;
};

} // namespace vesk
