// Guards the composer's text path: what Enter sends (and what it leaves), the admin lock, the hint, the
// reply banner and where the keyboard focus goes, over a real chat controller and the chat fake.
#include "features/chat/presentation/widgets/composer/audio_input.h"
#include "features/chat/presentation/widgets/composer/chat_input_bar.h"
#include "features/chat/presentation/widgets/composer/chat_text_input.h"
#include "features/chat/presentation/widgets/composer/composer_reply_banner.h"
#include "features/chat/presentation/widgets/composer/round_icon_button.h"
#include "features/chat/presentation/widgets/composer/video_input.h"
#include "features/chat/presentation/widgets/fx/emoji_effects_picker.h"
#include "features/chat/presentation/widgets/fx/emoji_grid_view.h"
#include "features/chat/presentation/widgets/fx/emoji_picker_tab.h"
#include "features/chat/presentation/widgets/fx/emoji_table.h"
#include "support/composer_stack.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_message_edit.h"
#include "tulvane/tulvane_theme.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVariantAnimation>
#include <algorithm>

using namespace vesk;
using vesk::testing::frame;
using vesk::testsupport::ComposerStack;
using vesk::testsupport::ScreenArtifacts;
using vesk::testsupport::ScreenChecks;

namespace {

// The channel that signInAndOpen leaves open; lockedGeral redefines it and
// draftsStayWithTheirConversation returns to it.
const QString geral = QStringLiteral("chan-geral");

// "chan-geral" as the server lists it: only admins write, `creator` made it, and the members with their
// roles ("admin"/"member") and statuses ("accepted"/"pending"). A list, as an update keeps the creator.
QString lockedGeral(const QString &creator, const QJsonArray &members)
{
    // only_admins_can_message is what locks the channel. Whether the composer unlocks depends on
    // creator_id and on the members' roles and statuses.
    const QJsonObject channel {
        {QStringLiteral("id"), geral},
        {QStringLiteral("name"), QStringLiteral("geral")},
        {QStringLiteral("type"), QStringLiteral("text")},
        {QStringLiteral("scope"), QStringLiteral("corp-acme")},
        {QStringLiteral("creator_id"), creator},
        {QStringLiteral("members"), members},
        {QStringLiteral("privacy"), QJsonObject {{QStringLiteral("only_admins_can_message"), true}}}};
    return frame(QStringLiteral("channel_list"), QJsonArray {channel});
}

// The email is the user id itself, and the name is the part before '@'; an id without '@' becomes
// the whole name.
QJsonObject member(const QString &userId, const QString &role, const QString &status)
{
    return {{QStringLiteral("user_id"), userId},
            {QStringLiteral("email"), userId},
            {QStringLiteral("name"), userId.section(QLatin1Char('@'), 0, 0)},
            {QStringLiteral("role"), role},
            {QStringLiteral("status"), status}};
}

// The id is a hash of the content and the type number, so two calls with the same content and type
// build equal messages. focusFollowsANewReplyTargetOnly relies on this to set the same target
// twice.
MessageEntity biaSays(const QString &content, MessageType type = MessageType::text,
                      std::optional<QString> attachmentName = std::nullopt)
{
    MessageEntity message;
    message.id = QStringLiteral("m-") + QString::number(qHash(content + QString::number(int(type))));
    message.senderName = QStringLiteral("Bia");
    message.content = content;
    message.type = type;
    message.attachmentName = attachmentName;
    return message;
}

// Types `text` as keys: a line break as Shift+Enter, other characters with their text (QTest's own
// typing takes only ASCII).
void type(QWidget *widget, const QString &text)
{
    // Each character goes in as text with Qt::Key_unknown, so accented text such as "olá" arrives
    // intact. A newline becomes Shift+Return, which breaks the line without sending.
    for (const QChar character : text) {
        if (character == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return, Qt::ShiftModifier);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

tulvane::TulvaneMessageEdit *fieldOf(ComposerStack &stack)
{
    return stack.bar->textInput()->field();
}

// The widget as the screen shows it now, and as a fresh paint of its current state draws it: the two differ
// while a change waits for a repaint that nothing asked for.
QImage onScreen(QWidget *widget)
{
    // Captures the pixels the screen shows at the widget's place in its window. freshPaint renders
    // the same rectangle anew, so the two images differ while a change is waiting for a repaint.
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->window()
        ->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage freshPaint(QWidget *widget)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->window()->grab(QRect(at, widget->size())).toImage().convertToFormat(QImage::Format_RGB32);
}

// The three ways #engenharia is left in draftsStayWithTheirConversation.
enum class Away { switched, deleted, leftOutOfOneList };

} // namespace

// Registers Away as a metatype so it can be used as a QTest data column.
Q_DECLARE_METATYPE(Away)

class TestComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void adminLock_data();
    void adminLock();
    void hintNamesTheConversation();
    void hintIsRepaintedOnSwitching_data();
    void hintIsRepaintedOnSwitching();
    void sending_data();
    void sending();
    void enterKey_data();
    void enterKey();
    void emojiInsertion_data();
    void emojiInsertion();
    void emojiButtonOpensThePicker();
    void replyPreviews_data();
    void replyPreviews();
    void focusFollowsANewReplyTargetOnly();
    void draftsStayWithTheirConversation_data();
    void draftsStayWithTheirConversation();
    void tabRunsThroughTheRow();
    void sendAndMicrophoneCrossFade_data();
    void sendAndMicrophoneCrossFade();
    void screenshots();
};

void TestComposer::initTestCase()
{
    // Installs the theme once for every test, before any composer is built.
    tulvane::TulvaneTheme::install();
}

void TestComposer::adminLock_data()
{
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QJsonArray>("members");
    QTest::addColumn<bool>("replying");
    QTest::addColumn<bool>("locked");
    // Each row sets up Ana's rights and locks the channel. Ana as creator writes, and so does Ana
    // as an accepted admin. Ana as a pending admin or as a plain member does not.
    const QString ana = testing::ana.userId;
    const QString bia = testing::bia.userId;
    QTest::newRow("the creator writes")
        << ana << QJsonArray {member(bia, "admin", "accepted")} << false << false;
    QTest::newRow("an accepted admin writes")
        << bia << QJsonArray {member(ana, "admin", "accepted")} << false << false;
    QTest::newRow("a pending admin does not")
        << bia << QJsonArray {member(ana, "admin", "pending")} << false << true;
    QTest::newRow("a member does not")
        << bia << QJsonArray {member(ana, "member", "accepted")} << false << true;
    QTest::newRow("locked also with a reply target")
        << bia << QJsonArray {member(ana, "member", "accepted")} << true << true;
}

void TestComposer::adminLock()
{
    QFETCH(QString, creator);
    QFETCH(QJsonArray, members);
    QFETCH(bool, replying);
    QFETCH(bool, locked);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // The reply target is set before the channel list arrives, so the lock must also hide a banner
    // that is already showing.
    if (replying)
        stack.cubit.setReplyingTo(biaSays(QStringLiteral("oi")));
    QVERIFY(stack.deliver({lockedGeral(creator, members)}));
    // A locked bar shows its notice in place of the audio input, and the reply banner appears only
    // when a target exists and the bar is not locked.
    QCOMPARE(stack.bar->isLocked(), locked);
    QCOMPARE(stack.bar->lockNotice()->isVisible(), locked);
    QCOMPARE(stack.bar->audioInput()->isVisible(), !locked);
    QCOMPARE(stack.bar->replyBanner()->isVisible(), replying && !locked);
}

void TestComposer::hintNamesTheConversation()
{
    ComposerStack stack;
    // Before any channel: never locked, and the hint names "conversa".
    stack.makeComposer();
    QVERIFY(!stack.bar->isLocked());
    // The name is wrapped in U+2068 and U+2069 isolate marks. A channel hint puts '#' before the
    // name, while the personal space drops the '#'.
    QCOMPARE(fieldOf(stack)->hint(), QStringLiteral("Mensagem para #\u2068conversa\u2069..."));

    QVERIFY(stack.signInAndOpen());
    QCOMPARE(fieldOf(stack)->hint(), QStringLiteral("Mensagem para #\u2068geral\u2069..."));
    stack.cubit.selectWorkspace(QStringLiteral("ws-personal"));
    QVERIFY(stack.state().isCurrentWorkspacePersonal());
    QCOMPARE(fieldOf(stack)->hint(), QStringLiteral("Mensagem para \u2068conversa\u2069..."));
}

void TestComposer::hintIsRepaintedOnSwitching_data()
{
    QTest::addColumn<QString>("workspace");
    // The personal row's "-" is never read, because any workspace other than corp-acme takes the
    // first branch below.
    QTest::addColumn<QString>("channel"); // empty: a direct message with Bia
    QTest::addColumn<QString>("hint");
    QTest::newRow("another channel") << "corp-acme"
                                     << "chan-engenharia"
                                     << "Mensagem para #\u2068engenharia\u2069...";
    QTest::newRow("a direct message") << "corp-acme"
                                      << ""
                                      << "Mensagem para #\u2068Bia\u2069...";
    QTest::newRow("the personal space") << "ws-personal"
                                        << "-"
                                        << "Mensagem para \u2068conversa\u2069...";
}

void TestComposer::hintIsRepaintedOnSwitching()
{
    QFETCH(QString, workspace);
    QFETCH(QString, channel);
    QFETCH(QString, hint);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    tulvane::TulvaneMessageEdit *field = fieldOf(stack);
    // Focus is taken from the field first, so the repaint checked later cannot come from a focus
    // change.
    field->clearFocus();
    QVERIFY(!field->hasFocus());
    // The focus change's own repaint done: the screen shows the field as it is.
    QTRY_VERIFY(onScreen(field) == freshPaint(field));
    // Leaves the channel in one of three ways: switching workspace, opening a direct message with
    // Bia, or selecting another channel.
    if (workspace != QLatin1String("corp-acme")) {
        stack.cubit.selectWorkspace(workspace);
    } else if (channel.isEmpty()) {
        WorkspaceMemberEntity peer;
        peer.id = peer.email = testing::bia.userId;
        peer.name = QStringLiteral("Bia");
        stack.cubit.openDirectMessage(peer);
    } else {
        stack.cubit.selectChannel(channel);
    }
    QCOMPARE(field->hint(), hint);
    // What the user sees without touching the field is the new hint.
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(field) == freshPaint(field), 2000);
    QVERIFY(!field->hasFocus());
}

