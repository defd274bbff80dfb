/*
 * Opens each named layer screen (a dialog, sheet, picker or menu) over the signed-in window of a
 * MainWindowHarness, the way a user reaches it, and hands back the widget the caller should check.
 * openLayerScreen handles the screens that need nothing but the window and its cubits. It passes
 * the camera capture to openCameraCapture, which puts in a synthetic two-camera backend first. The
 * seven names that need the conversation "engenharia" go to openInConversation, and every other
 * name goes to openForWorkspace, which needs a colleague. Layers are picked up through the window
 * overlay's top layer and menus through the application's active popup. Each opener returns null
 * when its screen does not appear within the wait.
 */
#include "screen_fit/layer_screens.h"

#include "app_scope.h"
#include "fakes/demo_seed.h"
#include "family_screens/family_screens_support.h"
#include "features/call/presentation/widgets/device_picker_menu.h"
#include "features/call/presentation/widgets/start_channel_huddle_dialog.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/camera/camera_capture_modal.h"
#include "features/chat/presentation/widgets/composer/attachment_picker_modal.h"
#include "features/chat/presentation/widgets/composer/audio_input.h"
#include "features/chat/presentation/widgets/composer/video_input.h"
#include "features/chat/presentation/widgets/contact_details_menu.h"
#include "features/chat/presentation/widgets/contact_dialogs.h"
#include "features/chat/presentation/widgets/dialogs/channel_details_dialog.h"
#include "features/chat/presentation/widgets/dialogs/confirmation_dialog.h"
#include "features/chat/presentation/widgets/dialogs/forward_message_dialog.h"
#include "features/chat/presentation/widgets/dialogs/group_member_list_view.h"
#include "features/chat/presentation/widgets/fx/emoji_effects_picker.h"
#include "features/chat/presentation/widgets/fx/zorp_effect_catalog.h"
#include "features/chat/presentation/widgets/hub/hub_sheets.h"
#include "features/chat/presentation/widgets/timeline/edit_message_dialog.h"
#include "features/chat/presentation/widgets/timeline/effects_menu.h"
#include "features/chat/presentation/widgets/timeline/image_full_view.h"
#include "features/chat/presentation/widgets/timeline/message_context_menu.h"
#include "features/chat/presentation/widgets/timeline/number_sequences.h"
#include "features/chat/presentation/widgets/timeline/quick_reaction_picker.h"
#include "features/chat/presentation/widgets/user_profile_badge.h"
#include "features/chat/presentation/widgets/vault/vault_dialogs.h"
#include "features/chat/presentation/widgets/workspace_rail.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/widgets/family_add_member_sheet.h"
#include "features/family/presentation/widgets/member_privacy_sheet.h"
#include "features/family/presentation/widgets/zorp_qr_scan_modal.h"
#include "features/family/presentation/widgets/zorp_qr_view_modal.h"
#include "plugins/windows_media_camera/synthetic_camera_backend.h"
#include "plugins/windows_media_camera/windows_media_camera_plugin.h"
#include "runtime/engine.h"
#include "support/main_window_harness.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "unsent_quit_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace vesk::screenfit {

