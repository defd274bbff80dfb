/*
 * Builds the composer and keeps it in step with ChatCubit. Each ChatCubit::changed runs rebuild,
 * which first follows the selected conversation: the field's text is stored in the shared Drafts
 * map under the old channel id, and the new channel's draft is taken out. rebuild then switches
 * between the lock notice and the composer and updates the hint and the reply banner. Typed text
 * reaches ChatCubit::sendMessage, while pasted and dropped files reach
 * AttachmentSender::sendOrReport. An event filter catches drags on the text field so they take the
 * same offerDrag/takeDrop path as drags on the bar.
 */
#include "chat_input_bar.h"

#include "attachment_picker_modal.h"
#include "attachment_sender.h"
#include "audio_input.h"
#include "chat_text_input.h"
#include "composer_icons.h"
#include "composer_reply_banner.h"
#include "dropped_files.h"
#include "features/chat/data/pcm_voice_clip_recorder.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/fx/emoji_effects_picker.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_message_edit.h"
#include "tulvane/tulvane_modal_layer.h"
#include "upload_progress_list.h"
#include "video_input.h"

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

using namespace vesk::tulvane;

namespace {

// Failure prefix handed to AttachmentSender::sendOrReport for every upload this bar starts, pasted
// images and local files alike.
const QString kFileFailure = QStringLiteral("❌ Erro ao enviar arquivo: ");

// Builds the frame shown instead of the composer while isLocked() holds: the icon and text sit
// centred between two stretches, and the stylesheet is keyed on the object name so it styles only
// this frame.
QWidget *makeLockNotice(QWidget *parent)
{
    auto *notice = new QFrame(parent);
    notice->setObjectName(QStringLiteral("composerLock"));
    notice->setStyleSheet(QStringLiteral("QFrame#composerLock { background-color: %1; border: 1px solid %2;"
                                         " border-radius: 18px; }")
                              .arg(colors::panel.name(), colors::border.name()));
    auto *icon = new QLabel(notice);
    icon->setPixmap(ComposerIcons::pixmap(ComposerIcons::Glyph::Lock, colors::amberLight, 18));
    auto *text = new QLabel(QStringLiteral("Apenas administradores podem enviar mensagens aqui."), notice);
    text->setFont(TulvaneFonts::font(13, QFont::Medium));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, colors::mutedText);
    text->setPalette(palette);
    auto *row = new QHBoxLayout(notice);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(10);
    row->addStretch(1);
    row->addWidget(icon);
    row->addWidget(text);
    row->addStretch(1);
    return notice;
}

// Default recorder factory, used when Options::recorder is empty; each call makes a new
// PcmVoiceClipRecorder.
std::unique_ptr<VoiceClipRecorder> microphoneRecorder()
{
    return std::make_unique<PcmVoiceClipRecorder>();
}

} // namespace

ChatInputBar::ChatInputBar(ChatCubit &chat, PreferencesStore &preferences, QWidget *parent)
    : ChatInputBar(chat, preferences, Options {}, parent)
{ }

