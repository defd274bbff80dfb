/*
 * Stacks the window content and at most one effect view inside one widget, with a shake wrapper
 * around that stack. Each change of the chat state runs follow. follow compares the active effect
 * with the one shown and swaps or removes the view, passes new channel details to a running war
 * room, and hands the shake counter to the wrapper. A view that finishes clears the active effect
 * on the cubit, and that change comes back here through the same signal, which removes the view.
 */
#include "features/chat/presentation/widgets/fx/zorp_fx_overlay.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/fx/bite_fx_widget.h"
#include "features/chat/presentation/widgets/fx/bugs_fx_widget.h"
#include "features/chat/presentation/widgets/fx/fire_fx_widget.h"
#include "features/chat/presentation/widgets/fx/fx_banner.h"
#include "features/chat/presentation/widgets/fx/melt_fx_widget.h"
#include "features/chat/presentation/widgets/fx/shake_wrapper.h"
#include "features/chat/presentation/widgets/fx/wolf_pack_fx_widget.h"

#include <QEvent>

namespace vesk {

ZorpFxOverlay::ZorpFxOverlay(QWidget *content, ChatCubit &cubit, FxEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
    , _environment(std::move(environment))
    , _content(content)
    , _stack(new QWidget)
{
    // The content is moved into the stack, and the stack is watched so that its resizes reach both
    // the content and the effect view.
    content->setParent(_stack);
    content->show();
    _stack->installEventFilter(this);
    // The wrapper starts from the counter's value at the time the overlay is built.
    _shake = new ShakeWrapper(_stack, cubit.state().shakeTriggerCount, _environment, this);
    connect(&_cubit, &ChatCubit::changed, this, &ZorpFxOverlay::follow);
    // Run once at construction so that an effect already active then is shown.
    follow();
}

FxView *ZorpFxOverlay::effectView() const
{
    return _view;
}

void ZorpFxOverlay::follow()
{
    const ChatState &state = _cubit.state();
    // The effect first: a shake that replaces an effect must not shake a picture of it.
    if (state.activeEffect != _shownType) {
        _shownType = state.activeEffect;
        removeEffect();
        // A shake has no view of its own; the wrapper plays it through the counter below. So a
        // shake, or no effect, leaves only the content in the stack.
        if (state.activeEffect && *state.activeEffect != ZorpEffectType::shake)
            showEffect(*state.activeEffect);
    } else if (auto *wolf = qobject_cast<WolfPackFxWidget *>(_view.data())) {
        // The same type is still running, so only a war room takes the new channel details, and
        // its clock keeps going.
        wolf->setChannel(state.activeEffectChannelId, state.activeEffectChannelName);
    }
    // The counter is passed on every change, whether or not it moved.
    _shake->setTriggerCount(state.shakeTriggerCount);
}

void ZorpFxOverlay::showEffect(ZorpEffectType type)
{
    FxView *view = nullptr;
    switch (type) {
    case ZorpEffectType::bite:
        view = new BiteFxWidget(_cubit, _environment, _stack);
        break;
    case ZorpEffectType::fire:
        view = new FireFxWidget(_cubit, _environment, _stack);
        break;
    case ZorpEffectType::melt:
        view = new MeltFxWidget(_cubit, _environment, _stack);
        break;
    case ZorpEffectType::bugSwarm:
        view = new BugsFxWidget(_cubit, _environment, _stack);
        break;
    case ZorpEffectType::wolfPack:
        view = new WolfPackFxWidget(_cubit, _environment, _cubit.state().activeEffectChannelId,
                                    _cubit.state().activeEffectChannelName, _stack);
        break;
    case ZorpEffectType::shake:
        // follow never asks for a shake view, and returning here keeps a null view out of the code
        // below.
        return;
    }
    // The callback captures the cubit's address, not the overlay's. Clearing the active effect
    // raises a change, and follow then removes this view.
    ChatCubit *holder = &_cubit;
    view->onComplete = [holder] { holder->clearActiveEffect(); };
    // The view is sized to the stack and raised above the content, and its banner is raised above
    // the view.
    view->setGeometry(_stack->rect());
    view->show();
    view->raise();
    if (view->banner())
        view->banner()->raise();
    // _view is set before start, so effectView already returns the new view while it starts.
    _view = view;
    view->start();
}

void ZorpFxOverlay::removeEffect()
{
    // Possibly from inside the view's own button handler: hidden now, deleted later.
    if (_view)
        _view->discard();
    // As a QPointer, _view also turns null on its own if the view is deleted elsewhere.
    _view = nullptr;
}

bool ZorpFxOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _stack && event->type() == QEvent::Resize) {
        _content->setGeometry(_stack->rect());
        if (_view)
            _view->setGeometry(_stack->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void ZorpFxOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The shake wrapper always covers the whole overlay.
    _shake->setGeometry(rect());
}

} // namespace vesk