void TestComposer::sending_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    // Trimming removes spaces and line breaks at both ends but keeps inner breaks: "um\ndois\n" is
    // sent as "um\ndois". Text made only of spaces and breaks sends nothing.
    QTest::newRow("trimmed at both ends") << QStringLiteral("  olá  ") << QStringLiteral("olá");
    QTest::newRow("inner line breaks stay") << QStringLiteral("um\ndois\n") << QStringLiteral("um\ndois");
    QTest::newRow("spaces and breaks send nothing") << QStringLiteral("  \n \n  ") << QString();
}

void TestComposer::sending()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    tulvane::TulvaneMessageEdit *field = fieldOf(stack);
    field->setFocus();
    type(field, typed);
    // The microphone shows exactly when there is nothing to send, and the action button's
    // objectName switches between mic_btn and send_btn with it.
    QCOMPARE(stack.bar->audioInput()->isMicrophoneShown(), sent.isEmpty());
    QCOMPARE(stack.bar->audioInput()->actionButton()->objectName(),
             sent.isEmpty() ? QStringLiteral("mic_btn") : QStringLiteral("send_btn"));
    const qsizetype before = stack.sent().size();
    // The send button and Enter take the same path.
    QTest::mouseClick(stack.bar->audioInput()->actionButton(), Qt::LeftButton);
    QVERIFY(stack.settle());
    // A click with nothing to send keeps the typed whitespace in the field and sends no frame.
    if (sent.isEmpty()) {
        QCOMPARE(stack.sent().size(), before);
        QCOMPARE(field->toPlainText(), typed);
        QVERIFY(stack.bar->audioInput()->isMicrophoneShown());
        return;
    }
    // One frame goes out with the trimmed content and appears as the last message. The field is
    // emptied but keeps focus, and the microphone returns.
    QCOMPARE(stack.sent().size(), before + 1);
    QCOMPARE(stack.sentPayloads().last().value(QLatin1String("content")).toString(), sent);
    QCOMPARE(stack.messages().last().content, sent);
    QVERIFY(field->toPlainText().isEmpty());
    QVERIFY(field->hasFocus());
    QVERIFY(stack.bar->audioInput()->isMicrophoneShown());
}

