/*
 * Builds a three-page stack whose pages are added in the Page enum's order (spinner, no-microphone
 * card, device list), so showDevices picks a page by casting the enum to an index and page() casts
 * back. The list is refilled on every call, even while loading or empty, so it is already current
 * when its page shows. A choice made in the list goes out unchanged through the tab's own chosen
 * signal.
 */
#include "microphone_tab.h"

#include "microphone_list.h"
#include "settings_kit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_settings_colors.h"
#include "tulvane/tulvane_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

MicrophoneTab::MicrophoneTab(QWidget *parent)
    : QWidget(parent)
    , _pages(new QStackedWidget(this))
    , _list(new MicrophoneList)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_pages);

    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new tulvane::TulvaneSpinner(colors::accent, 28, 2), 0, Qt::AlignCenter);
    // First page added, index 0, matching Page::Loading.
    _pages->addWidget(loading);

    auto *empty = new QWidget;
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    QFrame *card = settings_kit::card();
    card->setObjectName(QStringLiteral("settingsCard"));
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 16, 16, 16);
    cardRow->setSpacing(12);
    cardRow->addWidget(settings_kit::iconTile(QStringLiteral("🔇"), 34, colors::mutedText, colors::page, 9), 0,
                       Qt::AlignTop);
    QLabel *noDevice = settings_kit::paragraph(
        QStringLiteral("Nenhum microfone adicional detectado. O microfone padrão do sistema operacional será "
                       "utilizado."),
        13, tulvane::settingsColors::rowText);
    noDevice->setObjectName(QStringLiteral("noMicrophoneText"));
    cardRow->addWidget(noDevice, 1);
    emptyLayout->addWidget(card);
    emptyLayout->addStretch(1);
    // Second page, index 1, matching Page::NoDevice.
    _pages->addWidget(empty);

    auto *devices = new QWidget;
    auto *devicesLayout = new QVBoxLayout(devices);
    devicesLayout->setContentsMargins(0, 0, 0, 0);
    devicesLayout->setSpacing(8);
    devicesLayout->addWidget(settings_kit::paragraph(
        QStringLiteral("Selecione o microfone ativo para envio de áudio, PTT e salas de voz (Huddle):"), 13,
        colors::mutedText));
    devicesLayout->addWidget(_list, 1);
    // Third page, index 2, matching Page::Devices.
    _pages->addWidget(devices);
    connect(_list, &MicrophoneList::chosen, this, &MicrophoneTab::chosen);
}

void MicrophoneTab::showDevices(bool loading, const QList<AudioInputDevice> &devices,
                                const std::optional<AudioInputDevice> &chosen)
{
    _list->setDevices(devices, chosen);
    // Loading wins over an empty list: loading with no devices shows the spinner, not the
    // no-microphone card.
    Page page = Page::Devices;
    if (loading)
        page = Page::Loading;
    else if (devices.isEmpty())
        page = Page::NoDevice;
    _pages->setCurrentIndex(int(page));
}

MicrophoneTab::Page MicrophoneTab::page() const
{
    // Correct only while the pages stay added in the enum's order.
    return Page(_pages->currentIndex());
}

} // namespace vesk
