/*
 * Lays out a sheet's header as one row: a 22 px icon, a bold 17 px title, and a 32 px close button
 * whose click is passed on as closeRequested.
 */
#include "sheet_header.h"

#include "round_icon_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vesk {

using namespace vesk::tulvane;

SheetHeader::SheetHeader(ComposerIcons::Glyph glyph, const QColor &iconColour, const QString &title,
                         QWidget *parent)
    : QWidget(parent)
    , _close(new RoundIconButton(ComposerIcons::Glyph::Close, colors::mutedText, 32, this))
{
    auto *icon = new QLabel(this);
    icon->setPixmap(ComposerIcons::pixmap(glyph, iconColour, 22));
    auto *label = new QLabel(title, this);
    // Plain text, so a title is never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(TulvaneFonts::font(17, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    label->setPalette(palette);
    _close->setToolTip(QStringLiteral("Fechar"));
    _close->setAccessibleName(QStringLiteral("Fechar"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(icon);
    // The title's stretch of 1 pushes the close button to the right edge.
    row->addWidget(label, 1);
    row->addWidget(_close);
    connect(_close, &QAbstractButton::clicked, this, &SheetHeader::closeRequested);
}

} // namespace vesk
