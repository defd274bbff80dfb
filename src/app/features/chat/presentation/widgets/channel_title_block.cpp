/*
 * Paints the top bar's title block: a 26 px icon, then the name and an optional status line with
 * its dot, each elided to the block's width. setModel replaces the whole model and requests a new
 * layout. The size hints measure with the same fonts paintEvent uses, and setNameFirst decides
 * whether the minimum width reserves room for the text. The avatar repaints when the image cache
 * reports its photo URL ready. Left presses and Enter/Space emit pressed with a global point.
 */
#include "channel_title_block.h"

#include "core/services/media_image_cache.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_text_line.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

constexpr int kTitleIcon = 26;
constexpr int kTitleGap = 10;
// The status line's dot and the gap after it.
constexpr int kStatusDotRoom = 12;
// The most of its width the name and the status line claim before the buttons beside them.
constexpr int kNameFirstWidth = 160;

QFont titleFont()
{
    return TulvaneFonts::font(15, QFont::Bold);
}

QFont statusFont()
{
    return TulvaneFonts::font(12);
}

QColor dotColour(StatusDot dot)
{
    return dot == StatusDot::Green ? colors::onlineGreen : colors::mutedText;
}

} // namespace

ChannelTitleBlock::ChannelTitleBlock(MediaImageCache *cache, QWidget *parent)
    : QWidget(parent)
    , _cache(cache)
{
    setObjectName(QStringLiteral("channelTitle"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(44);
    // Connected only when a cache is given. The lambda compares against the model current when the
    // signal arrives, so a later setModel is taken into account.
    if (_cache)
        connect(_cache, &MediaImageCache::imageReady, this, [this](const QString &url) {
            if (url == _model.avatar.photoUrl)
                update();
        });
}

void ChannelTitleBlock::setModel(const ChannelTopBarModel &model)
{
    _model = model;
    setAccessibleName(model.title);
    // Escaped so a title containing markup shows as plain text in the tooltip.
    setToolTip(model.title.toHtmlEscaped());
    updateGeometry();
    update();
}

QSize ChannelTitleBlock::sizeHint() const
{
    const int name = QFontMetrics(titleFont()).horizontalAdvance(_model.title);
    // For example, a 100 px name over a 130 px status line gives 26 + 10 + 130 + 8 = 174 wide.
    return {kTitleIcon + kTitleGap + qMax(name, statusWidth()) + 8, 44};
}

QSize ChannelTitleBlock::minimumSizeHint() const
{
    // For example, name-first with a 200 px name gives qBound(48, 208, 160) = 160, so the minimum
    // width is 196; a 20 px name still gets 48.
    int text = 48;
    if (_nameFirst) {
        const int name = QFontMetrics(titleFont()).horizontalAdvance(_model.title) + 8;
        const int status = statusWidth() + 4;
        text = qBound(text, qMax(name, status), kNameFirstWidth);
    }
    return {kTitleIcon + kTitleGap + text, 44};
}

int ChannelTitleBlock::statusWidth() const
{
    if (_model.status.text.isEmpty())
        return 0;
    return QFontMetrics(statusFont()).horizontalAdvance(_model.status.text)
        + (_model.status.dot == StatusDot::None ? 0 : kStatusDotRoom);
}

void ChannelTitleBlock::setNameFirst(bool first)
{
    if (first == _nameFirst)
        return;
    _nameFirst = first;
    updateGeometry();
}

QString ChannelTitleBlock::shownName() const
{
    return tulvane::elidedTextLine(_model.title, titleFont(), int(nameRoom()));
}

qreal ChannelTitleBlock::nameRoom() const
{
    // Keeps 4 px clear on the right, the same margin shownStatus subtracts.
    return width() - (kTitleIcon + kTitleGap) - 4;
}

qreal ChannelTitleBlock::statusLeft() const
{
    // The status text starts past the dot when there is one, and otherwise lines up with the name.
    return kTitleIcon + kTitleGap + (_model.status.dot == StatusDot::None ? 0 : kStatusDotRoom);
}

QString ChannelTitleBlock::shownStatus() const
{
    return tulvane::elidedTextLine(_model.status.text, statusFont(), int(width() - statusLeft() - 4));
}

void ChannelTitleBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(0, (height() - kTitleIcon) / 2.0, kTitleIcon, kTitleIcon);
    using Icon = ChannelTopBarModel::Icon;
    if (_model.icon == Icon::Avatar) {
        paintAvatar(painter, icon, _model.avatar, _cache);
        if (_model.online) {
            painter.setPen(QPen(colors::page, 1.5));
            painter.setBrush(colors::onlineGreen);
            // The online dot overlaps the avatar's lower-right corner, ringed in the page colour.
            painter.drawEllipse(QRectF(icon.right() - 7, icon.bottom() - 7, 8, 8));
        }
    } else {
        QColor fill = colors::panel;
        QColor glyphColour = colors::mutedText;
        QString glyph = QStringLiteral("#");
        if (_model.icon == Icon::Speaker) {
            fill = colors::onlineGreen;
            fill.setAlphaF(0.2f);
            glyphColour = colors::onlineGreen;
            glyph = QStringLiteral("🔊");
        } else if (_model.icon == Icon::Group) {
            fill = colors::accent;
            fill.setAlphaF(0.18f);
            glyphColour = colors::accent;
            glyph = QStringLiteral("👥");
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(icon, 7, 7);
        // The hash glyph is drawn larger and bold; the emoji glyphs use the regular 13 px font.
        painter.setFont(_model.icon == Icon::Hash ? TulvaneFonts::font(15, QFont::Bold)
                                                  : TulvaneFonts::font(13));
        painter.setPen(glyphColour);
        tulvane::drawTextLine(painter, icon, Qt::AlignCenter, glyph);
    }
    if (hasFocus()) {
        painter.setPen(QPen(colors::accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }

    const qreal left = icon.right() + kTitleGap;
    const bool withStatus = !_model.status.text.isEmpty();
    const QFont name = titleFont();
    painter.setFont(name);
    painter.setPen(colors::nearWhite);
    // With a status line, the name takes 21 px from y 3 and the status 17 px from y 24; without
    // one, the name is centred over the full 44 px.
    const QRectF nameRect(left, withStatus ? 3 : 0, nameRoom(), withStatus ? 21 : height());
    tulvane::drawTextLine(painter, nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          tulvane::isolatedName(shownName()));
    if (!withStatus)
        return;
    if (_model.status.dot != StatusDot::None) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dotColour(_model.status.dot));
        painter.drawEllipse(QRectF(left, 29, 7, 7));
    }
    painter.setFont(statusFont());
    painter.setPen(colors::mutedText);
    tulvane::drawTextLine(painter, QRectF(statusLeft(), 24, width() - statusLeft() - 4, 17),
                          Qt::AlignLeft | Qt::AlignVCenter, shownStatus());
}

void ChannelTitleBlock::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Emitted on press rather than release, carrying the pointer's global position.
        Q_EMIT pressed(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ChannelTitleBlock::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && !event->isAutoRepeat()) {
        // A keyboard press gives the block's bottom-left corner in global coordinates. Auto-repeat
        // is ignored, so a held key emits only once.
        Q_EMIT pressed(mapToGlobal(QPoint(0, height())));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vesk
