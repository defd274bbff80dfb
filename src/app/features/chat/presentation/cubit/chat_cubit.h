#pragma once

#include "add_contact_outcome.h"
#include "chat_state.h"
#include "chat_state_port.h"
#include "core/cubit.h"
#include "core/outcome.h"
#include "core/services/http_download.h"
#include "core/services/secure_session_storage.h"
#include "core/services/user_session_entity.h"
#include "features/chat/domain/channel_entity.h"
#include "features/chat/domain/group_privacy_settings.h"
#include "features/chat/domain/group_role.h"
#include "features/chat/domain/vault_item_type.h"
#include "features/chat/domain/workspace_member_entity.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace vesk {

class AudioTranscriptionService;
class CallAlerts;
class MemberDirectory;
class MessageActions;
class MessageInbox;
class RememberedDeletions;
class MessageSender;
class CallCubit;
class CallControlWindowDriver;
class ChatCallController;
class ChatChannels;
class ChatPresence;
class ChatUploader;
class ChatEffects;
class ChatVault;
class ChatWorkspaces;
class ContactBook;
class ContactRequests;
class CustomContacts;
class DirectMessages;
class DesktopNotifier;
class HuddleAudioRecorder;
class HuddleRecordingController;
class RingtonePlayer;
class TrayService;
class HttpClient;
class MillisecondIds;
struct MultipartPart;
class PreferencesStore;
class ZorpServerClient;

// The state holder behind the main window: workspaces, channels, direct messages and presence, kept in
// step with the chat server. It is built once, before anyone signs in, and lives for the whole run; a
// sign-in hands it the session and a sign-out resets its state. The operations are split by concern
// over the chat_cubit_*.cpp files; the parts that stand alone (the vault, the calls) are handed the
// state through ChatStatePort and hold nothing of the controller or of each other.
class ChatCubit : public Cubit<ChatState>, private ChatStatePort
{
    Q_OBJECT

public:
    struct Options
    {
        // Epoch milliseconds, the base of the ids the client makes.
        std::function<qint64()> clock;
        // Monotonic milliseconds: call and recording lengths are measured on it, so a clock set forward
        // or back changes none of them. A steady clock of the machine when absent.
        std::function<qint64()> steadyClock = {};
        // How long a contact look-up waits for the chat server's answer.
        std::chrono::milliseconds contactLookupDeadline {8000};
        // Messaging: where files and voice clips are uploaded, and the session file whose token goes
        // along. Without an HTTP client every upload fails.
        HttpClient *http = nullptr;
        QUrl chatServer = {};
        std::optional<SecureSessionStorage> session = std::nullopt;
        // Voice-clip transcripts; without it no clip is transcribed.
        AudioTranscriptionService *transcription = nullptr;
        // Calls: how long an incoming call rings, an invitation waits and a caller dials.
        std::chrono::milliseconds ringTimeout {30000};
        std::chrono::milliseconds inviteTimeout {30000};
        std::chrono::milliseconds dialTimeout {60000};
        // The ring and dial tone, the incoming-call notification and the tray that raises the window;
        // each may be absent.
        RingtonePlayer *ringtone = nullptr;
        DesktopNotifier *notifier = nullptr;
        TrayService *tray = nullptr;
        // Where huddle recordings go; the recordings folder when empty.
        QString recordingsDir = {};
        // Where finished recordings wait until the minutes service accepts them; a folder of the app's
        // data when empty.
        QString unsentMinutesDir = {};
        // The main window the call windows belong to, and its size; without an id no call window
        // is ever opened.
        std::optional<qint64> mainWindowId = std::nullopt;
        std::function<std::optional<QSizeF>()> mainWindowSize = {};
    };

    ChatCubit(MemberDirectory &memberDirectory, CallCubit &callCubit, ZorpServerClient &serverClient,
              PreferencesStore &preferences, QObject *parent = nullptr);
    ChatCubit(MemberDirectory &memberDirectory, CallCubit &callCubit, ZorpServerClient &serverClient,
              PreferencesStore &preferences, Options options, QObject *parent = nullptr);
    ~ChatCubit() override;

