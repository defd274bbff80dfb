#include "personal_vault_view.h"

#include "core/outcome.h"
#include "core/platform/file_picker.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "features/chat/presentation/widgets/screen_style.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_home_colors.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "vault_dialogs.h"
#include "vault_formats.h"
#include "vault_home_page.h"
#include "vault_item_list.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using Glyph = ScreenIcons::Glyph;

namespace {

// Personal workspaces get an emerald-to-deep-green circle with a house; others get an
// accent-to-indigo circle with a building.
QPixmap crest(bool personal)
{
    const qreal ratio = 2.0;
    // 88×88 pixels at ratio 2, for a 44 px label.
    QPixmap picture(QSize(44, 44) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 44, 44);
    fill.setColorAt(0, personal ? colors::emerald : colors::accent);
    fill.setColorAt(1, personal ? tulvane::homeColors::greenDeep : tulvane::homeColors::indigo);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, 44, 44));
    painter.setFont(tulvane::TulvaneFonts::font(22));
    painter.setPen(colors::white);
    painter.drawText(QRectF(0, 0, 44, 44), Qt::AlignCenter,
                     personal ? QStringLiteral("🏠") : QStringLiteral("🏢"));
    return picture;
}

QString sendingText(const QString &name)
{
    // The name is isolated so a right-to-left name cannot reorder the surrounding text.
    return QStringLiteral("Enviando ") + tulvane::isolatedName(name) + QStringLiteral("...");
}

} // namespace

