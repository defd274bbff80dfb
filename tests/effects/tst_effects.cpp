// Guards the full-screen effects: the wrong view or none, a clock that restarts or never ends, a
// discarded effect that still clears the next one, pointer input leaking under a covering effect, and
// the effects' maths drifting from their specified values.
#include "features/chat/presentation/widgets/fx/bite_model.h"
#include "features/chat/presentation/widgets/fx/bug_swarm_model.h"
#include "features/chat/presentation/widgets/fx/fire_model.h"
#include "features/chat/presentation/widgets/fx/fx_banner.h"
#include "features/chat/presentation/widgets/fx/fx_view.h"
#include "features/chat/presentation/widgets/fx/manual_fx_time.h"
#include "features/chat/presentation/widgets/fx/melt_model.h"
#include "features/chat/presentation/widgets/fx/shake_wrapper.h"
#include "features/chat/presentation/widgets/fx/wolf_pack_fx_widget.h"
#include "features/chat/presentation/widgets/fx/wolf_pack_model.h"
#include "features/chat/presentation/widgets/fx/zorp_effect_catalog.h"
#include "features/chat/presentation/widgets/fx/zorp_fx_overlay.h"
#include "support/chat_stack.h"
#include "support/screen_artifacts.h"
#include "support/stand_in_page.h"
#include "tulvane/tulvane_fonts.h"

#include <QAbstractAnimation>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <cmath>

// Registered so QTest data columns and QFETCH can carry an effect type and an optional kind
// string.
Q_DECLARE_METATYPE(vesk::ZorpEffectType)
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace vesk;
using vesk::testing::bia;
using vesk::testing::ChatStack;
using vesk::testing::frame;
using vesk::testing::geral;
using vesk::testing::StandInPage;

namespace {

// One seed for every FxEnvironment and QRandomGenerator here, so the models lay out the same
// sparks, bugs and drops on each run.
constexpr quint32 kSeed = 20261214;

// Objects released with deleteLater are destroyed only when DeferredDelete events are sent. A
// nullptr receiver sends them for all objects, and processEvents then handles what those deletions
// posted. Tests call this before checking that a QPointer is null, that no FxView remains or that
// no clock is live.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Ana's window: the real chat controller against the chat fake, a stand-in page inside the effects
// overlay, and effect clocks stepped by hand.
struct FxRig
{
    FxRig()
    {
        overlay = new ZorpFxOverlay(page, stack.cubit, FxEnvironment {time.factory(), kSeed}, &window);
        window.resize(1280, 720);
        // The overlay covers the whole 1280 × 720 window, so hit-testing at any point of the
        // window meets it first.
        overlay->setGeometry(window.rect());
        window.show();
        // clears counts the transitions from an active effect to none. An effect replaced by
        // another keeps has_value() true, so a replacement is not counted.
        QObject::connect(&stack.cubit, &ChatCubit::changed, &window, [this] {
            const bool active = stack.state().activeEffect.has_value();
            if (hadEffect && !active)
                ++clears;
            hadEffect = active;
        });
    }

    bool ready()
    {
        // True only when sign-in and opening succeed and the window becomes active, which the
        // focus and key checks rely on.
        window.activateWindow();
        return stack.signInAndOpen() && QTest::qWaitForWindowActive(&window);
    }

    // Bia's nudge reaching Ana's client; `kind` absent sends a payload without one.
    bool receive(const std::optional<QString> &kind)
    {
        QJsonObject payload;
        if (kind)
            payload.insert(QStringLiteral("kind"), *kind);
        // Both counts are taken before sending, because a nudge shows up either as a new message
        // in geral or as a higher shake count.
        const int before = stack.state().shakeTriggerCount;
        const auto nudges = stack.state().messagesByChannel.value(geral).size();
        // The server sends it to every client as a nudge from the other user in geral.
        stack.server.sendToAll(frame(QStringLiteral("chat_nudge"), payload, geral, bia.userId));
        // Waits up to 5000 ms and returns false when neither count moved in time.
        return QTest::qWaitFor(
            [&] {
                return stack.state().messagesByChannel.value(geral).size() > nudges
                    || stack.state().shakeTriggerCount > before;
            },
            5000);
    }

    // The current effect's view. It is null when idle or when the effect is a shake, which has no
    // view.
    FxView *view() const { return overlay->effectView(); }
    // Every FxView still alive under the overlay, including one that is hidden and waiting for
    // deletion. An empty list after flushDeletes means nothing was left behind.
    QList<FxView *> views() const { return overlay->findChildren<FxView *>(); }

    // The widget the window's pointer lands on at `point`, clicked as the window would deliver it.
    void clickAt(const QPoint &point)
    {
        // childAt gives the topmost widget at point, so a covering effect view receives the click
        // instead of the page below it. This is how pointer pass-through is tested.
        QWidget *target = window.childAt(point);
        // A failure here returns only from clickAt; the calling test keeps running with the
        // failure recorded.
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, point));
    }

    // Declared before window, so stack and time are destroyed after the window and the overlay
    // parented to it.
    ChatStack stack;
    ManualFxTime time;
    QWidget window;
    // Created here and handed to the overlay in the constructor.
    StandInPage *page = new StandInPage;
    ZorpFxOverlay *overlay = nullptr;
    // Number of times an active effect ended, counted by the changed handler.
    int clears = 0;
    // Whether the last changed signal saw an active effect.
    bool hadEffect = false;
};