    // Also ends any ring: nothing rings on after the controller is gone.
    void close() override;

    ZorpServerClient &serverClient() const { return _serverClient; }

    // Call windows (chat_cubit_call_control_window.cpp): shows the call-control window again during a
    // call after the user closed it. The driver is none without a main window.
    void showCallControlWindow();
    CallControlWindowDriver *callControlWindowDriver() const { return _callControlWindow; }

    // Session.
    void syncUserSession(const UserSessionEntity &session);
    // The user's own photo as the session now gives it: the connection, the own member row and the own
    // messages show it.
    void setOwnAvatarUrl(const std::optional<QString> &url);
    void resetSession();
    void connectToServer(const std::optional<QString> &avatarUrl, const QString &userId,
                         const QString &userName);

    // Workspaces and channels.
    void selectWorkspace(const QString &workspaceId);
    void selectChannel(const QString &channelId);
    void openSelfVault();
    void addPersonalWorkspace(const QString &name, const QString &emoji);
    // Without an id the workspace gets "corp-" and the epoch milliseconds.
    void addCorporateWorkspace(const QString &name, const std::optional<QString> &id = std::nullopt);
    void createChannel(const QString &name, ChannelType type, const QStringList &memberEmails, bool isPrivate,
                       const std::optional<QString> &topic = std::nullopt);
    void deleteChannel(const QString &channelId);
    void deleteChannelLocally(const QString &channelId);
    void removeChannelLocally(const QString &channelId);
    void leaveGroup(const QString &channelId);
    void addGroupMember(const QString &channelId, const QString &email);
    void removeGroupMember(const QString &channelId, const QString &userId);
    void updateGroupRole(const QString &channelId, const QString &userId, GroupRole role);
    void updateGroupInfo(const QString &channelId, const QString &name, const QString &topic);
    void updateGroupPrivacy(const QString &channelId, const GroupPrivacySettings &privacy);
    void respondToGroupInvite(const QString &channelId, bool accept);
    void dismissNotification();
    void markChannelWelcomeSeen(const QString &channelId);
    void checkAndMarkWelcomeSeenIfSaved(const QString &channelId);
    void openSearch();
    void closeSearch();
    void toggleSearch();
    void setSearchQuery(const QString &query);

    // Direct messages.
    QString getDirectMessageChannelId(const QString &otherUserId) const;
    void openDirectMessage(const WorkspaceMemberEntity &member);
    // The scope part of a direct-message id ("personal" or a workspace id); nothing for other ids.
    static std::optional<QString> workspaceIdFromDmChannelId(const QString &channelId);
    // The member at the other end of the selected direct-message channel: the one whose computed id is
    // the channel's, else the one whose e-mail, then user name, is exactly the channel's other id.
    std::optional<WorkspaceMemberEntity> currentDmPeer() const;

    // Huddle rooms.
    void toggleHuddle(const QString &channelId);
    void leaveHuddle();

    // Who is online: trimmed, lower-cased ids, e-mails and names.
    const QSet<QString> &onlineUsers() const;
    // The user's own face as the member directory gives it; none before a session.
    std::optional<QString> ownAvatar() const;

    // ---- Messaging (sending; inbound messages are private handlers below) ----
    // Blank texts are ignored; a reply carries its quote marker on the wire only.
    void sendMessage(const QString &text);
    // Uploads the file at `filePath` (when given) or `bytes`, then sends it to the channel that was open
    // when the call began. Fails with the upload's error; nothing is added or sent then. `progress`
    // hears the bytes sent and the total as the upload moves. A cancelled `cancel` aborts the upload
    // and sends nothing, even when the file was already stored.
    QCoro::Task<Outcome<Done>> uploadAndSendFile(std::optional<QByteArray> bytes, QString fileName,
                                                 std::optional<QString> filePath, qint64 size,
                                                 MessageType type,
                                                 std::function<void(qint64, qint64)> progress = {},
                                                 QPointer<HttpCancelToken> cancel = {});
    // Uploads a finished recording and sends it; a failed upload sends nothing and says why.
    QCoro::Task<Outcome<Done>> sendAudioPtt(QString path, std::chrono::milliseconds duration);
    void setPttRecording(bool recording);
    // The message the next send replies to; nothing drops it.
    void setReplyingTo(const std::optional<MessageEntity> &message);
    void clearReplyingTo();
    // Sends a copy under a new id to the channel, or to the direct conversation with the member. False
    // when nothing could be sent (an attachment that only exists on this machine).
    bool forwardMessage(const MessageEntity &message, const std::optional<QString> &targetChannelId,
                        const std::optional<WorkspaceMemberEntity> &targetMember = std::nullopt);
    // ---- end Messaging ----

