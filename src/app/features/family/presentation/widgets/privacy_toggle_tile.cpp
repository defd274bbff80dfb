/*
 * Builds a card with a title, a wrapping description and a switch on the right. The switch holds
 * the value, and restyle() derives the title weight and border colour from it. A user toggle
 * restyles the card and re-emits toggled. setValue changes the switch silently, so a parent can
 * sync it without feeding back into its own handler.
 */
#include "privacy_toggle_tile.h"

#include "family_style.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

PrivacyToggleTile::PrivacyToggleTile(const QString &title, const QString &description, bool value,
                                     QWidget *parent)
    : QFrame(parent)
    , _title(family::label(title, 14, QFont::DemiBold, colors::white, true))
    , _description(family::label(description, 12, QFont::Normal, colors::mutedText, true))
    , _switch(new tulvane::TulvaneSwitch)
{
    setObjectName(QStringLiteral("privacyToggleTile"));
    _title->setObjectName(QStringLiteral("toggleTitle"));
    _description->setObjectName(QStringLiteral("toggleDescription"));
    // The switch is named after the setting's title, so assistive tools announce which flag it
    // controls.
    _switch->setAccessibleName(title);
    _switch->setChecked(value);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 12, 10);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(_title);
    texts->addWidget(_description);
    row->addLayout(texts, 1);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    // The card is restyled before the signal goes out, so handlers that read the tile see its new
    // look.
    connect(_switch, &QAbstractButton::toggled, this, [this](bool on) {
        restyle();
        Q_EMIT toggled(on);
    });
    restyle();
}

void PrivacyToggleTile::setValue(bool value)
{
    // With the switch's signals blocked, the lambda above does not run and toggled is not emitted,
    // so restyle is called directly.
    const QSignalBlocker quiet(_switch);
    _switch->setChecked(value);
    restyle();
}

void PrivacyToggleTile::setDescription(const QString &description)
{
    _description->setText(description);
}

bool PrivacyToggleTile::value() const
{
    return _switch->isChecked();
}

QString PrivacyToggleTile::title() const
{
    return _title->text();
}

QString PrivacyToggleTile::description() const
{
    return _description->text();
}

void PrivacyToggleTile::restyle()
{
    const bool on = _switch->isChecked();
    QFont font = _title->font();
    font.setWeight(on ? QFont::DemiBold : QFont::Normal);
    _title->setFont(font);
    // The rule is scoped to the frame's object name, so it does not restyle the labels or the
    // switch inside. The border is sky blue at 35 % when on and white at 10 % when off.
    setStyleSheet(QStringLiteral("QFrame#privacyToggleTile { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 14px; }")
                      .arg(family::css(colors::white, 0.04),
                           on ? family::css(colors::skyBlue, 0.35) : family::css(colors::white, 0.1)));
}

} // namespace vesk
