#pragma once

#include "features/chat/presentation/widgets/fx/fire_model.h"
#include "features/chat/presentation/widgets/fx/fx_view.h"

#include <QImage>
#include <array>

namespace vesk {

// For 12 s blurred sparks rise from the bottom edge over an orange glow. The pointer passes through
// to the screen below (the banner sits beside the layer, above it), so work can go on while it burns.
class FireFxWidget : public FxView
{
    Q_OBJECT

public:
    FireFxWidget(ChatCubit &cubit, const FxEnvironment &environment, QWidget *parent = nullptr);

    const FireModel &model() const { return _model; }

protected:
    void advance(qreal t) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect glowRect() const;
    QRect sparkRect(const FireParticle &particle) const;
    const QImage &glowBand();

    FireModel _model;
    std::array<QImage, FireModel::kColors> _sprites;
    QImage _glowBand;
};

} // namespace vesk