    // ---- Calls, huddle invitations and recording (chat_cubit_calls.cpp) ----
    // False when the call was not placed (busy, or the member is offline).
    bool initiateDirectCall(const WorkspaceMemberEntity &member);
    void cancelOutgoingCall();
    void acceptDirectCall();
    // `automatic`: the ring timed out, logged as missed.
    void declineDirectCall(bool automatic = false);
    void endDirectCall(bool notifyPeer = true, bool sendLog = true);
    void startChannelHuddle(const ChannelEntity &channel, const QStringList &memberEmails);
    void acceptHuddleInvite();
    void declineHuddleInvite();
    void toggleHuddleRecording();
    void startHuddleRecording();
    void stopHuddleRecording();
    // The call side's media peer and cameras, for the call-control window.
    ChatCallController &calls() const { return *_calls; }
    HuddleRecordingController &recording() const { return *_recording; }
    // ---- end of calls ----

Q_SIGNALS:
    // The chat server's "error" message, passed on unchanged for the sign-in gate.
    void onAuthError(const QString &error);
    // Another device of this account announced a new photo, which this client now shows.
    void ownPhotoChangedElsewhere(const QString &url);

protected:
    // ChatStatePort: what the parts read and hand back.
    const ChatState &current() const override { return state(); }
    // Whichever part opens another conversation, the one left is cut to its bound.
    void apply(ChatState next) override;

private:
    void initServerListeners();
    void initCallControlWindow(const Options &options);
    CallControlWindowDriver *_callControlWindow = nullptr;
    void initPresenceListeners();
    void initPresence();

    // The id of "<prefix>-<epoch ms>"; never the same number twice in a run.
    QString nextMillisecondId(const QString &prefix);
    qint64 nextMillis();
    std::unique_ptr<MillisecondIds> _ids;
    // One uploader for messages and the vault.
    std::unique_ptr<ChatUploader> _uploader;
    // The user the preference keys belong to: the session's, else the connection's; empty when none.
    QString preferenceUserId() const;
    QString chatUserId() const;
    // What names the user in a member list: trimmed, lower-cased.
    QSet<QString> ownIds() const;

    // Workspaces and channels (ChatWorkspaces, ChatChannels; chat_cubit_workspaces.cpp forwards).
    void initChannelListeners();
    void persistChannelWelcomeSeen(const QString &channelId);
    std::unique_ptr<ChatWorkspaces> _workspaces;
    std::unique_ptr<ChatChannels> _channels;

    // Direct messages (DirectMessages).
    QString ensureDirectMessageChannel(const WorkspaceMemberEntity &member, const QString &workspaceId,
                                       const QString &scope);
    std::unique_ptr<DirectMessages> _directMessages;

    // ---- Messaging (private) ----
    void initMessaging(const Options &options);
    // Own messages the effects confirm; the sender makes them.
    MessageEntity newLocalCopy(const QString &content, MessageType type, bool forTextReply) const;
    std::unique_ptr<MessageSender> _sender;
    std::unique_ptr<MessageInbox> _inbox;
    std::unique_ptr<RememberedDeletions> _deletions;
    // Own copies the server had not confirmed when a session ended, with their conversation, by the
    // user's chat id (trimmed, lower-cased): shown again at that user's next sign-in.
    QHash<QString, QList<std::pair<QString, MessageEntity>>> _unconfirmedOwnCopies;
    // ---- end Messaging (private) ----