// The time in ms each type is expected to run; a shake takes ShakeWrapper's own constant.
int durationOf(ZorpEffectType type)
{
    switch (type) {
    case ZorpEffectType::fire:
        return 12000;
    case ZorpEffectType::melt:
        return 8000;
    case ZorpEffectType::bugSwarm:
    case ZorpEffectType::bite:
        return 5000;
    case ZorpEffectType::wolfPack:
        return 6000;
    case ZorpEffectType::shake:
        return ShakeWrapper::kDurationMs;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

int frames(int ms)
{
    // Rounded to the nearest frame. Tests advance frames(d) - 1 to see the last frame on which the
    // effect still runs, then one more frame to see it end.
    return int(std::lround(ms / ManualFxTime::kFrameMs));
}

} // namespace

class TestEffects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Each _data slot fills the rows that QFETCH reads in the slot of the same name.
    void shakeStartsOnlyOnAChangeAboveZero_data();
    void shakeStartsOnlyOnAChangeAboveZero();
    void shakeRestartsAndEndsAtRest();
    void shakeTransformEnds();

    void catalogueFollowsTheWorkspace();

    void receivedKindShowsItsViewForItsDuration_data();
    void receivedKindShowsItsViewForItsDuration();
    void anotherTypeReplacesAtOnceAndTheSameKeepsRunning();
    void aNewMessageKeepsTheClock();
    void acknowledgingRemovesTheViewAndConfirms_data();
    void acknowledgingRemovesTheViewAndConfirms();
    void onlyFireLetsThePointerThrough_data();
    void onlyFireLetsThePointerThrough();

    void biteValues_data();
    void biteValues();
    void biteFangsReachFurther();
    void bugsSpawnAtTheEdgesAndWanderAtSteadySpeeds();
    void bugsFleeThePointer();
    void sparksFillUpToSixty();
    void meltCurtainDropsAndPuddle();
    void wolfPulseAndCallLine();
    void wolfJoinTarget_data();
    void wolfJoinTarget();
    void wolfJoinButtonTogglesTheHuddle();

    void screenshots_data();
    void screenshots();
};

void TestEffects::initTestCase()
{
    // Loaded once, so every rendered text and screenshot uses the same fonts.
    tulvane::TulvaneFonts::load();
}

void TestEffects::shakeStartsOnlyOnAChangeAboveZero_data()
{
    // first is the count the wrapper is built with; next is the count set afterwards.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("shakes");
    // Together the rows show the rule: a shake starts when the count changes and the new count is
    // above zero. So 5 -> 4 shakes even though the count went down, and 3 -> 0 does not.
    QTest::newRow("0 -> 1") << 0 << 1 << true;
    QTest::newRow("same value again") << 1 << 1 << false;
    QTest::newRow("3 -> 0") << 3 << 0 << false;
    QTest::newRow("5 -> 4") << 5 << 4 << true;
}

void TestEffects::shakeStartsOnlyOnAChangeAboveZero()
{
    QFETCH(int, first);
    QFETCH(int, next);
    QFETCH(bool, shakes);
    ManualFxTime time;
    // The wrapper is handed a fresh QWidget as the child it wraps.
    ShakeWrapper wrapper(new QWidget, first, FxEnvironment {time.factory(), kSeed});
    wrapper.resize(200, 100);
    // The first build never shakes.
    QVERIFY(!wrapper.isShaking());
    wrapper.setTriggerCount(next);
    QCOMPARE(wrapper.isShaking(), shakes);
}