void TestComposer::enterKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("focusElsewhere");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("left");
    // Return and keypad Enter both send, and Shift+Return leaves "oi\n" in the field. An empty
    // field takes Enter without sending. In the last row, Enter goes to another widget and the
    // draft stays.
    QTest::newRow("Enter sends") << "oi" << int(Qt::Key_Return) << 0 << false << "oi"
                                 << "";
    QTest::newRow("keypad Enter sends")
        << "oi" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << "oi"
        << "";
    QTest::newRow("Shift+Enter breaks the line")
        << "oi" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << ""
        << "oi\n";
    QTest::newRow("an empty field takes Enter, sends nothing")
        << "" << int(Qt::Key_Return) << 0 << false << ""
        << "";
    QTest::newRow("Enter elsewhere is not the composer's") << "oi" << int(Qt::Key_Return) << 0 << true << ""
                                                           << "oi";
}

void TestComposer::enterKey()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, focusElsewhere);
    QFETCH(QString, sent);
    QFETCH(QString, left);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // The line edit is parented to the test window, so it goes away with the stack. In the
    // focusElsewhere row it is the widget that receives Enter.
    auto *outside = new QLineEdit(&stack.window);
    outside->setGeometry(10, 10, 200, 30);
    outside->show();
    tulvane::TulvaneMessageEdit *field = fieldOf(stack);
    field->setFocus();
    type(field, text);
    if (focusElsewhere)
        outside->setFocus();
    const qsizetype before = stack.sent().size();
    // The key goes to whichever widget has focus, so the same line covers both the field and the
    // line edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(stack.settle());
    QCOMPARE(stack.sent().size(), before + (sent.isEmpty() ? 0 : 1));
    if (!sent.isEmpty())
        QCOMPARE(stack.sentPayloads().last().value(QLatin1String("content")).toString(), sent);
    QCOMPARE(field->toPlainText(), left);
    // The line edit never receives text from the Enter key.
    QVERIFY(outside->text().isEmpty());
}

