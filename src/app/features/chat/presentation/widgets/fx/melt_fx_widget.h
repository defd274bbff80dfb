#pragma once

#include "features/chat/presentation/widgets/fx/fx_view.h"
#include "features/chat/presentation/widgets/fx/melt_model.h"

#include <QImage>
#include <vector>

namespace vesk {

// For 8 s a glowing cyan-to-green slime curtain runs down from the top in 70 dripping columns, drops
// fall through the screen, the screen darkens and a puddle rises from the bottom.
class MeltFxWidget : public FxView
{
    Q_OBJECT

public:
    MeltFxWidget(ChatCubit &cubit, const FxEnvironment &environment, QWidget *parent = nullptr);

    const MeltModel &model() const { return _model; }

protected:
    void advance(qreal t) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Each drop's picture (they never change shape), with where the drop's centre sits in it.
    struct DropSprite
    {
        QImage image;
        QPointF centre;
    };
    const DropSprite &dropSprite(size_t index);

    MeltModel _model;
    std::vector<DropSprite> _dropSprites;
};

} // namespace vesk
