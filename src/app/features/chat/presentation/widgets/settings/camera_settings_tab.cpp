/*
 * The camera settings tab: two ChoiceCards in an exclusive group for the camera position and a
 * combo box for recording quality. Only user actions are reported. A card click emits
 * positionChosen with "front" or "back", and a combo activation emits qualityChosen with the
 * item's data key. showValues sets the controls from stored values without sending either signal,
 * so the caller can fill in current settings without them looping back as choices.
 */
#include "camera_settings_tab.h"

#include "choice_card.h"
#include "device_settings_rules.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "rounded_combo_box.h"
#include "settings_kit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using dialogs::cssColour;

namespace {

// A small bold accent-coloured section heading with letter spacing 0.8 px.
QLabel *heading(const QString &text)
{
    QLabel *label = dialogs::plainLabel(text, 11, QFont::Bold, colors::accent);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    return label;
}

} // namespace

CameraSettingsTab::CameraSettingsTab(QWidget *parent)
    : QWidget(parent)
    , _front(new ChoiceCard(QStringLiteral("🤳"), QStringLiteral("Frontal / FaceTime HD"),
                            QStringLiteral("Câmera principal de reuniões")))
    , _back(new ChoiceCard(QStringLiteral("📷"), QStringLiteral("Externa / Traseira"),
                           QStringLiteral("Câmera USB ou Continuity")))
    , _positions(new QButtonGroup(this))
    , _quality(new RoundedComboBox(colors::mutedText))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(settings_kit::paragraph(
        QStringLiteral("Configurações de captura de vídeo e câmera para gravação de recados e chamadas:"), 13,
        colors::mutedText));
    column->addSpacing(4);
    column->addWidget(heading(QStringLiteral("CÂMERA PREFERIDA")));
    auto *cards = new QHBoxLayout;
    cards->setSpacing(10);
    _front->setObjectName(QStringLiteral("cameraFront"));
    _back->setObjectName(QStringLiteral("cameraBack"));
    cards->addWidget(_front, 1);
    cards->addWidget(_back, 1);
    column->addLayout(cards);
    // Checking one card unchecks the other, so a single position is shown as chosen.
    _positions->setExclusive(true);
    _positions->addButton(_front);
    _positions->addButton(_back);
    column->addSpacing(6);
    column->addWidget(heading(QStringLiteral("QUALIDADE DE GRAVAÇÃO")));
    _quality->setObjectName(QStringLiteral("videoQuality"));
    _quality->setFont(tulvane::TulvaneFonts::font(13));
    _quality->setMinimumHeight(40);
    // The item data ("1080p", "720p", "480p") is the value emitted by qualityChosen and looked up
    // by showValues; the visible text is only a label.
    _quality->addItem(QStringLiteral("1080p (Full HD - Alta Fidelidade)"), QStringLiteral("1080p"));
    _quality->addItem(QStringLiteral("720p (HD - Equilibrado)"), QStringLiteral("720p"));
    _quality->addItem(QStringLiteral("480p (Econômico - Mais Rápido)"), QStringLiteral("480p"));
    _quality->setStyleSheet(
        QStringLiteral(
            "QComboBox { background-color: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
            " padding: 6px 12px; }"
            " QComboBox:focus { border-color: %4; }"
            " QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
            " width: 20px; border: none; background: transparent; }"
            " QComboBox QAbstractItemView { background-color: %1; color: %2;"
            " selection-background-color: %3; }")
            .arg(cssColour(colors::panel), cssColour(colors::white), cssColour(colors::border),
                 cssColour(colors::accent)));
    column->addWidget(_quality);
    column->addStretch(1);

    // clicked comes from user clicks and click(), not from setChecked, so showValues choosing a
    // card emits nothing.
    connect(_front, &QAbstractButton::clicked, this,
            [this] { Q_EMIT positionChosen(QStringLiteral("front")); });
    connect(_back, &QAbstractButton::clicked, this,
            [this] { Q_EMIT positionChosen(QStringLiteral("back")); });
    // activated fires only on a user choice, not on setCurrentIndex.
    connect(_quality, &QComboBox::activated, this,
            [this](int index) { Q_EMIT qualityChosen(_quality->itemData(index).toString()); });
}

void CameraSettingsTab::showValues(const QString &position, const QString &quality)
{
    (position == QLatin1String("back") ? _back : _front)->setChecked(true);
    // Blocks every signal from the combo box while the index is set, including
    // currentIndexChanged, for any other listener.
    const QSignalBlocker blocker(_quality);
    // If no item holds the value, findData returns -1 and the box shows no selection. Any position
    // other than "back" checks the front card.
    _quality->setCurrentIndex(_quality->findData(device_settings::shownQuality(quality)));
}

} // namespace vesk
