/*
 * A checkable button drawn as a rounded card, with an icon column, a check mark when chosen and
 * two word-wrapped labels for the title and subtitle. The labels sit in a layout inset to clear
 * the painted icon and check, and they let clicks through to the button. The toggled signal drives
 * restyle, which bolds and whitens the title of the chosen card, while paintEvent draws the frame,
 * the icon and the check from the same checked state.
 */
#include "choice_card.h"

#include "features/chat/presentation/widgets/enter_clicks.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_settings_colors.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

// Plain text, so markup in a title is shown as written.
QLabel *cardText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The card takes the clicks on its texts.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

ChoiceCard::ChoiceCard(QString icon, QString title, QString subtitle, QWidget *parent)
    : QAbstractButton(parent)
    , _icon(std::move(icon))
    , _title(std::move(title))
    , _titleLabel(cardText(_title, this))
    , _subtitleLabel(cardText(subtitle, this))
{
    // Without this the button cannot hold a checked state, and the exclusive group in the camera
    // tab would have nothing to toggle.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(_title);
    // The tooltip gives the title and subtitle together, because wrapping may make either hard to
    // read.
    setToolTip(_title + QStringLiteral(" — ") + subtitle);
    _subtitleLabel->setFont(TulvaneFonts::font(11));
    QPalette muted = _subtitleLabel->palette();
    muted.setColor(QPalette::WindowText, tulvane::settingsColors::subtitle);
    _subtitleLabel->setPalette(muted);
    // Right of the icon; the title leaves room for the check, the subtitle may run under it.
    auto *column = new QVBoxLayout(this);
    // The 44 px left margin clears the icon, which is painted from x = 12 to 38.
    column->setContentsMargins(44, 10, 10, 10);
    column->setSpacing(2);
    column->addStretch(1);
    column->addWidget(_titleLabel);
    column->addWidget(_subtitleLabel);
    column->addStretch(1);
    // 20 px on the right keeps the title clear of the check, which is painted 30 px from the right
    // edge.
    _titleLabel->setContentsMargins(0, 0, 20, 0);
    connect(this, &QAbstractButton::toggled, this, &ChoiceCard::restyle);
    // Called once here to style the title for the starting state, since toggled has not fired yet.
    restyle();
    clickOnEnter(this);
}

void ChoiceCard::restyle()
{
    const bool chosen = isChecked();
    _titleLabel->setFont(TulvaneFonts::font(13, chosen ? QFont::Bold : QFont::Medium));
    QPalette palette = _titleLabel->palette();
    palette.setColor(QPalette::WindowText, chosen ? colors::white : tulvane::settingsColors::rowText);
    _titleLabel->setPalette(palette);
}

void ChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    // The 0.75 inset keeps the widest pen (1.5 px) inside the widget.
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
    if (chosen) {
        // The check lines up with the top of the title label wherever the layout has put it.
        const QRect title = _titleLabel->geometry();
        painter.setPen(colors::accent);
        painter.setFont(TulvaneFonts::font(15, QFont::Bold));
        // 22 px wide from width - 30, so it ends 8 px inside the right edge.
        painter.drawText(QRect(width() - 30, title.top(), 22, 20), Qt::AlignCenter, QStringLiteral("✓"));
    }
}

} // namespace vesk