PersonalVaultView::PersonalVaultView(ChatCubit &chat, MediaImageCache *photos, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _crest(new QLabel(this))
    , _title(screenStyle::label(QString(), 20, QFont::Bold, colors::white, this))
    , _badge(new QLabel(this))
    , _subtitle(screenStyle::label(QString(), 13, QFont::Normal, colors::mutedText, this))
    , _tabs(new QTabBar(this))
    , _pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("personalVaultView"));
    screenStyle::fillBackground(this, colors::page);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("vaultHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 24, 12);
    headerRow->setSpacing(14);
    _crest->setFixedSize(44, 44);
    headerRow->addWidget(_crest, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    _title->setObjectName(QStringLiteral("vaultTitle"));
    titleRow->addWidget(_title);
    _badge->setObjectName(QStringLiteral("vaultBadge"));
    _badge->setTextFormat(Qt::PlainText);
    _badge->setFont(tulvane::TulvaneFonts::font(12, QFont::DemiBold));
    titleRow->addWidget(_badge);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    _subtitle->setWordWrap(true);
    texts->addWidget(_subtitle);
    headerRow->addLayout(texts, 1);
    column->addWidget(header);

    _tabs->setObjectName(QStringLiteral("vaultTabs"));
    _tabs->setExpanding(false);
    _tabs->setDrawBase(false);
    _tabs->setIconSize(QSize(18, 18));
    _tabs->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
    // "&&" shows a single "&", since a lone "&" in a tab label marks a shortcut letter.
    const std::array<std::pair<Glyph, QString>, 4> tabs {
        {{Glyph::House, QStringLiteral("Início")},
         {Glyph::Note, QStringLiteral("Notas && Rascunhos")},
         {Glyph::CheckCircleOutline, QStringLiteral("Tarefas / To-Do")},
         {Glyph::Folder, QStringLiteral("Arquivos && Mídias")}}};
    // Tabs are added in the same order as the pages below, because currentChanged passes the tab
    // index straight to the stack.
    for (const auto &[glyph, text] : tabs)
        _tabs->addTab(ScreenIcons::icon(glyph, colors::mutedText), text);
    _tabs->setStyleSheet(
        QStringLiteral("QTabBar { background: %1; }"
                       "QTabBar::tab { background: transparent; color: %2; padding: 10px 16px;"
                       " border: none; border-bottom: 3px solid transparent; }"
                       "QTabBar::tab:selected { color: %3; border-bottom-color: %3; }"
                       "QTabBar::tab:hover { color: %4; }")
            .arg(colors::page.name(), colors::mutedText.name(), colors::accent.name(),
                 colors::nearWhite.name()));
    auto *tabRow = new QWidget(this);
    tabRow->setObjectName(QStringLiteral("vaultTabRow"));
    tabRow->setStyleSheet(
        QStringLiteral("#vaultTabRow { border-bottom: 1px solid %1; }").arg(colors::border.name()));
    auto *tabLine = new QHBoxLayout(tabRow);
    tabLine->setContentsMargins(16, 0, 16, 0);
    tabLine->addWidget(_tabs);
    tabLine->addStretch(1);
    column->addWidget(tabRow);

    _home = new VaultHomePage(chat, photos, [this](VaultHomePage::Go go) {
        switch (go) {
        case VaultHomePage::Go::Notes:
            setCurrentTab(Notes);
            break;
        case VaultHomePage::Go::Todos:
            setCurrentTab(Todos);
            break;
        case VaultHomePage::Go::NewNote:
            setCurrentTab(Notes);
            showVaultNoteDialog(this, _chat);
            break;
        case VaultHomePage::Go::NewTodo:
            setCurrentTab(Todos);
            showVaultTodoDialog(this, _chat);
            break;
        }
    });
    // One set of actions serves all three lists: copy puts text on the clipboard with a notice,
    // and open hands the url to the desktop.
    VaultItemRow::Actions actions;
    actions.copy = [this](const QString &text) { copyText(text); };
    actions.open = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
    _notes = new VaultItemList(chat, actions,
                               {ScreenIcons::pixmap(Glyph::Note, colors::greyIcon, 56),
                                QStringLiteral("Nenhuma anotação salva neste espaço."),
                                QStringLiteral("Crie rascunhos rápidos, ideias e snippets úteis!")},
                               QStringLiteral("Nova Nota"));
    _todos = new VaultItemList(chat, actions,
                               {ScreenIcons::pixmap(Glyph::Checklist, colors::greyIcon, 56),
                                QStringLiteral("Nenhuma tarefa pendente."),
                                QStringLiteral("Organize seus lembretes e prioridades do dia!")},
                               QStringLiteral("Nova Tarefa"));
    // The files page holds both images and files.
    _files = new VaultItemList(
        chat, actions,
        {ScreenIcons::pixmap(Glyph::Folder, colors::greyIcon, 56),
         QStringLiteral("Nenhum arquivo ou mídia salva."),
         QStringLiteral("Guarde capturas, PDFs, logs e documentos com total privacidade.")},
        QStringLiteral("Enviar Arquivo / Foto"));
    _notes->setObjectName(QStringLiteral("vaultNotes"));
    _todos->setObjectName(QStringLiteral("vaultTodos"));
    _files->setObjectName(QStringLiteral("vaultFiles"));
    connect(_notes->floatingButton(), &QPushButton::clicked, this,
            [this] { showVaultNoteDialog(this, _chat); });
    connect(_todos->floatingButton(), &QPushButton::clicked, this,
            [this] { showVaultTodoDialog(this, _chat); });
    connect(_files->floatingButton(), &QPushButton::clicked, this, [this] { pickAndUploadFile(); });
    for (QWidget *page : {static_cast<QWidget *>(_home), static_cast<QWidget *>(_notes),
                          static_cast<QWidget *>(_todos), static_cast<QWidget *>(_files)})
        _pages->addWidget(page);
    column->addWidget(_pages, 1);
    // Switching tabs and switching pages share one index.
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);

    connect(&chat, &CubitBase::changed, this, &PersonalVaultView::follow);
    follow();
}

int PersonalVaultView::currentTab() const
{
    return _tabs->currentIndex();
}

void PersonalVaultView::setCurrentTab(int tab)
{
    _tabs->setCurrentIndex(tab);
}

