/*
 * Builds a pill-shaped two-tab switch for the capture dialog and paints a tinted highlight behind
 * the current tab. Clicking a tab only emits modeRequested. The owner must call setMode to change
 * the mode, which restyles both tabs and animates the highlight from the old tab's geometry to the
 * new one. paintEvent draws the animated rectangle while the slide runs, and the current tab's
 * geometry otherwise.
 */
#include "camera_mode_tabs.h"

#include "features/chat/presentation/widgets/composer/composer_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

namespace vesk {

using namespace vesk::tulvane;

namespace {

QToolButton *modeTab(const QString &text, const QString &name, QWidget *parent)
{
    auto *tab = new QToolButton(parent);
    tab->setObjectName(name);
    tab->setText(text);
    tab->setAccessibleName(text);
    tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tab->setIconSize(QSize(16, 16));
    tab->setFont(TulvaneFonts::font(13, QFont::DemiBold));
    tab->setCursor(Qt::PointingHandCursor);
    tab->setFocusPolicy(Qt::StrongFocus);
    // Checkable, so Qt flips the check state on every click; the click handlers and restyle set it
    // back to match _mode.
    tab->setCheckable(true);
    return tab;
}

} // namespace

CameraModeTabs::CameraModeTabs(QWidget *parent)
    : QWidget(parent)
    , _photo(modeTab(QStringLiteral("Foto"), QStringLiteral("photoTab"), this))
    , _video(modeTab(QStringLiteral("Vídeo"), QStringLiteral("videoTab"), this))
    , _slide(new QVariantAnimation(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    row->addWidget(_photo);
    row->addWidget(_video);
    _slide->setDuration(150);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _highlight = value.toRectF();
        update();
    });
    connect(_photo, &QToolButton::clicked, this, [this] {
        // The click has just flipped the check state, so it is reset to the current mode; the
        // actual change waits for setMode.
        _photo->setChecked(_mode == CameraCaptureMode::photo);
        if (_mode != CameraCaptureMode::photo)
            Q_EMIT modeRequested(CameraCaptureMode::photo);
    });
    connect(_video, &QToolButton::clicked, this, [this] {
        _video->setChecked(_mode == CameraCaptureMode::video);
        if (_mode != CameraCaptureMode::video)
            Q_EMIT modeRequested(CameraCaptureMode::video);
    });
    restyle();
}

QToolButton *CameraModeTabs::tab(CameraCaptureMode mode) const
{
    return mode == CameraCaptureMode::photo ? _photo : _video;
}

void CameraModeTabs::setMode(CameraCaptureMode mode)
{
    if (mode == _mode)
        return;
    // Read before _mode changes, because highlightFor takes the old tab's geometry.
    const QRectF from = highlightFor(_mode);
    _mode = mode;
    restyle();
    // A switch during a running slide restarts from the old tab's full geometry, not from where
    // the pill currently is.
    _slide->stop();
    // Before the tabs are laid out there is nowhere to slide from.
    if (isVisible()) {
        _slide->setStartValue(from);
        _slide->setEndValue(highlightFor(mode));
        _slide->start();
    }
    update();
}

QRectF CameraModeTabs::highlightFor(CameraCaptureMode mode) const
{
    // Geometry in this widget's coordinates as set by the row layout, so it is meaningful only
    // once the tabs are laid out.
    return QRectF(tab(mode)->geometry());
}

void CameraModeTabs::restyle()
{
    for (const CameraCaptureMode mode : {CameraCaptureMode::photo, CameraCaptureMode::video}) {
        QToolButton *button = tab(mode);
        const bool current = mode == _mode;
        const QColor colour = current ? colors::accent : colors::mutedText;
        button->setChecked(current);
        button->setIcon(ComposerIcons::icon(mode == CameraCaptureMode::photo ? ComposerIcons::Glyph::Camera
                                                                             : ComposerIcons::Glyph::Videocam,
                                            colour));
        // A border appears only on focus. The pill behind the tab is painted by paintEvent, so the
        // button itself stays transparent.
        button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; color: %1;"
                                             " padding: 5px 12px; border-radius: 14px; }"
                                             " QToolButton:focus { border: 1px solid %2; }")
                                  .arg(colour.name(), colors::accent.name()));
    }
}

void CameraModeTabs::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::panel);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    QColor highlight = colors::accent;
    highlight.setAlphaF(0.18);
    painter.setBrush(highlight);
    // While the slide runs, the pill follows _highlight. Otherwise it tracks the current tab
    // directly, so a resize moves it too.
    const QRectF pill = _slide->state() == QAbstractAnimation::Running ? _highlight : highlightFor(_mode);
    painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
}

} // namespace vesk
