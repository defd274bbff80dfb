/*
 * Lays out, between two stretches so the pair stays centred, a muted maker label and a version
 * badge. The badge shows "v" and the build's version on an accent tint at 12% alpha, with accent
 * text, a thin outline in the border colour and rounded corners.
 */
#include "sign_in_footer.h"

#include "core/build_settings.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vesk {

namespace colors = tulvane::colors;

SignInFooter::SignInFooter(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addStretch();

    auto *maker = new QLabel(QStringLiteral("Quenbrisolt"), this);
    maker->setObjectName(QStringLiteral("maker"));
    maker->setFont(tulvane::TulvaneFonts::font(12, QFont::DemiBold));
    QPalette makerPalette = maker->palette();
    makerPalette.setColor(QPalette::WindowText, colors::mutedText);
    maker->setPalette(makerPalette);
    layout->addWidget(maker);

    _badge = new QLabel(QStringLiteral("v") + BuildSettings::version(), this);
    _badge->setObjectName(QStringLiteral("versionBadge"));
    // Plain text, so the version string is never read as rich text.
    _badge->setTextFormat(Qt::PlainText);
    _badge->setFont(tulvane::TulvaneFonts::font(11, QFont::DemiBold));
    // These margins are the badge's padding inside its rounded outline.
    _badge->setContentsMargins(8, 2, 8, 2);
    QColor tint = colors::accent;
    tint.setAlphaF(0.12f);
    // The selector matches the object name set above, so these rules apply to the badge alone.
    _badge->setStyleSheet(QStringLiteral("QLabel#versionBadge { color: %1; background-color: %2;"
                                         " border: 1px solid %3; border-radius: 8px; }")
                              .arg(colors::accent.name(QColor::HexArgb), tint.name(QColor::HexArgb),
                                   colors::border.name(QColor::HexArgb)));
    layout->addWidget(_badge);
    layout->addStretch();
}

} // namespace vesk