void TestComposer::emojiInsertion_data()
{
    // The field holds "ab", and the selection runs from selectionStart to caret. The emoji is two
    // UTF-16 units, so "a|b" leaves the caret at 3, replacing "ab" leaves 2, and appending leaves
    // 4.
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretAfter");
    QTest::newRow("caret after a") << 1 << 1 << QStringLiteral("a😀b") << 3;
    QTest::newRow("all selected") << 0 << 2 << QStringLiteral("😀") << 2;
    QTest::newRow("caret at the end") << 2 << 2 << QStringLiteral("ab😀") << 4;
}

void TestComposer::emojiInsertion()
{
    QFETCH(int, selectionStart);
    QFETCH(int, caret);
    QFETCH(QString, text);
    QFETCH(int, caretAfter);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    tulvane::TulvaneMessageEdit *field = fieldOf(stack);
    field->setPlainText(QStringLiteral("ab"));
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(selectionStart);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
    // Focus moves to the video input first, so insertEmoji has to bring focus back to the field
    // itself.
    stack.bar->videoInput()->setFocus();

    stack.bar->insertEmoji(QStringLiteral("😀"));
    QCOMPARE(field->toPlainText(), text);
    QCOMPARE(field->textCursor().position(), caretAfter);
    QVERIFY(!field->textCursor().hasSelection());
    QVERIFY(field->hasFocus());
    QVERIFY(stack.bar->hasText());
    // Inserting the emoji counts as text, so the send button replaces the microphone.
    QVERIFY(!stack.bar->audioInput()->isMicrophoneShown());
}

void TestComposer::emojiButtonOpensThePicker()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    tulvane::TulvaneMessageEdit *field = fieldOf(stack);
    field->setPlainText(QStringLiteral("ab"));
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(1);
    field->setTextCursor(cursor);
    // The caret sits between "a" and "b". The picker is found among the window's children, and
    // pressing Return on the first cell inserts the first emoji of the first category at the
    // caret.
    QVERIFY(stack.bar->textInput()->emojiButton()->isVisible());
    QTest::mouseClick(stack.bar->textInput()->emojiButton(), Qt::LeftButton);
    auto *picker = stack.window.findChild<EmojiEffectsPicker *>();
    QVERIFY(picker);
    EmojiGridView *grid = picker->emojiTab()->visibleGrid();
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    const QString emoji = emojiCategories().first().emojis.first();
    QCOMPARE(field->toPlainText(), QStringLiteral("a") + emoji + QStringLiteral("b"));
    // The caret ends just past the emoji: 1 plus the emoji's length in UTF-16 units.
    QCOMPARE(field->textCursor().position(), int(1 + emoji.size()));
    // The picker's layer closes, and the focus comes back to the field, not to the emoji button.
    QTRY_VERIFY(field->hasFocus());
    QVERIFY(!stack.bar->audioInput()->isMicrophoneShown());
}

