// Every screen a user reaches lays out in the smallest window the main window declares and in the window
// it opens with: no text, button or field cut by its own room, its parent or the window, covered by a
// sibling or cut to "…", and no sideways scrolling. Every screen the sources can open is a row. The
// layers over the signed-in window run apart (tst_screen_fit_layers), and both halves again at twice the
// scale in the smallest window (tst_screen_fit_scale2, tst_screen_fit_layers_scale2). A few pages are
// checked further in the smallest window, where those checks let a text go: the sign-in page shows
// every label without scrolling, and the conversation's top bar draws its status line whole. Every screen
// is opened once more with every person, channel and workspace named with controls that would reverse
// what follows them: no name's controls reach past it in anything drawn.
#include "call_ui/call_ui_stack.h"
#include "core/page_navigator.h"
#include "core/update/update_dialog.h"
#include "core/update/update_environment.h"
#include "corvanek_zorp_app.h"
#include "fakes/demo_seed.h"
#include "fakes/fake_frame_server.h"
#include "family_screens/family_screens_support.h"
#include "features/auth/data/login_preference_storage.h"
#include "features/auth/presentation/views/email_login_view.h"
#include "features/auth/presentation/views/enter_family_code_view.h"
#include "features/auth/presentation/views/zorp_login_view.h"
#include "features/auth/presentation/widgets/login_method_tile.h"
#include "features/chat/presentation/cubit/call_control_window_driver.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/add_workspace_dialog.h"
#include "features/chat/presentation/widgets/channel_area.h"
#include "features/chat/presentation/widgets/channel_title_block.h"
#include "features/chat/presentation/widgets/dialogs/add_contact_dialog.h"
#include "features/chat/presentation/widgets/dialogs/channel_details_dialog.h"
#include "features/chat/presentation/widgets/dialogs/create_channel_dialog.h"
#include "features/chat/presentation/widgets/hub/mobile_chat_hub.h"
#include "features/chat/presentation/widgets/settings/audio_settings_dialog.h"
#include "features/chat/presentation/widgets/settings/settings_tab_bar.h"
#include "features/chat/presentation/widgets/user_profile_badge.h"
#include "features/chat/presentation/widgets/workspace_rail.h"
#include "features/chat/presentation/windows/call_control_window_manager.h"
#include "features/family/presentation/views/family_hub_view.h"
#include "features/family/presentation/views/zorp_junior_view.h"
#include "features/family/presentation/views/zorp_senior_view.h"
#include "features/family/presentation/widgets/senior_sos_button.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "screen_fit/layer_screens.h"
#include "screen_fit/screen_sources.h"
#include "signin/signin_harness.h"
#include "support/call_windows/call_window_rig.h"
#include "support/chat_test_support.h"
#include "support/drawn_texts.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_theme.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>

using namespace vesk;
using fakes::DemoSeed;
using testsupport::ScreenArtifacts;
using testsupport::ScreenChecks;

