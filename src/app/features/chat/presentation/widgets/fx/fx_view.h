#pragma once

#include "features/chat/domain/zorp_effect_type.h"
#include "features/chat/presentation/widgets/fx/fx_banner_style.h"
#include "features/chat/presentation/widgets/fx/fx_clock.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>
#include <functional>
#include <memory>

namespace vesk {

class ChatCubit;
class FxBanner;

// What every full-screen effect shares: one clock run once over the effect's duration, a banner with
// an acknowledge button, its own random generator, and onComplete called once at the clock's end and
// never after the view was discarded. Effects that cover the screen take every pointer event but those
// of their banner's buttons; the keyboard is never blocked and the focus never taken.
class FxView : public QWidget
{
    Q_OBJECT

public:
    ~FxView() override;

    ZorpEffectType type() const { return _type; }
    FxBanner *banner() const;
    qreal clockValue() const;
    bool isClockRunning() const;

    // Starts the clock (after the view is placed); the first tick is at t = 0.
    void start();
    // Stops the clock without completing and removes the view (deleted later: it may be inside one of
    // its own handlers).
    void discard();
    // Called once when the clock reaches 1.
    std::function<void()> onComplete;

    // One frame at clock value t: advances the simulation and asks for a repaint. Public for the
    // benchmark, which drives frames without a clock.
    void advanceTo(qreal t);

protected:
    FxView(ZorpEffectType type, int durationMs, ChatCubit &cubit, const FxEnvironment &environment,
           bool passesPointer, QWidget *parent);

    // Builds the banner with the acknowledge button; views add more afterwards.
    FxBanner *makeBanner(const FxBannerStyle &style, const FxButtonStyle &acknowledge);
    ChatCubit &cubit() const { return _cubit; }
    QRandomGenerator &random() { return _random; }
    qreal t() const { return _t; }

    virtual void advance(qreal t) = 0;
    // Where the banner sits; the bite moves it with its trembling layer.
    virtual QPoint bannerOffset() const { return {}; }
    void placeBanner();

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void finish();

    ZorpEffectType _type;
    ChatCubit &_cubit;
    bool _passesPointer;
    std::unique_ptr<FxClock> _clock;
    QRandomGenerator _random;
    QPointer<FxBanner> _banner;
    qreal _t = 0;
    bool _done = false;
};

} // namespace vesk