    // Presence (ChatPresence).
    void applyOnlinePresence();
    std::unique_ptr<ChatPresence> _presence;

    MemberDirectory &_memberDirectory;
    CallCubit &_callCubit;
    ZorpServerClient &_serverClient;
    PreferencesStore &_preferences;

    std::optional<QString> _sessionUserId;
    std::optional<QString> _sessionEmail;

    // ---- Contacts, contact requests, nicknames and avatar sync ----
    // (ContactBook, ContactRequests; forwards in chat_cubit_contacts.cpp)
public:
    // The people list: the stored contacts in a personal workspace, the company's members otherwise.
    QCoro::Task<void> fetchWorkspaceMembers();
    QCoro::Task<void> acceptContactRequest(QJsonObject request);
    void rejectContactRequest(const QJsonObject &request);
    void cancelSentContactRequest(const QString &email);
    void syncDmChannelName(const QString &email, const QString &name);
    QCoro::Task<AddContactOutcome> addPersonalContact(QString input, AddContactOptions options = {});
    // A blank nickname removes it on the server, which then sends the contact list again.
    void renameContact(const QString &email, const QString &nickname);
    void removeContact(const QString &email);

private:
    void initContacts(const Options &options);
    std::unique_ptr<CustomContacts> _customContacts;
    std::unique_ptr<ContactBook> _contactBook;
    std::unique_ptr<ContactRequests> _contactRequests;
    // ---- end of contacts ----

    // ---- Personal vault (ChatVault; openSelfVault is with the workspaces) ----
public:
    void loadVaultItems();
    void addVaultNote(const QString &title, const QString &content);
    void addVaultTodo(const QString &title);
    void toggleVaultTodo(const QString &id);
    void deleteVaultItem(const QString &id);
    QCoro::Task<Outcome<Done>> uploadVaultAsset(QString fileName, QString filePath, qint64 size,
                                                VaultItemType type);
    ChatVault &vault() const { return *_vault; }

private:
    std::unique_ptr<ChatVault> _vault;
    // ---- end of personal vault ----

    // ---- Message actions, transcripts, effects and nudges ----
    // (chat_cubit_message_actions.cpp; effects and nudges are ChatEffects)
public:
    // Requests only: the list changes when the server passes the edit or deletion on. Blank edits are
    // not sent.
    void editMessage(const QString &messageId, const QString &newText);
    void deleteMessageForEveryone(const QString &messageId);
    // One more of the emoji on a message of the open channel, sent as the new total; a message that is
    // not in the open channel gets nothing, locally or on the wire.
    void addReaction(const QString &messageId, const QString &emoji);
    // Stores the transcript in the channel and message where it was asked, whatever is open by then.
    QCoro::Task<void> transcribeAudioMessage(QString messageId);
    void setAudioTranscript(const QString &messageId, const QString &transcript, const QString &summary);

    void triggerSuperZorp(ZorpEffectType effect);
    void nudgeScreen();
    void clearActiveEffect();
    // Ends the effect and confirms it in the channel the received nudge came from (else the open one).
    void acknowledgeEffect();

    static QString effectWireName(ZorpEffectType effect);
    // Exact names only; anything else, a missing kind included, is a shake.
    static ZorpEffectType effectTypeFromWire(const std::optional<QString> &name);

private:
    std::unique_ptr<MessageActions> _actions;
    std::unique_ptr<ChatEffects> _effects;
    // ---- end of message actions, transcripts, effects and nudges ----

    // ---- Calls (chat_cubit_calls.cpp) ----
    void initCalls(const Options &options);
    // The signed-in session's token, for uploads that outlive the session (meeting minutes).
    QString _sessionToken;
    std::unique_ptr<HuddleAudioRecorder> _recorder;
    std::unique_ptr<CallAlerts> _alerts;
    std::unique_ptr<HuddleRecordingController> _recording;
    std::unique_ptr<ChatCallController> _calls;
    // ---- end of calls ----
};

} // namespace vesk