void TestEffects::shakeRestartsAndEndsAtRest()
{
    ManualFxTime time;
    auto *child = new QPushButton(QStringLiteral("Enviar"));
    int clicks = 0;
    connect(child, &QPushButton::clicked, this, [&] { ++clicks; });
    QWidget window;
    // Built with count 0, so nothing shakes until the first change.
    auto *wrapper = new ShakeWrapper(child, 0, FxEnvironment {time.factory(), kSeed}, &window);
    window.resize(300, 200);
    wrapper->resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    wrapper->setTriggerCount(1);
    time.advance(200);
    // Retriggered 200 ms into the first shake.
    wrapper->setTriggerCount(2);
    flushDeletes();
    // Only one clock ticks: the restart replaced the first shake's clock instead of adding a
    // second one.
    QCOMPARE(time.runningClocks(), 1);
    // Still shaking one frame before 600 ms after the restart. Timed from the first trigger, it
    // would have ended 200 ms sooner.
    time.advanceFrames(frames(600) - 1);
    QVERIFY(wrapper->isShaking());
    time.advanceFrames(1);
    QVERIFY(!wrapper->isShaking());
    // At the end every part of the offset is exactly zero, not merely small.
    const ShakeOffset rest = wrapper->currentOffset();
    QCOMPARE(rest.dx, 0.0);
    QCOMPARE(rest.dy, 0.0);
    QCOMPARE(rest.theta, 0.0);
    flushDeletes();
    // liveClocks counts clocks that still exist, and runningClocks only those that tick. After the
    // deletes, none exist at all.
    QCOMPARE(time.liveClocks(), 0);
    // Nothing covers the child any more: hit-testing its centre finds the child itself, and a
    // click reaches it.
    QCOMPARE(window.childAt(child->geometry().center()), child);
    QTest::mouseClick(child, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void TestEffects::shakeTransformEnds()
{
    const ShakeOffset start = ShakeWrapper::shakeTransform(0);
    QCOMPARE(start.dx, 0.0);
    // At progress 0 there is only the vertical offset, 14 × 0.6 = 8.4.
    QCOMPARE(start.dy, 14 * 0.6);
    QCOMPARE(start.theta, 0.0);
    const ShakeOffset end = ShakeWrapper::shakeTransform(1);
    // At progress 1 every part is within 1e-12 of zero, and the transform for a full window is the
    // identity.
    QVERIFY(qAbs(end.dx) < 1e-12 && qAbs(end.dy) < 1e-12 && qAbs(end.theta) < 1e-12);
    QVERIFY(end.transformFor(QSizeF(1280, 720)).isIdentity());
    // Turned about the centre first, then moved: the centre only moves.
    const ShakeOffset some {3, -2, 0.02};
    // Trace: turning by 0.02 about (50, 25) leaves that point in place, then moving by (3, -2)
    // gives (53, 23).
    QCOMPARE(some.transformFor(QSizeF(100, 50)).map(QPointF(50, 25)), QPointF(53, 23));
}

void TestEffects::catalogueFollowsTheWorkspace()
{
    const auto types = [](const QList<ZorpEffectCatalogItem> &items) {
        QList<ZorpEffectType> list;
        for (const ZorpEffectCatalogItem &item : items)
            list << item.type;
        return list;
    };
    // With true the list has no wolf pack; with false the wolf pack sits between the bug swarm and
    // the bite. Order is checked, and fire is in neither list.
    QCOMPARE(types(effectsForWorkspace(true)),
             (QList<ZorpEffectType> {ZorpEffectType::shake, ZorpEffectType::melt, ZorpEffectType::bugSwarm,
                                     ZorpEffectType::bite}));
    QCOMPARE(types(effectsForWorkspace(false)),
             (QList<ZorpEffectType> {ZorpEffectType::shake, ZorpEffectType::melt, ZorpEffectType::bugSwarm,
                                     ZorpEffectType::wolfPack, ZorpEffectType::bite}));
    QCOMPARE(zorpEffectCatalog().last().description,
             QStringLiteral("Mordiscada fofa de lembrete (\"Ei, responde aí no chat!\")"));
}

void TestEffects::receivedKindShowsItsViewForItsDuration_data()
{
    QTest::addColumn<std::optional<QString>>("kind");
    QTest::addColumn<ZorpEffectType>("type");
    QTest::newRow("fire") << std::optional<QString>(QStringLiteral("fire")) << ZorpEffectType::fire;
    QTest::newRow("melt") << std::optional<QString>(QStringLiteral("melt")) << ZorpEffectType::melt;
    QTest::newRow("bug_swarm") << std::optional<QString>(QStringLiteral("bug_swarm"))
                               << ZorpEffectType::bugSwarm;
    QTest::newRow("wolf_pack") << std::optional<QString>(QStringLiteral("wolf_pack"))
                               << ZorpEffectType::wolfPack;
    QTest::newRow("bite") << std::optional<QString>(QStringLiteral("bite")) << ZorpEffectType::bite;
    QTest::newRow("shake") << std::optional<QString>(QStringLiteral("shake")) << ZorpEffectType::shake;
    // An unknown kind and a missing kind both fall back to a shake.
    QTest::newRow("unknown kind") << std::optional<QString>(QStringLiteral("xyz")) << ZorpEffectType::shake;
    QTest::newRow("no kind") << std::optional<QString>() << ZorpEffectType::shake;
}

void TestEffects::receivedKindShowsItsViewForItsDuration()
{
    QFETCH(std::optional<QString>, kind);
    QFETCH(ZorpEffectType, type);
    FxRig rig;
    QVERIFY(rig.ready());
    // Idle: nothing of the effects exists.
    QVERIFY(rig.views().isEmpty());
    QCOMPARE(rig.time.liveClocks(), 0);

    QVERIFY(rig.receive(kind));
    QCOMPARE(rig.stack.state().activeEffect, std::optional<ZorpEffectType>(type));
    const bool shake = type == ZorpEffectType::shake;
    // Only a shake moves the wrapper; every other type shows an FxView of that same type instead.
    QCOMPARE(rig.overlay->shakeWrapper()->isShaking(), shake);
    if (shake) {
        QVERIFY(!rig.view());
    } else {
        QVERIFY(rig.view());
        QCOMPARE(rig.view()->type(), type);
    }

    // One frame before the duration ends: the view is still there and no clear has been counted.
    rig.time.advanceFrames(frames(durationOf(type)) - 1);
    QCOMPARE(rig.view() != nullptr, !shake);
    QCOMPARE(rig.clears, 0);
    rig.time.advanceFrames(1);
    // The view is released only at the last frame, so the deletes are sent before checking that it
    // is gone.
    flushDeletes();
    QVERIFY(!rig.view());
    QVERIFY(rig.views().isEmpty());
    QVERIFY(!rig.overlay->shakeWrapper()->isShaking());
    // A shake stays the active effect until something replaces it; the others are cleared once.
    QCOMPARE(rig.clears, shake ? 0 : 1);
    QCOMPARE(rig.stack.state().activeEffect.has_value(), shake);
    // Once the effect ends, no clock, QAbstractAnimation or QTimer is left under the window to
    // keep ticking.
    QCOMPARE(rig.time.liveClocks(), 0);
    const auto animations = rig.window.findChildren<QAbstractAnimation *>();
    QVERIFY(animations.isEmpty());
    QVERIFY(rig.window.findChildren<QTimer *>().isEmpty());
}

void TestEffects::anotherTypeReplacesAtOnceAndTheSameKeepsRunning()
{
    FxRig rig;
    QVERIFY(rig.ready());
    QVERIFY(rig.receive(QStringLiteral("melt")));
    // The QPointer turns null once the melt view is deleted, so the later checks can see it go.
    QPointer<FxView> melt = rig.view();
    rig.time.advance(3000);

    // A bite within the melt's 8 s: the melt goes at once and never clears anything.
    QVERIFY(rig.receive(QStringLiteral("bite")));
    QCOMPARE(rig.view()->type(), ZorpEffectType::bite);
    // Right after the bite arrives, the melt view is either already deleted or hidden while it
    // waits for deletion.
    QVERIFY(!melt || !melt->isVisible());
    flushDeletes();
    QVERIFY(!melt);
    // Only the bite's view remains.
    QCOMPARE(rig.views().size(), 1);
    QPointer<FxView> bite = rig.view();

    // A second bite 2 s later keeps the first one's view and clock.
    rig.time.advance(2000);
    QVERIFY(rig.receive(QStringLiteral("bite")));
    QCOMPARE(rig.view(), bite.data());
    // The bite lasts 5 s from the first one; 2 s have passed, so 3 s remain. Had the second bite
    // restarted the clock, 5 s would remain and the view would outlive this step.
    rig.time.advanceFrames(frames(3000) - 1);
    QCOMPARE(rig.clears, 0);
    QVERIFY(rig.view());
    rig.time.advanceFrames(1);
    flushDeletes();
    // One clear only: replacing the melt did not end the active effect, and the bite's end did.
    QCOMPARE(rig.clears, 1);
    QVERIFY(!bite);
    QVERIFY(rig.views().isEmpty());

    // A shake replaces a running effect too.
    QVERIFY(rig.receive(QStringLiteral("fire")));
    QVERIFY(rig.view());
    QVERIFY(rig.receive(QStringLiteral("shake")));
    QVERIFY(!rig.view());
    // The fire's view went at once and the wrapper shakes in its place.
    QVERIFY(rig.overlay->shakeWrapper()->isShaking());
}

void TestEffects::aNewMessageKeepsTheClock()
{
    FxRig rig;
    QVERIFY(rig.ready());
    QVERIFY(rig.receive(QStringLiteral("bite")));
    QPointer<FxView> view = rig.view();
    rig.time.advance(1000);
    // Ana's own message comes back from the server while the bite runs.
    QVERIFY(!rig.stack.postOwn(QStringLiteral("já vou responder")).isEmpty());
    // The same view keeps running after the message.
    QCOMPARE(rig.view(), view.data());
    // After 1000 ms of the bite's 5000 ms the clock reads 1000 / 5000 = 0.2, so the message
    // neither restarted nor moved it.
    QVERIFY(qAbs(view->clockValue() - 0.2) < 0.01);
}

void TestEffects::acknowledgingRemovesTheViewAndConfirms_data()
{
    QTest::addColumn<QString>("kind");
    // Every type that shows a view with a banner; a shake has neither.
    for (const char *kind : {"fire", "melt", "bug_swarm", "wolf_pack", "bite"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestEffects::acknowledgingRemovesTheViewAndConfirms()
{
    QFETCH(QString, kind);
    FxRig rig;
    QVERIFY(rig.ready());
    QVERIFY(rig.receive(kind));
    rig.time.advance(1000);
    QPointer<FxView> view = rig.view();
    QVERIFY(view);
    // Found by object name inside the effect's banner.
    auto *acknowledge = view->banner()->findChild<QPushButton *>(QStringLiteral("fxAcknowledge"));
    QVERIFY(acknowledge);
    // The banner's buttons take Tab, never the focus of a click.
    QCOMPARE(acknowledge->focusPolicy(), Qt::TabFocus);
    // Clicked through the window's own hit-testing, so the button must be the topmost widget at
    // its centre.
    rig.clickAt(acknowledge->mapTo(&rig.window, acknowledge->rect().center()));
    // The active effect is gone at once, before any deletes are sent.
    QVERIFY(!rig.stack.state().activeEffect);
    flushDeletes();
    QVERIFY(!view);
    QVERIFY(rig.views().isEmpty());
    QCOMPARE(rig.time.liveClocks(), 0);
    const QString confirmation = QStringLiteral("✅ Ana confirmou o alerta e está ciente.");
    // Waits up to 5 s for a sent chat_message whose payload content is the confirmation text.
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QJsonObject &sent : rig.stack.sent(QStringLiteral("chat_message"))) {
                if (sent.value(QLatin1String("payload")).toObject().value(QLatin1String("content")).toString()
                    == confirmation)
                    return true;
            }
            return false;
        },
        5000));
}

void TestEffects::onlyFireLetsThePointerThrough_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("passes");
    // Of the types that have a view, only fire lets a click reach the page.
    QTest::newRow("fire") << QStringLiteral("fire") << true;
    QTest::newRow("melt") << QStringLiteral("melt") << false;
    QTest::newRow("bug_swarm") << QStringLiteral("bug_swarm") << false;
    QTest::newRow("wolf_pack") << QStringLiteral("wolf_pack") << false;
    QTest::newRow("bite") << QStringLiteral("bite") << false;
}

