#pragma once

#include <QObject>
#include <QString>

namespace vesk {

// The one audio player of the timeline, as the playback controller drives it: a local file, play,
// pause, seek and rate, and the player's own reports.
class AudioClipPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setSource(const QString &localPath) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual void setRate(qreal rate) = 0;

Q_SIGNALS:
    void playingChanged(bool playing);
    void positionChanged(qint64 ms);
    void ended();
    void failed(const QString &error);
};

} // namespace vesk
