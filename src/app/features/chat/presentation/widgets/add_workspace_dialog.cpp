/*
 * Builds a dialog with two tabbed forms: connecting a corporate workspace and creating a personal
 * one. The tabs sit in a button group whose ids equal the indices of the forms in a stacked
 * widget, so one id drives both the checked tab and the shown form. Each form's button or Enter
 * key checks its name, calls the chat cubit, then emits done. show() places the dialog on the
 * context's overlay and dismisses that layer on done.
 */
#include "add_workspace_dialog.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "open_workspace.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_role.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so label strings are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(TulvaneFonts::font(12, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colors::mutedText.name()));
    return label;
}

QLineEdit *field(const QString &hint, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(36);
    // Gives every field the same 36 px floor, whatever its font and style.
    return edit;
}

QString tabStyle()
{
    QColor tint = colors::accent;
    tint.setAlphaF(0.18f);
    // Unchecked tabs keep a transparent 2 px bottom border, so checking one does not shift its
    // height. The focus tint is written with HexArgb because a plain name() drops the 18% alpha.
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                          " border-bottom: 2px solid transparent; border-radius: 0; padding: 8px 12px; }"
                          "QPushButton:checked { color: %2; border-bottom: 2px solid %2; }"
                          "QPushButton:focus { background-color: %3; }")
        .arg(colors::mutedText.name(), colors::accent.name(), tint.name(QColor::HexArgb));
}

} // namespace

const QStringList &AddWorkspaceDialog::emojiChoices()
{
    // Built once and shared. A button's id in the personal form is its index in this list, and
    // chosenEmoji maps it back.
    static const QStringList choices {QStringLiteral("🏠"), QStringLiteral("🚀"), QStringLiteral("🎮"),
                                      QStringLiteral("💡"), QStringLiteral("☕"), QStringLiteral("🎸")};
    return choices;
}

AddWorkspaceDialog::AddWorkspaceDialog(ChatCubit &chat, QWidget *parent)
    : QWidget(parent)
    , _chat(&chat)
{
    setObjectName(QStringLiteral("addWorkspaceDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("🐕 Adicionar Workspace"), this);
    title->setFont(TulvaneFonts::font(18, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colors::nearWhite.name()));
    column->addWidget(title);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    auto *group = new QButtonGroup(this);
    const QStringList names {QStringLiteral("🏢  Corporativo"), QStringLiteral("🏠  Espaço Pessoal")};
    // Tab i gets group id i and sits at _tabs[i]. The forms must be added to _forms in the same
    // order (corporate, then personal).
    for (int i = 0; i < names.size(); ++i) {
        auto *tab = new QPushButton(names[i], this);
        tab->setCheckable(true);
        tab->setStyleSheet(tabStyle());
        tab->setFont(TulvaneFonts::font(13, QFont::DemiBold));
        group->addButton(tab, i);
        tabs->addWidget(tab, 1);
        _tabs.append(tab);
    }
    column->addLayout(tabs);
    _forms = new QStackedWidget(this);
    // 380 px wide where the window has the room (the layer narrows the dialog in a small one).
    _forms->setFixedHeight(220);
    // The fixed 380 px content width plus the 24 px left and right margins gives a 428 px minimum.
    setMinimumWidth(380 + 24 + 24);
    _forms->addWidget(corporateForm());
    _forms->addWidget(personalForm());
    column->addWidget(_forms);
    connect(group, &QButtonGroup::idClicked, this, &AddWorkspaceDialog::chooseTab);
    // Starts on the corporate tab, which matches the initial focus set in show().
    chooseTab(0);
}

void AddWorkspaceDialog::chooseTab(int index)
{
    // Checking the tab here keeps tab and form in step also when called directly rather than from
    // a click. The exclusive group unchecks the other tab.
    _tabs.value(index)->setChecked(true);
    _forms->setCurrentIndex(index);
}

QWidget *AddWorkspaceDialog::corporateForm()
{
    // Creates _corporateName, _corporateId and _connect, which later methods and show() use. It
    // must run before any of them.
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldLabel(QStringLiteral("Nome ou Domínio da Empresa:"), form));
    _corporateName = field(QStringLiteral("Ex: Quenbrisolt ou Acme Inc"), form);
    _corporateName->setObjectName(QStringLiteral("corporateName"));
    column->addWidget(_corporateName);
    column->addSpacing(6);
    column->addWidget(fieldLabel(QStringLiteral("ID / Código do Workspace Corporativo:"), form));
    _corporateId = field(QStringLiteral("Ex: corp-quenbrisolt"), form);
    _corporateId->setObjectName(QStringLiteral("corporateId"));
    column->addWidget(_corporateId);
    column->addStretch(1);
    _connect = new QPushButton(QStringLiteral("Conectar Workspace Corporativo"), form);
    _connect->setObjectName(QStringLiteral("connectCorporate"));
    _connect->setMinimumHeight(40);
    column->addWidget(_connect);
    connect(_connect, &QPushButton::clicked, this, &AddWorkspaceDialog::connectCorporate);
    // Enter in either corporate field submits, just like the button.
    connect(_corporateName, &QLineEdit::returnPressed, this, &AddWorkspaceDialog::connectCorporate);
    connect(_corporateId, &QLineEdit::returnPressed, this, &AddWorkspaceDialog::connectCorporate);
    return form;
}

QWidget *AddWorkspaceDialog::personalForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldLabel(QStringLiteral("Nome do Espaço Pessoal ou Comunidade:"), form));
    _personalName = field(QStringLiteral("Ex: Clube Devs, Família, Amigos"), form);
    _personalName->setObjectName(QStringLiteral("personalName"));
    column->addWidget(_personalName);
    column->addSpacing(6);
    column->addWidget(fieldLabel(QStringLiteral("Escolha um Ícone:"), form));
    auto *row = new QHBoxLayout;
    _emoji = new QButtonGroup(form);
    QColor tint = colors::accent;
    tint.setAlphaF(0.18f);
    const QString style
        = QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2;"
                         " border-radius: 10px; padding: 0; }"
                         "QPushButton:checked { background-color: %3; border: 1.5px solid %4; }"
                         "QPushButton:focus { border: 1.5px solid %5; }")
              .arg(colors::page.name(), colors::border.name(), tint.name(QColor::HexArgb),
                   colors::accent.name(), colors::nearWhite.name());
    // Ids run 0 to 5 in list order, matching emojiChoices' indices.
    int id = 0;
    for (const QString &emoji : emojiChoices()) {
        auto *choice = new QPushButton(emoji, form);
        choice->setCheckable(true);
        choice->setFixedSize(44, 44);
        choice->setFont(TulvaneFonts::font(20));
        choice->setStyleSheet(style);
        _emoji->addButton(choice, id++);
        row->addWidget(choice);
    }
    // The first icon starts checked, so the exclusive group always has a choice from the start.
    _emoji->button(0)->setChecked(true);
    column->addLayout(row);
    column->addStretch(1);
    _create = new QPushButton(QStringLiteral("Criar Espaço Pessoal"), form);
    _create->setObjectName(QStringLiteral("createPersonal"));
    _create->setMinimumHeight(40);
    column->addWidget(_create);
    connect(_create, &QPushButton::clicked, this, &AddWorkspaceDialog::createPersonal);
    connect(_personalName, &QLineEdit::returnPressed, this, &AddWorkspaceDialog::createPersonal);
    return form;
}

