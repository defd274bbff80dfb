/*
 * Connects the message list view to the chat cubit and the media services: through decorators set
 * on the view it fills each row's layout input and paint state, and it answers the view's signals
 * for clicks, presses, waveform seeks, menus, long presses, swipes and hover, placing a hover
 * action bar beside the hovered bubble. Pictures are asked for through a loadImage hook, their
 * state is kept per message in _images, and decoded copies go into the cost-bounded _pictures
 * cache, filled near the viewport by decodeAhead. Animated pictures play through PlayingPictures
 * only while their box is on screen. File downloads run as coroutines whose state and cancel
 * tokens are kept by card id in _downloads, and conversationChanged stops playback and clears this
 * per-message state.
 */
#include "message_row_controller.h"

#include "core/disk_full.h"
#include "core/log.h"
#include "core/services/audio_transcription_service.h"
#include "core/services/authenticated_media.h"
#include "core/services/http_download.h"
#include "effects_menu.h"
#include "features/chat/domain/message_entity.h"
#include "features/chat/domain/resolve_display_name.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "hover_action_bar.h"
#include "image_full_view.h"
#include "inline_video_controller.h"
#include "media_links.h"
#include "meeting_minutes.h"
#include "message_context_menu.h"
#include "message_filter_model.h"
#include "message_list_view.h"
#include "picture_animation.h"
#include "playing_pictures.h"
#include "quick_reaction_picker.h"
#include "timeline_fonts.h"
#include "timeline_texts.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_message_colors.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_written_lines.h"
#include "voice_playback_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QTextLayout>
#include <QToolButton>
#include <memory>

