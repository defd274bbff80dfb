/*
 * Builds the "Testes" tab inside a scroll area: an audio card holds the microphone button, its
 * level bar and the sound button, and a camera card holds the camera button. The tab runs no test
 * itself. Clicks are passed on as the tab's own signals, and showState redraws the buttons and the
 * bar from whatever state the dialog hands in.
 */
#include "device_tests_tab.h"

#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "level_bar.h"
#include "settings_kit.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_settings_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// One row of a test card: an accent icon, a heading that takes the spare width (stretch 1), and
// the button at the right.
QHBoxLayout *testRow(const QString &icon, const QString &title, QPushButton *button)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(dialogs::plainLabel(icon, 16, QFont::Normal, colors::accent));
    QLabel *heading = dialogs::plainLabel(title, 13, QFont::DemiBold, tulvane::settingsColors::cardHeading);
    // Two lines beside the button rather than a card wider than a small window.
    heading->setWordWrap(true);
    row->addWidget(heading, 1);
    row->addWidget(button);
    return row;
}

// An outlined accent button that shows a spinner and `busyText` while its test runs.
tulvane::TulvaneBusyButton *busyButton(const QString &text, const QString &busyText)
{
    auto *button = new tulvane::TulvaneBusyButton(text);
    button->setBusyText(busyText);
    button->setCursor(Qt::PointingHandCursor);
    // With auto-default off, Qt does not make this the dialog's default button when it takes
    // focus.
    button->setAutoDefault(false);
    button->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
    settings_kit::setOutlinedColour(button, colors::accent);
    clickOnEnter(button);
    return button;
}

} // namespace

// The microphone button is a plain outlined button because showState swaps its text and colour
// between start and stop. The sound and camera buttons are busy buttons, whose spinner shows while
// their test runs.
DeviceTestsTab::DeviceTestsTab(QWidget *parent)
    : QWidget(parent)
    , _mic(settings_kit::outlinedButton(QStringLiteral("📶  Testar microfone"), colors::accent))
    , _level(new LevelBar)
    , _sound(busyButton(QStringLiteral("▶  Tocar som de teste"), QStringLiteral("Tocando...")))
    , _camera(busyButton(QStringLiteral("▶  Testar câmera"), QStringLiteral("Testando...")))
{
    _mic->setObjectName(QStringLiteral("micTestButton"));
    _sound->setObjectName(QStringLiteral("soundTestButton"));
    _camera->setObjectName(QStringLiteral("cameraTestButton"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // widgetResizable keeps the content at the viewport's width, so headings wrap instead of
    // adding a horizontal scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area, the content and the viewport are all made transparent so the dialog's
    // background shows through all three layers.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("deviceTestsContent"));
    content->setStyleSheet(QStringLiteral("#deviceTestsContent { background: transparent; }"));
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(settings_kit::paragraph(
        QStringLiteral(
            "Confira se o microfone, o alto-falante e a câmera escolhidos estão funcionando antes de "
            "entrar em uma chamada:"),
        13, colors::mutedText));

    // The input row comes first, then the level bar right under it, then the output row after 4 px
    // of extra gap.
    QFrame *audio = settings_kit::card();
    auto *audioColumn = new QVBoxLayout(audio);
    audioColumn->setContentsMargins(14, 12, 14, 14);
    audioColumn->setSpacing(10);
    audioColumn->addLayout(testRow(QStringLiteral("🎙"), QStringLiteral("Entrada"), _mic));
    audioColumn->addWidget(_level);
    audioColumn->addSpacing(4);
    audioColumn->addLayout(testRow(QStringLiteral("🔊"), QStringLiteral("Saída (alto-falante)"), _sound));
    column->addWidget(audio);

    QFrame *camera = settings_kit::card();
    auto *cameraColumn = new QVBoxLayout(camera);
    cameraColumn->setContentsMargins(14, 12, 14, 12);
    cameraColumn->addLayout(testRow(QStringLiteral("🎥"), QStringLiteral("Câmera"), _camera));
    column->addWidget(camera);
    // The stretch keeps the cards at the top when the area is taller than they are.
    column->addStretch(1);

    // Each click is only re-emitted; the dialog decides what starts or stops.
    connect(_mic, &QPushButton::clicked, this, &DeviceTestsTab::micTestToggled);
    connect(_sound, &QPushButton::clicked, this, &DeviceTestsTab::soundTestPressed);
    connect(_camera, &QPushButton::clicked, this, &DeviceTestsTab::cameraTestPressed);
}

void DeviceTestsTab::showState(const State &state)
{
    // While the microphone test runs, the same button becomes a red stop button, so one click path
    // toggles the test.
    if (state.micRunning) {
        _mic->setText(QStringLiteral("■  Parar"));
        settings_kit::setOutlinedColour(_mic, colors::dangerRed);
    } else {
        _mic->setText(QStringLiteral("📶  Testar microfone"));
        settings_kit::setOutlinedColour(_mic, colors::accent);
    }
    // A stopped test shows an empty bar even if the state carries a stale level.
    _level->setLevel(state.micRunning ? state.level : 0);
    _sound->setBusy(state.soundPlaying);
    _camera->setBusy(state.cameraRunning);
}

} // namespace vesk