QString AddWorkspaceDialog::chosenEmoji() const
{
    // checkedId is -1 when nothing is checked, and value() then falls back to the first icon.
    return emojiChoices().value(_emoji->checkedId(), emojiChoices().first());
}

void AddWorkspaceDialog::connectCorporate()
{
    const QString name = _corporateName->text().trimmed();
    // An empty or blank name returns without emitting done, so the dialog stays open.
    if (name.isEmpty() || !_chat)
        return;
    QString id = _corporateId->text().trimmed();
    if (id.isEmpty())
        id = QStringLiteral("corp-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    // A workspace already on the rail is selected, not added a second time (two tiles, both active).
    const QList<WorkspaceEntity> &known = _chat->state().workspaces;
    const bool exists = std::any_of(known.cbegin(), known.cend(),
                                    [&id](const WorkspaceEntity &workspace) { return workspace.id == id; });
    // When the ID is already known, the typed name is not used. The existing workspace is opened,
    // and the dialog still closes.
    if (exists)
        openWorkspace(*_chat, id);
    else
        _chat->addCorporateWorkspace(name, id);
    Q_EMIT done();
}

void AddWorkspaceDialog::createPersonal()
{
    const QString name = _personalName->text().trimmed();
    // A blank name keeps the dialog open. The icon comes from the checked choice.
    if (name.isEmpty() || !_chat)
        return;
    _chat->addPersonalWorkspace(name, chosenEmoji());
    Q_EMIT done();
}

tulvane::TulvaneModalLayer *AddWorkspaceDialog::show(QWidget *context, ChatCubit &chat)
{
    // Created without a parent and handed to the overlay's dialog layer.
    auto *dialog = new AddWorkspaceDialog(chat);
    tulvane::TulvaneLayerOptions options;
    options.initialFocus = dialog->corporateName();
    options.cornerRadius = 20;
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(context).showDialog(dialog, options);
    // The connection uses the layer as its context, so it is dropped if the layer is destroyed
    // first.
    connect(dialog, &AddWorkspaceDialog::done, layer, [layer] { layer->dismiss(1); });
    return layer;
}

} // namespace vesk
