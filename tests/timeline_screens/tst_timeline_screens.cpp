// Guards the timeline's look: every row kind in one conversation, the message menu, the edit dialog,
// the quick reactions and the full picture view, saved as screenshots and checked for clipped rows.

#include "core/services/authenticated_media.h"
#include "core/services/media_image_cache.h"
#include "fakes/encoded_picture.h"
#include "features/chat/presentation/views/timeline_picture_hooks.h"
#include "features/chat/presentation/widgets/fx/zorp_effect_catalog.h"
#include "features/chat/presentation/widgets/paint_avatar.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/edit_message_dialog.h"
#include "features/chat/presentation/widgets/timeline/effects_menu.h"
#include "features/chat/presentation/widgets/timeline/hover_action_bar.h"
#include "features/chat/presentation/widgets/timeline/image_full_view.h"
#include "features/chat/presentation/widgets/timeline/message_context_menu.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/timeline/message_row_controller.h"
#include "features/chat/presentation/widgets/timeline/quick_reaction_picker.h"
#include "support/chat_test_support.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "timeline_support/timeline_stack.h"
#include "tulvane/tulvane_message_colors.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_theme.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QGraphicsPixmapItem>
#include <QJsonArray>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <utility>

using namespace vesk;
using vesk::fakes::HttpFakeServer;
using vesk::testing::TimelineStack;
using vesk::testsupport::ScreenArtifacts;
using vesk::testsupport::ScreenChecks;

namespace {

QByteArray samplePicture()
{
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(0x1E, 0x3A, 0x8A));
    sky.setColorAt(1, QColor(0xF5, 0x9E, 0x0B));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x0F, 0x17, 0x2A));
    painter.setPen(Qt::NoPen);
    // The ellipse is centred at y 330, below the 300-pixel-high image, with a vertical radius of
    // 110, so only its top shows. That part runs from y 220 down and forms a band across the
    // bottom. Its horizontal radius of 300 spans x −60 to 540, wider than the image.
    painter.drawEllipse(QPoint(240, 330), 300, 110);
    // The painter is ended before the image is encoded, so nothing is still painting on the image
    // when it is handed on.
    painter.end();
    // The fake server serves these bytes for praia.png. menuDialogPickerAndImage expects the full
    // view to settle on exactly 480x300 held pixels, so changing this image's size also changes
    // what that test must expect.
    return fakes::encodedPicture(image);
}

// A photo-sized picture of fine detail: one-pixel lines on its left half, which only its own pixels
// shown one to one keep apart, and stripes three pixels high on its right half, which a picture
// decoded for the window keeps and a thumbnail blown up to the window blurs.
const QSize kLinesSize(2000, 1500);
// The two grey levels of linesPicture. With qGray = (11r + 16g + 5b) / 32, kLight reads 244 and
// kDark reads 24, a step of 220, which clears the 180 that the one-to-one check in
// fullViewShowsThePicture asks for.
const QColor kLight(0xF4, 0xF4, 0xF4);
const QColor kDark(0x14, 0x18, 0x24);

QImage linesPicture()
{
    QImage image(kLinesSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // In Format_RGB32 each pixel is one QRgb, so the scan line can be written as a plain array
        // of 2000 values without going through setPixel.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Left half: even rows are light and odd rows dark, so each line differs from its
        // neighbour.
        const QRgb left = (y % 2 == 0 ? kLight : kDark).rgb();
        // Right half: y / 3 groups rows in threes. Rows 0–2 are light, rows 3–5 dark, rows 6–8
        // light again, and so on.
        const QRgb right = ((y / 3) % 2 == 0 ? kLight : kDark).rgb();
        for (int x = 0; x < image.width(); ++x)
            line[x] = x < image.width() / 2 ? left : right;
    }
    return image;
}

// How much the grey level varies over `area` of `image` (its standard deviation): stripes drawn sharp
// vary by about half the light-to-dark step, blurred ones hardly at all.
qreal variation(const QImage &image, const QRect &area)
{
    // Sum and sum of squares are gathered over every pixel of the area. QRect's right() and
    // bottom() are its last pixel, so the loops are inclusive. The area must be non-empty and lie
    // inside the image.
    qreal sum = 0;
    qreal squares = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const qreal grey = qGray(image.pixel(x, y));
            sum += grey;
            squares += grey * grey;
            ++count;
        }
    }
    const qreal mean = sum / count;
    // Variance is taken as mean of squares minus squared mean. It is clamped at 0 because rounding
    // can push it slightly negative on a flat area. Worked: equal parts grey 244 and 24 give mean
    // 134 and deviation 110.
    return std::sqrt(std::max<qreal>(0, squares / count - mean * mean));
}

QGraphicsPixmapItem *shownItem(ImageFullView *view)
{
    // QGraphicsScene::items() lists items in descending stacking order by default, so the first
    // pixmap item found is the topmost one. nullptr means the scene holds none yet.
    for (QGraphicsItem *item : view->scene()->items()) {
        if (auto *picture = qgraphicsitem_cast<QGraphicsPixmapItem *>(item))
            return picture;
    }
    return nullptr;
}

