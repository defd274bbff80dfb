#pragma once

#include "bubble_delegate.h"
#include "bubble_layout.h"
#include "features/chat/domain/message_entity.h"
#include "timeline_services.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QTimer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class ChatCubit;
class HttpCancelToken;
class HoverActionBar;
class InlineVideoController;
class MessageListView;
class PlayingPictures;
class VoicePlaybackController;
enum class WaveformSeekPhase;

// The actions of a list's rows: what a click, right click, long press or swipe does, the hover bar,
// text selection, voice clips, videos, pictures and the minutes card's ticks. The rows themselves stay
// painted; this places the few live widgets over the row that needs them.
class MessageRowController : public QObject
{
    Q_OBJECT
public:
    MessageRowController(ChatCubit &cubit, MessageListView &view, TimelineServices services,
                         std::function<void(const QString &messageId)> onReplyTap, QObject *parent = nullptr);
    ~MessageRowController() override;

    HoverActionBar *hoverBar() const { return _hoverBar; }
    VoicePlaybackController *voice() const { return _voice; }
    InlineVideoController *video() const { return _video; }
    // The message under the hover bar; empty when it is hidden.
    const QString &hoveredMessageId() const { return _hoverId; }
    // The pointer left the bar's row and the bar hides once the delay runs out, unless it comes back.
    bool isHoverHidePending() const { return _hoverHide.isActive(); }

    // Opens a message's address by the file button's rules; a download shows on the file card of
    // `cardId` when one is named.
    void openUrl(const QString &url, const QString &cardId = {});
    // The conversation changed: stop playback and drop row state.
    void conversationChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class ImageState { waiting, loading, loaded, failed };
    // A picture row's state and size; its pixels are in _pictures while they were drawn lately.
    struct Image
    {
        ImageState state = ImageState::waiting;
        QSize size;
        // Its pixels went from _pictures and are asked again; the row keeps its size meanwhile.
        bool reloading = false;
        // It moves, and plays while its row is in view.
        bool animated = false;
    };

    void decorateInput(BubbleRowInput &input);
    void decoratePaint(RowPaintState &state, const MessageEntity &message);
    void requestImage(const QString &messageId, const QString &url);
    // The row's pixels, asked again when they went from _pictures; null until they are back.
    QImage pictureOf(const MessageEntity &message);
    // Gives the picture rows shown, and those within a view's height above and below, their pixels back
    // before they are drawn.
    void decodeAhead();
    // Plays the animated pictures of the rows in view while the list is shown, and lets the others go.
    void animateShown();
    // Gives one row its pixels back, from the image cache when it holds them, else by asking again; a row
    // not shown only while the pictures held around the view (`spentKiB`) leave room in the budget. The
    // cost of the row's pixels now held.
    int pictureBack(int row, bool shown, int spentKiB);
    // The row at a content position, or the first or last row when it lies above or below them all.
    int rowNear(int contentY) const;
    void clicked(int row, RowHit hit, const QPoint &globalPos);
    void pressed(int row, RowHit hit, const QPoint &viewportPos);
    void seekTo(int row, const QPoint &viewportPos);
    void seekDrag(int row, const QPoint &viewportPos, WaveformSeekPhase phase);
    void showContextMenu(int row, const QPoint &globalPos);
    // The menu the Menu key opens: "Reagir" leads it, its first entry is chosen, and the reaction strip
    // it opens takes the keyboard.
    void showKeyboardMenu(int row, const QPoint &globalPos);
    void showQuickReactions(const QString &messageId, const QPoint &globalPos, bool byKeyboard = false);
    void showEffectsMenu(const QPoint &globalPos);
    void hovered(int row);
    void placeHoverBar();
    // Hides the bar at once and forgets its message.
    void dropHover();
    void scheduleHoverHide();
    void viewportChanged();
    std::optional<MessageEntity> messageById(const QString &id) const;
    QDateTime now() const;
    QCoro::Task<void> downloadAndOpen(QString url, QString cardId);
    // The file card's download goes on with these bytes; its row is drawn again when its text changes.
    void downloadMoved(const QString &cardId, const HttpCancelToken *token, qint64 received, qint64 total);
    // Stops the card's download: it shows its download button again and keeps no file.
    void cancelDownload(const QString &cardId);
    // A failure told in the window's snackbars.
    void notice(const QString &text);
    bool handToSystem(const QUrl &url) const;

    ChatCubit &_cubit;
    MessageListView &_view;
    TimelineServices _services;
    std::function<void(const QString &)> _onReplyTap;
    VoicePlaybackController *_voice;
    InlineVideoController *_video;
    HoverActionBar *_hoverBar;
    PlayingPictures *_playing;
    QTimer _hoverHide;
    QString _hoverId;
    QHash<QString, Image> _images;
    // The decoded pictures of the rows, the least recently drawn going first beyond the budget: a long
    // conversation full of pictures holds only what was drawn lately (the image cache keeps the rest
    // to the client's own bound).
    QCache<QString, QImage> _pictures;
    QHash<QString, QSet<int>> _checkedActionItems;
    // The file cards' downloads under way (with the token that stops each) or failed.
    struct FileDownload
    {
        FileDownloadState state;
        QPointer<HttpCancelToken> cancel;
    };
    QHash<QString, FileDownload> _downloads;
    // The voice clip whose waveform is being dragged, and the one under the pointer.
    QString _seekingId;
    QString _waveformHoverId;
};

} // namespace vesk
