#pragma once

#include "channel_top_bar_model.h"
#include "tulvane/tulvane_elided_label.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QSpacerItem;
class QToolButton;

namespace vesk {

class AppScope;
class ChannelTitleBlock;
class MemberAvatarStack;

// The bar above an open conversation: back (narrow), the workspace chip, the title block, the admin
// badge, the member stack (wide), search, "Huddle", the channel-huddle and details buttons. It follows
// the chat state and changes only when what it shows changed.
class ChannelTopBar : public QWidget
{
    Q_OBJECT

public:
    // Dialogs other screens provide; a button whose action is absent is not shown.
    struct Actions
    {
        std::function<void(const QString &channelId)> channelDetails;
        std::function<void(const QString &channelId)> startChannelHuddle;
    };

    explicit ChannelTopBar(AppScope &scope, QWidget *parent = nullptr);

    void setActions(Actions actions);
    // The call button of a direct message, placed after the search toggle and shown only there.
    void setCallButton(QWidget *button);
    QWidget *callButton() const { return _callButton; }
    void setNarrow(bool narrow);
    bool isNarrow() const { return _narrow; }
    const std::optional<ChannelTopBarModel> &model() const { return _model; }

    QToolButton *backButton() const { return _back; }
    tulvane::TulvaneElidedLabel *workspaceChip() const { return _chip; }
    ChannelTitleBlock *titleBlock() const { return _title; }
    QLabel *adminBadge() const { return _admin; }
    MemberAvatarStack *memberStack() const { return _stack; }
    QToolButton *searchButton() const { return _search; }
    QPushButton *huddleButton() const { return _huddle; }
    QToolButton *startHuddleButton() const { return _startHuddle; }
    QToolButton *detailsButton() const { return _details; }

    void refresh();

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitToWidth();
    void showHuddleText(bool shown);
    void showStack(bool shown);
    // The bar's ends and its icon buttons narrowed, or back to their size.
    void tighten(bool tight);
    void onTitlePressed(const QPoint &globalPos);
    std::optional<WorkspaceMemberEntity> dmPeer() const;

    AppScope &_scope;
    Actions _actions;
    bool _narrow = false;
    std::optional<ChannelTopBarModel> _model;
    QToolButton *_back;
    tulvane::TulvaneElidedLabel *_chip;
    QLabel *_separator;
    ChannelTitleBlock *_title;
    QLabel *_admin;
    QSpacerItem *_stackGap = nullptr;
    MemberAvatarStack *_stack;
    QToolButton *_search;
    QPushButton *_huddle;
    QToolButton *_startHuddle;
    QToolButton *_details;
    QPointer<QWidget> _callButton;
};

} // namespace vesk
