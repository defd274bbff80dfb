// Names other people choose, with direction controls inside them: a file's card ends in its real
// extension, and what is drawn after a sender's, member's, channel's or file's name stays after it, in its
// own order, also where the name closes its isolate itself and where it is cut short.
#include "features/chat/domain/message_entity.h"
#include "features/chat/presentation/widgets/composer/attachment_sender.h"
#include "features/chat/presentation/widgets/composer/chat_text_input.h"
#include "features/chat/presentation/widgets/conversation/channel_welcome_card.h"
#include "features/chat/presentation/widgets/hub/hub_rows.h"
#include "features/chat/presentation/widgets/sidebar_delegate.h"
#include "features/chat/presentation/widgets/sidebar_model.h"
#include "features/chat/presentation/widgets/sidebar_row_layout.h"
#include "features/chat/presentation/widgets/timeline/bubble_delegate.h"
#include "features/chat/presentation/widgets/timeline/bubble_layout.h"
#include "support/screen_artifacts.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_text_line.h"
#include "tulvane/tulvane_theme.h"

#include <QPainter>
#include <QTest>
#include <QTextLayout>

using namespace vesk;
using testsupport::ScreenArtifacts;

namespace {

// A received file message from Bruno, laid out as the list lays it out.
struct FileRow
{
    explicit FileRow(const QString &fileName)
    {
        message.id = QStringLiteral("m1");
        message.senderName = QStringLiteral("Bruno");
        message.type = MessageType::file;
        message.content = fileName;
        message.attachmentName = fileName;
        message.attachmentUrl = QStringLiteral("/uploads/f1");
        message.attachmentSize = 48'213;
        message.timestamp = QDateTime(QDate(2026, 3, 5), QTime(10, 30));
        input.message = &message;
        input.now = message.timestamp;
        input.senderDisplayName = message.senderName;
        input.showSenderHeader = true;
        layout = BubbleLayout::layoutRow(input, 420);
    }

    // The file card's name as drawn.
    QImage nameDrawn() const
    {
        QImage image(layout.width, layout.height, QImage::Format_ARGB32_Premultiplied);
        image.fill(tulvane::colors::page);
        QPainter painter(&image);
        BubbleDelegate().paintRow(painter, layout, message, {});
        painter.end();
        return image.copy(layout.fileName);
    }

    MessageEntity message;
    BubbleRowInput input;
    RowLayout layout;
};

QImage ownMemberRow(const QString &name)
{
    SidebarRow row;
    row.kind = SidebarRowKind::Member;
    row.key = QStringLiteral("u1");
    row.member.id = QStringLiteral("u1");
    row.member.name = name;
    row.member.email = QStringLiteral("ana@vesk.local");
    row.isOwn = true;
    SidebarModel model;
    model.setRows({row});
    SidebarDelegate delegate(nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, sidebarRowHeight(row));
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(tulvane::colors::page);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0));
    painter.end();
    return image.copy(layoutSidebarRow(row, option.rect).title);
}

bool drawnAlike(const QImage &shown, const QImage &plain, const QString &name)
{
    if (shown == plain)
        return true;
    ScreenArtifacts::savePicture(QPixmap::fromImage(shown),
                                 QStringLiteral("isolated_names_%1_shown").arg(name));
    ScreenArtifacts::savePicture(QPixmap::fromImage(plain),
                                 QStringLiteral("isolated_names_%1_plain").arg(name));
    return false;
}

// Where, laid out on one line, the characters of `text` from `tail` on do not follow everything before
// them from left to right in their own order: an empty text when they do.
QString tailFault(const QString &text, qsizetype tail)
{
    QTextLayout layout(text, tulvane::TulvaneFonts::font(14));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // The leading edge of each character, left to right as shown.
    qreal rightmostBefore = 0;
    for (qsizetype i = 0; i < tail; ++i)
        rightmostBefore = std::max({rightmostBefore, line.cursorToX(int(i)), line.cursorToX(int(i + 1))});
    qreal previous = rightmostBefore;
    for (qsizetype i = tail; i < text.size(); ++i) {
        const qreal x = line.cursorToX(int(i));
        if (x + 0.5 < previous)
            return QStringLiteral("\"%1\" (character %2) is drawn at %3, left of %4")
                .arg(text.mid(i, 8))
                .arg(i)
                .arg(x)
                .arg(previous);
        previous = x;
    }
    return {};
}

// A sentence with a name in it and the words that follow the name.
struct Sentence
{
    const char *where;
    QString text;
    QString after;
};

