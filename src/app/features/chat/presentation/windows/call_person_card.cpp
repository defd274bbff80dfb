/*
 * Fills a call person's square and caption from a Content value and keeps the child widgets laid
 * out over the square. setContent decides what shows. A LocalCameraPreview shows the own camera
 * port and the FrameStreamView shows a remote stream. Otherwise paintEvent draws the camera
 * failure, the picture read off the GUI thread, or a person icon. setSide either applies a side at
 * once or runs the 220 ms animation, and each step goes through applySide and place, which lay out
 * the camera, stream, mask, button and caption. restyle turns the speaking animation's progress
 * into the mask's border and glow.
 */
#include "call_person_card.h"

#include "core/services/picture_scaling.h"
#include "corner_mask.h"
#include "features/call/presentation/widgets/call_icons.h"
#include "frame_stream_view.h"
#include "tulvane/tulvane_call_colors.h"
#include "tulvane/tulvane_colour_mix.h"
#include "tulvane/tulvane_elided_label.h"
#include "tulvane/tulvane_fonts.h"
#include "windows_media_camera/camera_placeholder.h"
#include "windows_media_camera/local_camera_preview.h"

#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <qcoro/qcorofuture.h>

namespace vesk {

using tulvane::mix;

namespace {

namespace callColors = tulvane::call;
// The caption sits 4 px below the square and is 20 px high, so a square of side 100 makes a widget
// 124 px tall; the layout button is 26 px, matching the 13 px radius in its style sheet.
constexpr int kCaptionGap = 4;
constexpr int kCaptionHeight = 20;
constexpr int kLayoutButton = 26;
// A person's picture is read no larger than this: more than the largest card shows, and any picture a
// person chose stays within the reader's allocation limit.
constexpr QSize kPictureBox {1024, 1024};

} // namespace

CallPersonCard::CallPersonCard(Engine &engine, Style style, QWidget *parent)
    : QWidget(parent)
    , _engine(engine)
    , _style(style)
    , _stream(new FrameStreamView(FrameStreamView::Fit::cover, 14, this))
    , _mask(new CornerMask(14, callColors::panel, this))
    , _layout(new QToolButton(this))
    , _caption(new tulvane::TulvaneElidedLabel(this))
    , _sizeAnimation(new QVariantAnimation(this))
    , _speakAnimation(new QVariantAnimation(this))
{
    // Hidden until a content brings a remote stream.
    _stream->hide();
    _caption->setAlignment(Qt::AlignCenter);
    _caption->setFont(tulvane::TulvaneFonts::font(13, QFont::Medium));
    _caption->setStyleSheet(QStringLiteral("color: %1;").arg(callColors::css(callColors::title)));
    _layout->setFixedSize(kLayoutButton, kLayoutButton);
    _layout->setIconSize(QSize(16, 16));
    _layout->setFocusPolicy(Qt::StrongFocus);
    _layout->setCursor(Qt::PointingHandCursor);
    _layout->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: 13px; border: none; }"
                       "QToolButton:focus { border: 2px solid %2; }")
            .arg(callColors::css(callColors::roundButton), callColors::css(callColors::controlFocus)));
    // Hidden until setLayoutControl shows it.
    _layout->hide();
    connect(_layout, &QToolButton::clicked, this, &CallPersonCard::layoutToggled);

    _sizeAnimation->setDuration(220);
    _sizeAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step resizes the whole widget and emits sideChanged.
    connect(_sizeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applySide(value.toDouble()); });
    _speakAnimation->setDuration(150);
    // Progress runs between 0 and 1 and feeds restyle, which blends the tile's border and glow.
    connect(_speakAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _speakProgress = value.toDouble();
        restyle();
    });
}

void CallPersonCard::setContent(const Content &content)
{
    // Taken before `_content` is overwritten, or the change could not be seen.
    const bool speakingChanged = content.speaking != _content.speaking;
    _content = content;
    _caption->setFullText(content.caption);
    // The same path is not read again, so repeated contents with one picture cost nothing.
    if (content.picturePath != _picturePathLoaded) {
        _picturePathLoaded = content.picturePath;
        // Another person's picture is not shown meanwhile: the icon is, until this one is read.
        _picture = QImage();
        if (!content.picturePath.isEmpty())
            readPicture(content.picturePath);
    }
    // Deleting through a null QPointer does nothing, so the first camera port and a removed
    // preview both pass here.
    if (content.cameraPort != _cameraPort) {
        delete _camera.data();
        _cameraPort = content.cameraPort;
        if (content.cameraPort) {
            // Made at the current side, at least 1; for a card still at side 0 that is 1 x 1 until
            // place gives it the square.
            const int side = int(std::lround(std::max(_side, 1.0)));
            _camera = new LocalCameraPreview(_engine, *content.cameraPort, QSize(side, side), this);
            _camera->show();
        }
    }
    // The own camera wins: with a camera port the stream view is detached and hidden even if a
    // stream is also given.
    _stream->setSocket(content.cameraPort ? nullptr : content.stream);
    _stream->setVisible(!content.cameraPort && content.stream);
    // Starting from the current progress lets a reversal continue smoothly, e.g. from 0.4 back to
    // 0 instead of jumping to 1 first.
    if (speakingChanged && _style == Style::groupTile) {
        _speakAnimation->stop();
        _speakAnimation->setStartValue(_speakProgress);
        _speakAnimation->setEndValue(content.speaking ? 1.0 : 0.0);
        _speakAnimation->start();
    }
    // restyle comes after `_content` is set, because isRound and isLive read the new content.
    restyle();
    place();
    update();
}