// Order matters: the lock, composer, uploads and reply banner come from the member initialisers,
// the text and video inputs go into `inner`, and `inner` is handed to AudioInput rather than added
// to a layout here. rebuild() runs last so the first state shown matches the cubit.
ChatInputBar::ChatInputBar(ChatCubit &chat, PreferencesStore &preferences, Options options, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _drafts(options.drafts ? options.drafts : std::make_shared<Drafts>())
    , _lock(makeLockNotice(this))
    , _composer(new QWidget(this))
    , _uploads(new UploadProgressList(chat, _composer))
    , _replyBanner(new ComposerReplyBanner(_composer))
{
    setObjectName(QStringLiteral("chatInputBar"));
    setAcceptDrops(true);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    _textInput = new ChatTextInput(inner);
    _videoInput = new VideoInput(chat, inner);
    row->addWidget(_textInput, 1, Qt::AlignBottom);
    row->addWidget(_videoInput, 0, Qt::AlignBottom);

    // Options is a by-value copy, so filling in the default factory touches only this copy; the
    // factory is then called exactly once.
    if (!options.recorder)
        options.recorder = microphoneRecorder;
    _audioInput
        = new AudioInput(chat, preferences, options.recorder(), std::move(options.timing), inner, _composer);

    auto *column = new QVBoxLayout(_composer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(_uploads);
    column->addWidget(_replyBanner);
    column->addWidget(_audioInput);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 8, 16, 12);
    stack->setSpacing(0);
    stack->addWidget(_lock);
    stack->addWidget(_composer);

    // Keyboard order runs attach, emoji, field, camera, then the audio action button.
    setTabOrder(_textInput->attachButton(), _textInput->emojiButton());
    setTabOrder(_textInput->emojiButton(), _textInput->field());
    setTabOrder(_textInput->field(), _videoInput);
    setTabOrder(_videoInput, _audioInput->actionButton());

    connect(_textInput, &ChatTextInput::sendRequested, this, &ChatInputBar::sendMessage);
    connect(_audioInput, &AudioInput::sendRequested, this, &ChatInputBar::sendMessage);
    connect(_textInput, &ChatTextInput::textChanged, this, &ChatInputBar::onTextChanged);
    connect(_textInput, &ChatTextInput::imagePasted, this, &ChatInputBar::sendPastedImage);
    // Pasted file URLs obey the lock just as drops do, and droppedFiles::of turns them into the
    // paths that get sent.
    connect(_textInput, &ChatTextInput::filesPasted, this, [this](const QList<QUrl> &urls) {
        if (!isLocked())
            sendFiles(droppedFiles::of(urls));
    });
    // The picker's modal layer gives the field its focus back once it finishes; focusFieldAfter
    // ignores a null layer.
    connect(_textInput, &ChatTextInput::attachRequested, this,
            [this] { focusFieldAfter(AttachmentPickerModal::show(this, _chat)); });
    connect(_videoInput, &VideoInput::choicesOpened, this, &ChatInputBar::focusFieldAfter);
    connect(_audioInput, &AudioInput::chooserOpened, this, &ChatInputBar::focusFieldAfter);
    connect(_replyBanner, &ComposerReplyBanner::closeRequested, this, [this] { _chat.clearReplyingTo(); });
    connect(_textInput, &ChatTextInput::emojiRequested, this, &ChatInputBar::openEmojiPicker);
    // Every focus change in the application tells AudioInput whether the field holds focus; this
    // global connection is why the destructor disconnects from qApp.
    connect(qApp, &QApplication::focusChanged, this,
            [this] { _audioInput->setFocused(_textInput->field()->hasFocus()); });
    // Both the field and its viewport are filtered, because a scroll area's drag events reach its
    // viewport while key presses reach the field.
    _textInput->field()->installEventFilter(this);
    _textInput->field()->viewport()->installEventFilter(this);
    // rebuild runs on each state change until letGo cuts this connection.
    connect(&_chat, &ChatCubit::changed, this, &ChatInputBar::rebuild);
    rebuild();
}

ChatInputBar::~ChatInputBar()
{
    // The children go after this body; a recording they end changes the chat state, which must not
    // reach the rebuild of a composer already half gone.
    letGo();
    // Drops the focusChanged connection before the children, the text field among them, are
    // destroyed, so the lambda never reads a deleted field.
    disconnect(qApp, nullptr, this, nullptr);
}

// Locked only when a current channel exists, allows only admins to message, and does not list the
// current user as admin; no channel, or an open channel, means unlocked.
bool ChatInputBar::isLocked() const
{
    const std::optional<ChannelEntity> channel = _chat.state().currentChannel();
    if (!channel || !channel->privacySettings.onlyAdminsCanMessage)
        return false;
    return !channel->isAdmin(_chat.serverClient().userId().value_or(QString()));
}

// Runs at the top of every rebuild and returns at once while the selection is unchanged, so the
// text is saved and swapped only on a real switch.
void ChatInputBar::followConversation()
{
    const ChatState &state = _chat.state();
    if (_conversation == state.selectedChannelId)
        return;
    // The draft is saved under the old id before _conversation moves on.
    keepDraft();
    _conversation = state.selectedChannelId;
    TulvaneMessageEdit *field = _textInput->field();
    // A conversation that is gone shows none of its draft, which waits for it to come back.
    QString draft;
    // take removes the draft from the map, since the open conversation's text lives in the field;
    // keepDraft puts it back when the user leaves.
    if (state.holdsChannel(*_conversation))
        draft = _drafts->take(*_conversation);
    // Setting the text lays the document out anew, even an empty one over an empty field.
    if (draft == field->toPlainText())
        return;
    // The caret goes to the end so typing continues the restored draft.
    field->setPlainText(draft);
    field->moveCursor(QTextCursor::End);
}

// Calling this twice is harmless: after the reset, a second keepDraft finds no conversation and
// returns, so the destructor's call stores nothing again.
void ChatInputBar::letGo()
{
    disconnect(&_chat, nullptr, this, nullptr);
    keepDraft();
    _conversation.reset();
}

void ChatInputBar::keepDraft()
{
    if (!_conversation)
        return;
    // A draft stays with its conversation, never moving into another: one whose conversation is gone
    // (a list that left it out, say) waits there for it to come back.
    const QString draft = _textInput->field()->toPlainText();
    // Whitespace-only text counts as empty and removes any stored draft; for example, "  \n"
    // leaves no entry for the channel.
    if (!draft.trimmed().isEmpty())
        _drafts->insert(*_conversation, draft);
    else
        _drafts->remove(*_conversation);
}

void ChatInputBar::rebuild()
{
    followConversation();
    const ChatState &state = _chat.state();
    // The lock notice and the composer are never shown together.
    const bool locked = isLocked();
    _lock->setVisible(locked);
    _composer->setVisible(!locked);

    const std::optional<ChannelEntity> channel = state.currentChannel();
    // The hint falls back to "conversa" when there is no channel or its name is empty.
    QString name = QStringLiteral("conversa");
    if (channel && !channel->name.isEmpty())
        name = channel->name;
    _textInput->setHint(name, state.isCurrentWorkspacePersonal());

    const std::optional<MessageEntity> &target = state.replyingToMessage;
    // The banner stays hidden while locked, even with a reply target set.
    _replyBanner->setVisible(target.has_value() && !locked);
    if (target)
        _replyBanner->setTarget(*target);
    // Only a new target takes the focus; clearing it leaves the focus where it is, and opening a
    // conversation leaves it where the user put it (the channel list, say).
    // The same target changed (deleted meanwhile, say) is not a new one.
    const bool newTarget = target && (!_replyTarget || _replyTarget->id != target->id);
    // Stored on every rebuild, an empty value included, so clearing message A and then choosing A
    // again counts as a new target and takes the focus.
    _replyTarget = target;
    if (newTarget && !locked)
        focusField();
}

void ChatInputBar::focusField()
{
    _textInput->field()->setFocus(Qt::OtherFocusReason);
}

// Field drags are handled first, for both the field and its viewport; Esc is consumed only while a
// reply is pending and otherwise passes on to the field.
bool ChatInputBar::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == _textInput->field() || watched == _textInput->field()->viewport())
        && filterFieldDrag(event))
        return true;
    // Esc in the field drops the reply being written.
    if (watched == _textInput->field() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && _chat.state().replyingToMessage) {
        _chat.clearReplyingTo();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The refocus runs on a zero-delay timer after finished, so it comes after the layer has restored
// focus elsewhere, and it checks the lock again at that moment.
void ChatInputBar::focusFieldAfter(TulvaneModalLayer *layer)
{
    if (!layer)
        return;
    // Guards both the connection lambda and the timer against the bar being destroyed before the
    // layer finishes.
    QPointer<ChatInputBar> self(this);
    connect(layer, &TulvaneModalLayer::finished, this, [self] {
        // After the layer has given the focus back to where it came from.
        QTimer::singleShot(0, self, [self] {
            if (self && !self->isLocked())
                self->focusField();
        });
    });
}

// AudioInput hears only when trimmed emptiness flips; typing "a" then "ab" gives a single
// setHasText(true).
void ChatInputBar::onTextChanged(const QString &text)
{
    const bool hasText = !text.trimmed().isEmpty();
    if (hasText == _hasText)
        return;
    _hasText = hasText;
    _audioInput->setHasText(hasText);
}

// Sends the trimmed text, so "  hi \n" goes as "hi", and does nothing for whitespace-only input.
// Clearing the field emits textChanged, which resets hasText through onTextChanged.
void ChatInputBar::sendMessage()
{
    TulvaneMessageEdit *field = _textInput->field();
    const QString trimmed = field->toPlainText().trimmed();
    if (trimmed.isEmpty())
        return;
    _chat.sendMessage(trimmed);
    field->clear();
    field->setFocus(Qt::OtherFocusReason);
}

void ChatInputBar::openEmojiPicker()
{
    // The callback holds a QPointer because the picker may hand back an emoji after this bar is
    // gone.
    QPointer<ChatInputBar> self(this);
    EmojiEffectsPicker *picker = EmojiEffectsPicker::show(window(), _chat, [self](const QString &emoji) {
        if (self)
            self->insertEmoji(emoji);
    });
    // The picker's layer hands the focus back to the emoji button when it closes.
    focusFieldAfter(TulvaneModalLayer::enclosing(picker));
}

void ChatInputBar::insertEmoji(const QString &emoji)
{
    _textInput->insertEmoji(emoji);
}

void ChatInputBar::sendPastedImage(const QByteArray &png)
{
    AttachmentUpload upload;
    upload.bytes = png;
    // The name is "photo_" plus the current epoch milliseconds plus ".png", so two pastes in
    // different milliseconds get distinct names.
    upload.fileName = QStringLiteral("photo_") + QString::number(QDateTime::currentMSecsSinceEpoch())
        + QStringLiteral(".png");
    upload.size = png.size();
    upload.type = MessageType::image;
    upload.notice = AttachmentSender::sendingNotice(upload.fileName);
    // The cubit and the window are passed as QPointers, which become null if their objects are
    // destroyed while the send is pending.
    AttachmentSender::sendOrReport(QPointer<ChatCubit>(&_chat), QPointer<QWidget>(window()), upload,
                                   kFileFailure);
}

void ChatInputBar::sendFiles(const QStringList &paths)
{
    // Each path becomes a separate upload built by AttachmentSender::fromLocalFile.
    for (const QString &path : paths)
        AttachmentSender::sendOrReport(QPointer<ChatCubit>(&_chat), QPointer<QWidget>(window()),
                                       AttachmentSender::fromLocalFile(path), kFileFailure);
}

// Refuses and clears the highlight when the bar is locked, when the mime data names no files, or
// when takeAsCopy fails. Otherwise it sets _dragging and repaints, once per drag rather than on
// every DragMove.
bool ChatInputBar::offerDrag(QDropEvent *event)
{
    if (isLocked() || droppedFiles::of(event->mimeData()).isEmpty() || !droppedFiles::takeAsCopy(event)) {
        event->ignore();
        endDrag();
        return false;
    }
    if (!_dragging) {
        _dragging = true;
        update();
    }
    return true;
}

void ChatInputBar::endDrag()
{
    if (!_dragging)
        return;
    _dragging = false;
    update();
}

bool ChatInputBar::takeDrop(QDropEvent *event)
{
    // The highlight is cleared first, whatever happens next.
    endDrag();
    const QStringList files = droppedFiles::of(event->mimeData());
    // The same checks as offerDrag, made again at drop time because the lock can change during the
    // drag.
    if (isLocked() || files.isEmpty() || !droppedFiles::takeAsCopy(event)) {
        event->ignore();
        return false;
    }
    sendFiles(files);
    return true;
}

// Drags naming local files are always consumed, even when offerDrag refuses them, so the field
// never inserts them as text; other drags fall through to the field. DragLeave ends the highlight
// but still reaches the field.
bool ChatInputBar::filterFieldDrag(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (!droppedFiles::namesLocalFiles(static_cast<QDropEvent *>(event)->mimeData()))
            return false;
        offerDrag(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::Drop:
        if (!droppedFiles::namesLocalFiles(static_cast<QDropEvent *>(event)->mimeData()))
            return false;
        takeDrop(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::DragLeave:
        endDrag();
        return false;
    default:
        return false;
    }
}

void ChatInputBar::dragEnterEvent(QDragEnterEvent *event)
{
    offerDrag(event);
}

void ChatInputBar::dragMoveEvent(QDragMoveEvent *event)
{
    offerDrag(event);
}

// The highlight goes off before the base handler runs.
void ChatInputBar::dragLeaveEvent(QDragLeaveEvent *event)
{
    endDrag();
    QWidget::dragLeaveEvent(event);
}

void ChatInputBar::dropEvent(QDropEvent *event)
{
    takeDrop(event);
}

// Paints only the drop highlight: a 12%-alpha accent wash with a 2px dashed accent border, inset
// 4px horizontally and 2px vertically, with 20px corners.
void ChatInputBar::paintEvent(QPaintEvent *)
{
    if (!_dragging)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = colors::accent;
    wash.setAlphaF(0.12);
    painter.setBrush(wash);
    painter.setPen(QPen(colors::accent, 2, Qt::DashLine));
    painter.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 20, 20);
}

} // namespace vesk