// Each sentence the client makes around `name`.
QList<Sentence> sentencesAround(const QString &name)
{
    ChannelEntity dm;
    dm.id = QStringLiteral("dm-1");
    dm.type = ChannelType::directMessage;
    dm.name = name;
    ChannelEntity room;
    room.id = QStringLiteral("room-1");
    room.type = ChannelType::voiceHuddle;
    room.activeVoiceUsers = {name, QStringLiteral("Bruno")};
    return {
        {"channel hint", ChatTextInput::hintFor(name, false), QStringLiteral("...")},
        {"personal hint", ChatTextInput::hintFor(name, true), QStringLiteral("...")},
        {"welcome card", ChannelWelcomeCard::description(dm), QStringLiteral(". Mensagens")},
        {"voice room", huddleSubtitle(room), QStringLiteral(", ")},
        {"sending a file",
         AttachmentSender::fromLocalFile(QStringLiteral("/tmp/") + name + QStringLiteral(".pdf")).notice,
         QStringLiteral(".pdf")},
    };
}

} // namespace

class IsolatedNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { tulvane::TulvaneTheme::install(); }

    // A file card shows the name as it reads without its direction controls: its real extension last.
    void fileCardShowsTheRealExtension_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("plain");
        QTest::newRow("override") << QStringLiteral("fatura_\u202Efdp.exe")
                                  << QStringLiteral("fatura_fdp.exe");
        QTest::newRow("override closed again")
            << QStringLiteral("fatura_\u202Efdp\u202C.exe") << QStringLiteral("fatura_fdp.exe");
        QTest::newRow("cut short") << QStringLiteral(
            "fatura_\u202Erelatorio_financeiro_do_terceiro_trimestre.exe")
                                   << QStringLiteral("fatura_relatorio_financeiro_do_terceiro_trimestre.exe");
        QTest::newRow("Arabic name") << QStringLiteral("تقرير_\u202Efdp.exe")
                                     << QStringLiteral("تقرير_fdp.exe");
    }
    void fileCardShowsTheRealExtension()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, plain);
        const QImage shown = FileRow(fileName).nameDrawn();
        QVERIFY(!shown.isNull());
        QVERIFY(drawnAlike(shown, FileRow(plain).nameDrawn(), QString::fromLatin1(QTest::currentDataTag())));
    }

    // What follows a name stays after it, in its order, however the name's controls are left open and
    // also where the name closes its own isolate and opens an override or an embedding after it.
    void textAfterANameStaysAfterIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("override left open") << QStringLiteral("\u202Eequipe");
        QTest::newRow("embedding left open") << QStringLiteral("\u202Bequipe");
        QTest::newRow("isolate left open") << QStringLiteral("\u2067equipe");
        QTest::newRow("isolate closed, override opened") << QStringLiteral("equipe\u2069\u202Evendas");
        QTest::newRow("isolate closed, embedding opened") << QStringLiteral("equipe\u2069\u202Bvendas");
        QTest::newRow("isolate closed, right-to-left mark")
            << QStringLiteral("equipe\u2069\u200F\u061C\u202E");
    }
    void textAfterANameStaysAfterIt()
    {
        QFETCH(QString, name);
        for (const Sentence &sentence : sentencesAround(name)) {
            const qsizetype after = sentence.text.lastIndexOf(sentence.after);
            QVERIFY2(after > 0, sentence.where);
            const QString fault = tailFault(sentence.text, after);
            QVERIFY2(fault.isEmpty(),
                     qPrintable(QString::fromLatin1(sentence.where) + QStringLiteral(": ") + fault));
        }
        // The user's own row in the sidebar: " (Você)" after the name, drawn as after a plain name.
        QString controls = name;
        controls.removeIf([](QChar c) { return c.category() != QChar::Other_Format; });
        QVERIFY(drawnAlike(ownMemberRow(QStringLiteral("Ana") + controls),
                           ownMemberRow(QStringLiteral("Ana")), QStringLiteral("own_row")));
    }

    // Cut short to any width, a name that closes its isolate and opens an override keeps its closing
    // mark and no override of its own: what follows stays after it.
    void cutNameStaysIsolated()
    {
        const QFont font = tulvane::TulvaneFonts::font(13);
        const QString name
            = tulvane::isolatedName(QStringLiteral("relatorio\u2069\u202E_financeiro_do_trimestre"));
        for (int width = 0; width <= 320; ++width) {
            const QString cut = tulvane::elidedTextLine(name, font, width) + QStringLiteral(" ok");
            const QString fault = tailFault(cut, cut.size() - 3);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("width %1: %2").arg(width).arg(fault)));
        }
    }
};

QTEST_MAIN(IsolatedNamesTest)
#include "tst_isolated_names.moc"