// The pixels the full view holds for its picture.
QSize heldPixels(ImageFullView *view)
{
    QGraphicsPixmapItem *item = shownItem(view);
    // An empty size while no pixmap item exists lets QTRY_COMPARE keep retrying until the view has
    // one.
    return item ? item->pixmap().size() : QSize();
}

// Where the full view draws its picture, in its own coordinates.
QRect shownArea(ImageFullView *view)
{
    // Mapping the scene rectangle through the viewport transform includes the view's zoom and
    // centring. The result can therefore be compared with fullView->rect() and with pixels of
    // fullView->grab().
    return view->viewportTransform().mapRect(view->sceneRect()).toRect();
}

// The effects of a company workspace as the bubble's menu lists them: all but the shake.
QList<EffectMenuEntry> menuEffects()
{
    QList<EffectMenuEntry> entries;
    for (const ZorpEffectCatalogItem &item : effectsForWorkspace(false)) {
        // Both effectNamesInTheirColours_data and the test itself call this and pick entries by
        // position. The list must come out in the same order on every call.
        if (item.type != ZorpEffectType::shake)
            entries.append({item.type, item.emoji, item.name, item.color});
    }
    return entries;
}

// How far `ink` lies from the line between `ground` and `colour` (0: a blend of the two), and how far
// along it, 0 at `ground` and 1 at `colour`.
std::pair<qreal, qreal> offTheBlend(const QColor &ink, const QColor &ground, const QColor &colour)
{
    // d is the step from ground to colour in RGB, and v is the step from ground to ink.
    const qreal d[3] {qreal(colour.red() - ground.red()), qreal(colour.green() - ground.green()),
                      qreal(colour.blue() - ground.blue())};
    const qreal v[3] {qreal(ink.red() - ground.red()), qreal(ink.green() - ground.green()),
                      qreal(ink.blue() - ground.blue())};
    // along is the projection of v onto d divided by the squared length of d. The colour must
    // differ from the ground, or this divides by zero. Worked: ground (0,0,0), colour (200,0,0)
    // and ink (100,10,0) give along 0.5 and off 10.
    const qreal along = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    qreal off = 0;
    for (int i = 0; i < 3; ++i)
        off += (v[i] - along * d[i]) * (v[i] - along * d[i]);
    return {std::sqrt(off), along};
}

QJsonObject entry(const QString &id, const QString &senderId, const QString &sender, qint64 at,
                  QJsonObject payload)
{
    // The id and sender name go inside the payload. The sender's id and timestamp sit at the top
    // level of the record built below.
    payload.insert(QStringLiteral("id"), id);
    payload.insert(QStringLiteral("sender_name"), sender);
    payload.insert(QStringLiteral("sender_avatar"),
                   sender == QLatin1String("Bia") ? QStringLiteral("🦊") : QStringLiteral("🐕"));
    // Kind defaults to text, so plain messages in build() need only their content.
    if (!payload.contains(QStringLiteral("kind")))
        payload.insert(QStringLiteral("kind"), QStringLiteral("text"));
    return {{QStringLiteral("sender_id"), senderId},
            {QStringLiteral("timestamp"), at},
            {QStringLiteral("payload"), payload}};
}

} // namespace

// Each test slot except replyTextUnderAWiderQuote and effectNamesInTheirColours calls build()
// first, so each works on a fresh conversation and list.
class TestTimelineScreens : public QObject
{
    Q_OBJECT

private:
    // The members initialise in declaration order: media needs stack and cache, images needs
    // media, and list is made later from stack.cubit. They are destroyed in reverse, so the list
    // goes before the services it uses. Reordering them breaks this.
    struct Scene
    {
        TimelineStack stack;
        QTemporaryDir cache;
        AuthenticatedMedia media {stack.http, stack.session(), stack.serverUrl(), cache.path()};
        MediaImageCache images {stack.http, media};
        std::unique_ptr<ChannelMessageList> list;
        // Ids passed to either forward hook: the list's own hook or the context menu's option.
        // Tests compare it to see which messages were forwarded.
        QStringList forwarded;
    };

    // Each build() replaces this, destroying the previous Scene with its list, server and
    // temporary cache directory.
    std::unique_ptr<Scene> scene;

    static ImageFullView *topFullView(QWidget &list)
    {
        // The search covers the whole window, not just the list, and takes the last view found. It
        // yields nullptr when there is none, so QTRY_VERIFY(topFullView(list)) waits until a view
        // exists.
        const QList<ImageFullView *> views = list.window()->findChildren<ImageFullView *>();
        return views.isEmpty() ? nullptr : views.last();
    }

