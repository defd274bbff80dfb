#include "choice_card.h"

#include "features/chat/presentation/widgets/enter_clicks.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_settings_colors.h"

#include <QPainter>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

ChoiceCard::ChoiceCard(QString icon, QString title, QString subtitle, QWidget *parent)
    : QAbstractButton(parent)
    , _icon(std::move(icon))
    , _title(std::move(title))
    , _subtitle(std::move(subtitle))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(_title);
    setToolTip(_title + QStringLiteral(" — ") + _subtitle);
    clickOnEnter(this);
}

void ChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor fill = colors::accent;
    fill.setAlphaF(0.12);
    painter.setBrush(chosen ? fill : colors::panel);
    painter.setPen(
        QPen(chosen ? colors::accent : (hasFocus() ? colors::nearWhite : colors::border), chosen ? 1.5 : 1));
    painter.drawRoundedRect(frame, 12, 12);

    painter.setPen(chosen ? colors::accent : colors::mutedText);
    painter.setFont(TulvaneFonts::font(18));
    painter.drawText(QRect(12, 0, 26, height()), Qt::AlignCenter, _icon);
    const int textLeft = 44;
    // The check sits beside the title; the subtitle may run under it.
    const int titleRight = chosen ? width() - 30 : width() - 10;
    const int textRight = width() - 10;
    const QRect titleBox(textLeft, height() / 2 - 18, titleRight - textLeft, 18);
    painter.setFont(TulvaneFonts::font(13, chosen ? QFont::Bold : QFont::Medium));
    painter.setPen(chosen ? colors::white : tulvane::settingsColors::rowText);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(_title, Qt::ElideRight, titleBox.width()));
    const QRect subtitleBox(textLeft, height() / 2 + 1, textRight - textLeft, 16);
    painter.setFont(TulvaneFonts::font(11));
    painter.setPen(tulvane::settingsColors::subtitle);
    painter.drawText(subtitleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(_subtitle, Qt::ElideRight, subtitleBox.width()));
    if (chosen) {
        painter.setPen(colors::accent);
        painter.setFont(TulvaneFonts::font(15, QFont::Bold));
        painter.drawText(QRect(width() - 30, height() / 2 - 19, 22, 20), Qt::AlignCenter,
                         QStringLiteral("✓"));
    }
}

} // namespace vesk
