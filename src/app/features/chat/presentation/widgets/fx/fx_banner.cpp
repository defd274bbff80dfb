/*
 * Builds and paints an effect banner: a fixed-size row holding the emoji, a column of title and
 * subtitles, and buttons appended at the end. The contents margins leave room for the glow.
 * paintEvent draws glow, panel and border from one cached pixmap the size of the widget. placeIn
 * positions the widget so that the panel, not its glow, sits kTop below the area's top.
 */
#include "features/chat/presentation/widgets/fx/fx_banner.h"

#include "features/chat/presentation/widgets/fx/fx_glow.h"
#include "features/chat/presentation/widgets/fx/fx_icons.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Returns the tulvane font at px with the given weight; letter spacing is set only when positive.
QFont weighted(int px, int weight, qreal spacing = 0)
{
    QFont font = tulvane::TulvaneFonts::font(px);
    font.setWeight(QFont::Weight(weight));
    if (spacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

} // namespace

FxBanner::FxBanner(const FxBannerStyle &style, QWidget *parent)
    : QWidget(parent)
    , _style(style)
{
    setFocusPolicy(Qt::NoFocus);
    auto *emoji
        = tulvane::plainLabel(style.emoji, tulvane::TulvaneFonts::font(style.emojiPx), Qt::white, this);
    _title = tulvane::plainLabel(style.title, weighted(style.titlePx, style.titleWeight, style.letterSpacing),
                                 style.titleColor, this);
    _title->setObjectName(QStringLiteral("fxBannerTitle"));
    _texts = new QVBoxLayout;
    _texts->setSpacing(2);
    _texts->addWidget(_title);
    _row = new QHBoxLayout(this);
    // The glow margin m is added on every side, so the panel drawn in paintEvent, inset by m,
    // keeps the 18/10/12/10 padding around the content. Example: blur 18 and spread 2 give m = 22
    // and a left margin of 40.
    const int m = FxGlow::margin(style.glowBlur, style.glowSpread);
    _row->setContentsMargins(m + 18, m + 10, m + 12, m + 10);
    _row->setSpacing(12);
    _row->addWidget(emoji);
    _row->addLayout(_texts);
    // The widget's size follows the layout's size hint, so each added subtitle or button grows it.
    _row->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel *FxBanner::addSubtitle(const QString &text, const QColor &colour, int px)
{
    auto *label = tulvane::plainLabel(text, weighted(px, 500), colour, this);
    label->setObjectName(QStringLiteral("fxBannerSubtitle"));
    _texts->addWidget(label);
    return label;
}

QPushButton *FxBanner::addButton(const FxButtonStyle &style)
{
    auto *button = new QPushButton(style.text, this);
    // Tab reaches the button; a click does not move the focus into the effect.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(weighted(style.textPx, style.bold ? 700 : 400));
    if (style.icon == FxButtonStyle::Icon::checkCircle)
        button->setIcon(FxIcons::checkCircle(style.textColor));
    else if (style.icon == FxButtonStyle::Icon::headphones)
        button->setIcon(FxIcons::headphones(style.textColor));
    button->setIconSize(QSize(16, 16));
    // A background with any alpha gives a filled button whose hover colour is 15% lighter. A fully
    // transparent background gives a text button with a faint white hover.
    const bool filled = style.background.alpha() > 0;
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 13px;"
                       " padding: 7px 14px; }"
                       " QPushButton:hover { background: %3; }"
                       " QPushButton:focus { border: 2px solid %1; }")
            .arg(style.textColor.name(QColor::HexArgb),
                 filled ? style.background.name(QColor::HexArgb) : QStringLiteral("transparent"),
                 filled ? style.background.lighter(115).name(QColor::HexArgb)
                        : QStringLiteral("rgba(255, 255, 255, 20)")));
    _row->addWidget(button);
    _buttons.append(button);
    return button;
}

void FxBanner::placeIn(const QRect &area, const QPoint &offset)
{
    // The size is refreshed first, so the centring uses the width of the current contents.
    adjustSize();
    const int m = FxGlow::margin(_style.glowBlur, _style.glowSpread);
    // Subtracting m puts the panel edge, not the glow edge, kTop below the area's top; with m = 22
    // the widget's top is 2 px below it.
    move(area.left() + (area.width() - width()) / 2 + offset.x(), area.top() + kTop - m + offset.y());
}

QRect FxBanner::panelRect() const
{
    const int m = FxGlow::margin(_style.glowBlur, _style.glowSpread);
    return rect().adjusted(m, m, -m, -m);
}

void FxBanner::paintEvent(QPaintEvent *)
{
    const QRect panel = panelRect();
    // Glow, panel and border are drawn once per banner size: the effect under the banner repaints it
    // every frame, and an antialiased rounded rectangle of this size costs a good part of a frame.
    if (_pictureFor != panel.size() || _picture.isNull()) {
        // The picture starts null and is rebuilt only when the panel size changes.
        _picture = FxGlow::panelGlow(panel.size(), _style.cornerRadius, _style.glow, _style.glowBlur,
                                     _style.glowSpread, devicePixelRatioF());
        _pictureFor = panel.size();
        QPainter painter(&_picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_style.border, _style.borderWidth));
        painter.setBrush(_style.panel);
        // The stroke is inset by half its width, so the whole border stays inside the panel.
        const qreal inset = _style.borderWidth / 2;
        painter.drawRoundedRect(QRectF(panel).adjusted(inset, inset, -inset, -inset), _style.cornerRadius,
                                _style.cornerRadius);
    }
    // The pixmap spans the panel plus m on each side, the same as the widget rect, so it is drawn
    // at the origin.
    QPainter(this).drawPixmap(0, 0, _picture);
}

} // namespace vesk
