#pragma once

#include "features/chat/domain/vault_item_entity.h"
#include "features/chat/presentation/cubit/chat_state.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vesk {

class ChatCubit;
class MediaImageCache;

// The vault's "Início": the mascot, the welcome for the workspace, its shortcut cards and, when there
// are notes or to-dos, the two newest of each.
class VaultHomePage : public QWidget
{
    Q_OBJECT

public:
    enum class Go { Notes, Todos, NewNote, NewTodo };

    // `photos` shows people's photos in the dialogs it opens.
    VaultHomePage(ChatCubit &chat, MediaImageCache *photos, std::function<void(Go)> go,
                  QWidget *parent = nullptr);

    // The shortcut cards' labels, in order, for the state's workspace.
    static QStringList shortcutLabels(const ChatState &state);

    QList<QToolButton *> shortcuts() const { return _shortcuts; }
    QWidget *recentSection() const { return _recent; }
    QList<QWidget *> recentTiles() const { return _tiles; }
    QToolButton *seeAllButton() const { return _seeAll; }

    // Brings the page up to the chat state; the vault view calls it while the vault is shown.
    void follow();

private:
    void rebuildShortcuts(const ChatState &state);
    void rebuildRecent(const QList<VaultItemEntity> &items);
    QWidget *makeTile(const VaultItemEntity &item);

    ChatCubit &_chat;
    MediaImageCache *_photos;
    std::function<void(Go)> _go;
    QLabel *_welcome;
    QLabel *_subline;
    QWidget *_cards;
    QList<QToolButton *> _shortcuts;
    QStringList _shortcutKeys;
    QWidget *_recent;
    QVBoxLayout *_recentColumn;
    QToolButton *_seeAll;
    QList<QWidget *> _tiles;
    QList<VaultItemEntity> _shownRecent;
};

} // namespace vesk
