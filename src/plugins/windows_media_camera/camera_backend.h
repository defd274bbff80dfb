#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>

namespace vesk::plugins {

struct CameraDeviceInfo
{
    QString id;
    QString name;
};

// One captured frame: 32-bit pixels (BGRA in memory), rows `bytesPerRow` apart, which may be more
// than width × 4.
struct CameraFrame
{
    QByteArray bytes;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;

    // A view of the frame for painting; shares the bytes.
    QImage toImage() const;
};

// Where frames, pictures and recordings come from: Qt Multimedia in the program, a synthetic camera
// in tests.
class CameraBackend : public QObject
{
    Q_OBJECT

public:
    using PictureCallback = std::function<void(const QByteArray &jpeg)>;
    using RecordingCallback = std::function<void(const QString &path)>;

    using QObject::QObject;

    virtual QList<CameraDeviceInfo> devices() = 0;
    // Opens the device (empty: the default one) near `wanted`; false when no camera could be opened.
    virtual bool open(const QString &deviceId, QSize wanted) = 0;
    virtual QSize frameSize() const = 0;
    virtual void close() = 0;
    // An empty array when no picture could be taken.
    virtual void takePicture(PictureCallback done) = 0;
    virtual bool startRecording(const QString &filePath, bool withAudio) = 0;
    // The recorded file, or an empty text when nothing was recorded.
    virtual void stopRecording(RecordingCallback done) = 0;

Q_SIGNALS:
    void frameCaptured(const vesk::plugins::CameraFrame &frame);
};

} // namespace vesk::plugins
