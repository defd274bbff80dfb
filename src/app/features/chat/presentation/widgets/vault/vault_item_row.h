#pragma once

#include "features/chat/domain/vault_item_entity.h"

#include <QFrame>
#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;

namespace vesk {

class ChatCubit;

// One item of a vault page, updated in place when the item changes: a note card (title, copy, delete,
// content, "Salvo em …"), a to-do row (check, title, delete) or an image or file row (icon, title,
// size and date, "Abrir / Baixar", "Excluir").
class VaultItemRow : public QFrame
{
    Q_OBJECT

public:
    struct Actions
    {
        // Puts a text on the clipboard and says so.
        std::function<void(const QString &text)> copy;
        // Hands an address to the system.
        std::function<void(const QString &url)> open;
    };

    VaultItemRow(ChatCubit &chat, Actions actions, const VaultItemEntity &item, QWidget *parent = nullptr);

    void setItem(const VaultItemEntity &item);
    const VaultItemEntity &item() const { return _item; }

    QLabel *titleLabel() const { return _title; }
    QLabel *detailLabel() const { return _detail; }
    QCheckBox *check() const { return _check; }
    QToolButton *copyButton() const { return _copy; }
    QToolButton *openButton() const { return _open; }
    QToolButton *deleteButton() const { return _delete; }

private:
    void buildNote();
    void buildTodo();
    void buildAsset();
    QToolButton *makeButton(int glyph, const QColor &colour, const QString &tip);
    void restyle();

    ChatCubit &_chat;
    Actions _actions;
    VaultItemEntity _item;
    QLabel *_icon = nullptr;
    QLabel *_title = nullptr;
    QLabel *_content = nullptr;
    QLabel *_detail = nullptr;
    QCheckBox *_check = nullptr;
    QToolButton *_copy = nullptr;
    QToolButton *_open = nullptr;
    QToolButton *_delete = nullptr;
};

} // namespace vesk
