#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace vesk {

class PictureAnimation;

// The animated pictures of a list's rows that play: those of the rows in view, at most kMostPlaying at
// once; one let go holds nothing. Each new frame repaints its row alone.
class PlayingPictures : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMostPlaying = 4;

    explicit PlayingPictures(std::function<void(const QString &messageId)> repaint,
                             QObject *parent = nullptr);

    // Lets go of every picture but those of `messageIds`.
    void keepOnly(const QStringList &messageIds);
    // Plays the picture of `messageId` from `bytes` at `size`, unless it plays already or kMostPlaying do.
    void play(const QString &messageId, const QByteArray &bytes, QSize size);
    bool isPlaying(const QString &messageId) const { return _playing.contains(messageId); }
    bool isFull() const { return _playing.size() >= kMostPlaying; }
    // Its frame now; null when it does not play.
    QImage frame(const QString &messageId) const;

private:
    std::function<void(const QString &)> _repaint;
    QHash<QString, PictureAnimation *> _playing;
};

} // namespace vesk