void TestComposer::replyPreviews_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("attachmentName");
    QTest::addColumn<QString>("preview");
    // Text previews are trimmed, and whitespace alone falls back to "Mensagem". Attachments get an
    // icon and a label, and a file name, when present, is wrapped in isolate marks.
    QTest::newRow("text, trimmed") << "  bom dia  " << int(MessageType::text) << ""
                                   << "bom dia";
    QTest::newRow("only spaces") << "   " << int(MessageType::text) << ""
                                 << "Mensagem";
    QTest::newRow("file without a name") << "" << int(MessageType::file) << ""
                                         << "📁 Arquivo";
    QTest::newRow("file with a name") << "" << int(MessageType::file) << "ata.pdf"
                                      << "📁 \u2068ata.pdf\u2069";
    QTest::newRow("voice clip") << "" << int(MessageType::audioPtt) << ""
                                << "🎵 Mensagem de voz";
    QTest::newRow("image") << "" << int(MessageType::image) << ""
                           << "📷 Imagem";
    QTest::newRow("video") << "" << int(MessageType::video) << ""
                           << "📹 Vídeo";
}

void TestComposer::replyPreviews()
{
    QFETCH(QString, content);
    QFETCH(int, type);
    QFETCH(QString, attachmentName);
    QFETCH(QString, preview);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    std::optional<QString> name;
    if (!attachmentName.isEmpty())
        name = attachmentName;
    stack.cubit.setReplyingTo(biaSays(content, MessageType(type), name));
    ComposerReplyBanner *banner = stack.bar->replyBanner();
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->titleText(), QStringLiteral("Respondendo a \u2068Bia\u2069"));
    QCOMPARE(banner->previewText(), preview);

    // The banner's close button clears the target in the state and hides the banner.
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    QVERIFY(!stack.state().replyingToMessage);
    QVERIFY(!banner->isVisible());
}

void TestComposer::focusFollowsANewReplyTargetOnly()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    auto *outside = new QLineEdit(&stack.window);
    outside->setGeometry(10, 10, 200, 30);
    outside->show();
    outside->setFocus();
    tulvane::TulvaneMessageEdit *field = fieldOf(stack);

    const MessageEntity target = biaSays(QStringLiteral("pergunta"));
    // A new target pulls focus into the field. Setting an equal target again leaves focus on the
    // line edit.
    stack.cubit.setReplyingTo(target);
    QVERIFY(field->hasFocus());
    outside->setFocus();
    stack.cubit.setReplyingTo(target);
    QVERIFY(outside->hasFocus());
    // A reply goes out with its quote; the target is dropped and the focus stays.
    field->setFocus();
    type(field, QStringLiteral("resposta"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(stack.settle());
    // The sent message carries the target's content as its quote, and the target is then cleared.
    QCOMPARE(stack.messages().last().replyToContent, std::optional<QString>(QStringLiteral("pergunta")));
    QVERIFY(!stack.state().replyingToMessage);
    QVERIFY(field->hasFocus());
    // Esc in the field drops a reply target.
    stack.cubit.setReplyingTo(biaSays(QStringLiteral("outra")));
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!stack.state().replyingToMessage);
}

void TestComposer::tabRunsThroughTheRow()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    ChatTextInput *input = stack.bar->textInput();
    input->attachButton()->setFocus();
    // The emoji button is expected only when it is visible. Starting from the attach button, each
    // Tab must land on the next widget, ending at the action button.
    QList<QWidget *> expected {input->attachButton()};
    if (input->emojiButton()->isVisible())
        expected << input->emojiButton();
    expected << input->field() << stack.bar->videoInput() << stack.bar->audioInput()->actionButton();
    QList<QWidget *> visited {QApplication::focusWidget()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    QCOMPARE(visited, expected);
}

void TestComposer::sendAndMicrophoneCrossFade_data()
{
    // What the field holds before and after; the button shown after.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("shown");
    QTest::newRow("microphone to send") << ""
                                        << "oi"
                                        << "send_btn";
    QTest::newRow("send to microphone") << "oi"
                                        << ""
                                        << "mic_btn";
}