QCoro::Task<void> CallPersonCard::readPicture(QString path)
{
    // Any picture a person chose, however large: read beside the window.
    const QPointer<CallPersonCard> self(this);
    // The card may be deleted while this waits; `self` turns null then, and no member is touched.
    QImage picture = co_await QtConcurrent::run(&picture_scaling::readWithin, path, kPictureBox);
    // A read that ends after the card moved on to another picture is dropped.
    if (!self || path != _picturePathLoaded)
        co_return;
    _picture = std::move(picture);
    update();
}

LocalCameraPreview *CallPersonCard::cameraPreview() const
{
    return _camera;
}

bool CallPersonCard::isLive() const
{
    // Live as soon as a port or stream is set, even before a first frame arrives.
    return _content.cameraPort || _content.stream;
}

bool CallPersonCard::isRound() const
{
    // A group tile that shows a picture or the icon is a circle; a camera, a stream or a failure
    // text keep the square.
    return _style == Style::groupTile && !isLive() && _content.cameraFailure.isEmpty();
}

void CallPersonCard::setSide(double side, bool animate)
{
    // A negative side is treated as 0.
    side = std::max(0.0, side);
    // The same target is ignored while animating to it, or when no animation runs; a non-animated
    // call to a target being animated to still stops the animation and jumps there.
    if (side == _target && (animate || _sizeAnimation->state() != QAbstractAnimation::Running))
        return;
    _target = side;
    _sizeAnimation->stop();
    // A card with no size yet snaps to its first side instead of growing from nothing.
    if (!animate || _side <= 0) {
        applySide(side);
        return;
    }
    _sizeAnimation->setStartValue(_side);
    _sizeAnimation->setEndValue(side);
    _sizeAnimation->start();
}

void CallPersonCard::applySide(double side)
{
    _side = side;
    // For example, a side of 99.6 gives a 100 x 124 widget.
    const int s = int(std::lround(side));
    setFixedSize(s, s + kCaptionGap + kCaptionHeight);
    place();
    Q_EMIT sideChanged();
}

void CallPersonCard::setLayoutControl(bool shown, bool overlayOnScreen)
{
    _layout->setVisible(shown);
    if (overlayOnScreen) {
        // On the screen the button offers pinning back to the sidebar, in cyan; in the sidebar it
        // offers floating.
        _layout->setIcon(CallIcons::icon(CallIcons::Kind::sidebar, callColors::cyan));
        _layout->setToolTip(QStringLiteral("Fixar na barra lateral"));
    } else {
        _layout->setIcon(CallIcons::icon(CallIcons::Kind::pictureInPicture, callColors::roundButtonIcon));
        _layout->setToolTip(QStringLiteral("Flutuar sobre a apresentação"));
    }
    _layout->setAccessibleName(_layout->toolTip());
    _layout->raise();
}

void CallPersonCard::place()
{
    const int s = int(std::lround(_side));
    const QRect square(0, 0, s, s);
    // The preview keeps the size it is given as a fixed size: a plain setGeometry would leave a camera
    // made before the card had its side at 1 x 1.
    if (_camera) {
        _camera->setFixedSize(square.size());
        _camera->move(square.topLeft());
    }
    _stream->setGeometry(square);
    _mask->setGeometry(square);
    // The mask must be above the stream and a camera preview made later, or their corners would
    // stay square.
    _mask->raise();
    // 4 px from the top-right corner: for a side of 100 the button sits at x 70.
    _layout->move(s - kLayoutButton - 4, 4);
    _layout->raise();
    _caption->setGeometry(0, s + kCaptionGap, s, kCaptionHeight);
}

void CallPersonCard::restyle()
{
    _mask->setRound(isRound());
    // A card keeps a 1 px border, live or not, and never glows.
    if (_style == Style::card) {
        _mask->setBorder(isLive() ? callColors::liveBorder : callColors::cardBorder, 1);
        return;
    }
    // At progress 0.5 the border is halfway between the two colours and 2 px wide, and the glow
    // has half its alpha.
    _mask->setBorder(mix(callColors::cardBorder, callColors::speaking, _speakProgress),
                     1 + 2 * _speakProgress);
    QColor glow = callColors::speakingGlow;
    glow.setAlphaF(glow.alphaF() * _speakProgress);
    _mask->setGlow(glow);
}

void CallPersonCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int s = int(std::lround(_side));
    const QRectF square(0, 0, s, s);
    // The camera or stream child covers the square, so nothing is painted underneath.
    if (isLive())
        return;
    painter.fillRect(square, callColors::cardGround);
    if (!_content.cameraFailure.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintCameraPlaceholder(painter, square, _content.cameraFailure);
        return;
    }
    if (!_picture.isNull()) {
        // A centred square cut of the picture: an 800 x 600 picture gives a 600 x 600 source
        // starting at x 100.
        const QSizeF crop = square.size().scaled(QSizeF(_picture.size()), Qt::KeepAspectRatio);
        const QRectF source(
            QPointF((_picture.width() - crop.width()) / 2, (_picture.height() - crop.height()) / 2), crop);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(square, _picture, source);
        return;
    }
    // The icon is 30 % of the side on a card and 40 % on a tile: a 100 px tile draws it in a 40 px
    // box at (30, 30).
    const double iconSide = (_style == Style::card ? 0.3 : 0.4) * s;
    const QRectF iconBox(square.center() - QPointF(iconSide / 2, iconSide / 2), QSizeF(iconSide, iconSide));
    CallIcons::icon(CallIcons::Kind::person, callColors::personIcon).paint(&painter, iconBox.toRect());
}

} // namespace vesk
