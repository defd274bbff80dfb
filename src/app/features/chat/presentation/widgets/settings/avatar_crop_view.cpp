/*
 * A cropping panel: the canvas, a hint, a zoom slider and Cancel / Confirm buttons. The slider
 * holds the scale times kSliderSteps, and moving it re-centres the canvas at that scale. Confirm
 * renders the canvas's picture and transformation with renderCrop, encodes the result as PNG and
 * emits confirmed. The caller shows the upload's progress through setBusy, and Cancel only emits
 * cancelled.
 */
#include "avatar_crop_view.h"

#include "avatar_crop_canvas.h"
#include "avatar_crop_geometry.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "settings_kit.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_role.h"
#include "tulvane/tulvane_settings_colors.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// Slider units per unit of scale, so the range 1 to 4 becomes 100 to 400 and the slider moves in
// steps of 0.01.
constexpr int kSliderSteps = 100;

} // namespace

AvatarCropView::AvatarCropView(const QImage &picture, QWidget *parent)
    : QWidget(parent)
    , _canvas(new AvatarCropCanvas(picture))
    , _slider(new QSlider(Qt::Horizontal))
    , _cancel(dialogs::roleButton(QStringLiteral("Cancelar"), tulvane::TulvaneRole::TextButton))
    , _confirm(new tulvane::TulvaneBusyButton(QStringLiteral("Usar essa foto")))
{
    setObjectName(QStringLiteral("avatarCropView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(_canvas, 0, Qt::AlignHCenter);
    QLabel *hint
        = dialogs::plainLabel(QStringLiteral("Arraste pra reposicionar, belisque ou role pra dar zoom"), 12,
                              QFont::Normal, colors::mutedText);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto *zoom = new QHBoxLayout;
    zoom->setSpacing(10);
    zoom->addWidget(dialogs::plainLabel(QStringLiteral("−"), 18, QFont::Bold, colors::mutedText));
    _slider->setObjectName(QStringLiteral("avatarZoom"));
    _slider->setAccessibleName(QStringLiteral("Zoom"));
    // Range 100 to 400.
    _slider->setRange(int(avatar_crop::kMinScale * kSliderSteps), int(avatar_crop::kMaxScale * kSliderSteps));
    // Rounded up: the slider's step is never below the scale that leaves no band.
    _slider->setValue(int(std::ceil(avatar_crop::startScale(picture.size()) * kSliderSteps - 1e-6)));
    _slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                       " QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                       " QSlider::handle:horizontal { background: %2; width: 16px; height: 16px;"
                       " margin: -6px 0; border-radius: 8px; }"
                       " QSlider::handle:horizontal:focus { border: 2px solid %3; }"
                       " QSlider::handle:horizontal:disabled { background: %1; }")
            .arg(dialogs::cssColour(colors::border), dialogs::cssColour(colors::accent),
                 dialogs::cssColour(colors::nearWhite)));
    zoom->addWidget(_slider, 1);
    zoom->addWidget(dialogs::plainLabel(QStringLiteral("+"), 18, QFont::Bold, colors::mutedText));
    column->addLayout(zoom);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    _cancel->setObjectName(QStringLiteral("cropCancel"));
    // Enter on this button must not trigger the dialog's default button.
    _cancel->setAutoDefault(false);
    clickOnEnter(_cancel);
    buttons->addWidget(_cancel);
    _confirm->setObjectName(QStringLiteral("cropConfirm"));
    settings_kit::styleAccent(_confirm);
    _confirm->setMinimumWidth(140);
    clickOnEnter(_confirm);
    buttons->addWidget(_confirm);
    column->addLayout(buttons);

    // Moving the slider drops an earlier pan or wheel zoom and re-centres at its value.
    connect(_slider, &QSlider::valueChanged, this, [this](int value) {
        // For example, 250 becomes centredAt(2.5).
        _canvas->setTransformation(avatar_crop::centredAt(qreal(value) / kSliderSteps));
    });
    connect(_cancel, &QPushButton::clicked, this, &AvatarCropView::cancelled);
    connect(_confirm, &QPushButton::clicked, this, &AvatarCropView::confirm);
}

void AvatarCropView::setBusy(bool busy)
{
    // The confirm button has no disabling here: its busy state shows the upload, and confirm()
    // checks that state to ignore further clicks.
    _slider->setEnabled(!busy);
    _cancel->setEnabled(!busy);
    _confirm->setBusy(busy);
}

qreal AvatarCropView::sliderScale() const
{
    return qreal(_slider->value()) / kSliderSteps;
}

void AvatarCropView::setSliderScale(qreal scale)
{
    // Rounds to the nearest step, so 1.304 becomes 130. A value equal to the current one emits no
    // valueChanged and leaves the canvas alone.
    _slider->setValue(qRound(scale * kSliderSteps));
}

void AvatarCropView::confirm()
{
    // While the upload runs, a second click would emit confirmed again.
    if (_confirm->isBusy())
        return;
    const QImage square = avatar_crop::renderCrop(_canvas->picture(), _canvas->transformation());
    QByteArray png;
    QBuffer buffer(&png);
    // If the buffer fails to open, the encoding fails or the output is empty, nothing is emitted
    // and the view stays as it is.
    if (!buffer.open(QIODevice::WriteOnly) || !square.save(&buffer, "PNG") || png.isEmpty())
        return;
    Q_EMIT confirmed(png);
}

} // namespace vesk