void TestEffects::onlyFireLetsThePointerThrough()
{
    QFETCH(QString, kind);
    QFETCH(bool, passes);
    FxRig rig;
    QVERIFY(rig.ready());
    QVERIFY(rig.receive(kind));
    // 500 ms in, so the view is in place before the click.
    rig.time.advance(500);
    const QPoint onButton = rig.page->button()->mapTo(&rig.window, rig.page->button()->rect().center());
    rig.clickAt(onButton);
    // On a covering effect the click lands on the view, and the page counts nothing.
    QCOMPARE(rig.page->clicks(), passes ? 1 : 0);
    // The effect took no focus and the keyboard still reaches the page.
    rig.page->button()->setFocus();
    QCOMPARE(QApplication::focusWidget(), rig.page->button());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Space presses the focused button once more. Fire ends at 2 (the click and the key) and the
    // covering effects at 1 (the key only).
    QCOMPARE(rig.page->clicks(), passes ? 2 : 1);
    // Neither the click nor the key ended the effect.
    QVERIFY(rig.view());
}

void TestEffects::biteValues_data()
{
    // t is tested from 0 to 1 across the whole bite.
    QTest::addColumn<qreal>("t");
    QTest::addColumn<qreal>("chomp");
    QTest::addColumn<bool>("badge");
    QTest::addColumn<bool>("shaken");
    QTest::newRow("t = 0") << 0.0 << 0.0 << false << false;
    // The first quarter of t holds 90 % of a sine half-wave, so its peak sits at 0.25 / 0.9 / 2 ≈
    // 0.139.
    QTest::newRow("first bite full") << 0.25 / 0.9 / 2 << 1.0 << true << true;
    // The first bite stops at 90 % of its arc (sin(0.9 pi), about 0.31) and the jaws snap open for the
    // second one.
    QTest::newRow("end of the first bite") << 0.25 - 1e-12 << std::sin(0.9 * M_PI) << false << false;
    // Each later bite takes its own quarter: the second runs from 0.25 to 0.5 with its peak at
    // 0.375, and the third peaks at 0.625.
    QTest::newRow("second bite starts") << 0.25 << 0.0 << false << false;
    QTest::newRow("second bite full") << 0.375 << 1.0 << true << true;
    QTest::newRow("third bite full") << 0.625 << 1.0 << true << true;
    // The last quarter goes from 0.3 down to 0: 0.3 at 0.75, 0.15 at 0.875, and 0 at 1.
    QTest::newRow("withdrawing") << 0.75 << 0.3 << false << false;
    QTest::newRow("withdrawn half") << 0.875 << 0.15 << false << false;
    QTest::newRow("t = 1") << 1.0 << 0.0 << false << false;
}