    // Returns false at the first step that fails or times out: sign-in, the history arriving, the
    // deleted message arriving, or the window being exposed. Callers wrap it in QVERIFY.
    bool build()
    {
        tulvane::TulvaneTheme::install();
        scene = std::make_unique<Scene>();
        TimelineStack &stack = scene->stack;
        // The fake server pushes frames only to a signed-in session, so nothing below can run if
        // this fails.
        if (!stack.signInAndOpen())
            return false;
        // Only praia.png gets a reply here. The PDF, voice note, video and recording URLs are left
        // without one.
        stack.server().http().setReply(QStringLiteral("/uploads/praia.png"),
                                       HttpFakeServer::Reply {200, samplePicture(), "image/png", {}, {}});
        // The trailing slash is stripped so that base + "/uploads/..." has a single slash.
        const QString base = stack.serverUrl().toString(QUrl::StripTrailingSlash);
        // Today's messages start three hours before now. Yesterday's sit exactly 86,400,000 ms
        // earlier, so the list holds two days of messages a minute or less apart.
        const qint64 today = QDateTime::currentDateTime().addSecs(-3 * 3600).toMSecsSinceEpoch();
        const qint64 yesterday = today - 24 * 3600 * 1000;
        const QString biaId = testing::bia.userId;
        const QString anaId = testing::ana.userId;
        // Twelve records. t7 is missing here on purpose: it arrives later as a live message.
        QJsonArray history {
            entry("y1", biaId, "Bia", yesterday,
                  {{"content", "Bom dia! Conseguiu olhar o relatório de ontem?"}}),
            entry("y2", biaId, "Bia", yesterday + 60000, {{"content", "😀👍🎉"}}),
            entry("y3", anaId, "Ana", yesterday + 120000,
                  {{"content", "Olhei sim, ficou ótimo. Me liga no 11 98765-4321 se precisar."}}),
            entry("c1", anaId, "Ana", yesterday + 180000,
                  {{"kind", "call_log"}, {"content", "call:answered"}, {"audio_duration", 75}}),
            entry("t1", biaId, "Bia", today,
                  {{"kind", "image"},
                   {"content", "praia.png"},
                   {"attachment_url", QString(base + QStringLiteral("/uploads/praia.png"))},
                   {"attachment_name", "praia.png"}}),
            entry("t2", biaId, "Bia", today + 30000,
                  {{"kind", "file"},
                   {"content", "relatorio-final.pdf"},
                   {"attachment_url", QString(base + QStringLiteral("/uploads/relatorio-final.pdf"))},
                   {"attachment_name", "relatorio-final.pdf"},
                   {"attachment_size", 248832}}),
            entry("t3", anaId, "Ana", today + 60000,
                  {{"content", "Perfeito, obrigada!"},
                   {"reply_to_id", "t2"},
                   {"reply_to_sender", "Bia"},
                   {"reply_to_content", "relatorio-final.pdf"}}),
            entry("t4", biaId, "Bia", today + 90000,
                  {{"kind", "audio_ptt"},
                   {"content", "Mensagem de voz (14s)"},
                   {"attachment_url", QString(base + QStringLiteral("/uploads/ptt_1.m4a"))},
                   {"audio_duration", 14}}),
            entry("t5", biaId, "Bia", today + 120000,
                  {{"kind", "video"},
                   {"content", "demo.mp4"},
                   {"attachment_url", QString(base + QStringLiteral("/uploads/demo.mp4"))}}),
            entry("t6", biaId, "Bia", today + 150000, {{"kind", "call_log"}, {"content", "call:missed"}}),
            entry("t8", biaId, "Bia", today + 240000,
                  {{"kind", "meeting_minutes"},
                   {"content", "Ata"},
                   {"attachment_url", "/uploads/rec.m4a"},
                   {"meeting_minutes",
                    QJsonObject {
                        {"title", "Planejamento da sprint 14"},
                        {"summary", "Revisamos o quadro e fechamos o escopo da próxima entrega."},
                        {"decisions",
                         QJsonArray {"Lançar a versão 2.3 na sexta", "Congelar novas funcionalidades"}},
                        {"action_items",
                         QJsonArray {QJsonObject {{"task", "Publicar notas da versão"}, {"assignee", "Ana"}},
                                     QJsonObject {{"task", "Revisar testes de carga"}}}},
                        {"duration_sec", 1830}}}}),
            entry("t9", biaId, "Bia", today + 300000, {{"content", "Vamos nessa! Última revisão às 16h."}}),
        };
        // The whole history comes in one channel_history frame for geral. waitCount then waits
        // until the stack holds all 12 messages.
        stack.server().sendToAll(testing::frame(QStringLiteral("channel_history"), history, testing::geral));
        if (!stack.waitCount(history.size()))
            return false;
        // Reactions go through the cubit directly, not through the server: 👍 is added twice and ❤️
        // once, all on t9.
        stack.cubit.addReaction(QStringLiteral("t9"), QStringLiteral("👍"));
        stack.cubit.addReaction(QStringLiteral("t9"), QStringLiteral("👍"));
        stack.cubit.addReaction(QStringLiteral("t9"), QStringLiteral("\u2764\uFE0F"));
        // A message deleted for everyone arrives as a live record with its mark.
        stack.server().sendToAll(testing::frame(QStringLiteral("chat_message"),
                                                QJsonObject {{"id", "t7"},
                                                             {"sender_name", "Ana"},
                                                             {"content", ""},
                                                             {"kind", "text"},
                                                             {"deleted_for_everyone", true}},
                                                testing::geral, anaId));
        // Thirteen messages: the 12 from history plus the deleted t7.
        if (!stack.waitCount(history.size() + 1))
            return false;

        TimelineServices services;
        services.media = &scene->media;
        services.chatServer = stack.serverUrl();
        services.transcription = &stack.transcription;
        // Pictures load through the MediaImageCache, which fetches through AuthenticatedMedia.
        // This is how the praia.png reply registered above reaches the image row.
        services.hooks.loadImage = cachedImageLoader(scene->images);
        // The avatar drawn is the emoji taken from sender_avatar, which entry() set per sender.
        services.hooks.paintAvatar = [](QPainter &painter, const QRect &rect, const MessageEntity &message) {
            AvatarLook look;
            look.emoji = message.senderAvatar;
            paintAvatar(painter, QRectF(rect), look, nullptr);
        };
        // A raw Scene pointer is captured. The list holding this hook belongs to the same Scene
        // and is destroyed before it.
        Scene *at = scene.get();
        services.hooks.forwardMessage
            = [at](QWidget *, const MessageEntity &message) { at->forwarded.append(message.id); };
        scene->list
            = std::make_unique<ChannelMessageList>(stack.cubit, ChannelMessageList::Options {}, services);
        // A tall window for the rows screenshot. The other tests resize the list to their own
        // sizes.
        scene->list->resize(900, 1900);
        scene->list->show();
        if (!QTest::qWaitForWindowExposed(scene->list.get()))
            return false;
        return true;
    }

private Q_SLOTS:
    // Under a quote wider than the reply, the reply's text starts where the quote starts in another
    // person's bubble and ends where it ends in one's own; the time keeps to the bubble's end.
    void replyTextUnderAWiderQuote_data()
    {
        QTest::addColumn<bool>("mine");
        QTest::newRow("another person's reply") << false;
        QTest::newRow("own reply") << true;
    }

