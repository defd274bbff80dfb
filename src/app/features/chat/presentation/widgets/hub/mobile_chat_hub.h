#pragma once

#include "hub_rows.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace vesk {

class AppScope;
class HubListModel;
class HubListView;
class UserProfileBadge;

// The whole window while it is narrow and no conversation is open: the workspace header (switcher,
// profile, create, add contact; the family button's place), the filter chips, the search and the
// sections of the workspace's rooms, channels or groups, direct messages and people, after the contact
// requests. Opening a conversation hands over to the main view.
class MobileChatHub : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        // A conversation id, or "dm" after the hub opened a direct message itself.
        std::function<void(const QString &)> open;
        std::function<void()> create;
        std::function<void()> addContact;
    };

    MobileChatHub(AppScope &scope, Callbacks callbacks, QWidget *parent = nullptr);

    MobileTabFilter filter() const { return _filter; }
    void setFilter(MobileTabFilter filter);
    QString query() const { return _query; }

    QToolButton *workspaceButton() const { return _workspace; }
    UserProfileBadge *profileBadge() const { return _badge; }
    QToolButton *createButton() const { return _create; }
    QToolButton *addContactButton() const { return _addContact; }
    // Where the family button goes.
    QWidget *familySlot() const { return _familySlot; }
    QList<QPushButton *> chips() const { return _chips; }
    QLineEdit *searchField() const { return _search; }
    HubListView *list() const { return _list; }
    HubListModel *model() const { return _model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    void elideName();
    void rebuildChips();
    void onTapped(int row, int hit);
    void onLongPressed(int row);

    AppScope &_scope;
    Callbacks _callbacks;
    QToolButton *_workspace;
    QLabel *_workspaceIcon = nullptr;
    QLabel *_workspaceName = nullptr;
    UserProfileBadge *_badge;
    QToolButton *_create;
    QToolButton *_addContact;
    QWidget *_familySlot;
    QScrollArea *_chipScroll;
    QWidget *_chipRow;
    QList<QPushButton *> _chips;
    QList<std::pair<MobileTabFilter, QString>> _chipSpecs;
    QLineEdit *_search;
    HubListModel *_model;
    HubListView *_list;
    MobileTabFilter _filter = MobileTabFilter::all;
    QString _query;
    bool _behind = false;
};

} // namespace vesk
