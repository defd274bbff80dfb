#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QMediaPlayer;

namespace vesk {

// One clip's media player, on a device thread (core/services/device_threads.h) from the moment the clip
// is chosen until another is: a media framework stuck loading or opening the output holds only that
// thread. QMediaPlayer drops a position set before its media has loaded and can seek, so a seek asked
// for earlier is kept until then, and a play asked for meanwhile starts only after it, at that position.
class ClipPlayback : public QObject
{
    Q_OBJECT
public:
    ClipPlayback(QString localPath, qreal rate);

    // On its thread.
    void load();
    void play();
    void pause();
    void setPosition(qint64 ms);
    void setRate(qreal rate);

Q_SIGNALS:
    void playingChanged(bool playing);
    void positionChanged(qint64 ms);
    void ended();
    void failed(const QString &error);

private:
    bool isLoading() const;
    bool canSeek() const;
    void applyWhenReady();
    void giveUpSeekingLater();

    QString _localPath;
    qreal _rate;
    QMediaPlayer *_player = nullptr;
    std::optional<qint64> _wantedPosition;
    bool _playWhenReady = false;
};

} // namespace vesk
