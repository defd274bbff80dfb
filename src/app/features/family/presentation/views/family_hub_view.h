#pragma once

#include <QWidget>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vesk {

class AppScope;

// The family management page of a manager's device, pushed over the main view: the SOS alert of this
// device, the device-mode selector, the dependents' friend requests and the members. It keeps no data:
// the sections follow the family holder (rebuilt in place, the scroll position kept), the SOS card the
// SOS holder. A mode chosen here makes the gate swap the root screen under the open page.
class FamilyHubView : public QWidget
{
    Q_OBJECT

public:
    explicit FamilyHubView(AppScope &scope, QWidget *parent = nullptr);

    // Who decides here: the signed-in user, else the family's owner, else "owner".
    QString actingMemberId() const { return _actingMemberId; }
    QToolButton *backButton() const { return _back; }
    QToolButton *pairButton() const { return _pair; }
    QToolButton *addMemberButton() const { return _addMember; }
    QScrollArea *scrollArea() const { return _scroll; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTopBar();
    void rebuild();
    QWidget *modeCard();
    void addApprovals(QVBoxLayout *list);
    void addMembers(QVBoxLayout *list);

    AppScope &_scope;
    QString _actingMemberId;
    QToolButton *_back = nullptr;
    QToolButton *_pair = nullptr;
    QToolButton *_addMember = nullptr;
    QScrollArea *_scroll;
    QWidget *_sections = nullptr;
    QVBoxLayout *_body;
};

} // namespace vesk
