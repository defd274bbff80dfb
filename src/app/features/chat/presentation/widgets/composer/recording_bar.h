#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vesk {

class RoundIconButton;

// The bar that stands in for the composer's frame while a voice clip records: a red dot and
// "Gravando", the elapsed time, a moving wave, the bin (cancel) and "Enviar (Ns)" (finish). Esc
// cancels and Enter sends while it has the focus.
class RecordingBar : public QWidget
{
    Q_OBJECT

public:
    explicit RecordingBar(QWidget *parent = nullptr);

    void setSeconds(int seconds);
    QString elapsedText() const;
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
    RoundIconButton *_cancel;
    QPushButton *_send;
};

} // namespace vesk