void PersonalVaultView::follow()
{
    const ChatState &state = _chat.state();
    // Shown again after a conversation: it starts on "Início".
    const bool shown = !state.currentChannel() || state.isSelfVaultSelected();
    // Only on the step from hidden to shown is the tab reset, so moving between tabs while shown
    // is kept.
    if (shown && !_shown)
        setCurrentTab(Home);
    _shown = shown;
    // Behind a conversation the vault is brought up to date when it is shown again: following every
    // change of the chat state there cost more than the conversation's own screens.
    if (!shown)
        return;
    _home->follow();
    const bool personal = state.isCurrentWorkspacePersonal();
    const std::optional<WorkspaceEntity> workspace = state.currentWorkspace();
    QString name = workspace ? workspace->name : QString();
    // An unnamed workspace gets a generic name by kind.
    if (name.isEmpty())
        name = personal ? QStringLiteral("Espaço Pessoal") : QStringLiteral("Workspace");
    name = tulvane::isolatedName(name);
    _crest->setPixmap(crest(personal));
    _title->setText(personal ? QStringLiteral("Meu Espaço") : name);
    _badge->setText(personal ? QStringLiteral("🏠 Pessoal") : QStringLiteral("🏢 ") + name);
    const QColor tone = personal ? colors::emerald : colors::skyBlue;
    _badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                         " border-radius: 8px; padding: 2px 8px; }")
                              .arg(tone.name(), screenStyle::rgba(tone, 0.15), screenStyle::rgba(tone, 0.3)));
    _subtitle->setText(
        personal ? QStringLiteral("Inicie conversas, crie grupos ou acesse suas anotações, tarefas e "
                                  "mídias privadas.")
                 : QStringLiteral("Central de controle, canais, bloco de notas e arquivos isolados do "
                                  "workspace."));
    QList<VaultItemEntity> notes;
    QList<VaultItemEntity> todos;
    QList<VaultItemEntity> images;
    QList<VaultItemEntity> files;
    // Links go to none of the lists.
    for (const VaultItemEntity &item : state.currentVaultItems()) {
        switch (item.type) {
        case VaultItemType::note:
            notes.append(item);
            break;
        case VaultItemType::todo:
            todos.append(item);
            break;
        case VaultItemType::image:
            images.append(item);
            break;
        case VaultItemType::file:
            files.append(item);
            break;
        case VaultItemType::link:
            break;
        }
    }
    _notes->setItems(notes);
    _todos->setItems(todos);
    // Images come before files in the files page.
    _files->setItems(images + files);
}

quint64 PersonalVaultView::showNotice(const QString &text, bool failure)
{
    // The snackbar's id is returned so the caller can withdraw it early.
    return tulvane::TulvaneOverlay::of(this).showSnackbar(tulvane::TulvaneNotice(
        text, failure ? tulvane::TulvaneNotice::Kind::Failure : tulvane::TulvaneNotice::Kind::Info));
}

void PersonalVaultView::copyText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    showNotice(QStringLiteral("Copiado para a área de transferência!"), false);
}

QCoro::Task<void> PersonalVaultView::pickAndUploadFile()
{
    // The view may be destroyed while the picker or the upload is awaited, so every later step
    // goes through self.
    QPointer<PersonalVaultView> self(this);
    const std::optional<PickedFile> picked
        = co_await FilePicker::instance().pickFile(window(), FilePicker::Filter::AnyFile);
    // A file picked after the view was hidden is dropped without uploading.
    if (!self || !picked || !self->isVisible())
        co_return;
    const quint64 sending = self->showNotice(sendingText(picked->name), false);
    ChatCubit &chat = self->_chat;
    // The asset type is derived from the file's name.
    const Outcome<Done> outcome = co_await chat.uploadVaultAsset(picked->name, picked->path, picked->size,
                                                                 vaultAssetType(picked->name));
    if (!self)
        co_return;
    // The upload is over: a failure is told at once, not after the rest of the sending notice's time.
    tulvane::TulvaneOverlay::of(self).snackbars()->withdraw(sending);
    if (!outcome.ok())
        self->showNotice(outcome.error(), true);
}

} // namespace vesk