namespace {

// The size the window opens with, the second size tried at scale 1 besides
// CorvanekZorpApp::kMinimumSize.
constexpr QSize kOpening {1280, 720};

// Twice the scale: the run of tst_screen_fit_scale2.
bool doubleScale()
{
    // An exact string comparison, so only a QT_SCALE_FACTOR of "2" counts as the double-scale run.
    return qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2");
}

template<typename Page> Page *topPage(SignInHarness &harness)
{
    // Null when the navigator's top page is of another type or when there is none.
    return qobject_cast<Page *>(harness.navigator().top());
}

ZorpMainView *mainView(MainWindowHarness &harness)
{
    // Null whenever the root screen is not the main view, for instance the login view after
    // logging out or the junior and senior modes.
    return qobject_cast<ZorpMainView *>(harness.rootScreen());
}

tulvane::TulvaneModalLayer *topLayerOf(QWidget *window)
{
    return tulvane::TulvaneOverlay::of(window).topLayer();
}

// Waits for a layer whose content is a `Content` over `window`.
template<typename Content> bool waitForLayer(QWidget *window)
{
    // Checking the content's type means a layer of another kind on top does not end the wait
    // early.
    return QTest::qWaitFor([window] {
        tulvane::TulvaneModalLayer *layer = topLayerOf(window);
        return layer && qobject_cast<Content *>(layer->content());
    });
}

// Picks the entry `name` of the profile badge's menu, as the user does.
bool pickMenuEntry(MainWindowHarness &harness, const QString &name)
{
    ZorpMainView *view = mainView(harness);
    // In the narrow layout the badge sits in the hub slot; in the wide layout it sits on the
    // workspace rail.
    UserProfileBadge *badge
        = view->isNarrow() ? view->hubSlot()->findChild<UserProfileBadge *>() : view->rail()->profileBadge();
    QTest::mouseClick(badge, Qt::LeftButton);
    QMenu *menu = badge->openMenu();
    if (!menu)
        return false;
    // Entries are found by their object name, as in "settings", "my_profile" and "logout".
    auto *entry = menu->findChild<QAction *>(name);
    // The menu is closed first and the action is triggered directly, instead of an entry being
    // clicked.
    menu->close();
    if (!entry)
        return false;
    // Triggering runs whatever the entry is connected to; false is returned only when the menu or
    // the entry is missing.
    entry->trigger();
    return true;
}

template<typename Widget = QPushButton> Widget *visibleWidget(QWidget *root, const QString &name)
{
    // An empty name matches every widget of the type; otherwise only children with that object
    // name are considered.
    const QList<Widget *> found
        = name.isEmpty() ? root->findChildren<Widget *>() : root->findChildren<Widget *>(name);
    for (Widget *widget : found) {
        // isVisibleTo compares against root, so a widget counts even while root itself is not yet
        // shown.
        if (widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

// A screen of the table and what it shows (keys of screenfit::screensInSources, space-separated; none
// for a root screen the sign-in gate picks).
struct Screen
{
    // The row's name. It is used as the data row's label and as the string open() dispatches on,
    // so it must match the opener branches exactly.
    const char *name;
    // Keys of screenfit::screensInSources, separated by spaces. Several rows may share one key, as
    // the four audio settings tabs all share AudioSettingsDialog::show.
    const char *shows;
    // The layers over the signed-in window; the rest are pages, root screens and windows.
    bool layer = false;
};

// The order here is the order of the data rows within each size; the layer flag decides which of
// the two runs a row belongs to.
const Screen kScreens[] = {
    {"entrar", ""},
    {"entrar com e-mail", "EmailLoginView"},
    {"entrar com código", "EnterFamilyCodeView"},
    {"após sair: entrar", ""},
    {"hub", ""},
    {"conversa", ""},
    {"cofre", ""},
    {"Dispositivos & Mídia: Microfone", "audio_settings_dialog:AudioSettingsDialog::show"},
    {"Dispositivos & Mídia: Saída", "audio_settings_dialog:AudioSettingsDialog::show"},
    {"Dispositivos & Mídia: Câmera", "audio_settings_dialog:AudioSettingsDialog::show"},
    {"Dispositivos & Mídia: Testes", "audio_settings_dialog:AudioSettingsDialog::show"},
    {"Meu perfil", "my_profile_dialog:MyProfileDialog::show"},
    {"complete seu perfil", "complete_profile_dialog:CompleteProfileDialog::open"},
    {"e-mail pessoal", "personal_email_onboarding_modal:PersonalEmailOnboardingModal::checkAndShow"},
    {"sair da conta", "family_confirm_dialog:showFamilyConfirm"},
    {"novo espaço", "add_workspace_dialog:AddWorkspaceDialog::show"},
    {"criar canal", "create_channel_dialog:showCreateChannelDialog"},
    {"detalhes do canal", "channel_details_dialog:showChannelDetailsModal"},
    {"adicionar contato", "add_contact_dialog:showAddContactDialog"},
    {"central da família", "FamilyHubView"},
    {"parear dependente", "PairDependentView"},
    {"pedido de supervisão", "supervision_request_modal:openDialog"},
    {"modo jovem", ""},
    {"modo jovem: sair", "family_confirm_dialog:showFamilyConfirm"},
    {"modo sênior", ""},
    {"modo sênior: sair", "family_confirm_dialog:showFamilyConfirm"},
    {"SOS: contagem", ""},
    {"janela da chamada", "call_control"},
    {"tela compartilhada", "remote_screen"},
    {"atualização", "update_dialog:UpdateDialog::open"},
    {"privacidade do membro", "member_privacy_sheet:MemberPrivacySheet::show", true},
    {"emojis e efeitos", "emoji_effects_picker:EmojiEffectsPicker::show", true},
    {"anexar", "attachment_picker_modal:AttachmentPickerModal::show", true},
    {"câmera", "video_input:VideoInput::showChoices", true},
    {"captura da câmera", "camera_capture_modal:openLayer", true},
    {"captura da câmera: revisar", "camera_capture_modal:openLayer", true},
    {"microfone", "microphone_chooser_sheet:MicrophoneChooserSheet::show", true},
    {"editar", "edit_message_dialog:EditMessageDialog::show", true},
    {"encaminhar", "forward_message_dialog:ForwardMessageDialog::show", true},
    {"foto inteira", "image_full_view:ImageFullView::show", true},
    {"menu da mensagem", "message_context_menu:MessageContextMenu::show", true},
    {"iniciar huddle", "start_channel_huddle_dialog:openDialog", true},
    {"nota do cofre", "vault_dialogs:open", true},
    {"tarefa do cofre", "vault_dialogs:open", true},
    {"renomear contato", "contact_dialogs:showRenameContactDialog", true},
    {"remover contato", "contact_dialogs:showRemoveContactDialog", true},
    {"menu do contato", "contact_details_menu:showContactDetailsMenu", true},
    {"menu do perfil", "user_profile_badge:UserProfileBadge::showMenu", true},
    {"menu de efeitos", "effects_menu:EffectsMenu::show", true},
    {"menu de dispositivos", "device_picker_menu:buildMenu", true},
    {"espaços", "hub_sheets:showWorkspacePickerBottomSheet", true},
    {"ações do huddle", "hub_sheets:showHuddleActionsSheet", true},
    {"adicionar ao grupo", "channel_details_dialog:ChannelDetailsDialog::openAddMember", true},
    {"adicionar membro da família", "family_add_member_sheet:FamilyAddMemberSheet::show", true},
    {"QR do amigo", "zorp_qr_view_modal:ZorpQrViewModal::show", true},
    {"ler QR", "zorp_qr_scan_modal:ZorpQrScanModal::show", true},
    {"sair do Vesk", "confirmation_dialog:ConfirmationDialog::show", true},
    {"menu da seleção", "message_context_menu:MessageContextMenu::selectionMenu", true},
    {"apagar para todos", "message_context_menu:MessageContextMenu::showDeleteConfirmation", true},
    {"qual número copiar", "message_context_menu:MessageContextMenu::showNumberChooser", true},
    {"menu do membro", "channel_details_dialog:ChannelDetailsDialog::openRowMenu", true},
    {"reações rápidas", "quick_reaction_picker:QuickReactionPicker::QuickReactionPicker", true},
};

// What the sources open that no row shows, and why.
struct Exclusion
{
    // A key as screensInSources gives it; it must still be found in the sources, or
    // everyScreenIsInTheTable reports it as stale.
    const char *key;
    // Only read by people; the test never uses this text.
    const char *reason;
};
// Sources keys that no row opens, each with its reason; these keep everyScreenIsInTheTable from
// reporting them as missing.
const Exclusion kNotInTable[] = {
    {"presenter_overlay",
     "a frameless see-through frame sized to the shared screen: laser strokes, no text or control"},
    {"channels_sidebar:ChannelsSidebar::onContextRequested",
     "the wide layout's sidebar menu of a room row (one entry), which a window of 360 px "
     "does not have; tst_sidebar checks its menus"},
    {"dialog_file_picker:DialogFilePicker::pickFile",
     "the desktop's file chooser: a window of its own that the desktop sizes and lays out, none of ours"},
};

bool isLayer(const QString &name)
{
    // True only for a row flagged as a layer whose name matches exactly; openSignedIn uses this to
    // hand the screen to openLayerScreen.
    return std::any_of(std::cbegin(kScreens), std::cend(kScreens), [&name](const Screen &screen) {
        return screen.layer && name == QString::fromUtf8(screen.name);
    });
}

// The screens of this run: the pages and windows (tst_screen_fit), or the layers over the signed-in
// window (tst_screen_fit_layers, VESK_SCREEN_FIT_LAYERS=1).
QList<Screen> screensOfThisRun()
{
    // Only the value 1 selects the layers; an unset or different value selects the pages, root
    // screens and windows.
    const bool layers = qEnvironmentVariableIntValue("VESK_SCREEN_FIT_LAYERS") == 1;
    QList<Screen> screens;
    for (const Screen &screen : kScreens) {
        if (screen.layer == layers)
            screens.append(screen);
    }
    return screens;
}

} // namespace

// QtTest runs the slots in declaration order, calling cleanup after every data row. Each opener
// creates a fresh harness in one of the owning members below, and cleanup drops it before the next
// row.
class ScreenFitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any row, so the theme and the call window rig are in place for every window
    // any row makes.
    void initTestCase()
    {
        // The look the entry point installs process-wide, for the sign-in pages too.
        tulvane::TulvaneTheme::install();
        testing::installCallWindowRig();
    }
    // Runs after every row, tearing down whichever harness, call stack or secondary window that
    // row created.
    void cleanup();
    void openingsAreFound_data();
    void openingsAreFound();
    void everyScreenIsInTheTable();
    void everyScreenFits_data();
    void everyScreenFits();
    void textsReadWholeAsShown_data();
    void textsReadWholeAsShown();
    void namesStayIsolated_data();
    void namesStayIsolated();

private:
    // Opens `screen` in a window of `size`; the window to picture, and what to check in it (the open
    // dialog, when there is one: what lies under its barrier is dimmed on purpose).
    QWidget *open(const QString &screen, QSize size);
    // Sets _signIn, and returns the sign-in window for each of the three sign-in screens.
    QWidget *openSignIn(const QString &screen, QSize size);
    // Sets _main. It opens the pages and dialogs itself, hands layers to
    // screenfit::openLayerScreen and everything else to openFamily.
    QWidget *openSignedIn(const QString &screen, QSize size);
    // Needs the _main that openSignedIn has just started.
    QWidget *openFamily(const QString &screen);
    // Sets _callHost, _call and _callWindow.
    QWidget *openCallWindow(QSize size);
    // Sets _sharedScreen and _callWindow.
    QWidget *openShareViewer(QSize size);

    // Present only for the sign-in rows; textsReadWholeAsShown waits on window exposure when _main
    // is null.
    std::unique_ptr<SignInHarness> _signIn;
    std::unique_ptr<MainWindowHarness> _main;
    // The main window engine the call stack is built against.
    std::unique_ptr<testing::MainWindowEngine> _callHost;
    std::unique_ptr<testing::CallUiStack> _call;
    // Holds the client the update dialog is opened with, so it lives until cleanup.
    std::unique_ptr<HttpClient> _http;
    // The id of a secondary window (the call controls or the shared screen); cleanup destroys it
    // and clears the id.
    std::optional<qint64> _callWindow;
    std::unique_ptr<fakes::FakeFrameServer> _sharedScreen;
    // The names the local service and the screens' own fixtures give people, channels and workspaces.
    DemoSeed::Names _names = DemoSeed::Names::plain;
};

void ScreenFitTest::everyScreenFits_data()
{
    // Each row carries the screen's name and the window size it is opened in.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("size");
    // At scale 2 only the smallest window is tried; at scale 1 the opening size is tried as well.
    const QList<QSize> sizes = doubleScale() ? QList<QSize> {CorvanekZorpApp::kMinimumSize}
                                             : QList<QSize> {CorvanekZorpApp::kMinimumSize, kOpening};
    // Sizes form the outer loop, so all screens at the minimum size come before those at the
    // opening size.
    for (const QSize size : sizes) {
        for (const Screen &screen : screensOfThisRun())
            QTest::addRow("%s %dx%d", screen.name, size.width(), size.height())
                << QString::fromUtf8(screen.name) << size;
    }
}

void ScreenFitTest::openingsAreFound_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("keys");
    // Each row gives a source text and the keys expected from it; the file is always named "f", so
    // keys read "f:definition".
    const auto row = [](const char *name, const char *source, const QStringList &keys) {
        QTest::newRow(name) << QString::fromUtf8(source) << keys;
    };
    row("a QDialog run with exec()",
        "int Ask::run(QWidget *parent)\n{\n    QDialog dialog(parent);\n"
        "    return dialog.exec();\n}\n",
        {"f:Ask::run"});
    // The expected key holds only if windowClassesIn follows the chain from QDialog to NameDialog
    // to ShortNameDialog, since only the last class is made.
    row("a subclass of a subclass of QDialog opened",
        "class NameDialog : public QDialog\n{\n};\nclass ShortNameDialog final : public NameDialog\n{\n};\n"
        "void askName(QWidget *parent)\n{\n    auto *dialog = new ShortNameDialog(parent);\n"
        "    dialog->open();\n}\n",
        {"f:askName"});
    // The receiver of this exec() is a call's result, with no name for which a loop declaration
    // could be looked up, so it counts as an opening.
    row("exec() of what a call returns", "void Bar::menuAt(QPoint at)\n{\n    menu()->exec(at);\n}\n",
        {"f:Bar::menuAt"});
    row("a QMessageBox's static question",
        "void Quit::ask()\n{\n    if (QMessageBox::question(nullptr, \"Sair?\", \"Sair agora?\"))\n"
        "        quit();\n}\n",
        {"f:Quit::ask"});
    row("a QMessageBox made and opened",
        "void warn(QWidget *w)\n{\n    QMessageBox box(QMessageBox::Warning, \"Erro\", \"Falhou\");\n"
        "    box.open();\n}\n",
        {"f:warn"});
    // The window kind named in the flags makes the constructor an opening, even though no dialog
    // class is involved.
    row("a popup widget",
        "Strip::Strip(QWidget *parent)\n    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)\n{\n}\n",
        {"f:Strip::Strip"});
    row("a menu made", "QMenu *Row::menu()\n{\n    return new QMenu(this);\n}\n", {"f:Row::menu"});
    row("a file chooser's static call", "QString pick()\n{\n    return QFileDialog::getOpenFileName();\n}\n",
        {"f:pick"});
    // Two layers in one file give two keys, one for each function they open in.
    row("a second layer in a file",
        "void showA(QWidget *w)\n{\n    TulvaneOverlay::of(w).showDialog(new A);\n}\n"
        "void showB(QWidget *w)\n{\n    TulvaneOverlay::of(w).showBottomSheet(new B);\n}\n",
        {"f:showA", "f:showB"});
    // A pushed page is keyed by its class alone, without the file.
    row("a page pushed", "void Hub::pair()\n{\n    navigator->push(new PairView(_scope));\n}\n",
        {"PairView"});
    // answered and drag are declared with loop classes, so their exec() calls are not openings.
    // QApplication::exec is reached through "::", which neither form of the exec pattern matches.
    row("an event loop, the application's and a drag's exec()",
        "void Guard::wait()\n{\n    QEventLoop answered;\n    answered.exec();\n    QApplication::exec();\n"
        "    QDrag *drag = new QDrag(this);\n    drag->exec();\n}\n",
        {});
    // In the style sheet, QMenu is followed by a brace or by "::" and not by a name; the comment
    // is stripped before matching; the pointer declaration has "*" before its name. So nothing
    // here opens.
    row("a style sheet, a comment and a declaration naming a menu",
        "class QMenu;\nvoid Row::style()\n{\n    setStyleSheet(\"QMenu { color: red; } QMenu::item { }\"); "
        "// new QMenu(this) later\n    QMenu *kept = _menu;\n}\n",
        {});
}

void ScreenFitTest::openingsAreFound()
{
    QFETCH(QString, source);
    QFETCH(QStringList, keys);
    // The window classes come from the row's own source only, which is what lets the subclass row
    // find its classes.
    QCOMPARE(screenfit::screensInSource(QStringLiteral("f"), source, screenfit::windowClassesIn({source})),
             keys);
}

void ScreenFitTest::everyScreenIsInTheTable()
{
    QSet<QString> inTable;
    // Collects every key that any row shows; empty shows strings add nothing.
    for (const Screen &screen : kScreens) {
        for (const QString &key :
             QString::fromLatin1(screen.shows).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            inTable.insert(key);
    }
    QSet<QString> excluded;
    for (const Exclusion &exclusion : kNotInTable)
        excluded.insert(QLatin1String(exclusion.key));
    // Read from the program's sources relative to the test's source directory.
    const QStringList inSources
        = screenfit::screensInSources(QStringLiteral(VESK_TEST_SOURCE_DIR "/../../src/app"));
    // A wrong source path would find nothing and make both checks below pass vacuously; this
    // catches that.
    QVERIFY(!inSources.isEmpty());
    QStringList missing;
    // Missing keys are openings in the sources that neither a row nor an exclusion accounts for.
    for (const QString &key : inSources) {
        if (!inTable.contains(key) && !excluded.contains(key))
            missing.append(key);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("screens in no row: ") + missing.join(", ")));
    // A row or an exclusion naming what the sources no longer open is stale.
    QStringList stale;
    // A QSet union; keys are compared exactly, so a renamed function shows up both as missing and
    // as stale.
    for (const QString &key : inTable + excluded) {
        if (!inSources.contains(key))
            stale.append(key);
    }
    QVERIFY2(stale.isEmpty(),
             qPrintable(QStringLiteral("named but not in the sources: ") + stale.join(", ")));
}

void ScreenFitTest::everyScreenFits()
{
    QFETCH(QString, screen);
    QFETCH(QSize, size);
    QWidget *checked = open(screen, size);
    // When opening has already recorded a failure, the row ends there instead of adding a second,
    // vaguer message.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(checked, "the screen did not open");
    // A menu or another popup is a window of its own, opened for the program's window.
    const bool popup = checked->isWindow() && checked->windowType() == Qt::Popup;
    auto *menu = qobject_cast<QMenu *>(checked);
    QWidget *window = popup ? checked->parentWidget()->window() : checked->window();
    // Fails when the window does not have exactly the size the row asked for.
    QCOMPARE(window->size(), size);
    // Pending layout requests are delivered and events processed so that geometry is final before
    // it is pictured and measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // For example, "Dispositivos & Mídia: Microfone" at 1280x720 becomes
    // "fit_Dispositivos_Mídia_Microfone_1280x720". The Unicode option keeps accented letters out
    // of \W, so only spaces and punctuation are collapsed to "_".
    QString name = QStringLiteral("fit_%1_%2x%3%4")
                       .arg(screen)
                       .arg(size.width())
                       .arg(size.height())
                       .arg(doubleScale() ? QStringLiteral("_x2") : QString());
    name.replace(QRegularExpression(QStringLiteral("\\W+"), QRegularExpression::UseUnicodePropertiesOption),
                 QStringLiteral("_"));
    // A popup is pictured on its own; anything else is pictured with its whole window.
    QVERIFY(!ScreenArtifacts::saveScreenshot(popup ? checked : window, name).isEmpty());
    // Menus get the menu check; other popups must also stay inside their window; everything else
    // is checked from the returned widget down, which for a dialog leaves out the dimmed content
    // under its barrier.
    if (menu) {
        ScreenChecks::verifyMenu(menu);
    } else if (popup) {
        const QString outside = ScreenChecks::popupOutsideItsWindow(checked);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        ScreenChecks::verifyTextsFit(checked);
    } else {
        ScreenChecks::verifyTextsFit(checked);
    }
    // The open conversation's name is drawn, not laid out in a label: whole, with the buttons beside it.
    if (screen == QStringLiteral("conversa")) {
        auto *title = visibleWidget<ChannelTitleBlock>(window, QString());
        QVERIFY(title);
        // At plain names the title block must report the conversation's full name.
        QCOMPARE(title->shownName(), QStringLiteral("engenharia"));
    }
}

void ScreenFitTest::textsReadWholeAsShown_data()
{
    // The whole test is skipped in the layer runs, since the data function runs before any row.
    if (qEnvironmentVariableIntValue("VESK_SCREEN_FIT_LAYERS") == 1)
        QSKIP("these rows are pages, which tst_screen_fit and tst_screen_fit_scale2 open");
    QTest::addColumn<QString>("screen");
    // What the table's checks let pass: a text below a page's fold, where a scroll area lets it go,
    // and a line a widget draws itself.
    QTest::newRow("após sair: rodapé") << QStringLiteral("após sair: entrar");
    QTest::newRow("entrar: rodapé") << QStringLiteral("entrar");
    QTest::newRow("conversa: linha de estado") << QStringLiteral("conversa");
}

void ScreenFitTest::textsReadWholeAsShown()
{
    QFETCH(QString, screen);
    // Only the smallest window, where a text is most likely to be cut.
    const QSize size = CorvanekZorpApp::kMinimumSize;
    QWidget *opened = open(screen, size);
    QVERIFY2(opened, "the screen did not open");
    QWidget *window = opened->window();
    // A signed-in window waits until the harness is at rest; the sign-in window only waits to be
    // exposed.
    QVERIFY(_main ? _main->waitAtRest() : QTest::qWaitForWindowExposed(window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList unread;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        // What of the label the window shows as it stands, unscrolled.
        QRect shown = label->rect();
        QPoint offset;
        for (const QWidget *w = label; w != window; w = w->parentWidget()) {
            offset += w->pos();
            // offset is the label's position in the current parent, so translating the parent's
            // rectangle by -offset brings it into label coordinates.
            shown &= w->parentWidget()->rect().translated(-offset);
        }
        // Any shrinkage in width or height counts as unread; a label scrolled out of a scroll
        // area's viewport is cut the same way.
        if (shown != label->rect())
            unread.append(QStringLiteral("\"%1\": %2 of its %3 px wide, %4 of its %5 px high shown")
                              .arg(label->text())
                              .arg(qMax(shown.width(), 0))
                              .arg(label->width())
                              .arg(qMax(shown.height(), 0))
                              .arg(label->height()));
    }
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
    // The status line is drawn by the title block rather than by a QLabel, so it is compared with
    // the text channelStatus gives for the open channel.
    if (screen == QStringLiteral("conversa")) {
        auto *title = visibleWidget<ChannelTitleBlock>(window, QString());
        const std::optional<ChannelEntity> channel = _main->state().currentChannel();
        QVERIFY(title && channel);
        QCOMPARE(title->shownStatus(), channelStatus(*channel).text);
    }
}

void ScreenFitTest::namesStayIsolated_data()
{
    if (doubleScale())
        QSKIP("the order of a drawn text does not change with the scale: the runs at scale 1 check it");
    // The same rows as everyScreenFits: every screen of this run at each size.
    everyScreenFits_data();
}

namespace {

// Announced to the signed-in window, from people and places of the service's names: a message in a
// channel not open (the in-app banner) and a call into a huddle (its overlay). The group invite the
// service holds for Ana shows already. False when they do not show.
bool announceTo(MainWindowHarness &harness)
{
    // Both announcements are scoped to the company workspace.
    const QString company = QLatin1String(DemoSeed::kCompanyId);
    // Names go through DemoSeed::named, so during this test the announcements carry the hostile
    // names as well.
    const auto named
        = [&harness](const char *name) { return DemoSeed::named(harness.names(), QString::fromUtf8(name)); };
    // The count is taken before sending, so only a notification raised by these frames ends the
    // wait.
    const int announced = harness.state().notificationTriggerCount;
    // A message into the diretoria channel, which is not the open one, so the in-app banner shows
    // it.
    harness.service.chat().sendToAll(testing::frame(QStringLiteral("chat_message"),
                                                    QJsonObject {{"id", "isolated-1"},
                                                                 {"sender_name", named("Diego Martins")},
                                                                 {"sender_avatar", "🐼"},
                                                                 {"content", "Podemos publicar amanhã?"},
                                                                 {"kind", "text"},
                                                                 {"workspace_scope", company}},
                                                    DemoSeed::diretoriaId(),
                                                    QStringLiteral("diego@vesk.local")));
    // A call into the voice room, which raises the incoming huddle overlay.
    harness.service.chat().sendToAll(testing::frame(QStringLiteral("huddle_invite"),
                                                    QJsonObject {{"inviter_name", named("Elisa Prado")},
                                                                 {"inviter_avatar", "🦉"},
                                                                 {"channel_id", DemoSeed::voiceRoomId()},
                                                                 {"channel_name", named("Sala de Voz")},
                                                                 {"workspace_scope", company}},
                                                    {}, QStringLiteral("elisa@vesk.local")));
    // Both a new notification and an inviter for the huddle invite are needed; false when either
    // fails to arrive.
    if (!harness.waitForState([announced](const ChatState &state) {
            return state.notificationTriggerCount > announced && state.incomingHuddleInviteInviterId;
        }))
        return false;
    // The banner slides in fading: drawn through a picture of itself until it is whole.
    return QTest::qWaitFor([&harness] {
        // Done once there is no banner, the banner is hidden, it has no opacity effect, or the
        // fade has reached full opacity, so drawn texts are not read from a half-faded picture.
        auto *card = harness.window().findChild<QWidget *>(QStringLiteral("bannerCard"));
        auto *fade = card ? qobject_cast<QGraphicsOpacityEffect *>(card->graphicsEffect()) : nullptr;
        return !card || !card->isVisible() || !fade || fade->opacity() >= 1.0;
    });
}

} // namespace

// Each screen with every name hostile, and what announces itself over the signed-in window.
void ScreenFitTest::namesStayIsolated()
{
    QFETCH(QString, screen);
    QFETCH(QSize, size);
    // Hostile names apply only while opening, since every opener reads _names when it creates its
    // harness or names its people. They are reset at once so that later rows get plain names even
    // when this row fails.
    _names = DemoSeed::Names::hostile;
    QWidget *checked = open(screen, size);
    _names = DemoSeed::Names::plain;
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(checked, "the screen did not open");
    const bool popup = checked->isWindow() && checked->windowType() == Qt::Popup;
    QWidget *window = popup ? checked->parentWidget()->window() : checked->window();
    // The announcements are sent only over the main window with the main view as its root; sign-in
    // pages, junior and senior modes, secondary windows and popups are checked without them.
    if (_main && window == &_main->window() && !popup && mainView(*_main))
        QVERIFY2(announceTo(*_main), "the announcements did not show");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // A popup's texts are read from the popup as well as from its window, since it is a window of
    // its own.
    QList<testsupport::DrawnText> drawn = testsupport::drawnTexts(window);
    if (popup)
        drawn += testsupport::drawnTexts(checked);
    // Each entry names a drawn text in which a name's controls reach past it.
    const QStringList reordered = testsupport::runsReordered(drawn);
    QVERIFY2(reordered.isEmpty(),
             qPrintable(QStringLiteral("drawn with a name's controls reaching past it:\n")
                        + reordered.join(QLatin1Char('\n'))));
}

void ScreenFitTest::cleanup()
{
    // The call stack is dropped before its secondary window is destroyed, and the host engine
    // after both.
    _call.reset();
    if (_callWindow)
        testing::destroySecondaryWindow(std::exchange(_callWindow, std::nullopt));
    _callHost.reset();
    _sharedScreen.reset();
    _main.reset();
    // The sign-in harness is dropped last; only one of the harnesses is set in any given row.
    _signIn.reset();
}

QWidget *ScreenFitTest::open(const QString &screen, QSize size)
{
    // Covers "entrar", "entrar com e-mail" and "entrar com código"; "após sair: entrar" does not
    // start with "entrar" and goes through the signed-in path.
    if (screen.startsWith(QStringLiteral("entrar")))
        return openSignIn(screen, size);
    if (screen == QStringLiteral("janela da chamada"))
        return openCallWindow(size);
    if (screen == QStringLiteral("tela compartilhada"))
        return openShareViewer(size);
    return openSignedIn(screen, size);
}

QWidget *ScreenFitTest::openSignIn(const QString &screen, QSize size)
{
    _signIn = std::make_unique<SignInHarness>();
    // The stored preference must be set before start() so that the gate opens straight on the
    // family code page.
    if (screen == QStringLiteral("entrar com código"))
        _signIn->setPreference(LoginPreferenceStorage::kKey, QStringLiteral("code"));
    _signIn->start();
    _signIn->window().resize(size);
    // The login view and the code page are both accepted, since which one appears depends on the
    // preference set above.
    if (!QTest::qWaitFor([this] {
            return qobject_cast<ZorpLoginView *>(_signIn->gate().currentScreen())
                || topPage<EnterFamilyCodeView>(*_signIn);
        }))
        return nullptr;
    if (screen == QStringLiteral("entrar com e-mail")) {
        auto *login = qobject_cast<ZorpLoginView *>(_signIn->gate().currentScreen());
        if (!login)
            return nullptr;
        // The e-mail page is reached the way a user reaches it, by clicking the e-mail tile on the
        // login view.
        QTest::mouseClick(login->emailTile(), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return topPage<EmailLoginView>(*_signIn) != nullptr; }))
            return nullptr;
    }
    return &_signIn->window();
}