void TestComposer::sendAndMicrophoneCrossFade()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, shown);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    RoundIconButton *button = stack.bar->audioInput()->actionButton();
    fieldOf(stack)->setPlainText(before);
    // Waits out any swap started by setting `before`, so `first` shows the resting look of the
    // starting button.
    QVERIFY(QTest::qWaitFor([button] { return !button->isSwapping(); }, 5000));
    const QImage first = button->grab().toImage();

    fieldOf(stack)->setPlainText(after);
    QCOMPARE(button->objectName(), shown);
    // The swap animation is found by objectName and lasts 200 ms. Pausing it at 100 ms freezes the
    // half-way frame so it can be captured.
    auto *swap = button->findChild<QVariantAnimation *>(QStringLiteral("swapAnimation"));
    QVERIFY(swap);
    QCOMPARE(swap->duration(), 200);
    QVERIFY(button->isSwapping());
    // Half-way both looks show, each half faded and half its size.
    swap->pause();
    swap->setCurrentTime(100);
    const QImage middle = button->grab().toImage();
    swap->resume();
    QVERIFY(QTest::qWaitFor([button] { return !button->isSwapping(); }, 5000));
    const QImage last = button->grab().toImage();
    QVERIFY(first != last);
    QVERIFY(middle != first);
    QVERIFY(middle != last);
    // Near the rim the send button's disc is whole at rest and gone at half its size.
    const QPoint rim = QPoint(4, button->height() / 2) * button->devicePixelRatioF();
    // bare is whichever image shows the microphone. The resting send disc covers the rim point, so
    // first and last differ there, but at half size it no longer reaches the point and the
    // half-way frame matches the microphone's image.
    const QImage &bare = shown == QLatin1String("send_btn") ? first : last;
    QVERIFY(first.pixelColor(rim) != last.pixelColor(rim));
    QCOMPARE(middle.pixelColor(rim), bare.pixelColor(rim));
}

