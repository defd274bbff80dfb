#pragma once

#include "features/chat/presentation/widgets/fx/bug_swarm_model.h"
#include "features/chat/presentation/widgets/fx/fx_view.h"

#include <QPixmap>
#include <optional>
#include <vector>

namespace vesk {

// For 5 s, 32 insects crawl in from the edges towards the middle, wander, and run from the pointer.
class BugsFxWidget : public FxView
{
    Q_OBJECT

public:
    BugsFxWidget(ChatCubit &cubit, const FxEnvironment &environment, QWidget *parent = nullptr);

    const BugSwarmModel &model() const { return _model; }
    std::optional<QPointF> pointer() const { return _pointer; }

protected:
    void advance(qreal t) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRect bugRect(const BugItem &bug) const;
    const QPixmap &sprite(size_t index);

    BugSwarmModel _model;
    std::optional<QPointF> _pointer;
    std::vector<QPixmap> _sprites;
};

} // namespace vesk
