/*
 * Draws the capture dialog's picture area and stacks its child widgets: the live preview filling
 * the area, a centred spinner, the recording badge at the top-left and the busy veil over
 * everything. The dialog drives it through setters. setPhoto and setHeldVideo hide the live
 * preview while a photo or held video is shown. paintEvent draws the photo, or else the held-video
 * note, on the rounded black background. layoutChildren repositions every child on resize, on a
 * new preview and on each badge change, and raises the badge and veil so they stay on top.
 */
#include "camera_capture_stage.h"

#include "features/chat/presentation/widgets/composer/composer_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_spinner.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

using namespace vesk::tulvane;

namespace {

constexpr int kBadgeInset = 14;

// The recording badge: a red dot and the elapsed time on a dark pill.
class RecordingBadge : public QWidget
{
public:
    explicit RecordingBadge(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("recordingBadge"));
        // Clicks pass through the badge to the stage and preview below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setText(const QString &text)
    {
        _text = text;
        setAccessibleName(QStringLiteral("Gravando ") + text);
        resize(sizeHint());
        update();
    }
    QString text() const { return _text; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(TulvaneFonts::font(13, QFont::DemiBold));
        // Width follows the paint layout: 10 left margin, 10 dot, 8 gap, the text, 12 right
        // margin. For example, "01:05" at 40 px gives 80 by 28.
        return {10 + 10 + 8 + metrics.horizontalAdvance(_text) + 12, 28};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::veil);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setBrush(colors::dangerRed);
        painter.drawEllipse(QRectF(10, (height() - 10) / 2.0, 10, 10));
        painter.setPen(colors::white);
        painter.setFont(TulvaneFonts::font(13, QFont::DemiBold));
        painter.drawText(QRect(28, 0, width() - 28, height()), Qt::AlignLeft | Qt::AlignVCenter, _text);
    }

private:
    QString _text;
};

// The veil over the picture while the camera is busy.
class BusyVeil : public QWidget
{
public:
    explicit BusyVeil(QWidget *parent)
        : QWidget(parent)
        , _spinner(new TulvaneSpinner(colors::white, 36, 3, this))
    {
        setObjectName(QStringLiteral("busyVeil"));
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QSize hint = _spinner->sizeHint();
        _spinner->setGeometry(
            QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // Uses the stage's own rounded clip, so the veil leaves the corners outside the rounding
        // uncovered.
        clip.addRoundedRect(QRectF(rect()), CameraCaptureStage::kRadius, CameraCaptureStage::kRadius);
        painter.fillPath(clip, colors::veil);
    }

private:
    TulvaneSpinner *_spinner;
};

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

CameraCaptureStage::CameraCaptureStage(QWidget *parent)
    : QWidget(parent)
    , _spinner(new TulvaneSpinner(colors::accent, 36, 3, this))
    , _badge(new RecordingBadge(this))
    , _veil(new BusyVeil(this))
{
    setObjectName(QStringLiteral("cameraStage"));
    // Its full height where the window has room; a short window takes from the picture first.
    setMinimumHeight(kMinHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _badge->hide();
    _veil->hide();
}

void CameraCaptureStage::setLive(QWidget *live)
{
    // _live is a QPointer, so this deletes nothing when there is no preview or it was already
    // destroyed elsewhere.
    delete _live.data();
    _live = live;
    if (live) {
        // Reparented so the stage positions it and deletes it along with itself.
        live->setParent(this);
        live->show();
    }
    layoutChildren();
}

void CameraCaptureStage::setWaiting(bool waiting)
{
    _spinner->setVisible(waiting);
}

void CameraCaptureStage::setPhoto(const QImage &photo)
{
    _photo = photo;
    // The preview shows only while neither a photo nor a held video is present; setHeldVideo
    // applies the same rule.
    if (_live)
        _live->setVisible(_photo.isNull() && !_heldVideoSeconds);
    update();
}

void CameraCaptureStage::setHeldVideo(std::optional<int> seconds)
{
    _heldVideoSeconds = seconds;
    if (_live)
        _live->setVisible(_photo.isNull() && !_heldVideoSeconds);
    update();
}

QString CameraCaptureStage::heldVideoText() const
{
    if (!_heldVideoSeconds)
        return {};
    // For example, 125 seconds gives "Duração: 02:05". Minutes are not capped, so 6000 seconds
    // gives "100:00".
    return QStringLiteral("Duração: ") + twoDigits(*_heldVideoSeconds / 60) + QLatin1Char(':')
        + twoDigits(*_heldVideoSeconds % 60);
}

void CameraCaptureStage::setRecordingBadge(const std::optional<QString> &text)
{
    // _badge is created as a RecordingBadge in the constructor, so this downcast holds.
    auto *badge = static_cast<RecordingBadge *>(_badge);
    if (text)
        badge->setText(*text);
    // The text is kept while the badge is hidden; only its visibility follows whether a text is
    // given.
    badge->setVisible(text.has_value());
    layoutChildren();
}

void CameraCaptureStage::setBusy(bool busy)
{
    _veil->setVisible(busy);
    // Raised so it covers the preview and badge even if they were raised after it.
    _veil->raise();
}

bool CameraCaptureStage::isBusy() const
{
    // Busy is read from the veil's visibility, so this is false while the stage itself is hidden,
    // even after setBusy(true).
    return _veil->isVisible();
}

void CameraCaptureStage::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void CameraCaptureStage::layoutChildren()
{
    if (_live)
        _live->setGeometry(rect());
    const QSize spinner = _spinner->sizeHint();
    _spinner->setGeometry(
        QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
    // Only moved here; the badge sizes itself from its text in setText.
    _badge->move(kBadgeInset, kBadgeInset);
    _badge->raise();
    _veil->setGeometry(rect());
    // This raise order leaves the veil above the badge, and both above the preview added in
    // setLive.
    _veil->raise();
}

void CameraCaptureStage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(clip, colors::previewBlack);
    painter.setClipPath(clip);
    if (!_photo.isNull()) {
        // Cover: the whole area filled, the overflow cut evenly on both sides.
        const QSizeF scaled = QSizeF(_photo.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled),
            _photo);
        // A photo takes precedence over the held-video note.
        return;
    }
    if (!_heldVideoSeconds)
        return;
    const int icon = 64;
    // The note block starts 70 px above centre: a 64 px icon, the title 16 px below it, and the
    // duration 30 px below the title's top.
    const int top = height() / 2 - 70;
    painter.drawPixmap(QRect((width() - icon) / 2, top, icon, icon),
                       ComposerIcons::pixmap(ComposerIcons::Glyph::CheckCircle, colors::onlineGreen, icon));
    painter.setPen(colors::white);
    painter.setFont(TulvaneFonts::font(16, QFont::DemiBold));
    painter.drawText(QRect(0, top + icon + 16, width(), 24), Qt::AlignCenter,
                     QStringLiteral("Recado de vídeo gravado com sucesso!"));
    painter.setPen(colors::mutedText);
    painter.setFont(TulvaneFonts::font(14));
    painter.drawText(QRect(0, top + icon + 46, width(), 20), Qt::AlignCenter, heldVideoText());
}

} // namespace vesk
