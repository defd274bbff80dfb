#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace vesk {

class MessageListView;

// What assistive tools see of the message list: a list whose children are its messages, one item per
// row, named by what the row shows. Qt builds nothing for a QAbstractItemView of our own, so a
// factory hands this out for every MessageListView.
class MessageListAccessible : public QAccessibleWidget
{
public:
    explicit MessageListAccessible(MessageListView *view);
    ~MessageListAccessible() override;

    // Installs the factory, once per process.
    static void install();
    // Drops the items of messages no longer in the list (after a reset).
    static void forgetGone(MessageListView *view);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    MessageListView *view() const;
    void prune();

    // One item per message id, kept while the message is in the list.
    mutable QHash<QString, QAccessible::Id> _items;
};

// One message of the list as an item: its name is what the row shows; "focus" makes it current and
// "showMenu" opens its menu, as the keyboard does.
class MessageItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MessageItemAccessible(MessageListView *view, QString messageId);

    const QString &messageId() const { return _id; }
    int row() const;

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QPointer<MessageListView> _view;
    QString _id;
};

} // namespace vesk
