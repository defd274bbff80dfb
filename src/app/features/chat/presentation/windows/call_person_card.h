#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QToolButton;
class QVariantAnimation;

namespace vesk {

class CornerMask;
class Engine;
class FrameStreamView;
class LocalCameraPreview;
class RemoteScreenSocket;
namespace tulvane {
class TulvaneElidedLabel;
}

// A person in the call-control window, as a square above a one-line caption: the own camera, a
// remote camera's frames, why the own camera did not start, the person's picture or a person icon, in
// that order. As a person card it has rounded corners and a cyan border while live, and its size
// animates; as a group tile a person without camera is a circle, and a speaking person gets a thick
// green border, animated.
class CallPersonCard : public QWidget
{
    Q_OBJECT

public:
    enum class Style { card, groupTile };
    struct Content
    {
        QString caption;
        QString picturePath;
        std::optional<quint16> cameraPort;
        RemoteScreenSocket *stream = nullptr;
        bool speaking = false;
        // Why the own camera did not start: shown in the square, under a crossed-out camera, while
        // there is no camera picture.
        QString cameraFailure;
    };

    CallPersonCard(Engine &engine, Style style, QWidget *parent = nullptr);

    void setContent(const Content &content);
    // The square's side; a card animates to it over 220 ms.
    void setSide(double side, bool animate);
    // The small round button at the square's top-right corner, and which layout it offers.
    void setLayoutControl(bool shown, bool overlayOnScreen);

    double side() const { return _side; }
    double targetSide() const { return _target; }
    bool isLive() const;
    bool isRound() const;
    LocalCameraPreview *cameraPreview() const;
    const QString &cameraFailure() const { return _content.cameraFailure; }
    // The person's picture as read from its file; null until it is read, or when there is none.
    const QImage &picture() const { return _picture; }
    FrameStreamView *streamView() const { return _stream; }
    QToolButton *layoutButton() const { return _layout; }
    CornerMask *mask() const { return _mask; }
    tulvane::TulvaneElidedLabel *caption() const { return _caption; }

Q_SIGNALS:
    void layoutToggled();
    // The square's side moved (during the size animation too).
    void sideChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> readPicture(QString path);
    void applySide(double side);
    void place();
    void restyle();

    Engine &_engine;
    Style _style;
    Content _content;
    QImage _picture;
    QString _picturePathLoaded;
    double _side = 0;
    double _target = 0;
    QPointer<LocalCameraPreview> _camera;
    std::optional<quint16> _cameraPort;
    FrameStreamView *_stream;
    CornerMask *_mask;
    QToolButton *_layout;
    tulvane::TulvaneElidedLabel *_caption;
    QVariantAnimation *_sizeAnimation;
    QVariantAnimation *_speakAnimation;
    double _speakProgress = 0;
};

} // namespace vesk