namespace vesk {

namespace {

// The rows' decoded pictures up to 12 MiB (a cost in KiB): a few screenfuls of the largest ones.
constexpr int kRowPicturesKiB = 12 * 1024;
// What the rows drawn and about to be drawn may hold, so that the ones decoded ahead never push out
// the ones on screen.
constexpr int kAheadPicturesKiB = kRowPicturesKiB * 3 / 4;
// The largest a row's picture is drawn.
constexpr QSize kPictureBounds(412, 260);

int pictureCostKiB(const QImage &picture)
{
    // The + 1 makes even a tiny picture cost 1 KiB. Example: 412 × 260 at 4 bytes a pixel is
    // 428,480 bytes, 418 KiB, cost 419.
    return int(picture.sizeInBytes() / 1024) + 1;
}

VoicePlaybackController::Clip clipOf(const MessageEntity &m)
{
    // The clip's length in milliseconds comes from BubbleLayout::clipSeconds, the same length the
    // bubble shows.
    return {m.id, m.attachmentUrl.value_or(QString()), m.isMine, BubbleLayout::clipSeconds(m) * 1000};
}

VoicePlaybackController::Clip recordingOf(const MessageEntity &m)
{
    // Example: a 90 s recording gives a 90,000 ms clip.
    const qint64 seconds = m.audioDuration ? m.audioDuration->count() : 0;
    // A recording of unknown length is never cut by the smoothing ticker.
    return {m.id, m.attachmentUrl.value_or(QString()), false,
            seconds > 0 ? seconds * 1000 : 24 * 3600 * 1000};
}

// Names used inside coroutines, where QStringLiteral is not safe with g++ 12.
QString downloadPrefix()
{
    return QStringLiteral("download");
}

} // namespace

// A voice controller handed in through the services is used as given; only without one is a new
// one made as this object's child. _pictures starts with its cost limit of 12 MiB in KiB.
MessageRowController::MessageRowController(ChatCubit &cubit, MessageListView &view, TimelineServices services,
                                           std::function<void(const QString &)> onReplyTap, QObject *parent)
    : QObject(parent)
    , _cubit(cubit)
    , _view(view)
    , _services(std::move(services))
    , _onReplyTap(std::move(onReplyTap))
    , _voice(_services.voice
                 ? _services.voice
                 : new VoicePlaybackController(_services.media, _services.chatServer, _services.player, this))
    , _video(new InlineVideoController(_services.media, this))
    , _hoverBar(new HoverActionBar(view.viewport()))
    , _playing(new PlayingPictures([this](const QString &id) { _view.repaintRow(id); }, this))
    , _pictures(kRowPicturesKiB)
{
    // A hidden list (its window hidden or minimised) plays nothing.
    _view.viewport()->installEventFilter(this);
    // From here the view's measuring and painting read this controller's state: transcripts,
    // picture states, playback and downloads.
    _view.setInputDecorator([this](BubbleRowInput &input) { decorateInput(input); });
    _view.setPaintDecorator(
        [this](RowPaintState &state, const MessageEntity &m) { decoratePaint(state, m); });
    if (_services.hooks.paintAvatar)
        _view.bubbleDelegate()->setAvatarPainter(_services.hooks.paintAvatar);
    if (_services.hooks.watchAvatars)
        _services.hooks.watchAvatars(this, [this](const TimelineHooks::AvatarConcerns &concerns) {
            // Avatar changes repaint only the rows in view that the concerns pick, without a new
            // layout.
            _view.repaintRowsShown(concerns);
        });
    connect(_voice, &VoicePlaybackController::clipChanged, this,
            [this](const QString &id) { _view.repaintRow(id); });
    const auto notice = [this](const QString &text) {
        tulvane::TulvaneOverlay::of(&_view).showSnackbar(
            tulvane::TulvaneNotice(text, tulvane::TulvaneNotice::Kind::Failure, 4000));
    };
    connect(_voice, &VoicePlaybackController::loadFailed, this,
            [notice] { notice(QStringLiteral("⚠️ Não foi possível carregar o áudio.")); });
    connect(_voice, &VoicePlaybackController::playFailed, this,
            [notice] { notice(QStringLiteral("⚠️ Não foi possível tocar o áudio.")); });
    connect(_video, &InlineVideoController::tileChanged, this,
            [this](const QString &id) { _view.repaintRow(id); });
    connect(&_view, &MessageListView::rowClicked, this, &MessageRowController::clicked);
    connect(&_view, &MessageListView::rowPressed, this, &MessageRowController::pressed);
    connect(&_view, &MessageListView::contextMenuRequested, this, &MessageRowController::showContextMenu);
    connect(&_view, &MessageListView::keyboardMenuRequested, this, &MessageRowController::showKeyboardMenu);
    // The selection menu deletes itself on close, so each right click on a selection makes a fresh
    // one.
    connect(&_view, &MessageListView::selectionMenuRequested, this, [this](const QPoint &globalPos) {
        QMenu *menu = MessageContextMenu::selectionMenu(&_view, _view.selectedText(),
                                                        [this] { _view.selectAllText(); });
        menu->setAttribute(Qt::WA_DeleteOnClose);
        tulvane::popupInsideWindow(menu, globalPos, &_view);
    });
    connect(&_view, &MessageListView::longPressed, this, [this](int row, const QPoint &globalPos) {
        showQuickReactions(_view.messages()->message(row).id, globalPos);
    });
    connect(&_view, &MessageListView::swipeCompleted, this,
            [this](int row) { _cubit.setReplyingTo(_view.messages()->message(row)); });
    connect(&_view, &MessageListView::hoveredRowChanged, this, &MessageRowController::hovered);
    connect(&_view, &MessageListView::waveformSeek, this, &MessageRowController::seekDrag);
    connect(&_view, &MessageListView::waveformHovered, this, [this](int row) {
        // exchange keeps the old id so both the row left and the row entered repaint;
        // decoratePaint reads _waveformHoverId for the knob.
        const QString previous
            = std::exchange(_waveformHoverId, row < 0 ? QString() : _view.messages()->message(row).id);
        _view.repaintRow(previous);
        _view.repaintRow(_waveformHoverId);
    });
    connect(&_view, &MessageListView::viewportRowsChanged, this, &MessageRowController::viewportChanged);

    _hoverHide.setSingleShot(true);
    // The 140 ms give the pointer time to cross from the row to the bar, whose pointerEntered
    // stops the timer before it fires.
    _hoverHide.setInterval(140);
    connect(&_hoverHide, &QTimer::timeout, this, &MessageRowController::dropHover);
    connect(_hoverBar, &HoverActionBar::pointerEntered, &_hoverHide, &QTimer::stop);
    connect(_hoverBar, &HoverActionBar::pointerLeft, this, [this] {
        // Back from the bar onto its own row: the list saw no row change, so nothing else would keep it.
        if (!_hoverId.isEmpty() && _view.rowUnderPointer() == _view.messages()->rowOf(_hoverId))
            return;
        scheduleHoverHide();
    });
    connect(_hoverBar, &HoverActionBar::react, this,
            [this](const QPoint &globalPos) { showQuickReactions(_hoverId, globalPos); });
    connect(_hoverBar, &HoverActionBar::reply, this, [this] {
        if (const auto m = messageById(_hoverId))
            _cubit.setReplyingTo(*m);
    });
    connect(_hoverBar, &HoverActionBar::forward, this, [this] {
        const auto m = messageById(_hoverId);
        if (m && _services.hooks.forwardMessage)
            _services.hooks.forwardMessage(&_view, *m);
    });
    connect(_hoverBar, &HoverActionBar::nudge, this, [this] { _cubit.nudgeScreen(); });
    connect(_hoverBar, &HoverActionBar::effectsMenu, this, &MessageRowController::showEffectsMenu);
    connect(_hoverBar, &HoverActionBar::more, this, [this](const QPoint &globalPos) {
        const int row = _view.messages()->rowOf(_hoverId);
        if (row >= 0)
            showContextMenu(row, globalPos);
    });
    // Without a forward hook the bar still shows its Forward button, only disabled.
    if (!_services.hooks.forwardMessage)
        _hoverBar->button(QStringLiteral("Encaminhar"))->setEnabled(false);
}

MessageRowController::~MessageRowController() = default;

QDateTime MessageRowController::now() const
{
    // A clock from the services replaces the system time when given, for the context menu's time
    // checks.
    return _services.clock ? _services.clock() : QDateTime::currentDateTime();
}

// A copy by value, so it stays valid after the model changes; nullopt for an empty id or a message
// no longer in the model.
std::optional<MessageEntity> MessageRowController::messageById(const QString &id) const
{
    if (id.isEmpty())
        return std::nullopt;
    const int row = _view.messages()->rowOf(id);
    if (row < 0)
        return std::nullopt;
    return _view.messages()->message(row);
}

// Late picture answers for the old conversation find no entry in _images after this and are
// dropped.
void MessageRowController::conversationChanged()
{
    _voice->stop();
    _video->stop();
    _view.clearTextSelection();
    dropHover();
    _playing->keepOnly({});
    _images.clear();
    _pictures.clear();
    _checkedActionItems.clear();
}

// The sender's name is resolved only for others' messages that show a header; a voice clip's own
// transcript wins over one read from the transcription cache.
void MessageRowController::decorateInput(BubbleRowInput &input)
{
    const MessageEntity &m = *input.message;
    const ChatState &state = _cubit.state();
    if (!m.isMine && input.showSenderHeader)
        input.senderDisplayName = resolveDisplayName(m.senderName, state.members);
    const std::optional<ChannelEntity> channel = state.currentChannel();
    input.directMessage = channel && channel->type == ChannelType::directMessage;
    input.searchQuery = state.searchQuery;
    if (m.type == MessageType::audioPtt) {
        input.transcript = m.audioTranscript;
        if (!input.transcript && m.attachmentUrl && _services.transcription) {
            // Also reads what an earlier run stored, so a kept transcript shows with its message.
            if (const auto cached = _services.transcription->getCachedTranscript(*m.attachmentUrl);
                cached && !cached->transcript.isEmpty())
                input.transcript = cached->transcript;
        }
    }
    if (m.type == MessageType::image && m.attachmentUrl) {
        // Measuring a row asks nothing: a long conversation opened fetches only the pictures of the
        // rows that come near the view (decodeAhead), not every one it measures.
        const Image image = _images.value(m.id);
        // Loaded and failed pass through; any other state counts as waiting, so the row is
        // measured with the waiting look until the picture arrives.
        input.image = image.state == ImageState::loaded ? BubbleRowInput::Media::loaded
            : image.state == ImageState::failed         ? BubbleRowInput::Media::failed
                                                        : BubbleRowInput::Media::waiting;
        input.imageSize = image.size;
    }
}

// The knob goes by priority: dragging while seeking this clip, then hovering, then rest while
// playing; otherwise it stays as the state came. An animated picture's current frame comes before
// the still picture.
void MessageRowController::decoratePaint(RowPaintState &state, const MessageEntity &m)
{
    if (m.type == MessageType::audioPtt) {
        state.playing = _voice->isPlaying(m.id);
        state.positionMs = _voice->position(m.id);
        state.speed = _voice->speed(m.id);
        if (_seekingId == m.id)
            state.knob = AudioWaveform::Knob::dragging;
        else if (_waveformHoverId == m.id)
            state.knob = AudioWaveform::Knob::hovering;
        else if (state.playing)
            state.knob = AudioWaveform::Knob::rest;
    } else if (m.type == MessageType::image) {
        state.image = _playing->frame(m.id);
        if (state.image.isNull())
            state.image = pictureOf(m);
        state.imageFailed = _images.value(m.id).state == ImageState::failed;
    } else if (m.type == MessageType::file) {
        state.download = _downloads.value(m.id).state;
    } else if (m.type == MessageType::video) {
        state.videoLoading = _video->isLoading(m.id);
        state.videoFailed = _video->hasFailed(m.id);
        state.videoFrame = _video->frame(m.id);
    } else if (m.type == MessageType::meetingMinutes) {
        state.checkedActionItems = _checkedActionItems.value(m.id);
        state.minutesPlaying = _voice->isPlaying(m.id);
    }
}

// Without a loadImage hook nothing is asked and the state stays as it was. A loaded picture asked
// again keeps its loaded state and is only marked reloading, so its row keeps its size meanwhile.
void MessageRowController::requestImage(const QString &messageId, const QString &url)
{
    if (!_services.hooks.loadImage)
        return;
    Image &requested = _images[messageId];
    if (requested.state == ImageState::loaded)
        requested.reloading = true;
    else
        requested.state = ImageState::loading;
    // Asked after the current layout: the answer may come at once from the cache.
    QTimer::singleShot(0, this, [this, messageId, url] {
        const QPointer<MessageRowController> self(this);
        _services.hooks.loadImage(
            url, kPictureBounds, this, [self, messageId, url](std::optional<QImage> image) {
                // self guards against the controller being gone; the contains check drops answers
                // whose entry was cleared, as by conversationChanged.
                if (!self || !self->_images.contains(messageId))
                    return;
                Image &entry = self->_images[messageId];
                const bool reloaded = entry.reloading;
                entry.reloading = false;
                if (image && !image->isNull()) {
                    entry.state = ImageState::loaded;
                    // The size is in logical pixels: 824 × 520 at a device pixel ratio of 2 gives
                    // 412 × 260; a ratio below 1 counts as 1.
                    entry.size = image->size() / std::max<qreal>(1.0, image->devicePixelRatio());
                    if (!reloaded && self->_services.hooks.heldBytes)
                        entry.animated = PictureAnimation::isPlayable(self->_services.hooks.heldBytes(url));
                    self->_pictures.insert(messageId, new QImage(*image), pictureCostKiB(*image));
                } else {
                    entry.state = ImageState::failed;
                }
                const bool animated = entry.animated;
                // A reload that succeeds keeps the row's height and only repaints; a first load or
                // a failure changes the media state, so the row is measured again.
                if (reloaded && entry.state == ImageState::loaded)
                    self->_view.repaintRow(messageId);
                else
                    self->_view.invalidateRow(messageId);
                if (animated)
                    self->animateShown();
            });
    });
}

// A picture pushed out of _pictures while its entry is still loaded is asked for again, unless a
// reload is already on its way; the row draws nothing until then.
QImage MessageRowController::pictureOf(const MessageEntity &message)
{
    if (const QImage *picture = _pictures.object(message.id))
        return *picture;
    const Image image = _images.value(message.id);
    if (image.state == ImageState::loaded && !image.reloading && message.attachmentUrl)
        requestImage(message.id, *message.attachmentUrl);
    return {};
}

// The rows shown come first, then a view's height above the top and a view's height below the
// bottom, alternating outwards. spentKiB adds up what each row's picture costs, so decoding ahead
// stops near 9,216 KiB (3/4 of 12,288) and never pushes shown pictures out of the cache.
void MessageRowController::decodeAhead()
{
    // The view's row table lags a removal by one turn of the event loop; the model's rows are the truth.
    const int lastRow = std::min(_view.rowCount(), _view.messages()->rowCount()) - 1;
    if (lastRow < 0)
        return;
    const int top = _view.scrollValue();
    const int height = _view.viewport()->height();
    const int firstShown = std::min(rowNear(top), lastRow);
    const int lastShown = std::min(rowNear(top + height), lastRow);
    const int first = std::min(rowNear(top - height), lastRow);
    const int last = std::min(rowNear(top + 2 * height), lastRow);
    // The rows shown first, then outwards, the nearest first.
    int spentKiB = 0;
    for (int row = firstShown; row <= lastShown; ++row)
        spentKiB += pictureBack(row, true, spentKiB);
    for (int above = firstShown - 1, below = lastShown + 1; above >= first || below <= last;
         --above, ++below) {
        if (above >= first)
            spentKiB += pictureBack(above, false, spentKiB);
        if (below <= last)
            spentKiB += pictureBack(below, false, spentKiB);
    }
}

// A hidden viewport leaves the list empty, so keepOnly stops every animation. Only pictures marked
// animated whose media box meets the viewport play, and new ones start only while PlayingPictures
// is not full.
void MessageRowController::animateShown()
{
    QStringList shown;
    const int lastRow = std::min(_view.rowCount(), _view.messages()->rowCount()) - 1;
    if (_view.viewport()->isVisible() && lastRow >= 0) {
        const int top = _view.scrollValue();
        const int bottom = top + _view.viewport()->height();
        for (int row = std::min(rowNear(top), lastRow); row <= std::min(rowNear(bottom), lastRow); ++row) {
            const MessageEntity &m = _view.messages()->message(row);
            if (!_images.value(m.id).animated || !m.attachmentUrl)
                continue;
            const QRect box = _view.layoutFor(row).media;
            if (QRect(_view.toViewport(row, box.topLeft()), box.size()).intersects(_view.viewport()->rect()))
                shown << m.id;
        }
    }
    _playing->keepOnly(shown);
    for (const QString &id : std::as_const(shown)) {
        const MessageEntity m = _view.messages()->message(_view.messages()->rowOf(id));
        if (!_playing->isPlaying(id) && !_playing->isFull())
            _playing->play(id, _services.hooks.heldBytes(*m.attachmentUrl), _images.value(id).size);
    }
}

bool MessageRowController::eventFilter(QObject *watched, QEvent *event)
{
    // Both hiding and showing run animateShown after the event, which stops or restarts the
    // animations.
    if (watched == _view.viewport() && (event->type() == QEvent::Hide || event->type() == QEvent::Show))
        // After the event: a list shown lays its rows out first.
        QTimer::singleShot(0, this, &MessageRowController::animateShown);
    return QObject::eventFilter(watched, event);
}

// Returns what the row's picture costs in KiB, counting pictures already cached, so the budget
// reflects what is held. Unknown or waiting pictures are asked for now and cost nothing yet.
int MessageRowController::pictureBack(int row, bool shown, int spentKiB)
{
    const MessageEntity &m = _view.messages()->message(row);
    if (m.type != MessageType::image || !m.attachmentUrl)
        return 0;
    const auto image = _images.constFind(m.id);
    if (image == _images.cend() || image->state == ImageState::waiting) {
        // Measured while far away: asked now that its row comes near.
        requestImage(m.id, *m.attachmentUrl);
        return 0;
    }
    if (image->state != ImageState::loaded)
        return 0;
    if (const QImage *kept = _pictures.object(m.id))
        return pictureCostKiB(*kept);
    // Rows off screen are skipped once the budget for decoding ahead is spent; shown rows always
    // decode.
    if (!shown && spentKiB >= kAheadPicturesKiB)
        return 0;
    const QImage held
        = _services.hooks.heldImage ? _services.hooks.heldImage(*m.attachmentUrl, kPictureBounds) : QImage();
    if (held.isNull()) {
        // Gone from the image cache too: asked for now, a screen ahead.
        if (!image->reloading)
            requestImage(m.id, *m.attachmentUrl);
        return 0;
    }
    _pictures.insert(m.id, new QImage(held), pictureCostKiB(held));
    // A shown row was drawn without its picture, so it repaints now that the picture is held.
    if (shown)
        _view.repaintRow(m.id);
    return pictureCostKiB(held);
}

int MessageRowController::rowNear(int contentY) const
{
    // A y above the content gives row 0 and any other y without a row gives the last one, so the
    // ranges in decodeAhead and animateShown stay within the table.
    const int row = _view.rowAt(contentY);
    if (row >= 0)
        return row;
    return contentY < _view.rowTop(0) ? 0 : _view.rowCount() - 1;
}

// Ticks on meeting action items are kept only in this controller, by message id, and cleared when
// the conversation changes.
void MessageRowController::clicked(int row, RowHit hit, const QPoint &globalPos)
{
    const MessageEntity m = _view.messages()->message(row);
    using Part = RowHit::Part;
    switch (hit.part) {
    case Part::quote:
        if (m.replyToId && _onReplyTap)
            _onReplyTap(*m.replyToId);
        break;
    case Part::chip: {
        const RowLayout &layout = _view.layoutFor(row);
        // The chip index is checked against the layout's emoji list, as a layout can change
        // between press and release.
        if (hit.index >= 0 && hit.index < layout.chipEmojis.size())
            _cubit.addReaction(m.id, layout.chipEmojis.at(hit.index));
        break;
    }
    case Part::play:
        _voice->toggle(clipOf(m));
        break;
    case Part::speed:
        _voice->cycleSpeed(m.id);
        break;
    case Part::transcribe:
        _cubit.transcribeAudioMessage(m.id);
        break;
    case Part::transcriptCopy: {
        const RowLayout &layout = _view.layoutFor(row);
        if (!layout.transcript.isEmpty())
            QApplication::clipboard()->setText(tulvane::writtenLines(layout.transcript.layout->text()));
        break;
    }
    case Part::actionItem: {
        QSet<int> &ticks = _checkedActionItems[m.id];
        if (ticks.contains(hit.index))
            ticks.remove(hit.index);
        else
            ticks.insert(hit.index);
        _view.repaintRow(m.id);
        break;
    }
    case Part::minutesPlay:
        _voice->toggle(recordingOf(m));
        break;
    case Part::minutesCopy:
        if (m.meetingMinutes) {
            QApplication::clipboard()->setText(MeetingMinutes::markdown(m.meetingMinutes));
            tulvane::TulvaneOverlay::of(&_view).showSnackbar(tulvane::TulvaneNotice(
                QStringLiteral("📋 Ata copiada para a área de transferência!"),
                tulvane::TulvaneNotice::Kind::Info, 2000, tulvane::colors::accentDeep));
        }
        break;
    case Part::download:
        // A click on a running download cancels it; only a file message passes its id as a card
        // id, so only file cards show progress.
        if (_downloads.value(m.id).state.phase == FileDownloadState::Phase::running)
            cancelDownload(m.id);
        else if (m.attachmentUrl)
            openUrl(*m.attachmentUrl, m.type == MessageType::file ? m.id : QString());
        break;
    case Part::image: {
        if (!m.attachmentUrl)
            break;
        const Image image = _images.value(m.id);
        // A picture that cannot be shown here opens as the file it is.
        if (image.state == ImageState::failed) {
            openUrl(*m.attachmentUrl);
            break;
        }
        // A picture not yet decoded opens nothing; pictureOf has already asked for it when its
        // entry was loaded.
        const QImage picture = pictureOf(m);
        if (picture.isNull())
            break;
        QByteArray moving;
        if (image.animated)
            moving = _services.hooks.heldBytes(*m.attachmentUrl);
        ImageFullView::show(&_view, picture, *m.attachmentUrl, _services.hooks.loadImage, moving);
        break;
    }
    case Part::video:
        if (m.attachmentUrl)
            _video->start(m.id, *m.attachmentUrl);
        break;
    default:
        break;
    }
    Q_UNUSED(globalPos);
}

// x is taken from the waveform's left edge within the row and turned into a fraction of the
// waveform's width.
void MessageRowController::seekTo(int row, const QPoint &viewportPos)
{
    const RowLayout &layout = _view.layoutFor(row);
    const QPoint inRow = viewportPos - _view.toViewport(row, QPoint(0, 0));
    _voice->seek(clipOf(_view.messages()->message(row)),
                 AudioWaveform::fractionAt(inRow.x() - layout.waveform.left(), layout.waveform.width()));
}

// The start marks the clip as being seeked, so the knob draws as dragging and the voice controller
// is told; every phase seeks, and the release clears both.
void MessageRowController::seekDrag(int row, const QPoint &viewportPos, WaveformSeekPhase phase)
{
    const QString id = _view.messages()->message(row).id;
    if (phase == WaveformSeekPhase::start) {
        _seekingId = id;
        _voice->setSeeking(true);
    }
    seekTo(row, viewportPos);
    if (phase == WaveformSeekPhase::end) {
        _seekingId.clear();
        _voice->setSeeking(false);
    }
    _view.repaintRow(id);
}

void MessageRowController::pressed(int row, RowHit hit, const QPoint &viewportPos)
{
    // A press on a waveform seeks at once, before any drag begins.
    if (hit.part == RowHit::Part::waveform)
        seekTo(row, viewportPos);
}

void MessageRowController::showContextMenu(int row, const QPoint &globalPos)
{
    const MessageEntity m = _view.messages()->message(row);
    MessageContextMenu::Options options;
    options.now = [this] { return now(); };
    options.forward = _services.hooks.forwardMessage;
    MessageContextMenu::show(&_view, _cubit, m, globalPos, options);
}

// The keyboard's menu adds a react entry whose picker takes the keyboard, and its first action is
// made active so arrows work at once. self guards the entry against the controller being gone.
void MessageRowController::showKeyboardMenu(int row, const QPoint &globalPos)
{
    const MessageEntity m = _view.messages()->message(row);
    MessageContextMenu::Options options;
    options.now = [this] { return now(); };
    options.forward = _services.hooks.forwardMessage;
    const QPointer<MessageRowController> self(this);
    options.react = [self, id = m.id, globalPos] {
        if (self)
            self->showQuickReactions(id, globalPos, true);
    };
    if (QMenu *menu = MessageContextMenu::show(&_view, _cubit, m, globalPos, options))
        menu->setActiveAction(menu->actions().constFirst());
}

void MessageRowController::showQuickReactions(const QString &messageId, const QPoint &globalPos,
                                              bool byKeyboard)
{
    // An empty id, as when the hover bar is over no message, opens no picker.
    if (messageId.isEmpty())
        return;
    // The picker may outlive the cubit; the QPointer makes a late choice do nothing.
    const QPointer<ChatCubit> cubit(&_cubit);
    QuickReactionPicker::Chosen chosen = [cubit, messageId](const QString &emoji) {
        if (cubit)
            cubit->addReaction(messageId, emoji);
    };
    QuickReactionPicker *picker
        = QuickReactionPicker::show(&_view, globalPos, chosen, _services.hooks.emojiPicker);
    if (byKeyboard)
        picker->takeKeyboard();
}

void MessageRowController::showEffectsMenu(const QPoint &globalPos)
{
    if (!_services.hooks.effects)
        return;
    QList<EffectMenuEntry> entries = _services.hooks.effects(_cubit.state().isCurrentWorkspacePersonal());
    // Shake is removed from the list, so this menu never offers it.
    entries.removeIf([](const EffectMenuEntry &entry) { return entry.type == ZorpEffectType::shake; });
    const QPointer<ChatCubit> cubit(&_cubit);
    EffectsMenu::show(&_view, entries, globalPos, [cubit](ZorpEffectType type) {
        if (cubit)
            cubit->triggerSuperZorp(type);
    });
}

void MessageRowController::hovered(int row)
{
    // Leaving a row only starts the hide timer, so the pointer can still reach the bar.
    if (row < 0) {
        scheduleHoverHide();
        return;
    }
    _hoverHide.stop();
    _hoverId = _view.messages()->message(row).id;
    placeHoverBar();
    _hoverBar->fadeIn();
}

void MessageRowController::scheduleHoverHide()
{
    _hoverHide.start();
}

void MessageRowController::dropHover()
{
    _hoverHide.stop();
    _hoverId.clear();
    _hoverBar->fadeOut();
}

// Example: own bubble at x 100, bar 120 wide: x = 100 - 8 - 120 = -28, left of the area, so the
// bar goes above the bubble instead.
void MessageRowController::placeHoverBar()
{
    const int row = _view.messages()->rowOf(_hoverId);
    // The bar belongs to a regular row: its message left the list or became the deleted placeholder,
    // with the pointer still resting where it was.
    if (row < 0 || _view.layoutFor(row).kind != RowLayout::Kind::regular) {
        dropHover();
        return;
    }
    const RowLayout &layout = _view.layoutFor(row);
    const MessageEntity &m = _view.messages()->message(row);
    const QRect bubble(_view.toViewport(row, layout.bubble.topLeft()), layout.bubble.size());
    const QSize bar = _hoverBar->size();
    const QRect area = _view.viewport()->rect().adjusted(4, 4, -4, -4);
    // Beside the bubble, on the row's free side, where there is room for the whole bar.
    QPoint at = m.isMine ? QPoint(bubble.left() - 8 - bar.width(), bubble.top() + 2)
                         : QPoint(bubble.right() + 8, bubble.top() + 2);
    if (at.x() < area.left() || at.x() + bar.width() - 1 > area.right()) {
        // A narrow list leaves no room beside it: above the bubble and its sender's name, at the
        // bubble's outer edge, so it hides no text of its row; below the bubble at the top of the list.
        int top = bubble.top();
        if (!layout.senderName.isEmpty())
            top = std::min(top, _view.toViewport(row, layout.senderName.topLeft()).y());
        const int x = m.isMine ? bubble.right() - bar.width() + 1 : bubble.left();
        at = QPoint(x, top - 2 - bar.height());
        if (at.y() < area.top())
            at.setY(bubble.bottom() + 3);
    }
    // Kept inside the viewport.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - bar.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - bar.height())));
    _hoverBar->move(at);
}

void MessageRowController::viewportChanged()
{
    decodeAhead();
    animateShown();
    if (!_hoverId.isEmpty())
        placeHoverBar();
    // The playing video stops once its row has left the view.
    const QString playing = _video->playingId();
    if (!playing.isEmpty()) {
        const int row = _view.messages()->rowOf(playing);
        // A row gone from the model gives an empty rectangle, which meets nothing, so its video
        // stops.
        const QRect rect = row < 0 ? QRect() : _view.visualRect(_view.messages()->index(row, 0));
        if (!rect.intersects(_view.viewport()->rect()))
            _video->stop();
    }
}

void MessageRowController::openUrl(const QString &url, const QString &cardId)
{
    // A card id is passed only for file cards; other opens show no progress.
    switch (MediaLinks::openTarget(url, _services.chatServer)) {
    case MediaLinks::OpenTarget::downloadAndOpen:
        downloadAndOpen(url, cardId);
        break;
    case MediaLinks::OpenTarget::browser:
        handToSystem(QUrl(url));
        break;
    case MediaLinks::OpenTarget::nothing:
        logLine("MessageRowController", QStringLiteral("address not opened (not http/https)"));
        break;
    }
}

// url and cardId are taken by value so they outlive the suspension. outOfSpace is shared with the
// watch, which may set it while the download runs.
QCoro::Task<void> MessageRowController::downloadAndOpen(QString url, QString cardId)
{
    QPointer<MessageRowController> self(this);
    AuthenticatedMedia::Watch watch;
    const auto outOfSpace = std::make_shared<bool>(false);
    watch.outOfSpace = [outOfSpace] { *outOfSpace = true; };
    QPointer<HttpCancelToken> token;
    if (!cardId.isEmpty()) {
        token = new HttpCancelToken(this);
        _downloads.insert(cardId, {{FileDownloadState::Phase::running, 0, 0}, token});
        _view.repaintRow(cardId);
        watch.cancel = token;
        // The token is this object's child: the download drops this call before the object is gone.
        watch.progress = [this, cardId, raw = token.data()](qint64 received, qint64 total) {
            downloadMoved(cardId, raw, received, total);
        };
    }
    std::optional<QString> file;
    if (_services.media)
        file = co_await _services.media->downloadToCache(url, downloadPrefix(), std::move(watch));
    // After the suspension, this controller may be gone; nothing of it is touched then.
    if (!self)
        co_return;
    const bool cancelled = token && token->isCancelled();
    if (token) {
        token->deleteLater();
        // The card may show a later try by now, or none after a cancel.
        const auto shown = _downloads.find(cardId);
        // Only the entry that still holds this call's token is changed: a success removes it, a
        // failure keeps it as failed with the out-of-space flag.
        if (shown != _downloads.end() && shown->cancel == token) {
            if (file)
                _downloads.erase(shown);
            else
                shown->state = {FileDownloadState::Phase::failed, 0, 0, *outOfSpace};
            _view.repaintRow(cardId);
        }
    }
    // A cancelled download opens nothing and shows no notice.
    if (cancelled)
        co_return;
    bool opened = false;
    if (file) {
        // A program or script is never started from a message: its folder is shown instead.
        QString target = *file;
        if (MediaLinks::isLaunchable(target))
            target = QFileInfo(target).absolutePath();
        opened = handToSystem(QUrl::fromLocalFile(target));
    }
    if (*outOfSpace)
        notice(diskWriteFailureText(true, QStringLiteral("o arquivo não foi baixado.")));
    else if (!opened)
        notice(QStringLiteral("⚠️ Não foi possível abrir o arquivo."));
}

// Progress from a download whose token no longer matches the card's entry is ignored.
void MessageRowController::downloadMoved(const QString &cardId, const HttpCancelToken *token, qint64 received,
                                         qint64 total)
{
    const auto shown = _downloads.find(cardId);
    if (shown == _downloads.end() || shown->cancel != token)
        return;
    FileDownloadState &state = shown->state;
    const QString before = timeline::downloadProgressText(state.received, state.total);
    state.received = received;
    state.total = total;
    // A chunk at a time would draw the row thousands of times for one large file.
    if (timeline::downloadProgressText(received, total) != before)
        _view.repaintRow(cardId);
}

void MessageRowController::cancelDownload(const QString &cardId)
{
    // take removes the entry before the cancel, so downloadAndOpen later finds no matching entry
    // and leaves the card as it is.
    const FileDownload download = _downloads.take(cardId);
    if (download.cancel)
        download.cancel->cancel();
    _view.repaintRow(cardId);
}

void MessageRowController::notice(const QString &text)
{
    tulvane::TulvaneOverlay::of(&_view).showSnackbar(
        tulvane::TulvaneNotice(text, tulvane::TulvaneNotice::Kind::Failure, 4000));
}

// An openUrl from the services replaces QDesktopServices when given; either answer says whether
// the address was opened.
bool MessageRowController::handToSystem(const QUrl &url) const
{
    if (_services.openUrl)
        return _services.openUrl(url);
    return QDesktopServices::openUrl(url);
}

} // namespace vesk