QWidget *ScreenFitTest::openSignedIn(const QString &screen, QSize size)
{
    _main = std::make_unique<MainWindowHarness>(_names);
    MainWindowHarness &harness = *_main;
    // These requests are made before start(), so the prompts appear on their own after sign-in and
    // are caught below.
    if (screen == QStringLiteral("complete seu perfil"))
        harness.askProfileCompletion();
    if (screen == QStringLiteral("e-mail pessoal"))
        harness.askPersonalEmail();
    if (screen == QStringLiteral("pedido de supervisão")) {
        const QJsonObject request {{"requestId", "req-1"}, {"requestedLevel", 2}};
        // The pending supervision request is scripted as a 200 answer, so the dialog has one
        // request to show.
        const QJsonObject body {{"data", QJsonObject {{"pendingSupervisionRequests", QJsonArray {request}}}}};
        harness.service.account().script(QStringLiteral("PendingSupervisionRequests"),
                                         {200, QJsonDocument(body).toJson(), 0});
    }
    // Only an account made by a pairing code is asked before it signs out.
    const bool paired = screen == QStringLiteral("sair da conta");
    // The paired dependent account is added before start(), so that it can sign in.
    if (paired)
        harness.addPairedDependent();
    if (!harness.start(QLatin1String(paired ? MainWindowHarness::kPairedDependent : MainWindowHarness::kAna),
                       size))
        return nullptr;
    if (!paired) {
        // Every screen except the sign-out prompt starts in the company workspace, after
        // waitForMembers has succeeded; otherwise null comes back.
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        if (!harness.waitForMembers(5))
            return nullptr;
    }
    QWidget *window = &harness.window();
    ZorpMainView *main = mainView(harness);
    if (!main)
        return nullptr;
    if (screen == QStringLiteral("hub"))
        return harness.waitAtRest() ? window : nullptr;
    if (screen == QStringLiteral("cofre")) {
        // The personal vault with a note and a to-do, as its owner keeps them.
        harness.chat().openSelfVault();
        harness.chat().addVaultNote(QStringLiteral("Senha do Wi-Fi da casa de praia"),
                                    QStringLiteral("Rede: Praia2024\nSenha na geladeira ❤️"));
        harness.chat().addVaultTodo(QStringLiteral("Renovar o passaporte antes de julho"));
        // Waits until both vault items are listed and the window is at rest.
        return harness.waitForState([](const ChatState &state) {
            return state.currentVaultItems().size() >= 2;
        }) && harness.waitAtRest()
            ? window
            : nullptr;
    }
    if (screen == QStringLiteral("conversa")) {
        main->openConversation(DemoSeed::engenhariaId());
        if (!harness.waitForHistory() || !harness.waitAtRest())
            return nullptr;
        return window;
    }
    if (screen.startsWith(QStringLiteral("Dispositivos"))) {
        // The settings dialog is opened from the profile menu, as a user opens it.
        if (!pickMenuEntry(harness, QStringLiteral("settings")))
            return nullptr;
        AudioSettingsDialog *dialog = nullptr;
        if (!QTest::qWaitFor([&] {
                dialog = window->findChild<AudioSettingsDialog *>();
                // The dialog is found first and then waited on until it has finished loading, so
                // the tabs exist.
                return dialog && !dialog->isLoading();
            }))
            return nullptr;
        // The part after ": ", so "Dispositivos & Mídia: Saída" gives "Saída". Every tab whose
        // text contains it is clicked, and the loop stops at the first missing tab.
        const QString tab = screen.section(QStringLiteral(": "), 1);
        for (int i = 0; dialog->tabs()->tab(i); ++i) {
            if (dialog->tabs()->tab(i)->text().contains(tab))
                QTest::mouseClick(dialog->tabs()->tab(i), Qt::LeftButton);
        }
        // The settings dialog is the overlay's top layer, so that layer is what gets checked.
        return topLayerOf(window);
    }
    if (screen == QStringLiteral("Meu perfil")) {
        if (!pickMenuEntry(harness, QStringLiteral("my_profile"))
            || !QTest::qWaitFor([window] { return topLayerOf(window) != nullptr; }))
            return nullptr;
        return topLayerOf(window);
    }
    if (screen == QStringLiteral("após sair: entrar")) {
        // After logging out, the same window shows the login view as its root, so the window
        // itself is returned.
        if (!harness.waitAtRest() || !pickMenuEntry(harness, QStringLiteral("logout")))
            return nullptr;
        return QTest::qWaitFor([&harness] { return qobject_cast<ZorpLoginView *>(harness.rootScreen()); })
            ? window
            : nullptr;
    }
    // Only the paired dependent signed in for this row, so logging out asks first and the question
    // appears as a layer.
    if (screen == QStringLiteral("sair da conta")) {
        if (!pickMenuEntry(harness, QStringLiteral("logout")))
            return nullptr;
        return QTest::qWaitFor([window] { return topLayerOf(window) != nullptr; }) ? topLayerOf(window)
                                                                                   : nullptr;
    }
    // These dialogs are opened directly, and the widget each function returns is what is checked.
    if (screen == QStringLiteral("novo espaço"))
        return AddWorkspaceDialog::show(window, harness.chat());
    if (screen == QStringLiteral("criar canal"))
        return showCreateChannelDialog(window, harness.chat(), ChannelType::text, false);
    if (screen == QStringLiteral("adicionar contato"))
        return showAddContactDialog(window, harness.chat());
    if (screen == QStringLiteral("detalhes do canal")) {
        // The channel is read right after openConversation, without waiting for its history.
        main->openConversation(DemoSeed::engenhariaId());
        const std::optional<ChannelEntity> channel = harness.state().currentChannel();
        return channel ? showChannelDetailsModal(window, harness.chat(), *channel) : nullptr;
    }
    if (screen == QStringLiteral("atualização")) {
        // Stored in a member so that the client outlives the dialog opened with it, until cleanup.
        _http = std::make_unique<HttpClient>();
        UpdateInfo info;
        info.version = QStringLiteral("9.9.9");
        info.title = QStringLiteral("Vesk 9.9.9");
        info.notes = QStringLiteral("Correções de chamadas.\nNovo cofre pessoal.");
        info.downloads.insert(QStringLiteral("linux"), QStringLiteral("http://127.0.0.1:9/vesk.deb"));
        return UpdateDialog::open(window, *_http, info, UpdateEnvironment::fromBuild(QUrl()));
    }
    // The prompts requested before start() appear by themselves; here the test only waits for
    // their layer.
    if (screen == QStringLiteral("complete seu perfil") || screen == QStringLiteral("e-mail pessoal")
        || screen == QStringLiteral("pedido de supervisão")) {
        return QTest::qWaitFor([window] { return topLayerOf(window) != nullptr; }) ? topLayerOf(window)
                                                                                   : nullptr;
    }
    // Layer rows go to openLayerScreen, which never reaches the family openers.
    if (isLayer(screen))
        return screenfit::openLayerScreen(screen, harness);
    // All remaining signed-in rows are the family screens.
    return openFamily(screen);
}

