/*
 * Shows the name of the system's default output device. The label starts as a muted
 * "Carregando...". refresh asks the AudioOutputChannel for the name through a callback, and apply
 * then replaces the text, font and colour and clears the loading flag. The constructor calls
 * refresh once, and the settings dialog calls it again whenever the set of output ids changes.
 */
#include "audio_output_tab.h"

#include "core/services/audio_output_channel.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "settings_kit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_settings_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

AudioOutputTab::AudioOutputTab(AudioOutputChannel *channel, QWidget *parent)
    : QWidget(parent)
    , _channel(channel)
    , _name(dialogs::plainLabel(QStringLiteral("Carregando..."), 13, QFont::Normal, colors::mutedText))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(settings_kit::paragraph(
        QStringLiteral("Dispositivo de saída usado pelo Vesk para chamadas, PTT e sons:"), 13,
        colors::mutedText));
    QFrame *card = settings_kit::card();
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(settings_kit::iconTile(QStringLiteral("🔊"), 34, colors::accent, colors::page, 9));
    _name->setObjectName(QStringLiteral("outputDeviceName"));
    _name->setWordWrap(true);
    row->addWidget(_name, 1);
    column->addWidget(card);
    QLabel *note = settings_kit::paragraph(
        QStringLiteral(
            "Essa escolha é feita pelo sistema operacional, não pelo Vesk. Para trocar o alto-falante "
            "ou fone padrão, ajuste nas configurações de Som do seu computador."),
        12, tulvane::settingsColors::subtitle);
    column->addWidget(note);
    column->addStretch(1);
    refresh();
}

void AudioOutputTab::refresh()
{
    // Without a channel there is nothing to ask, so the fallback name is shown at once.
    if (!_channel) {
        apply(std::nullopt);
        return;
    }
    // The answer can arrive after the tab has been destroyed. The QPointer is cleared in that
    // case, which turns the late callback into a no-op.
    const QPointer<AudioOutputTab> self(this);
    _channel->getDefaultOutputDeviceName([self](std::optional<QString> name) {
        if (self)
            self->apply(name);
    });
}

void AudioOutputTab::apply(const std::optional<QString> &name)
{
    _loading = false;
    // No answer and an empty name both fall back to "Dispositivo padrão do sistema".
    _name->setText(name && !name->isEmpty() ? *name : QStringLiteral("Dispositivo padrão do sistema"));
    // Swaps the muted loading look for bold 14px text with a white window-text colour, whether a
    // real name or the fallback was shown.
    _name->setFont(tulvane::TulvaneFonts::font(14, QFont::Bold));
    QPalette palette = _name->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    _name->setPalette(palette);
}

QString AudioOutputTab::shownName() const
{
    return _name->text();
}

} // namespace vesk
