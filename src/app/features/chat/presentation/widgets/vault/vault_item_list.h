#pragma once

#include "features/chat/domain/vault_item_entity.h"
#include "vault_item_row.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vesk {

class ChatCubit;

// One vault page: the rows of its items (kept by item id and updated in place), an empty state in their
// place when there are none, and a floating button at the lower right.
class VaultItemList : public QWidget
{
    Q_OBJECT

public:
    struct Empty
    {
        QPixmap icon;
        QString title;
        QString subtitle;
    };

    VaultItemList(ChatCubit &chat, VaultItemRow::Actions actions, Empty empty, const QString &buttonText,
                  QWidget *parent = nullptr);

    void setItems(const QList<VaultItemEntity> &items);
    QList<VaultItemRow *> rows() const;
    QWidget *emptyState() const { return _empty; }
    QPushButton *floatingButton() const { return _button; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButton();

    ChatCubit &_chat;
    VaultItemRow::Actions _actions;
    QScrollArea *_scroll;
    QWidget *_rowsHost;
    QVBoxLayout *_rowsColumn;
    QWidget *_empty;
    QPushButton *_button;
    QHash<QString, VaultItemRow *> _rows;
};

} // namespace vesk