void TestComposer::screenshots()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // Gives the window time to paint before checking that every label fits and saving the idle
    // picture.
    QTest::qWait(50);
    QVERIFY(ScreenChecks::labelsThatDoNotFit(&stack.window).isEmpty());
    QVERIFY(!ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_idle")).isEmpty());

    type(fieldOf(stack), QStringLiteral("Bom dia, pessoal! A reunião de planejamento"));
    fieldOf(stack)->insertPlainText(QStringLiteral("\ncomeça às 10h na sala 3."));
    // The field has grown to two lines before the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(fieldOf(stack)->visibleLines(), 2);
    // The send button has finished taking the microphone's place.
    RoundIconButton *button = stack.bar->audioInput()->actionButton();
    QVERIFY(QTest::qWaitFor([button] { return !button->isSwapping(); }, 5000));
    QVERIFY(!ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_text")).isEmpty());

    // After the field is cleared, the microphone swaps back in; the wait lets that finish before
    // the reply picture.
    fieldOf(stack)->clear();
    stack.cubit.setReplyingTo(biaSays(QStringLiteral(
        "Alguém pode revisar o relatório trimestral antes da reunião de sexta-feira à tarde?")));
    QVERIFY(QTest::qWaitFor([button] { return !button->isSwapping(); }, 5000));
    QTest::qWait(20);
    QVERIFY(ScreenChecks::labelsThatDoNotFit(&stack.window).isEmpty());
    QVERIFY(!ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_reply")).isEmpty());

    stack.cubit.clearReplyingTo();
    // Bia created the channel and it has no members, so Ana is neither creator nor admin and the
    // bar locks.
    QVERIFY(stack.deliver({lockedGeral(testing::bia.userId, QJsonArray {})}));
    QVERIFY(stack.bar->isLocked());
    QTest::qWait(20);
    QVERIFY(!ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_locked")).isEmpty());
}

void TestComposer::draftsStayWithTheirConversation_data()
{
    QTest::addColumn<Away>("away");
    QTest::newRow("switching back and forth") << Away::switched;
    QTest::newRow("the open channel deleted") << Away::deleted;
    QTest::newRow("the open channel left out of one list, listed again") << Away::leftOutOfOneList;
}

// What is written in #engenharia stays there: the next conversation opens with its own text (none, or
// what was left in it), and a channel gone for the user keeps its draft, never moving it into the
// company channel, until it is listed again. A list that leaves channels out for a while takes their
// unread counts only as long.
void TestComposer::draftsStayWithTheirConversation()
{
    QFETCH(Away, away);
    const QString engenharia = QStringLiteral("chan-engenharia");
    const QString design = QStringLiteral("chan-design");
    // Lists both users as accepted members, so the user sees the channel.
    const auto listed = [](const QString &id, const QString &name) {
        QJsonArray members;
        for (const fakes::FakeChatUser &user : {testing::ana, testing::bia})
            members.append(QJsonObject {{QStringLiteral("user_id"), user.userId},
                                        {QStringLiteral("email"), user.email},
                                        {QStringLiteral("status"), QStringLiteral("accepted")}});
        return QJsonObject {{QStringLiteral("id"), id},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("type"), QStringLiteral("text")},
                            {QStringLiteral("scope"), QStringLiteral("corp-acme")},
                            {QStringLiteral("members"), members}};
    };
    const QJsonObject geralListed {{QStringLiteral("id"), QStringLiteral("chan-geral")},
                                   {QStringLiteral("name"), QStringLiteral("geral")},
                                   {QStringLiteral("scope"), QStringLiteral("corp-acme")}};
    const QString fullList = frame(QStringLiteral("channel_list"),
                                   QJsonArray {geralListed, listed(engenharia, QStringLiteral("engenharia")),
                                               listed(design, QStringLiteral("design"))});
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // Bia posts four messages in #design, which build up an unread count that must survive the
    // channel's absence from one list.
    if (away == Away::leftOutOfOneList) {
        QVERIFY(stack.deliver({fullList}));
        QStringList posts;
        for (int i = 1; i <= 4; ++i)
            posts << frame(QStringLiteral("chat_message"),
                           QJsonObject {{QStringLiteral("id"), QStringLiteral("d-%1").arg(i)},
                                        {QStringLiteral("sender_name"), QStringLiteral("Bia")},
                                        {QStringLiteral("content"), QStringLiteral("design %1").arg(i)}},
                           design, testing::bia.userId);
        QVERIFY(stack.deliver(posts));
    }
    // Leaves a draft in #geral. #engenharia must then open empty, with no text for the bar to
    // send.
    type(fieldOf(stack), QStringLiteral("para o geral"));
    stack.cubit.selectChannel(engenharia);
    QCOMPARE(fieldOf(stack)->toPlainText(), QString());
    QVERIFY(!stack.bar->hasText());
    type(fieldOf(stack), QStringLiteral("segredo da engenharia"));
    QVERIFY(stack.bar->hasText());

    // Each case leaves #engenharia for #geral. A switch does so directly, while a deletion and a
    // short list force the selection back to #geral.
    switch (away) {
    case Away::switched:
        stack.cubit.selectChannel(QStringLiteral("chan-geral"));
        break;
    case Away::deleted:
        QVERIFY(stack.deliver({frame(QStringLiteral("channel_deleted"),
                                     QJsonObject {{QStringLiteral("channel_id"), engenharia}}, engenharia)}));
        break;
    case Away::leftOutOfOneList:
        QVERIFY(stack.deliver({frame(QStringLiteral("channel_list"), QJsonArray {geralListed})}));
        QVERIFY(!stack.state().holdsChannel(design));
        break;
    }
    QCOMPARE(stack.state().selectedChannelId, QStringLiteral("chan-geral"));
    // #geral shows its own draft, not the text from #engenharia, and Enter sends that draft.
    QCOMPARE(fieldOf(stack)->toPlainText(), QStringLiteral("para o geral"));
    QTest::keyClick(fieldOf(stack), Qt::Key_Return);
    QVERIFY(stack.settle());
    QCOMPARE(stack.sentPayloads().last().value(QLatin1String("content")).toString(),
             QStringLiteral("para o geral"));

    if (away == Away::leftOutOfOneList) {
        // After the full list returns, #design is listed again with its four unread messages
        // intact.
        QVERIFY(stack.deliver({fullList}));
        const QList<ChannelEntity> channels
            = stack.state().channelsByWorkspace.value(QStringLiteral("corp-acme"));
        const auto found = std::find_if(channels.cbegin(), channels.cend(),
                                        [&design](const ChannelEntity &c) { return c.id == design; });
        QVERIFY(found != channels.cend());
        QCOMPARE(found->unreadCount, 4);
    }
    // Back in #engenharia, the draft is still there unless the channel was deleted, in which case
    // the field is empty.
    stack.cubit.selectChannel(engenharia);
    QCOMPARE(fieldOf(stack)->toPlainText(),
             away == Away::deleted ? QString() : QStringLiteral("segredo da engenharia"));
}

QTEST_MAIN(TestComposer)
#include "tst_composer.moc"