QWidget *ScreenFitTest::openFamily(const QString &screen)
{
    using Role = ZorpAccountRoleEnum;
    MainWindowHarness &harness = *_main;
    QWidget *window = &harness.window();
    if (screen == QStringLiteral("central da família") || screen == QStringLiteral("parear dependente")) {
        // Names and handles as long as people give them, on every kind of tile.
        familytest::seed(harness,
                         {familytest::member("mem_ana", "Ana Souza", Role::owner),
                          familytest::member("mem_lua", "Luana Beatriz de Souza", Role::dependentChild, 80,
                                             true, "@luana_beatriz"),
                          familytest::member("mem_pedro", "Pedro Henrique Albuquerque", Role::dependentTeen,
                                             15, false, "@pedro.henrique.albuquerque_2009"),
                          familytest::member("mem_vo", "Vó Lia", Role::dependentSenior)});
        // The family hub is reached through its button, which must be visible in the current
        // layout.
        auto *button = visibleWidget<QAbstractButton>(window, QStringLiteral("familyHubButton"));
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        // The hub is read right after the click; null when the top page is anything else.
        auto *hub = qobject_cast<FamilyHubView *>(familytest::topPage(harness));
        if (!hub)
            return nullptr;
        if (screen == QStringLiteral("parear dependente"))
            QTest::mouseClick(hub->pairButton(), Qt::LeftButton);
        return window;
    }
    const bool junior = screen.startsWith(QStringLiteral("modo jovem"));
    if (junior) {
        // Child mode with Ana as owner, the child Lua, and one request at the
        // waiting-target-parent stage.
        familytest::seed(
            harness,
            {familytest::member("mem_ana", "Ana Souza", Role::owner),
             familytest::member("mem_lua", "Lua", Role::dependentChild, std::nullopt, false, "@lua_do_mar")},
            {familytest::request("perm_1", "mem_lua", "Caio", "@caio",
                                 ZorpDoubleHandshakeStageEnum::waitingTargetParent)},
            ZorpAccountModeEnum::child);
    } else {
        // Senior mode with a manager and the senior member.
        familytest::seed(harness,
                         {familytest::member("mem_rui", "Rui", Role::manager, std::nullopt, true),
                          familytest::member("mem_avo", "Vó Lia", Role::dependentSenior)},
                         {}, ZorpAccountModeEnum::senior);
    }
    // Seeding switches the root screen to the junior or senior view; everything below depends on
    // that view being up.
    if (!QTest::qWaitFor([&] {
            return junior ? qobject_cast<ZorpJuniorView *>(harness.rootScreen()) != nullptr
                          : qobject_cast<ZorpSeniorView *>(harness.rootScreen()) != nullptr;
        }))
        return nullptr;
    if (screen.endsWith(QStringLiteral(": sair"))) {
        // The exit button of whichever mode is shown; its confirmation is returned as the top
        // layer without waiting.
        QAbstractButton *exit = junior ? qobject_cast<ZorpJuniorView *>(harness.rootScreen())->exitButton()
                                       : qobject_cast<ZorpSeniorView *>(harness.rootScreen())->exitButton();
        QTest::mouseClick(exit, Qt::LeftButton);
        return topLayerOf(window);
    }
    if (screen == QStringLiteral("SOS: contagem")) {
        SeniorSosButton *sos = qobject_cast<ZorpSeniorView *>(harness.rootScreen())->sosButton();
        // Clicking the idle button starts the countdown; the cancel button being visible shows
        // that the countdown screen is up.
        QTest::mouseClick(visibleWidget(sos, QStringLiteral("sosIdleButton")), Qt::LeftButton);
        if (!visibleWidget(sos, QStringLiteral("sosCancelButton")))
            return nullptr;
    }
    return window;
}