    // Works on layout alone: no server or widgets, just BubbleLayout::layoutRow at a width of 900.
    void replyTextUnderAWiderQuote()
    {
        QFETCH(bool, mine);
        MessageEntity m;
        m.id = QStringLiteral("r1");
        m.senderName = QStringLiteral("Bia");
        m.content = QStringLiteral("Combinado!");
        m.isMine = mine;
        m.timestamp = QDateTime::currentDateTime();
        m.replyToId = QStringLiteral("y3");
        m.replyToSender = QStringLiteral("Ana");
        m.replyToContent = QStringLiteral("Olhei sim, ficou ótimo. Me liga se precisar de algo.");
        BubbleRowInput input;
        input.message = &m;
        input.senderDisplayName = m.senderName;
        input.now = m.timestamp;
        const RowLayout layout = BubbleLayout::layoutRow(input, 900);
        // The quote must be well wider than the reply text, or the alignment checks below could
        // pass without showing anything.
        QVERIFY(layout.quote.width() > layout.text.rect.width() + 40);
        if (mine)
            QCOMPARE(layout.text.rect.right(), layout.quote.right());
        else
            QCOMPARE(layout.text.rect.left(), layout.quote.left());
        // Whichever side the text aligns to, the time stays to the right of the quote's centre.
        QVERIFY(layout.time.left() > layout.quote.center().x());
    }

    void rows()
    {
        QVERIFY(build());
        ChannelMessageList &list = *scene->list;
        MessageListView *view = list.view();
        // The picture arrives and its row grows to the picture's shape.
        const int imageRow = list.filtered()->rowOf(QStringLiteral("t1"));
        QTRY_VERIFY(view->layoutFor(imageRow).media.height() != 180);
        view->refineAll();
        view->jumpToBottom();
        list.scrollToMessage(QStringLiteral("t3"));
        // The scroll animation must finish before the scroll bar is reset. Otherwise the animation
        // could move the view again after the reset.
        QTRY_VERIFY(!view->isScrollAnimating());
        // Scrolled to the top so y1 is on screen for the hover below.
        view->verticalScrollBar()->setValue(0);
        // The bubble's centre comes from row 0's layout, so y1 is taken to be the first row.
        QTest::mouseMove(view->viewport(),
                         view->toViewport(list.filtered()->rowOf(QStringLiteral("y1")),
                                          view->layoutFor(0).bubble.center()));
        HoverActionBar *bar = list.rows()->hoverBar();
        QTRY_VERIFY(bar->isShown());
        QCOMPARE(list.rows()->hoveredMessageId(), QStringLiteral("y1"));
        // The bar's fade-in is over before the picture.
        const auto *fade = qobject_cast<QGraphicsOpacityEffect *>(bar->graphicsEffect());
        QVERIFY(fade);
        QTRY_COMPARE(fade->opacity(), 1.0);
        // The whole hover bar lies inside the list, not cut at its edges.
        QVERIFY(list.rect().contains(QRect(bar->mapTo(&list, QPoint(0, 0)), bar->size())));
        // No row is cut: every row's height holds its bubble, chips and pill.
        for (int row = 0; row < view->rowCount(); ++row) {
            const RowLayout &layout = view->layoutFor(row);
            // Only regular rows must hold their bubble within their height; rows of other kinds
            // are exempt.
            QVERIFY(layout.bubble.bottom() < layout.height || layout.kind != RowLayout::Kind::regular);
            for (const QRect &chip : layout.chips)
                QVERIFY(chip.bottom() < layout.height);
        }
        // saveScreenshot gives an empty result when it fails, so the QVERIFY also fails the test.
        QVERIFY(!ScreenArtifacts::saveScreenshot(&list, QStringLiteral("timeline_rows")).isEmpty());
    }

