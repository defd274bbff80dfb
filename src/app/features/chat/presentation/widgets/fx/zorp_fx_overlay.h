#pragma once

#include "features/chat/domain/zorp_effect_type.h"
#include "features/chat/presentation/widgets/fx/fx_clock.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace vesk {

class ChatCubit;
class FxView;
class ShakeWrapper;

// Lays the window's content out with the active effect above it, both inside a shake wrapper fed the
// shake counter. An effect view exists exactly while the active effect has its type: the same type
// again keeps the running view, another type replaces it at once, none removes it. Without an effect
// or a shake there is no effect widget, animation or timer.
class ZorpFxOverlay : public QWidget
{
    Q_OBJECT

public:
    ZorpFxOverlay(QWidget *content, ChatCubit &cubit, FxEnvironment environment = {},
                  QWidget *parent = nullptr);

    QWidget *content() const { return _content; }
    FxView *effectView() const;
    ShakeWrapper *shakeWrapper() const { return _shake; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    void showEffect(ZorpEffectType type);
    void removeEffect();

    ChatCubit &_cubit;
    FxEnvironment _environment;
    QWidget *_content;
    QWidget *_stack;
    ShakeWrapper *_shake;
    QPointer<FxView> _view;
    std::optional<ZorpEffectType> _shownType;
};

} // namespace vesk
