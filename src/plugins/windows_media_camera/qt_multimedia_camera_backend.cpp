/*
 * Camera backend built on Qt Multimedia. open() picks a device and the format closest in area to
 * the wanted size, then wires camera, video sink, image capture and recorder into one capture
 * session; each video frame is converted to RGB32 and emitted as a CameraFrame. Pictures and
 * recordings finish asynchronously: a temporary context QObject owns the signal connections and is
 * deleted when the awaited signal arrives. close() tears the whole session down, and open() calls
 * it first, so each open starts fresh.
 */
#include "qt_multimedia_camera_backend.h"

#include <QAudioInput>
#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <cstdlib>
#include <limits>

namespace vesk::plugins {

namespace {

// The format whose resolution is nearest to `wanted` (by area difference), preferring higher rates.
QCameraFormat nearestFormat(const QCameraDevice &device, QSize wanted)
{
    // With no formats the default, null format is returned, and open() then keeps the wanted size.
    QCameraFormat best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QCameraFormat &format : device.videoFormats()) {
        const QSize size = format.resolution();
        // Distance is the difference in pixel area. For a wanted 1280×720 (921,600 pixels),
        // 1280×720 scores 0 and 1920×1080 scores 1,152,000.
        const qint64 distance
            = std::llabs(qint64(size.width()) * size.height() - qint64(wanted.width()) * wanted.height());
        // On equal distance the format with the higher maximum frame rate wins, e.g. 60 fps over
        // 30 fps.
        if (distance < bestDistance
            || (distance == bestDistance && format.maxFrameRate() > best.maxFrameRate())) {
            best = format;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

QtMultimediaCameraBackend::QtMultimediaCameraBackend(QObject *parent)
    : CameraBackend(parent)
{ }

QtMultimediaCameraBackend::~QtMultimediaCameraBackend()
{
    // Stops and frees the session and every capture object before the backend goes.
    close();
}

QList<CameraDeviceInfo> QtMultimediaCameraBackend::devices()
{
    QList<CameraDeviceInfo> list;
    // The device id's bytes are read as UTF-8, the same conversion open() uses when matching ids.
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        list.append({QString::fromUtf8(device.id()), device.description()});
    return list;
}

bool QtMultimediaCameraBackend::open(const QString &deviceId, QSize wanted)
{
    // Closing first means reopening replaces the camera, sink, capture and recorder instead of
    // adding more.
    close();
    QCameraDevice chosen = QMediaDevices::defaultVideoInput();
    if (!deviceId.isEmpty()) {
        // A given id that matches no device leaves the choice null, so open() fails instead of
        // falling back to the default. If several devices match, the last one wins.
        chosen = {};
        for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
            if (QString::fromUtf8(device.id()) == deviceId)
                chosen = device;
        }
    }
    if (chosen.isNull())
        return false;

    _session = std::make_unique<QMediaCaptureSession>();
    _camera = new QCamera(chosen, this);
    const QCameraFormat format = nearestFormat(chosen, wanted);
    if (!format.isNull())
        _camera->setCameraFormat(format);
    // Only a first guess; onVideoFrame replaces it with each real frame's size.
    _size = format.isNull() ? wanted : format.resolution();
    _sink = new QVideoSink(this);
    _imageCapture = new QImageCapture(this);
    _recorder = new QMediaRecorder(this);
    _session->setCamera(_camera);
    _session->setVideoSink(_sink);
    _session->setImageCapture(_imageCapture);
    _session->setRecorder(_recorder);
    // Frames reach onVideoFrame only once the sink is connected.
    connect(_sink, &QVideoSink::videoFrameChanged, this, &QtMultimediaCameraBackend::onVideoFrame);
    _camera->start();
    // Only errors reported at once count here; the camera may still fail later.
    return _camera->error() == QCamera::NoError;
}

void QtMultimediaCameraBackend::close()
{
    // The recorder and camera are stopped before the session is dropped and the objects are
    // deleted.
    if (_recorder)
        _recorder->stop();
    if (_camera)
        _camera->stop();
    _session.reset();
    delete _camera;
    delete _sink;
    delete _imageCapture;
    delete _recorder;
    // The audio input goes too, so the next recording with audio creates a new one.
    delete _audioInput;
}

void QtMultimediaCameraBackend::onVideoFrame(const QVideoFrame &videoFrame)
{
    // RGB32 matches the format CameraFrame::toImage uses; frames that cannot be converted are
    // skipped.
    const QImage image = videoFrame.toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return;
    // Keeps frameSize() in step with what the camera really delivers.
    _size = image.size();
    // The QByteArray copies the pixels, so the frame stays valid after the QImage is gone.
    Q_EMIT frameCaptured(
        CameraFrame {QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes())),
                     image.width(), image.height(), int(image.bytesPerLine())});
}

void QtMultimediaCameraBackend::takePicture(PictureCallback done)
{
    if (!_imageCapture || !_imageCapture->isReadyForCapture()) {
        // An empty array reports at once that no picture was taken.
        done({});
        return;
    }
    // The request id returned here is the one the handlers below wait for.
    const int wanted = _imageCapture->capture();
    auto *context = new QObject(this);
    // The connections belong to context, so deleting it disconnects both handlers.
    connect(_imageCapture, &QImageCapture::imageCaptured, context,
            [context, wanted, done](int id, const QImage &image) {
                if (id != wanted)
                    return;
                QByteArray jpeg;
                QBuffer buffer(&jpeg);
                buffer.open(QIODevice::WriteOnly);
                // The captured image is encoded as JPEG at quality 90.
                image.save(&buffer, "JPEG", 90);
                context->deleteLater();
                done(jpeg);
            });
    connect(_imageCapture, &QImageCapture::errorOccurred, context,
            [context, wanted, done](int id, QImageCapture::Error, const QString &) {
                // Besides this request's own id, an error with id -1 also ends the wait with an
                // empty result.
                if (id != wanted && id != -1)
                    return;
                context->deleteLater();
                done({});
            });
}

bool QtMultimediaCameraBackend::startRecording(const QString &filePath, bool withAudio)
{
    if (!_recorder || !_session)
        return false;
    // The audio input is created once and stays attached to the session for later recordings.
    if (withAudio && !_audioInput) {
        _audioInput = new QAudioInput(this);
        _session->setAudioInput(_audioInput);
    }
    // MPEG-4 with H.264 video, plus AAC audio only when audio is wanted.
    QMediaFormat format(QMediaFormat::MPEG4);
    format.setVideoCodec(QMediaFormat::VideoCodec::H264);
    if (withAudio)
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    _recorder->setMediaFormat(format);
    _recorder->setOutputLocation(QUrl::fromLocalFile(filePath));
    _recorder->record();
    // Success only means the recorder reported no error when starting.
    return _recorder->error() == QMediaRecorder::NoError;
}

void QtMultimediaCameraBackend::stopRecording(RecordingCallback done)
{
    if (!_recorder || _recorder->recorderState() == QMediaRecorder::StoppedState) {
        // With no recorder, or one already stopped, the callback gets an empty path at once.
        done({});
        return;
    }
    auto *context = new QObject(this);
    // A QPointer, so a recorder deleted before stopping finishes yields an empty path instead of a
    // dangling read.
    QPointer<QMediaRecorder> recorder = _recorder;
    connect(_recorder, &QMediaRecorder::recorderStateChanged, context,
            [context, recorder, done](QMediaRecorder::RecorderState state) {
                // Intermediate states are ignored; only the move to StoppedState reports the file.
                if (state != QMediaRecorder::StoppedState)
                    return;
                context->deleteLater();
                done(recorder ? recorder->actualLocation().toLocalFile() : QString());
            });
    // Stopping runs after the handler is connected, so the state change cannot be missed.
    _recorder->stop();
}

} // namespace vesk::plugins
