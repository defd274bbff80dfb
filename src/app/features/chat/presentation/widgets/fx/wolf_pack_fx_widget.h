#pragma once

#include "features/chat/presentation/widgets/fx/fx_view.h"

#include <QPixmap>
#include <optional>

class QLabel;
class QPushButton;

namespace vesk {

// The war room: for 6 s a red frame pulses around the screen and the banner summons everybody to the
// channel's huddle, with a button that joins it.
class WolfPackFxWidget : public FxView
{
    Q_OBJECT

public:
    WolfPackFxWidget(ChatCubit &cubit, const FxEnvironment &environment,
                     const std::optional<QString> &channelId, const std::optional<QString> &channelName,
                     QWidget *parent = nullptr);

    // New properties keep the clock running.
    void setChannel(const std::optional<QString> &channelId, const std::optional<QString> &channelName);
    QLabel *callLine() const { return _callLine; }
    QPushButton *joinButton() const { return _join; }

protected:
    void advance(qreal t) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void join();
    QRegion frameRegion() const;
    const QPixmap &frame();

    std::optional<QString> _channelId;
    QLabel *_callLine;
    QPushButton *_join;
    QPixmap _frame;
};

} // namespace vesk