void TestEffects::biteValues()
{
    QFETCH(qreal, t);
    QFETCH(qreal, chomp);
    QFETCH(bool, badge);
    QFETCH(bool, shaken);
    const qreal c = BiteModel::chompFactor(t);
    // Checked within 1e-6; on failure the actual value is printed.
    QVERIFY2(qAbs(c - chomp) < 1e-6, qPrintable(QString::number(c)));
    QCOMPARE(BiteModel::showsBadge(c), badge);
    const QPointF shake = BiteModel::impactShake(t);
    // A shake offset exists exactly when the row marks the jaws as fully shut.
    QCOMPARE(!shake.isNull(), shaken);
    if (shaken)
        QVERIFY(qAbs(std::hypot(shake.x(), shake.y()) - 12 * c) < 1e-6);
    if (qFuzzyCompare(chomp, 1.0)) {
        // At a full bite the darkening is 0.7 and the badge is drawn at a scale of 1.5.
        QCOMPARE(BiteModel::darkeningOpacity(c), 0.7);
        QCOMPARE(BiteModel::badgeScale(c), 1.5);
    }
    // The gum shape is empty exactly when chomp is 0.02 or less.
    QCOMPARE(BiteModel::jaw(QSizeF(1280, 374), c, true).gum.isEmpty(), c <= 0.02);
    // Never above 0.3 while withdrawing.
    for (qreal late = 0.75; late <= 1.0; late += 0.01)
        QVERIFY(BiteModel::chompFactor(late) <= 0.3 + 1e-12);
}

void TestEffects::biteFangsReachFurther()
{
    const QSizeF area(900, 400);
    // The reach unit: 0.92 × 400 = 368.
    const qreal a = 0.92 * area.height();
    const BiteModel::Jaw upper = BiteModel::jaw(area, 1.0, true);
    const BiteModel::Jaw lower = BiteModel::jaw(area, 1.0, false);
    // Nine teeth across 900 px, one per 100 px slot, each tip at the middle of its slot: tooth 0
    // at x = 50, tooth 8 at 850.
    QCOMPARE(upper.tips.size(), 9);
    for (int i = 0; i < 9; ++i) {
        // Teeth 2 and 6 are the fangs, at 1.05 × 368 = 386.4; the rest reach 0.88 × 368 = 323.84.
        const qreal reach = (i == 2 || i == 6) ? 1.05 : 0.88;
        QVERIFY(qAbs(upper.tips[i].y() - reach * a) < 1e-9);
        // The lower jaw mirrors the upper one from the bottom edge: y = 400 − reach × 368.
        QVERIFY(qAbs(lower.tips[i].y() - (area.height() - reach * a)) < 1e-9);
        QVERIFY(qAbs(upper.tips[i].x() - (i + 0.5) * 100) < 1e-9);
    }
}