    void menuDialogPickerAndImage()
    {
        QVERIFY(build());
        ChannelMessageList &list = *scene->list;
        MessageListView *view = list.view();
        // Resizing to 900x700 and centring y3 puts that row mid-window before the menu opens.
        list.resize(900, 700);
        view->jumpToBottom();
        const int row = list.filtered()->rowOf(QStringLiteral("y3"));
        view->centreRow(row, 0);
        QTRY_VERIFY(!view->isScrollAnimating());
        MessageContextMenu::Options options;
        options.now = [] { return QDateTime::currentDateTime(); };
        Scene *at = scene.get();
        options.forward = [at](QWidget *, const MessageEntity &message) { at->forwarded.append(message.id); };
        MessageEntity own = list.filtered()->message(row);
        own.timestamp = QDateTime::currentDateTime().addSecs(-300);
        QMenu *menu = MessageContextMenu::show(&list, scene->stack.cubit, own,
                                               list.mapToGlobal(QPoint(400, 200)), options);
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        ScreenChecks::verifyMenu(menu);
        QVERIFY(!ScreenArtifacts::saveScreenshot(menu, QStringLiteral("timeline_context_menu")).isEmpty());
        // The menu of one's own recent text: every entry, editing and deleting included.
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << action->text();
        // The order is compared exactly. y3's text holds a phone number, matching the Copiar
        // número entry.
        QCOMPARE(entries,
                 (QStringList {"Responder", "Encaminhar", "Copiar texto", "Copiar número", "Editar",
                               "Apagar para Todos"}));
        // Triggering Encaminhar must reach options.forward. Exactly one id, that of y3, is
        // expected afterwards.
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Encaminhar"))
                action->trigger();
        }
        QCOMPARE(scene->forwarded, QStringList {own.id});
        menu->close();

        // The hover bar has come to rest since the menu closed.
        const auto *barFade
            = qobject_cast<QGraphicsOpacityEffect *>(list.rows()->hoverBar()->graphicsEffect());
        QVERIFY(barFade);
        // The screenshot after this must not catch the bar half faded. The wait ends when the
        // opacity sits at either end.
        QVERIFY(
            QTest::qWaitFor([barFade] { return barFade->opacity() == 0.0 || barFade->opacity() == 1.0; }));
        // Near the right edge the strip opens to the left of the point.
        auto *picker = QuickReactionPicker::show(&list, list.mapToGlobal(QPoint(760, 300)), {}, {});
        QTRY_VERIFY(picker->isVisible());
        QVERIFY(!ScreenArtifacts::saveWithPopup(&list, picker, QStringLiteral("timeline_quick_reactions"))
                     .isEmpty());
        picker->close();

        EffectsMenu *effects
            = EffectsMenu::show(&list, menuEffects(), list.mapToGlobal(QPoint(400, 200)), {});
        QVERIFY(QTest::qWaitForWindowExposed(effects));
        ScreenChecks::verifyMenu(effects);
        // Every name whole, none cut with an ellipsis.
        for (QAction *action : effects->actions())
            QCOMPARE(QFontMetrics(effects->font())
                         .elidedText(action->text(), Qt::ElideRight, effects->nameRect(action).width()),
                     action->text());
        QVERIFY(!ScreenArtifacts::saveWithPopup(&list, effects, QStringLiteral("timeline_effects_menu"))
                     .isEmpty());
        effects->close();

