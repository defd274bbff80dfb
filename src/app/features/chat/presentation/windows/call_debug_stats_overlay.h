#pragma once

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace vesk {

class DiagnosticLogService;

// "Stats for Nerds": the engine's latest frame statistics for the screen share, the camera and the
// audio, the bit rate of each since the snapshot before, and a button that uploads this device's
// diagnostic logs. Its state (previous statistics, upload result) lives as long as the overlay.
class CallDebugStatsOverlay : public QWidget
{
    Q_OBJECT

public:
    CallDebugStatsOverlay(std::shared_ptr<const DiagnosticLogService> logService, QWidget *parent = nullptr);

    // `revision` counts the window's snapshots: a new one makes the statistics shown so far the
    // previous ones, even when the maps are equal.
    void setInputs(quint64 revision, const QVariant &frameStats, const QString &myEmail);

    QLabel *screenRow() const { return _screen; }
    QLabel *cameraRow() const { return _camera; }
    QLabel *audioRow() const { return _audio; }
    QPushButton *sendButton() const { return _send; }
    QLabel *sendLabel() const { return _sendLabel; }
    bool isSending() const { return _sending; }

    QCoro::Task<void> sendLog();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *row();
    void render();
    void finishSend(const QString &result);

    std::shared_ptr<const DiagnosticLogService> _logService;
    std::optional<quint64> _revision;
    QVariant _current;
    QVariant _previous;
    QString _email;
    bool _sending = false;
    std::optional<QString> _result;
    QLabel *_screen;
    QLabel *_camera;
    QLabel *_audio;
    QPushButton *_send;
    QLabel *_sendLabel;
};

} // namespace vesk
