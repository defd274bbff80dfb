#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace vesk {

class ChatCubit;
class MediaImageCache;
class VaultHomePage;
class VaultItemList;

// What the channel area shows without an open conversation, and the personal vault: the workspace's
// home with its shortcuts and recent items, then the user's notes, to-dos, and images and files, each on
// its own tab. It keeps only the selected tab; every change goes through the chat holder.
class PersonalVaultView : public QWidget
{
    Q_OBJECT

public:
    enum Tab { Home = 0, Notes = 1, Todos = 2, Files = 3 };

    // `photos` shows people's photos in the dialogs its home page opens.
    explicit PersonalVaultView(ChatCubit &chat, MediaImageCache *photos = nullptr, QWidget *parent = nullptr);

    int currentTab() const;
    void setCurrentTab(int tab);
    QTabBar *tabBar() const { return _tabs; }
    VaultHomePage *home() const { return _home; }
    VaultItemList *notes() const { return _notes; }
    VaultItemList *todos() const { return _todos; }
    VaultItemList *files() const { return _files; }
    QLabel *titleLabel() const { return _title; }
    QLabel *badgeLabel() const { return _badge; }

    // Picks a file and uploads it into the vault, saying how it went.
    QCoro::Task<void> pickAndUploadFile();

private:
    void follow();
    // Returns the notice's ticket.
    quint64 showNotice(const QString &text, bool failure);
    void copyText(const QString &text);

    ChatCubit &_chat;
    QLabel *_crest;
    QLabel *_title;
    QLabel *_badge;
    QLabel *_subtitle;
    QTabBar *_tabs;
    QStackedWidget *_pages;
    VaultHomePage *_home;
    VaultItemList *_notes;
    VaultItemList *_todos;
    VaultItemList *_files;
    bool _shown = false;
};

} // namespace vesk