namespace {

using fakes::DemoSeed;

// The synthetic camera opens and answers on the window's thread; a crowded machine can take long.
constexpr int kCameraWaitMs = 60000;

// The topmost modal layer of the window's overlay; the opener helpers treat a non-null result as
// proof that a dialog or sheet is up.
tulvane::TulvaneModalLayer *topLayer(QWidget *window)
{
    return tulvane::TulvaneOverlay::of(window).topLayer();
}

QWidget *waitForLayer(QWidget *window)
{
    // Polls with qWaitFor's default timeout and then reads the top layer once more. It returns
    // whatever layer is on top, which need not be the one the caller just asked for, and null when
    // none appears in time.
    return QTest::qWaitFor([window] { return topLayer(window) != nullptr; }) ? topLayer(window) : nullptr;
}

// Menus are popups of their own rather than overlay layers, so they are found through
// QApplication::activePopupWidget instead of the window.
QMenu *waitForMenu()
{
    QMenu *menu = nullptr;
    const bool open = QTest::qWaitFor([&menu] {
        // Any active popup counts, not only one belonging to this window. A popup that is not a
        // QMenu leaves menu null and the wait goes on.
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The popup can be active before it is shown; requiring isVisible keeps a half-opened menu
        // from being returned.
        return menu && menu->isVisible();
    });
    return open ? menu : nullptr;
}

// A visible widget of that type in the window.
template<typename Widget> Widget *shown(QWidget *window)
{
    // findChildren searches the whole subtree, so the first visible match in that order wins when
    // several widgets of the type are shown.
    for (Widget *widget : window->findChildren<Widget *>()) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The conversation "engenharia" with its history; its last message.
std::optional<MessageEntity> openEngenharia(MainWindowHarness &harness)
{
    auto *main = qobject_cast<ZorpMainView *>(harness.rootScreen());
    if (!main)
        return std::nullopt;
    // The message-based screens (edit, forward, delete, context menu) all act on the last message
    // of this conversation's loaded history.
    main->openConversation(DemoSeed::engenhariaId());
    // Gives nullopt when the history never arrives, the window does not settle, or the
    // conversation has no messages. Without a message, none of the dialogs that take one can open.
    if (!harness.waitForHistory() || !harness.waitAtRest() || harness.state().currentMessages().isEmpty())
        return std::nullopt;
    // A copy of the newest message, taken after the view has settled.
    return harness.state().currentMessages().last();
}

std::optional<WorkspaceMemberEntity> colleague(MainWindowHarness &harness)
{
    // The first member that is not Ana, so the order of state().members decides who is renamed,
    // removed or shown in the contact menu. It gives nullopt when Ana is the only member.
    for (const WorkspaceMemberEntity &member : harness.state().members) {
        if (member.id != QLatin1String(MainWindowHarness::kAna))
            return member;
    }
    return std::nullopt;
}

std::optional<ChannelEntity> channel(MainWindowHarness &harness, const QString &id)
{
    // Only the channels of the currently selected workspace are searched, so the same id gives
    // nullopt while another workspace is selected.
    for (const ChannelEntity &each : harness.state().currentWorkspaceChannels()) {
        if (each.id == id)
            return each;
    }
    return std::nullopt;
}

// A child with a name as long as people give them, as the window's service names people.
ZorpFamilyMemberEntity child(const MainWindowHarness &harness)
{
    // The display name goes through DemoSeed::named with the harness's naming scheme, so a run
    // with hostile names gets the hostile form of this child too.
    return familytest::member("mem_lua",
                              DemoSeed::named(harness.names(), QStringLiteral("Luana Beatriz de Souza")),
                              ZorpAccountRoleEnum::dependentChild, std::nullopt, false, "@luana_beatriz");
}

QPoint windowCentre(QWidget *window)
{
    // In global coordinates, because menus and pickers are popped up at a screen position and not
    // relative to the window.
    return window->mapToGlobal(window->rect().center());
}

// Two numbers, written as people write them.
const QString kNumbers = QStringLiteral("Liga no 11 98765-4321 ou no fixo (21) 3456-7890");

// The family group Ana made, in her personal workspace, with its details open; none if it did not open.
QWidget *openFamilyGroupDetails(MainWindowHarness &harness)
{
    // The family group lives in the personal workspace, and channel() reads only the current
    // workspace's channels, so that workspace is selected before the search.
    harness.chat().selectWorkspace(ChatState::kPersonalWorkspaceId);
    std::optional<ChannelEntity> group;
    // The lambda assigns group on every poll, so once the wait succeeds it holds the channel that
    // was found. On timeout the function returns null without opening anything.
    if (!QTest::qWaitFor([&] { return (group = channel(harness, DemoSeed::familyGroupId())).has_value(); }))
        return nullptr;
    // Callers search the returned widget for its ChannelDetailsDialog child, so what it returns
    // must contain the dialog.
    return showChannelDetailsModal(&harness.window(), harness.chat(), *group);
}

// Opens what needs the conversation "engenharia" open.
QWidget *openInConversation(const QString &screen, MainWindowHarness &harness)
{
    QWidget *window = &harness.window();
    // Every screen routed here first opens the conversation and its history; when that fails,
    // nothing is opened and null comes back.
    const std::optional<MessageEntity> message = openEngenharia(harness);
    if (!message)
        return nullptr;
    ChatCubit &chat = harness.chat();
    if (screen == QStringLiteral("câmera")) {
        // The composer's camera button, whose choices open as a layer; null when no VideoInput is
        // visible, for instance when the composer is not shown.
        auto *camera = shown<VideoInput>(window);
        if (!camera)
            return nullptr;
        camera->showChoices();
    } else if (screen == QStringLiteral("microfone")) {
        auto *microphone = shown<AudioInput>(window);
        if (!microphone)
            return nullptr;
        // openMicrophoneChooser returns a coroutine task. Connecting it with the window as context
        // and an empty callback starts it without awaiting it, and the callback is tied to the
        // window's lifetime.
        QCoro::connect(microphone->openMicrophoneChooser(), window, [] {});
    } else if (screen == QStringLiteral("editar")) {
        EditMessageDialog::show(window, chat, *message);
    } else if (screen == QStringLiteral("encaminhar")) {
        ForwardMessageDialog::show(window, chat, *message);
    } else if (screen == QStringLiteral("menu da mensagem")) {
        // The context menu pops up at the window's centre and is a QMenu, so it is returned
        // through waitForMenu rather than as a layer.
        MessageContextMenu::show(window, chat, *message, windowCentre(window), {});
        return waitForMenu();
    } else if (screen == QStringLiteral("apagar para todos")) {
        MessageContextMenu::showDeleteConfirmation(window, chat, message->id);
    } else if (screen == QStringLiteral("iniciar huddle")) {
        // The channel just opened by openEngenharia; if the state has no current channel, the
        // huddle dialog is not shown.
        const std::optional<ChannelEntity> engenharia = harness.state().currentChannel();
        if (!engenharia)
            return nullptr;
        // The dialog's chosen result, an optional list, is dropped; only the open dialog is
        // wanted.
        QCoro::connect(
            showStartChannelHuddleDialog(window, chat, *engenharia, QLatin1String(MainWindowHarness::kAna)),
            window, [](const std::optional<QStringList> &) {});
    }
    // All non-menu branches end here and return the overlay's top layer.
    return waitForLayer(window);
}

// Opens what needs a colleague or a room of the workspace.
QWidget *openForWorkspace(const QString &screen, MainWindowHarness &harness)
{
    QWidget *window = &harness.window();
    ChatCubit &chat = harness.chat();
    // The colleague is looked up before the branch is chosen, so every screen in this function,
    // even those that do not use the member, returns null when Ana is alone.
    const std::optional<WorkspaceMemberEntity> member = colleague(harness);
    if (!member)
        return nullptr;
    if (screen == QStringLiteral("renomear contato")) {
        showRenameContactDialog(window, chat, nullptr, *member);
    } else if (screen == QStringLiteral("remover contato")) {
        showRemoveContactDialog(window, chat, *member);
    } else if (screen == QStringLiteral("menu do contato")) {
        showContactDetailsMenu(window, harness.scope(), *member, windowCentre(window));
        return waitForMenu();
    } else if (screen == QStringLiteral("ações do huddle")) {
        // A room Ana made: its actions are offered to her.
        const std::optional<ChannelEntity> room = channel(harness, DemoSeed::dailyRoomId());
        if (!room)
            return nullptr;
        // The user id falls back to an empty string when the server client has none.
        showHuddleActionsSheet(window, chat, *room, harness.state(),
                               harness.scope().serverClient().userId().value_or(QString()));
    } else if (screen == QStringLiteral("menu do membro")) {
        // The three dots of the first member whose row has them, as its admin clicks them.
        QWidget *details = openFamilyGroupDetails(harness);
        // findChild searches recursively, so the dialog can sit anywhere inside the returned
        // layer.
        auto *dialog = details ? details->findChild<ChannelDetailsDialog *>() : nullptr;
        GroupMemberListView *list = dialog ? dialog->memberList() : nullptr;
        QModelIndex row;
        // The rows are filled in asynchronously, so it waits for the first row whose action
        // rectangle is non-empty (a row that shows the three dots). The loop yields nothing while
        // the list is hidden. row is captured by reference so the click below can use it.
        const bool shown = list && QTest::qWaitFor([list, &row] {
                               for (int i = 0; list->isVisible() && i < list->model()->rowCount(); ++i) {
                                   if (!list->actionRect(list->model()->index(i, 0)).isEmpty()) {
                                       row = list->model()->index(i, 0);
                                       return true;
                                   }
                               }
                               return false;
                           });
        if (!shown)
            return nullptr;
        // actionRect is in viewport coordinates, so the click goes to the viewport at that
        // rectangle's centre; the row menu then opens as a popup.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->actionRect(row).center());
        return waitForMenu();
    } else if (screen == QStringLiteral("adicionar ao grupo")) {
        QWidget *details = openFamilyGroupDetails(harness);
        // The add button is found by its object name within the details layer.
        auto *add
            = details ? details->findChild<QAbstractButton *>(QStringLiteral("addMemberButton")) : nullptr;
        // The button can exist before the member list has loaded, so it is clicked only once it is
        // both visible and enabled.
        if (!add || !QTest::qWaitFor([add] { return add->isVisible() && add->isEnabled(); }))
            return nullptr;
        add->click();
        // The add-member layer stacks over the details layer. Waiting until the top layer differs
        // from the details layer ensures waitForLayer returns the new layer and not the details
        // one.
        if (!QTest::qWaitFor([window, details] { return topLayer(window) != details; }))
            return nullptr;
    } else {
        // Names that no branch knows open nothing.
        return nullptr;
    }
    return waitForLayer(window);
}

// The capture dialog on the window's camera plug-in with two cameras, as a laptop with a USB camera has:
// its chooser shows, beside the shutter, once the cameras are listed and the preview runs. With `review`,
// a photo is taken and held for review.
QWidget *openCameraCapture(MainWindowHarness &harness, bool review)
{
    QWidget *window = &harness.window();
    // The factory has to be in place before the plug-in is registered and the modal creates its
    // backend; each backend it makes reports two cameras.
    plugins::WindowsMediaCameraPlugin::setBackendFactory(
        [] { return std::make_unique<plugins::SyntheticCameraBackend>(2); });
    // Registers the camera plug-in on the harness's engine under the channel name that the capture
    // modal talks to.
    plugins::WindowsMediaCameraPlugin::registerWith(
        PluginRegistrar(harness.engine(), QStringLiteral("WindowsMediaCameraPlugin")));
    // Opened in photo mode; the capture result is dropped.
    QCoro::connect(CameraCaptureModal::show(window, harness.engine(), CameraCaptureMode::photo), window,
                   [](const std::optional<CameraCaptureResult> &) {});
    // Both device listing and preview are needed, since the chooser shows only when both are in.
    // The wait uses the longer camera timeout instead of qWaitFor's default.
    const bool ready = QTest::qWaitFor(
        [window] {
            auto *capture = window->findChild<CameraCaptureModal *>();
            return capture && capture->devicesListed() && capture->previewReady();
        },
        kCameraWaitMs);
    // The backend is made: later screens get the plug-in's own again.
    plugins::WindowsMediaCameraPlugin::setBackendFactory({});
    // The factory is cleared before this check, so a failed wait also leaves later screens with
    // the plug-in's own backend.
    if (!ready)
        return nullptr;
    // For the review screen, a photo is taken and the function waits until the modal holds it and
    // is no longer busy.
    if (review) {
        auto *capture = window->findChild<CameraCaptureModal *>();
        capture->pressShutter();
        if (!QTest::qWaitFor([capture] { return capture->holdsCapture() && !capture->isBusy(); },
                             kCameraWaitMs))
            return nullptr;
    }
    // Whether or not a photo was taken, the capture modal is returned as the overlay's top layer.
    return waitForLayer(window);
}

} // namespace

// Unknown names fall through to openForWorkspace, which returns null for them.
QWidget *openLayerScreen(const QString &screen, MainWindowHarness &harness)
{
    QWidget *window = &harness.window();
    ChatCubit &chat = harness.chat();
    // The family screens act on the scope's FamilyCubit, while the chat screens act on the
    // ChatCubit.
    FamilyCubit &family = harness.scope().familyCubit();
    if (screen == QStringLiteral("privacidade do membro")) {
        MemberPrivacySheet::show(window, family, child(harness));
    } else if (screen == QStringLiteral("emojis e efeitos")) {
        EmojiEffectsPicker::show(window, chat, {});
    } else if (screen == QStringLiteral("anexar")) {
        AttachmentPickerModal::show(window, chat);
    } else if (screen.startsWith(QStringLiteral("captura da câmera"))) {
        // Both "captura da câmera" and "captura da câmera: revisar" start with this prefix; the
        // suffix alone decides whether a photo is taken. The result is returned directly because
        // openCameraCapture does its own waiting.
        return openCameraCapture(harness, screen.endsWith(QStringLiteral("revisar")));
    } else if (screen == QStringLiteral("foto inteira")) {
        // A plain 1600×1200 picture filled with one colour, larger than any test window, so the
        // full view must scale it down.
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(0x33, 0x66, 0x99));
        // The loader callback never calls its completion, so the view shows only the picture it
        // was given.
        ImageFullView::show(
            window, picture, QStringLiteral("http://127.0.0.1:9/praia.jpg"),
            [](const QString &, QSize, QObject *, std::function<void(std::optional<QImage>)>) {});
    } else if (screen == QStringLiteral("nota do cofre")) {
        showVaultNoteDialog(window, chat);
    } else if (screen == QStringLiteral("tarefa do cofre")) {
        showVaultTodoDialog(window, chat);
    } else if (screen == QStringLiteral("espaços")) {
        showWorkspacePickerBottomSheet(window, chat, harness.state());
    } else if (screen == QStringLiteral("adicionar membro da família")) {
        FamilyAddMemberSheet::show(window, family);
    } else if (screen == QStringLiteral("QR do amigo")) {
        ZorpQrViewModal::show(window, child(harness));
    } else if (screen == QStringLiteral("ler QR")) {
        ZorpQrScanModal::show(window, family, child(harness));
    } else if (screen == QStringLiteral("sair do Vesk")) {
        // The confirm callback is empty, so accepting does nothing in the test.
        ConfirmationDialog::show(window, QStringLiteral("Sair do Vesk?"), UnsentQuitGuard::questionText(2),
                                 QStringLiteral("Sair mesmo assim"), [] {});
    } else if (screen == QStringLiteral("qual número copiar")) {
        // kNumbers holds two numbers, so the chooser has more than one entry to show.
        MessageContextMenu::showNumberChooser(window, extractNumberSequences(kNumbers));
    } else if (screen == QStringLiteral("menu da seleção")) {
        // selectionMenu only builds the menu. It is set to delete itself when closed and is popped
        // up inside the window at its centre.
        QMenu *menu = MessageContextMenu::selectionMenu(window, kNumbers, [] {});
        menu->setAttribute(Qt::WA_DeleteOnClose);
        tulvane::popupInsideWindow(menu, windowCentre(window), window);
        return waitForMenu();
    } else if (screen == QStringLiteral("reações rápidas")) {
        // The picker is returned itself rather than a layer, once it is visible; null when it
        // never shows.
        QWidget *picker = QuickReactionPicker::show(window, windowCentre(window), {}, {});
        return QTest::qWaitFor([picker] { return picker->isVisible(); }) ? picker : nullptr;
    } else if (screen == QStringLiteral("menu de efeitos")) {
        QList<EffectMenuEntry> entries;
        // One entry per effect of effectsForWorkspace(false), copying its type, emoji, name and
        // colour.
        for (const ZorpEffectCatalogItem &item : effectsForWorkspace(false))
            entries.append({item.type, item.emoji, item.name, item.color});
        EffectsMenu::show(window, entries, windowCentre(window), [](ZorpEffectType) {});
        return waitForMenu();
    } else if (screen == QStringLiteral("menu de dispositivos")) {
        // Two fake microphones with long labels, the first marked as selected.
        QList<DevicePickerEntry> microphones(2);
        microphones[0].label = QStringLiteral("Microfone embutido (Analog Stereo)");
        microphones[0].selected = true;
        microphones[1].label = QStringLiteral("Headset USB Logitech H390");
        // Opened under a button, as the call controls open it.
        auto *anchor = shown<UserProfileBadge>(window);
        if (!anchor)
            return nullptr;
        // The picked index is dropped; only the open menu is wanted.
        QCoro::connect(showDevicePickerMenu(anchor, microphones), window, [](const std::optional<int> &) {});
        return waitForMenu();
    } else if (screen == QStringLiteral("menu do perfil")) {
        auto *badge = shown<UserProfileBadge>(window);
        if (!badge)
            return nullptr;
        // Clicking the badge opens its menu, and openMenu hands that menu back; it is returned as
        // is, without waiting.
        QTest::mouseClick(badge, Qt::LeftButton);
        return badge->openMenu();
    } else {
        // These seven names need the conversation open; every other name left over goes to
        // openForWorkspace.
        const QStringList inConversation {"câmera",           "microfone",        "editar",
                                          "encaminhar",       "menu da mensagem", "iniciar huddle",
                                          "apagar para todos"};
        return inConversation.contains(screen) ? openInConversation(screen, harness)
                                               : openForWorkspace(screen, harness);
    }
    // Every branch that shows a layer directly ends here.
    return waitForLayer(window);
}

} // namespace vesk::screenfit