void TestEffects::bugsSpawnAtTheEdgesAndWanderAtSteadySpeeds()
{
    QRandomGenerator random(kSeed);
    BugSwarmModel model;
    model.spawn(random);
    QCOMPARE(int(model.bugs().size()), 32);
    std::vector<qreal> speeds;
    for (const BugItem &bug : model.bugs()) {
        // Positions are fractions of the view, so −0.05 and 1.05 put each bug just outside one
        // edge.
        const bool onEdge = qFuzzyCompare(bug.x, -0.05) || qFuzzyCompare(bug.x, 1.05)
            || qFuzzyCompare(bug.y, -0.05) || qFuzzyCompare(bug.y, 1.05);
        QVERIFY(onEdge);
        // Speed is in [0.15, 0.4) and size in [22, 34), and each bug starts with phase 0.
        QVERIFY(bug.speed() >= 0.15 && bug.speed() < 0.4);
        QVERIFY(bug.size >= 22 && bug.size < 34);
        QCOMPARE(bug.phase, 0.0);
        // Heading towards a point in the middle 60 % of the screen.
        const qreal ahead = 10;
        // A ray 10 units long runs far past the unit screen. Crossing a diagonal of the square
        // from 0.2 to 0.8 therefore means the bug aims into that square.
        const QPointF far(bug.x + std::cos(bug.heading) * ahead, bug.y + std::sin(bug.heading) * ahead);
        QVERIFY(QLineF(QPointF(bug.x, bug.y), far).intersects(QLineF(0.2, 0.2, 0.8, 0.8), nullptr)
                    == QLineF::BoundedIntersection
                || QLineF(QPointF(bug.x, bug.y), far).intersects(QLineF(0.2, 0.8, 0.8, 0.2), nullptr)
                    == QLineF::BoundedIntersection);
        speeds.push_back(bug.speed());
    }
    // Without a pointer the speeds never change and each frame moves 0.016 × speed.
    for (int frame = 0; frame < 120; ++frame) {
        std::vector<QPointF> before;
        for (const BugItem &bug : model.bugs())
            before.emplace_back(bug.x, bug.y);
        // std::nullopt stands for no pointer.
        model.step(random, std::nullopt, QSizeF(1280, 720));
        for (size_t i = 0; i < speeds.size(); ++i) {
            const BugItem &bug = model.bugs()[i];
            QVERIFY(qAbs(bug.speed() - speeds[i]) < 1e-12);
            const qreal moved = std::hypot(bug.x - before[i].x(), bug.y - before[i].y());
            // Each step moves a bug by exactly 0.016 × its speed, within 1e-12.
            QVERIFY(qAbs(moved - 0.016 * speeds[i]) < 1e-12);
        }
    }
}

void TestEffects::bugsFleeThePointer()
{
    // Fractions map to pixels of this view: x 0.5 is 500 px and y 0.5 is 250 px.
    const QSizeF view(1000, 500);
    QRandomGenerator random(kSeed);
    BugSwarmModel model;
    model.spawn(random);
    BugItem &bug = model.bugs().front();
    bug.x = 0.5;
    bug.y = 0.5;
    // A velocity of (0.2, 0) fixes a known speed s before the pointer comes near.
    bug.vx = 0.2;
    bug.vy = 0;
    bug.heading = 0;
    const qreal s = bug.speed();
    // 100 px to the pointer's right, the pointer resting at (400, 250).
    bug.x = 0.5;
    const QPointF pointer(400, 250);
    model.step(random, pointer, view);
    // Near the pointer, a step multiplies the speed by 2.5 and turns the heading straight away
    // from the pointer, here along +x.
    QVERIFY(qAbs(model.bugs().front().speed() - 2.5 * s) < 1e-9);
    QVERIFY(qAbs(model.bugs().front().heading) < 1e-9);
    model.step(random, pointer, view);
    // The boost compounds: a second step gives 2.5 × 2.5 = 6.25 times s.
    QVERIFY(qAbs(model.bugs().front().speed() - 6.25 * s) < 1e-9);
    // Out of the circle it keeps its speed.
    model.bugs().front().x = 0.9;
    const qreal kept = model.bugs().front().speed();
    model.step(random, pointer, view);
    QVERIFY(qAbs(model.bugs().front().speed() - kept) < 1e-9);

    // A pointer exactly on the centre sends the bug along heading 0.
    BugItem &onTop = model.bugs()[1];
    // (0.3, 0.4) is pixel (300, 200), exactly where the pointer rests. Zero distance gives no
    // direction to flee, and heading 0 is used.
    onTop.x = 0.3;
    onTop.y = 0.4;
    model.step(random, QPointF(300, 200), view);
    // The step has moved it: its heading at the flight was 0, then the move is along +x.
    QCOMPARE(model.bugs()[1].heading, 0.0);
    QVERIFY(model.bugs()[1].vx > 0);
    // Moving along heading 0 leaves vy exactly 0.
    QCOMPARE(model.bugs()[1].vy, 0.0);
}

void TestEffects::sparksFillUpToSixty()
{
    QRandomGenerator random(kSeed);
    FireModel model;
    // Eight sparks are added each frame up to the cap of 60, so the eighth frame adds 4, not 8.
    const QList<int> expected {8, 16, 24, 32, 40, 48, 56, 60};
    for (int frame = 0; frame < expected.size(); ++frame) {
        model.step(random);
        QCOMPARE(int(model.particles().size()), expected[frame]);
    }
    // The first frame's particles have already moved one step and shrunk by 2 %.
    for (int frame = 0; frame < 300; ++frame) {
        model.step(random);
        // Over 300 more frames the count never passes 60. Every live spark keeps alpha at most
        // 0.85, life above 0, y at least −0.1 and radius at most its size.
        QVERIFY(model.particles().size() <= 60);
        for (const FireParticle &p : model.particles()) {
            QVERIFY(p.alpha() <= 0.85);
            QVERIFY(p.life > 0);
            QVERIFY(p.y >= -0.1);
            QVERIFY(p.radius() <= p.size);
        }
    }
    FireModel fresh;
    QRandomGenerator again(kSeed);
    // A fresh model with the same seed, after a single step.
    fresh.step(again);
    for (const FireParticle &p : fresh.particles()) {
        QVERIFY(p.y < 1.05);
        // One step costs 0.025 of life.
        QVERIFY(qAbs(p.life - (p.maxLife - 0.025)) < 1e-12);
        // Spawn sizes of 14 to 40 shrink by 2 % in that first step, giving 13.72 up to just under
        // 39.2.
        QVERIFY(p.size >= 14 * 0.98 && p.size < 40 * 0.98);
    }
}

