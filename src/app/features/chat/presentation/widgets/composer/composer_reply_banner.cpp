/*
 * Shows which message is being replied to: an accent bar, a reply icon, a title and preview stack,
 * and a close button whose click is re-emitted as closeRequested. setTarget stores the full
 * one-line texts, and elide() fits them to the title label's current width, again on every resize.
 * The rounded panel background is painted by hand.
 */
#include "composer_reply_banner.h"

#include "round_icon_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_written_lines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vesk {

using namespace vesk::tulvane;

ComposerReplyBanner::ComposerReplyBanner(QWidget *parent)
    : QWidget(parent)
    , _title(new QLabel(this))
    , _preview(new QLabel(this))
    , _close(new RoundIconButton(ComposerIcons::Glyph::Close, colors::mutedText, 28, this))
{
    setObjectName(QStringLiteral("replyBanner"));
    auto *bar = new QWidget(this);
    bar->setFixedSize(4, 32);
    bar->setStyleSheet(
        QStringLiteral("background-color: %1; border-radius: 2px;").arg(colors::accent.name()));
    auto *icon = new QLabel(this);
    icon->setPixmap(ComposerIcons::pixmap(ComposerIcons::Glyph::Reply, colors::accent, 18));
    // The Ignored horizontal policy lets the labels shrink below their text width, so eliding
    // decides what fits; plain-text format keeps message content from being read as rich text.
    for (QLabel *label : {_title, _preview}) {
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    _title->setFont(TulvaneFonts::font(13, QFont::Bold));
    _preview->setFont(TulvaneFonts::font(13));
    QPalette accent = _title->palette();
    accent.setColor(QPalette::WindowText, colors::accent);
    _title->setPalette(accent);
    QPalette muted = _preview->palette();
    muted.setColor(QPalette::WindowText, colors::mutedText);
    _preview->setPalette(muted);
    _close->setToolTip(QStringLiteral("Cancelar resposta"));
    _close->setAccessibleName(QStringLiteral("Cancelar resposta"));

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(_title);
    lines->addWidget(_preview);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(10);
    row->addWidget(bar);
    row->addWidget(icon);
    row->addLayout(lines, 1);
    row->addWidget(_close);
    connect(_close, &QAbstractButton::clicked, this, &ComposerReplyBanner::closeRequested);
}

// A message deleted for everyone shows the deleted text whatever its content. Otherwise the
// trimmed content is used, and failing that a label by type; files show their isolated attachment
// name, or "Arquivo" when the name is missing or empty.
QString ComposerReplyBanner::previewOf(const MessageEntity &message)
{
    if (message.isDeletedForEveryone)
        return MessageEntity::deletedText();
    const QString content = message.content.trimmed();
    if (!content.isEmpty())
        return content;
    switch (message.type) {
    case MessageType::audioPtt:
        return QStringLiteral("🎵 Mensagem de voz");
    case MessageType::image:
        return QStringLiteral("📷 Imagem");
    case MessageType::video:
        return QStringLiteral("📹 Vídeo");
    case MessageType::file: {
        const QString name = message.attachmentName.value_or(QString());
        return QStringLiteral("📁 ")
            + (name.isEmpty() ? QStringLiteral("Arquivo") : tulvane::isolatedName(name));
    }
    default:
        return QStringLiteral("Mensagem");
    }
}

void ComposerReplyBanner::setTarget(const MessageEntity &message)
{
    // One line each: the content's line breaks show as spaces.
    _titleText
        = tulvane::oneLine(QStringLiteral("Respondendo a ") + tulvane::isolatedName(message.senderName));
    _previewText = tulvane::oneLine(previewOf(message));
    QFont previewFont = _preview->font();
    // Italic is set or cleared on every call, so a later live target does not inherit the italic
    // of a deleted one.
    previewFont.setItalic(message.isDeletedForEveryone);
    _preview->setFont(previewFont);
    elide();
}

void ComposerReplyBanner::elide()
{
    // Both lines are elided to the title label's width, since the two labels share one column.
    const int width = qMax(0, _title->width());
    _title->setText(QFontMetrics(_title->font()).elidedText(_titleText, Qt::ElideRight, width));
    _preview->setText(QFontMetrics(_preview->font()).elidedText(_previewText, Qt::ElideRight, width));
}

void ComposerReplyBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

// Background only: a panel-coloured rect with 14px corners and no border.
void ComposerReplyBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::panel);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
}

} // namespace vesk