QWidget *ScreenFitTest::openCallWindow(QSize size)
{
    // The host engine and the call stack are given the same main window id, 1000.
    _callHost = std::make_unique<testing::MainWindowEngine>(1000);
    _call = std::make_unique<testing::CallUiStack>(testing::CallUiSetup {.mainWindowId = 1000});
    // Signs in and enters a call with Bia, whose name follows the run's naming scheme.
    if (!_call->signIn() || !_call->inCallWithBia(DemoSeed::named(_names, QStringLiteral("Bia"))))
        return nullptr;
    CallControlWindowDriver *driver = _call->cubit.callControlWindowDriver();
    if (!driver)
        return nullptr;
    // The id is kept so that cleanup destroys this secondary window.
    _callWindow = driver->callControlWindow().windowId();
    QWidget *window = _callWindow ? testing::secondaryWindowOf(*_callWindow) : nullptr;
    if (!window || !QTest::qWaitFor([window] { return window->isVisible(); }))
        return nullptr;
    // The size is set once the window is visible; everyScreenFits then checks that it held.
    window->resize(size);
    return window;
}

QWidget *ScreenFitTest::openShareViewer(QSize size)
{
    _sharedScreen = std::make_unique<fakes::FakeFrameServer>();
    // The fake frame server must be listening, since its port goes into the launch request.
    if (!_sharedScreen->listen())
        return nullptr;
    // The kind "remote_screen" matches the key of the "tela compartilhada" row; the user name
    // follows the run's naming scheme.
    const QJsonObject launch {{"kind", "remote_screen"},
                              {"port", _sharedScreen->port()},
                              {"currentUserName", DemoSeed::named(_names, QStringLiteral("Bruno Costa"))}};
    const qint64 id = MultiWindowPlugin::instance().createWindow(
        QString::fromUtf8(QJsonDocument(launch).toJson(QJsonDocument::Compact)));
    // A non-positive id means no window was made.
    if (id <= 0)
        return nullptr;
    // Stored in the same member as the call window, so cleanup destroys it the same way.
    _callWindow = id;
    MultiWindowPlugin::instance().show(id);
    QWidget *window = testing::secondaryWindowOf(id);
    if (!window || !QTest::qWaitFor([window] { return window->isVisible(); }))
        return nullptr;
    window->resize(size);
    return window;
}

// Creates the application object and runs every test slot of ScreenFitTest.
QTEST_MAIN(ScreenFitTest)
#include "tst_screen_fit.moc"