void TestEffects::meltCurtainDropsAndPuddle()
{
    QRandomGenerator random(kSeed);
    MeltModel model;
    model.init(random);
    // 70 curtain columns and 45 drops.
    QCOMPARE(int(model.offsets().size()), 70);
    QCOMPARE(int(model.drops().size()), 45);
    for (int i = 0; i < 70; ++i) {
        const double offset = model.offsets()[size_t(i)];
        const double speed = model.speeds()[size_t(i)];
        // Each column starts 0.9 × its offset deep, and never more than 0.36, which is the depth
        // for an offset of 0.4.
        QVERIFY(qAbs(model.columnDepth(i, 0) - 0.9 * offset) < 1e-12);
        QVERIFY(model.columnDepth(i, 0) <= 0.36);
        // By the end every column is at least 0.54 deep, and one whose speed plus offset reaches 1
        // sits at exactly 0.9.
        QVERIFY(model.columnDepth(i, 1) >= 0.54 - 1e-12);
        if (speed + offset >= 1)
            QCOMPARE(model.columnDepth(i, 1), 0.9);
    }
    // Over the effect's progress, the darkening grows from 0 to 0.75 and the puddle height from 0
    // to 180.
    QCOMPARE(MeltModel::darkeningOpacity(0), 0.0);
    QCOMPARE(MeltModel::darkeningOpacity(1), 0.75);
    QCOMPARE(MeltModel::puddleHeight(0), 0.0);
    QCOMPARE(MeltModel::puddleHeight(1), 180.0);

    // Drops start up to 0.6 above the screen, are drawn from y = 0 to 1.02, and never come back.
    QList<bool> wasShown(45, false);
    QList<bool> gone(45, false);
    for (const SlimeDrop &drop : model.drops())
        QVERIFY(drop.y <= 0 && drop.y >= -0.6);
    // Within 480 frames all 45 drops must fall through and leave.
    for (int frame = 0; frame < 480; ++frame) {
        model.step();
        for (int i = 0; i < 45; ++i) {
            const SlimeDrop &drop = model.drops()[size_t(i)];
            if (gone[i])
                QVERIFY(!drop.isVisible());
            wasShown[i] = wasShown[i] || drop.isVisible();
            if (wasShown[i] && drop.y > 1.02)
                gone[i] = true;
        }
    }
    QCOMPARE(gone.count(true), 45);
}

void TestEffects::wolfPulseAndCallLine()
{
    // The pulse falls from 1 to 0.5 over each 1/12, is 0.75 half way at 1/24, and jumps back to 1
    // just after 1/12.
    QVERIFY(qAbs(WolfPackModel::pulse(1.0 / 24) - 0.75) < 1e-9);
    QCOMPARE(WolfPackModel::pulse(0), 1.0);
    QVERIFY(qAbs(WolfPackModel::pulse(1.0 / 12 - 1e-9) - 0.5) < 1e-6);
    QVERIFY(qAbs(WolfPackModel::pulse(1.0 / 12 + 1e-9) - 1.0) < 1e-6);
    // Without a channel the line names none; with one it adds "em #" and the channel name.
    QCOMPARE(WolfPackModel::callLine(std::nullopt),
             QStringLiteral("🚨 WAR ROOM CONVOCADA: Todos para o Huddle!"));
    QCOMPARE(WolfPackModel::callLine(QStringLiteral("geral")),
             QStringLiteral("🚨 WAR ROOM CONVOCADA em #geral: Todos para o Huddle!"));
}

void TestEffects::wolfJoinTarget_data()
{
    QTest::addColumn<std::optional<QString>>("given");
    QTest::addColumn<QList<ChannelEntity>>("channels");
    QTest::addColumn<std::optional<QString>>("target");
    // Builds a channel whose name equals its id.
    const auto channel = [](const char *id, ChannelType type) {
        ChannelEntity c;
        c.id = QString::fromLatin1(id);
        c.name = c.id;
        c.type = type;
        return c;
    };
    const QList<ChannelEntity> withRoom {channel("chan-geral", ChannelType::text),
                                         channel("hud-sala-geral", ChannelType::voiceHuddle),
                                         channel("hud-b", ChannelType::voiceHuddle)};
    const QList<ChannelEntity> textOnly {channel("chan-a", ChannelType::text),
                                         channel("chan-b", ChannelType::text)};
    // A given id wins even when it is not in the list.
    QTest::newRow("the given channel") << std::optional<QString>(QStringLiteral("chan-x")) << withRoom
                                       << std::optional<QString>(QStringLiteral("chan-x"));
    // Without a given id the first voice huddle is picked, even though a text channel comes before
    // it.
    QTest::newRow("first voice room")
        << std::optional<QString>() << withRoom << std::optional<QString>(QStringLiteral("hud-sala-geral"));
    // With no voice room the first channel of any type is picked; with no channels there is no
    // target.
    QTest::newRow("first channel") << std::optional<QString>() << textOnly
                                   << std::optional<QString>(QStringLiteral("chan-a"));
    QTest::newRow("no channel") << std::optional<QString>() << QList<ChannelEntity>()
                                << std::optional<QString>();
}

void TestEffects::wolfJoinTarget()
{
    QFETCH(std::optional<QString>, given);
    QFETCH(QList<ChannelEntity>, channels);
    QFETCH(std::optional<QString>, target);
    QCOMPARE(WolfPackModel::joinTarget(given, channels), target);
}

