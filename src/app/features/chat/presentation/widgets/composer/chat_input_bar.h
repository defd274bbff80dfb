#pragma once

#include "features/chat/domain/message_entity.h"
#include "voice_clip_controller.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QDropEvent;
class QLabel;

namespace vesk {

class AudioInput;
class ChatCubit;
class ChatTextInput;
class ComposerReplyBanner;
class PreferencesStore;
class UploadProgressList;
class VideoInput;
class VoiceClipRecorder;
namespace tulvane {
class TulvaneModalLayer;
}

// The composer at the foot of a channel: the reply banner, the uploads still running, and the frame
// with "+", emoji, the text field, the camera and the send or microphone button (or the recording
// bar). In a channel where only administrators write, and the user is none, only a lock notice.
// Local files dropped anywhere on it (the field included) or pasted into the field, and an image pasted
// into the field, are sent like picked ones; the field never takes a file list as text.
class ChatInputBar : public QWidget
{
    Q_OBJECT

public:
    // What was written in each conversation and not sent, by channel id.
    using Drafts = QHash<QString, QString>;

    struct Options
    {
        // The voice-clip recorder; the microphone through FFmpeg when unset.
        std::function<std::unique_ptr<VoiceClipRecorder>()> recorder;
        VoiceClipController::Timing timing;
        // Drafts that outlive this composer (the next one made finds them); its own when unset.
        std::shared_ptr<Drafts> drafts;
    };

    ChatInputBar(ChatCubit &chat, PreferencesStore &preferences, QWidget *parent = nullptr);
    ChatInputBar(ChatCubit &chat, PreferencesStore &preferences, Options options, QWidget *parent = nullptr);
    ~ChatInputBar() override;

    bool isLocked() const;
    // Stops following the conversation and leaves the field's text as its draft for the next composer:
    // a composer goes with the Chat tab and with the conversation view.
    void letGo();
    bool hasText() const { return _hasText; }
    ChatTextInput *textInput() const { return _textInput; }
    AudioInput *audioInput() const { return _audioInput; }
    VideoInput *videoInput() const { return _videoInput; }
    ComposerReplyBanner *replyBanner() const { return _replyBanner; }
    UploadProgressList *uploadList() const { return _uploads; }
    QWidget *lockNotice() const { return _lock; }
    bool isDragHighlighted() const { return _dragging; }

    // The send action of the field's Enter and the send button.
    void sendMessage();
    // Opens the emoji and effects picker; a chosen emoji goes in at the caret.
    void openEmojiPicker();
    // What the emoji picker hands back.
    void insertEmoji(const QString &emoji);

    // A drag of files over the composer or a place that hands its drops on to it: taken as a copy and
    // shown while it lasts, unless the composer is locked or the drag names no file. Whether it was.
    bool offerDrag(QDropEvent *event);
    void endDrag();
    // The drop of such a drag: its files are sent. Whether it was taken.
    bool takeDrop(QDropEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    // The text written in the conversation left is kept for it, and that of the one opened comes back.
    void followConversation();
    // The field's text becomes the open conversation's draft (none when empty or the channel is gone).
    void keepDraft();
    void onTextChanged(const QString &text);
    void sendPastedImage(const QByteArray &png);
    void sendFiles(const QStringList &paths);
    // Drags and drops of files on the field, which would take them as text.
    bool filterFieldDrag(QEvent *event);
    void focusFieldAfter(tulvane::TulvaneModalLayer *layer);
    void focusField();

    ChatCubit &_chat;
    // The drafts of the conversations other than the one written in now.
    std::shared_ptr<Drafts> _drafts;
    QWidget *_lock;
    QWidget *_composer;
    UploadProgressList *_uploads;
    ComposerReplyBanner *_replyBanner;
    ChatTextInput *_textInput;
    VideoInput *_videoInput;
    AudioInput *_audioInput;
    bool _hasText = false;
    bool _dragging = false;
    std::optional<MessageEntity> _replyTarget;
    // The conversation the field's text is written for.
    std::optional<QString> _conversation;
};

} // namespace vesk
