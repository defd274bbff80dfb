#pragma once

#include <QWidget>
#include <optional>

namespace vesk {

class CallControlWindowModel;
class CallPersonCard;
class PresenterBroadcastingCard;
class ScreenPreview;

// The one-to-one preview of the call-control window: the own card and the peer's card, centred and
// as large as the panel allows, or at the left beside the peer's shared screen or the presenter card.
class CallControlPreviewArea : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMargin = 12;

    explicit CallControlPreviewArea(CallControlWindowModel &model, QWidget *parent = nullptr);

    void refresh();

    bool isCompact() const { return _compact; }
    CallPersonCard *ownCard() const { return _own; }
    CallPersonCard *peerCard() const { return _peer; }
    ScreenPreview *screenPreview() const { return _screen; }
    PresenterBroadcastingCard *presenterCard() const { return _presenter; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void resizeCards(bool animate);
    void place();

    CallControlWindowModel &_model;
    CallPersonCard *_own;
    CallPersonCard *_peer;
    ScreenPreview *_screen;
    PresenterBroadcastingCard *_presenter;
    bool _compact = false;
};

} // namespace vesk