void TestEffects::wolfJoinButtonTogglesTheHuddle()
{
    FxRig rig;
    QVERIFY(rig.ready());
    // Received from Bia: no channel named, the join goes to the first voice room of Acme.
    QVERIFY(rig.receive(QStringLiteral("wolf_pack")));
    auto *wolf = qobject_cast<WolfPackFxWidget *>(rig.view());
    QVERIFY(wolf);
    QCOMPARE(wolf->callLine()->text(), QStringLiteral("🚨 WAR ROOM CONVOCADA: Todos para o Huddle!"));
    // Plain text, so a channel name is shown as typed and never read as markup.
    QCOMPARE(wolf->callLine()->textFormat(), Qt::PlainText);
    rig.clickAt(wolf->joinButton()->mapTo(&rig.window, wolf->joinButton()->rect().center()));
    // Pressing join ends the effect and joins the first voice room, because the received nudge
    // named no channel.
    QVERIFY(!rig.stack.state().activeEffect);
    QCOMPARE(rig.stack.state().activeHuddleChannelId,
             std::optional<QString>(QStringLiteral("hud-sala-geral")));
    // Waits up to 5 s for a huddle_join frame; the last one sent must name that room.
    QVERIFY(QTest::qWaitFor([&] { return !rig.stack.sent(QStringLiteral("huddle_join")).isEmpty(); }, 5000));
    QCOMPARE(
        rig.stack.sent(QStringLiteral("huddle_join")).last().value(QLatin1String("channel_id")).toString(),
        QStringLiteral("hud-sala-geral"));
    flushDeletes();

    // Sent by Ana in "geral": the line names it and the join toggles that channel's huddle; a second
    // war room while in that huddle acknowledges and leaves it.
    for (int round = 0; round < 2; ++round) {
        rig.stack.cubit.triggerSuperZorp(ZorpEffectType::wolfPack);
        wolf = qobject_cast<WolfPackFxWidget *>(rig.view());
        QVERIFY(wolf);
        QVERIFY(wolf->callLine()->text().startsWith(QStringLiteral("🚨 WAR ROOM CONVOCADA em #")));
        QVERIFY(wolf->callLine()->text().endsWith(QStringLiteral(": Todos para o Huddle!")));
        rig.clickAt(wolf->joinButton()->mapTo(&rig.window, wolf->joinButton()->rect().center()));
        QVERIFY(!rig.stack.state().activeEffect);
        flushDeletes();
        // Round 0 joins geral's huddle. Round 1 presses join while already in it and leaves, so no
        // huddle is active afterwards.
        if (round == 0)
            QCOMPARE(rig.stack.state().activeHuddleChannelId, std::optional<QString>(geral));
        else
            QVERIFY(!rig.stack.state().activeHuddleChannelId);
    }
    // Joining geral left the voice room first (one room at a time), the second press left geral.
    const auto leftRooms = [&] {
        QStringList rooms;
        for (const QJsonObject &leave : rig.stack.sent(QStringLiteral("huddle_leave")))
            rooms.append(leave.value(QLatin1String("channel_id")).toString());
        return rooms;
    };
    QVERIFY(QTest::qWaitFor([&] { return leftRooms().size() >= 2; }, 5000));
    // Order matters: the voice room was left when geral was joined, then geral was left on the
    // second press.
    QCOMPARE(leftRooms(), (QStringList {QStringLiteral("hud-sala-geral"), geral}));
}

void TestEffects::screenshots_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("atMs");
    QTest::addColumn<QString>("name");
    // Each row gives the kind received, how many ms into it the picture is taken, and the artifact
    // name.
    QTest::newRow("bite") << QStringLiteral("bite") << 1875 << QStringLiteral("fx_bite");
    QTest::newRow("bugs") << QStringLiteral("bug_swarm") << 1500 << QStringLiteral("fx_bugs");
    QTest::newRow("fire") << QStringLiteral("fire") << 1500 << QStringLiteral("fx_fire");
    QTest::newRow("melt") << QStringLiteral("melt") << 3500 << QStringLiteral("fx_melt");
    QTest::newRow("melt, drops falling") << QStringLiteral("melt") << 1200 << QStringLiteral("fx_melt_drops");
    QTest::newRow("wolf pack") << QStringLiteral("wolf_pack") << 200 << QStringLiteral("fx_wolfpack");
}

void TestEffects::screenshots()
{
    QFETCH(QString, kind);
    QFETCH(int, atMs);
    QFETCH(QString, name);
    FxRig rig;
    QVERIFY(rig.ready());
    // Grabbed before the effect starts, as the reference for the pixel count.
    const QImage calm = rig.window.grab().toImage();
    QVERIFY(rig.receive(kind));
    rig.time.advance(atMs);
    QVERIFY(rig.view());
    // Saved by the support helper; an empty path means saving failed.
    const QString path = testsupport::ScreenArtifacts::saveScreenshot(&rig.window, name);
    QVERIFY(!path.isEmpty());
    // The picture shows the effect over the page: more than 3 % of it is not the calm window.
    const QImage shown(path);
    // The same size as the reference, so the pixels compare one to one.
    QCOMPARE(shown.size(), calm.size());
    qsizetype changed = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            changed += shown.pixel(x, y) != calm.pixel(x, y);
    }
    // Kept in integers. For a 1280 × 720 picture of 921600 pixels, more than 27648 must differ.
    QVERIFY2(changed * 100 > qsizetype(shown.width()) * shown.height() * 3,
             qPrintable(QStringLiteral("%1 pixels changed").arg(changed)));
}

QTEST_MAIN(TestEffects)
#include "tst_effects.moc"
