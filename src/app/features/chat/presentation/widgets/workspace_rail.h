#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vesk {

class AppScope;
class UserProfileBadge;
class WorkspaceTile;

// The 72 px column at the window's left edge: the logo, one tile per workspace (scrolling when they do
// not fit), the family-hub button's place, the add-workspace button and the profile badge.
class WorkspaceRail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 72;

    explicit WorkspaceRail(AppScope &scope, QWidget *parent = nullptr);

    QList<WorkspaceTile *> tiles() const { return _tiles; }
    QScrollArea *scrollArea() const { return _scroll; }
    QToolButton *addButton() const { return _add; }
    UserProfileBadge *profileBadge() const { return _badge; }
    // The family-hub button, placed above the add button when the family feature provides it.
    void setFamilyButton(QWidget *button);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    AppScope &_scope;
    QScrollArea *_scroll;
    QWidget *_tileHost;
    QVBoxLayout *_tileColumn;
    QVBoxLayout *_footer;
    QList<WorkspaceTile *> _tiles;
    QToolButton *_add;
    UserProfileBadge *_badge;
    QPointer<QWidget> _familyButton;
};

} // namespace vesk