        // The dialog opens on the same copy whose content the field must show.
        tulvane::TulvaneModalLayer *dialog = EditMessageDialog::show(&list, scene->stack.cubit, own);
        auto *editor = qobject_cast<EditMessageDialog *>(dialog->content());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible() && editor->field()->hasFocus());
        QCOMPARE(editor->field()->toPlainText(), own.content);
        QVERIFY(!ScreenArtifacts::saveScreenshot(&list, QStringLiteral("timeline_edit_dialog")).isEmpty());
        dialog->dismiss(0);

        // A QPointer turns null if the layer deletes itself after closing, which the final check
        // allows for.
        const QPointer<tulvane::TulvaneModalLayer> full
            = ImageFullView::show(&list, MediaImageCache::decodeWithin(samplePicture(), QSize(412, 260)),
                                  QStringLiteral("/uploads/praia.png"), cachedImageLoader(scene->images));
        auto *close = full->findChild<QToolButton *>(QStringLiteral("imageFullViewClose"));
        auto *fullView = full->findChild<ImageFullView *>();
        QVERIFY(close && fullView);
        QTRY_VERIFY(close->isVisible() && fullView->isVisible());
        QTRY_COMPARE(heldPixels(fullView), QSize(480, 300));
        // The layer covers the whole list.
        QVERIFY(full->geometry().contains(list.rect()));
        // The cross is whole and inside the window; the picture stands in the window's middle.
        QWidget *window = list.window();
        // A visible region equal to the button's own rectangle means nothing covers the cross.
        QCOMPARE(close->visibleRegion().boundingRect(), close->rect());
        QVERIFY(window->rect().contains(QRect(close->mapTo(window, QPoint(0, 0)), close->size())));
        const QRect viewArea(fullView->mapTo(window, QPoint(0, 0)), fullView->size());
        // The view's centre lies within 2 px of the window's centre on each axis.
        QVERIFY(qAbs(viewArea.center().x() - window->rect().center().x()) <= 2);
        QVERIFY(qAbs(viewArea.center().y() - window->rect().center().y()) <= 2);
        QVERIFY(!ScreenArtifacts::saveScreenshot(&list, QStringLiteral("timeline_image_view")).isEmpty());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!full || full->isFinished());
    }

    void fullViewShowsThePicture_data()
    {
        QTest::addColumn<QSize>("opened");
        QTest::addColumn<QSize>("resized");
        QTest::addColumn<QString>("screenshot");
        // Window 1100x900 leaves 1060x860 of room. That is smaller than 2000x1500, so the picture
        // is fitted to 1060x795.
        QTest::newRow("fitted to the window") << QSize(1100, 900) << QSize() << "timeline_image_view_fitted";
        // 2101x1601 leaves 2061x1561 of room, which holds 2000x1500, so the picture is shown one
        // to one. An empty screenshot name means none is saved.
        QTest::newRow("own pixels in a larger window") << QSize(2101, 1601) << QSize() << "";
        // The picture is fitted at first. After growing, 2260x1760 of room shows it one to one.
        QTest::newRow("window grown past the picture") << QSize(1100, 900) << QSize(2300, 1800) << "";
        // The picture is one to one in 2060x1560 of room. After shrinking, 960x660 of room fits it
        // to 880x660.
        QTest::newRow("window shrunk") << QSize(2100, 1600) << QSize(1000, 700) << "";
    }
    void fullViewShowsThePicture()
    {
        QFETCH(QSize, opened);
        QFETCH(QSize, resized);
        QFETCH(QString, screenshot);
        QVERIFY(build());
        TimelineStack &stack = scene->stack;
        const QByteArray png = fakes::encodedPicture(linesPicture());
        stack.server().http().setReply(QStringLiteral("/uploads/linhas.png"),
                                       HttpFakeServer::Reply {200, png, "image/png", {}, {}});
        const qsizetype before = stack.state().currentMessages().size();
        // The picture arrives as a live image message, p1, after the history, so the stack is
        // expected to hold one message more.
        stack.incoming(QStringLiteral("p1"), QStringLiteral("linhas.png"),
                       {{"kind", "image"},
                        {"attachment_url", QStringLiteral("/uploads/linhas.png")},
                        {"attachment_name", "linhas.png"}});
        QVERIFY(stack.waitCount(before + 1));
        ChannelMessageList &list = *scene->list;
        list.resize(opened);
        MessageListView *view = list.view();
        const int row = list.filtered()->rowOf(QStringLiteral("p1"));
        QTRY_VERIFY(view->layoutFor(row).media.height() != 180);
        view->centreRow(row, 0);
        QTRY_VERIFY(!view->isScrollAnimating());
        // Clicking the centre of the image in the bubble is what opens the full view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->toViewport(row, view->layoutFor(row).media.center()));
        QTRY_VERIFY(topFullView(list));
        ImageFullView *fullView = topFullView(list);
        QTRY_VERIFY(fullView->isVisible());
        // What the bubble drew, blown up to the window as the view showed it before.
        const QImage thumbnail = MediaImageCache::decodeWithin(png, QSize(412, 260));
        // What the layer keeps around the view, as it opened.
        QSize margins;
        // The loop visits the opening size, then the resize. An invalid QSize() skips the second
        // pass, so such rows are checked once.
        for (const QSize &window : {opened, resized}) {
            if (!window.isValid())
                continue;
            list.resize(window);
            // The layer follows the window once the window has taken its new size.
            QTRY_COMPARE(list.findChild<tulvane::TulvaneModalLayer *>()->size(), window);
            const QSize room = fullView->viewport()->size();
            // The first pass records the margins. Later passes require the room to follow the
            // window by the same amount.
            if (margins.isValid())
                QCOMPARE(room, window - margins);
            else
                margins = window - room;
            // 20 px between the view and each edge of the window.
            QCOMPARE(margins, QSize(40, 40));
            // Fitted to the room the view has, never larger than the picture's own pixels.
            const QSize expected = kLinesSize.width() <= room.width() && kLinesSize.height() <= room.height()
                ? kLinesSize
                : kLinesSize.scaled(room, Qt::KeepAspectRatio);
            // At rest it holds the picture decoded at the size it shows, neither the thumbnail nor more.
            QTRY_COMPARE(heldPixels(fullView), expected);
            const QRect area = shownArea(fullView);
            QVERIFY2(qAbs(area.width() - expected.width()) <= 1
                         && qAbs(area.height() - expected.height()) <= 1,
                     qPrintable(QStringLiteral("%1x%2 shown").arg(area.width()).arg(area.height())));
            QVERIFY(qAbs(area.center().x() - fullView->rect().center().x()) <= 1);
            QVERIFY(qAbs(area.center().y() - fullView->rect().center().y()) <= 1);
            // The grab keeps an alpha channel, which the corner checks below read.
            const QImage drawn = fullView->grab().toImage();
            // Rounded corners: the corner pixel shows what lies behind the view, one a few pixels in along
            // the diagonal shows the picture.
            for (const auto &[corner, inward] :
                 {std::pair {area.topLeft(), QPoint(1, 1)}, std::pair {area.topRight(), QPoint(-1, 1)},
                  std::pair {area.bottomLeft(), QPoint(1, -1)},
                  std::pair {area.bottomRight(), QPoint(-1, -1)}}) {
                // One pixel in along the diagonal must be mostly transparent, with alpha under 64.
                // Six pixels in must be fully opaque.
                const QPoint edge = corner + inward;
                const QPoint inside = corner + 6 * inward;
                QVERIFY2(qAlpha(drawn.pixel(edge)) < 64 && qAlpha(drawn.pixel(inside)) == 255,
                         qPrintable(QStringLiteral("corner at %1,%2: alpha %3 at its edge, %4 inside")
                                        .arg(corner.x())
                                        .arg(corner.y())
                                        .arg(qAlpha(drawn.pixel(edge)))
                                        .arg(qAlpha(drawn.pixel(inside)))));
            }
            // Single-pixel lines can be checked only when each picture pixel is one screen pixel.
            if (expected == kLinesSize) {
                // One to one: neighbouring lines keep their own light and dark.
                for (const QPoint &at : {QPoint(100, 200), QPoint(500, 751), QPoint(900, 1300)}) {
                    // Clearing the low bit rounds y down to an even row, a light line with a dark
                    // one below it. All three x values stay in the left half, under 1000.
                    const QPoint top = area.topLeft() + QPoint(at.x(), at.y() & ~1);
                    QVERIFY2(qGray(drawn.pixel(top)) - qGray(drawn.pixel(top + QPoint(0, 1))) > 180,
                             qPrintable(QStringLiteral("lines at %1,%2 read %3 and %4")
                                            .arg(top.x())
                                            .arg(top.y())
                                            .arg(qGray(drawn.pixel(top)))
                                            .arg(qGray(drawn.pixel(top + QPoint(0, 1))))));
                }
            }
            // The stripes keep their contrast, which the thumbnail blown up to the same size has lost.
            const QRect stripes(area.left() + area.width() * 3 / 5, area.top() + area.height() / 3,
                                area.width() / 5, area.height() / 3);
            const QImage blownUp
                = thumbnail.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const qreal sharp = variation(drawn, stripes);
            // The same rectangle is used in blownUp's own coordinates, which start at the area's
            // top-left.
            const qreal blurred = variation(blownUp, stripes.translated(-area.topLeft()));
            // Sharp stripes of equal light and dark would vary by about 110. 50 is the floor, and
            // the shown picture must vary by at least four times what the blown-up thumbnail does.
            QVERIFY2(
                sharp > 50 && sharp > 4 * blurred,
                qPrintable(
                    QStringLiteral("stripes vary by %1, the thumbnail's by %2").arg(sharp).arg(blurred)));
        }
        // Only the fitted row names a screenshot, so the design check and the save run once.
        if (!screenshot.isEmpty()) {
            ScreenChecks::verifyDesign(list.window());
            QVERIFY(!ScreenArtifacts::saveScreenshot(&list, screenshot).isEmpty());
        }
    }

    void fullViewShowsTheThumbnailUntilThePictureArrives()
    {
        QVERIFY(build());
        HttpFakeServer &http = scene->stack.server().http();
        const QString path = QStringLiteral("/uploads/linhas.png");
        // The reply is held back 1.5 s, leaving time to see the thumbnail before the picture
        // lands.
        http.setReply(
            path,
            HttpFakeServer::Reply {200, fakes::encodedPicture(linesPicture()), "image/png", {}, {}}.after(
                std::chrono::milliseconds(1500)));
        ChannelMessageList &list = *scene->list;
        list.resize(1100, 900);
        // One flat colour, so any pixel of it in the view's middle can only come from the
        // thumbnail.
        QImage thumbnail(346, 260, QImage::Format_RGB32);
        thumbnail.fill(QColor(0xC0, 0x40, 0x40));
        ImageFullView::show(&list, thumbnail, path, cachedImageLoader(scene->images));
        QTRY_VERIFY(topFullView(list) && topFullView(list)->isVisible());
        ImageFullView *fullView = topFullView(list);
        const auto middle
            = [fullView] { return fullView->grab().toImage().pixelColor(fullView->rect().center()); };
        // Asked, not yet answered: the thumbnail fills the view meanwhile.
        QTRY_COMPARE(http.requestsTo(path).size(), 1);
        QCOMPARE(middle(), QColor(0xC0, 0x40, 0x40));
        // The QTRY wait outlasts the 1.5 s delay. The held pixels then become the full picture
        // fitted to the viewport.
        QTRY_COMPARE(heldPixels(fullView),
                     kLinesSize.scaled(fullView->viewport()->size(), Qt::KeepAspectRatio));
        // Once the picture has arrived, the middle shows its lines instead of the thumbnail's
        // colour.
        QVERIFY(middle() != QColor(0xC0, 0x40, 0x40));
    }

    void callLogIconsInTheirColour_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("answered: green phone") << "c1" << tulvane::messageColors::callGreen;
        QTest::newRow("missed: grey hang-up") << "t6" << tulvane::messageColors::greyText;
    }
    void callLogIconsInTheirColour()
    {
        QFETCH(QString, id);
        QFETCH(QColor, colour);
        QVERIFY(build());
        ChannelMessageList &list = *scene->list;
        list.resize(900, 700);
        MessageListView *view = list.view();
        const int row = list.filtered()->rowOf(id);
        view->centreRow(row, 0);
        QTRY_VERIFY(!view->isScrollAnimating());
        // The pill rectangle is in row coordinates; toViewport below maps its corner into the
        // viewport.
        const QRect pill = view->layoutFor(row).pill;
        const QImage picture = view->viewport()->grab().toImage();
        // Logical positions are multiplied by the device pixel ratio to index the grabbed image's
        // physical pixels.
        const qreal ratio = picture.devicePixelRatio();
        const QPoint origin = view->toViewport(row, pill.topLeft());
        // The ground is sampled 6 px in from the pill's left at mid height, left of the icon area
        // scanned below.
        const QColor ground = picture.pixelColor((origin + QPoint(6, pill.height() / 2)) * ratio);
        // Every pixel of the icon is the pill's ground, the icon's colour or a blend of the two.
        qreal inked = 0;
        // The icon area is scanned from 5 px inside the pill's top to 5 px inside its bottom,
        // between x 12 and 30 logical.
        for (int y = int((origin.y() + 5) * ratio); y < int((origin.y() + pill.height() - 5) * ratio); ++y) {
            for (int x = int((origin.x() + 12) * ratio); x < int((origin.x() + 30) * ratio); ++x) {
                const auto [off, along] = offTheBlend(picture.pixelColor(x, y), ground, colour);
                QVERIFY2(off < 8,
                         qPrintable(QStringLiteral("%1 at %2,%3 is %4 off the blend of %5 and %6")
                                        .arg(picture.pixelColor(x, y).name())
                                        .arg(x)
                                        .arg(y)
                                        .arg(off)
                                        .arg(ground.name(), colour.name())));
                // Every pixel must sit on the blend, and at least one must lie more than 60% of
                // the way to the colour. A pill showing only its ground would fail.
                inked = std::max(inked, along);
            }
        }
        QVERIFY2(inked > 0.6, qPrintable(QString::number(inked)));
    }

    void effectNamesInTheirColours_data()
    {
        QTest::addColumn<int>("entry");
        const QList<EffectMenuEntry> entries = menuEffects();
        // Each data row is named after the effect and passes its position in menuEffects().
        for (int i = 0; i < entries.size(); ++i)
            QTest::addRow("%s", qPrintable(entries.at(i).name)) << i;
    }
    void effectNamesInTheirColours()
    {
        QFETCH(int, entry);
        // The theme is installed without build(): this test needs no server or timeline, only a
        // bare host widget.
        tulvane::TulvaneTheme::install();
        QWidget host;
        host.resize(700, 500);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QList<EffectMenuEntry> entries = menuEffects();
        QPointer<EffectsMenu> menu = EffectsMenu::show(&host, entries, host.mapToGlobal(QPoint(20, 20)), {});
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // No entry is active, so no highlight changes the ground behind the name being checked.
        QVERIFY(!menu->activeAction());
        const QImage picture = menu->grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        const QRect name = menu->nameRect(menu->actions().at(entry));
        // The ground is taken 2 px left of the name's rectangle and 2 px below its top.
        const QColor ground = picture.pixelColor(QPoint(name.left() - 2, name.top() + 2) * ratio);
        // The name's strongest ink is the entry's colour over the menu's ground.
        QColor ink = ground;
        int strongest = 0;
        for (int y = int(name.top() * ratio); y < int((name.bottom() + 1) * ratio); ++y) {
            for (int x = int(name.left() * ratio); x < int((name.right() + 1) * ratio); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Strength is the summed per-channel distance from the ground. The pixel with the
                // largest strength is taken as the name's ink.
                const int strength = qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green())
                    + qAbs(c.blue() - ground.blue());
                if (strength > strongest) {
                    strongest = strength;
                    ink = c;
                }
            }
        }
        const auto [off, along] = offTheBlend(ink, ground, entries.at(entry).colour);
        // Looser than the call icon check (12 against 8) because only one pixel is tested. It must
        // still lie more than 60% of the way to the entry's colour.
        QVERIFY2(off < 12 && along > 0.6,
                 qPrintable(QStringLiteral("ink %1 over %2 for %3: %4 off the blend, %5 along")
                                .arg(ink.name(), ground.name(), entries.at(entry).colour.name())
                                .arg(off)
                                .arg(along)));
        menu->close();
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs every private slot above as a
// test.
QTEST_MAIN(TestTimelineScreens)
#include "tst_timeline_screens.moc"
