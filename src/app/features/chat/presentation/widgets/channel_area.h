#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace vesk {

class AppScope;
class ChannelTopBar;
class GroupInviteBanners;
class QuickSwitchStrip;

// The conversation side of the main view: the pending group-invite banners, then either the personal
// vault (no conversation open, or the vault selected) or the open conversation: top bar, the narrow
// layout's quick-switch strip, the huddle bar and the conversation body. The vault, huddle bar and body
// are placed by the screens that provide them; until then their place stays empty.
class ChannelArea : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelArea(AppScope &scope, QWidget *parent = nullptr);

    // Narrow layout: the top bar's back button, the strip, and the vault's back bar while `open`.
    void setNarrow(bool narrow, bool conversationOpen);
    bool showsVault() const;

    void setVaultView(QWidget *view);
    void setHuddleBar(QWidget *bar);
    void setConversationBody(QWidget *body);

    GroupInviteBanners *inviteBanners() const { return _banners; }
    ChannelTopBar *topBar() const { return _topBar; }
    QuickSwitchStrip *quickSwitchStrip() const { return _strip; }
    // The bar with "Voltar para lista de conversas" above the vault in the narrow layout.
    QWidget *vaultBackBar() const { return _vaultBackBar; }
    QToolButton *vaultBackButton() const { return _vaultBack; }

    void refresh();

Q_SIGNALS:
    void backRequested();

private:
    void place(QVBoxLayout *layout, QPointer<QWidget> &slot, QWidget *widget, int index, int stretch);
    // Shows `page` in place of the other one.
    void showPage(QWidget *page);

    AppScope &_scope;
    GroupInviteBanners *_banners;
    // The vault page and the conversation page in one cell, one of them shown.
    QWidget *_pages;
    QWidget *_vaultPage;
    QVBoxLayout *_vaultColumn;
    QWidget *_vaultBackBar;
    QToolButton *_vaultBack;
    QWidget *_conversation;
    QVBoxLayout *_conversationColumn;
    ChannelTopBar *_topBar;
    QuickSwitchStrip *_strip;
    QPointer<QWidget> _vault;
    QPointer<QWidget> _huddleBar;
    QPointer<QWidget> _body;
    bool _narrow = false;
    bool _open = false;
};

} // namespace vesk
