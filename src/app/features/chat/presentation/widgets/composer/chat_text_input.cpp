/*
 * Lays out the attach button, the emoji button and the message field in one row, and re-emits
 * their clicks, submit, pastes and text changes as its own signals for the composer. The field
 * sits in its own vertical box, whose bottom margin centreField recomputes so that a one-line
 * field lines up with the buttons.
 */
#include "chat_text_input.h"

#include "round_icon_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_message_edit.h"

#include <QHBoxLayout>

namespace vesk {

using namespace vesk::tulvane;

namespace {

// Side of both round buttons, and the height centreField centres the field against.
constexpr int kTextInputButtonSide = 36;

} // namespace

ChatTextInput::ChatTextInput(QWidget *parent)
    : QWidget(parent)
    , _attach(new RoundIconButton(ComposerIcons::Glyph::Add, colors::accent, kTextInputButtonSide, this))
    , _emoji(new RoundIconButton(ComposerIcons::Glyph::Emoji, colors::mutedText, kTextInputButtonSide, this))
    , _field(new TulvaneMessageEdit(this))
{
    _attach->setObjectName(QStringLiteral("attachButton"));
    _attach->setToolTip(QStringLiteral("Anexar imagem, documento ou vídeo"));
    _attach->setAccessibleName(QStringLiteral("Anexar imagem, documento ou vídeo"));
    _emoji->setObjectName(QStringLiteral("emojiButton"));
    _emoji->setToolTip(QStringLiteral("Emojis e Efeitos"));
    _emoji->setAccessibleName(QStringLiteral("Emojis e Efeitos"));
    _field->setObjectName(QStringLiteral("messageField"));
    _field->setAccessibleName(QStringLiteral("Mensagem"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_attach, 0, Qt::AlignBottom);
    row->addWidget(_emoji, 0, Qt::AlignBottom);
    row->addSpacing(4);
    _fieldBox = new QVBoxLayout;
    _fieldBox->addWidget(_field, 0, Qt::AlignBottom);
    row->addLayout(_fieldBox, 1);
    centreField();

    connect(_attach, &QAbstractButton::clicked, this, &ChatTextInput::attachRequested);
    connect(_emoji, &QAbstractButton::clicked, this, &ChatTextInput::emojiRequested);
    connect(_field, &TulvaneMessageEdit::submitted, this, &ChatTextInput::sendRequested);
    connect(_field, &TulvaneMessageEdit::imagePasted, this, &ChatTextInput::imagePasted);
    connect(_field, &TulvaneMessageEdit::filesPasted, this, &ChatTextInput::filesPasted);
    connect(_field, &QPlainTextEdit::textChanged, this,
            [this] { Q_EMIT textChanged(_field->toPlainText()); });
}

// Example: a minimum hint height of 20 gives a bottom margin of (36 - 20) / 2 = 8, while a field
// taller than 36 gives 0 through qMax.
void ChatTextInput::centreField()
{
    // The field sits on the buttons' centre line while it is one line high; its line height is known
    // only once the theme has polished it.
    _fieldBox->setContentsMargins(0, 0, 0,
                                  qMax(0, (kTextInputButtonSide - _field->minimumSizeHint().height()) / 2));
}

void ChatTextInput::showEvent(QShowEvent *event)
{
    // Recomputed on every show, since the constructor's call may come before the theme has
    // polished the field.
    centreField();
    QWidget::showEvent(event);
}

// The personal space drops the "#"; the name passes through isolatedName before "..." is appended.
QString ChatTextInput::hintFor(const QString &channelName, bool personal)
{
    const QString prefix = personal ? QStringLiteral("Mensagem para ") : QStringLiteral("Mensagem para #");
    return prefix + tulvane::isolatedName(channelName) + QStringLiteral("...");
}

// The accessible name uses the raw channel name, with no isolation or ellipsis, and is set only
// when it differs.
void ChatTextInput::setHint(const QString &channelName, bool personal)
{
    _field->setHint(hintFor(channelName, personal));
    // Read out by assistive tools, which do not see the drawn hint: where the message goes.
    const QString accessibleName
        = (personal ? QStringLiteral("Mensagem para ") : QStringLiteral("Mensagem para #")) + channelName;
    if (accessibleName != _field->accessibleName())
        _field->setAccessibleName(accessibleName);
}

void ChatTextInput::insertEmoji(const QString &emoji)
{
    _field->insertAtCaret(emoji);
}

} // namespace vesk
