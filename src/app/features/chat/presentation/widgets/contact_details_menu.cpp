/*
 * Builds the dark pointer menu of a contact. PointerMenu styles every entry through one style
 * sheet and turns the entries marked destructive into the sheet's default-item state, so they
 * alone take the failure colour. showContactDetailsMenu puts a disabled widget header on top
 * (avatar, name, e-mail, an optional role and presence), then a separator and the rename and
 * remove entries. Those entries open their dialogs through queued calls, so each dialog appears
 * only after the menu has closed. The menu deletes itself on close, and every widget in it is
 * parented inside it.
 */
#include "contact_details_menu.h"

#include "app_scope.h"
#include "avatar_widget.h"
#include "contact_dialogs.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

// Key of the dynamic QAction property behind markDestructive and isDestructive. Both read and
// write the flag only through this key, so they must keep using the same constant.
const char *const kDestructive = "vesk_destructive";

// Builds a plain-text label with an explicit colour. PlainText keeps names and e-mails from being
// read as markup. The Ignored horizontal policy lets the layout give the label less width than its
// text wants, so long text cannot widen the fixed 220 px header.
QLabel *line(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// One detail: an icon, 6 px, and a line of text.
QWidget *detailRow(const QString &icon, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Together with the 16 px glyph box, the 6 px spacing puts every detail text 22 px from the
    // row's left edge.
    layout->setSpacing(6);
    QLabel *glyph = line(icon, TulvaneFonts::font(12), colors::mutedText, row);
    // A fixed box: with the text's ignored width policy the layout gave it no room and drew the text
    // under it.
    glyph->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    glyph->setFixedWidth(16);
    glyph->setAlignment(Qt::AlignCenter);
    layout->addWidget(glyph);
    QLabel *label = line(text, TulvaneFonts::font(12), colors::nearWhite, row);
    layout->addWidget(label, 1);
    // The tooltip carries the full text, because the label may be drawn narrower than its text.
    // The text is HTML-escaped because a tooltip can be rendered as rich text.
    label->setToolTip(text.toHtmlEscaped());
    return row;
}

// The header of the contact menu has a fixed 220 px width. It holds the avatar with the bold name
// on a top row, then the e-mail row, a role row when there is one, and the presence row.
QWidget *menuHeader(MediaImageCache *cache, const WorkspaceMemberEntity &member, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("contactMenuHeader"));
    header->setFixedWidth(220);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new AvatarWidget(cache, {member.avatar, member.avatarUrl.value_or(QString()), {}, {}, 1},
                                    32, header));
    top->addWidget(line(tulvane::isolatedName(member.name), TulvaneFonts::font(14, QFont::Bold),
                        colors::nearWhite, header),
                   1);
    column->addLayout(top);
    column->addWidget(detailRow(QStringLiteral("✉"), member.email, header));
    // The role row is added only for a role that is present, non-empty and not the literal
    // "Contato". A missing or empty role adds nothing.
    if (member.role && !member.role->isEmpty() && *member.role != QLatin1String("Contato"))
        column->addWidget(detailRow(QStringLiteral("🪪"), *member.role, header));
    auto *status = new QWidget(header);
    auto *statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(6);
    // An 8 by 8 label with a 4 px radius is drawn as a round dot. It is green when the member is
    // online and muted otherwise.
    auto *presence = new QLabel(status);
    presence->setFixedSize(8, 8);
    presence->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 4px;")
                                .arg((member.isOnline ? colors::onlineGreen : colors::mutedText).name()));
    // The dot sits in a 16 px box with a 4 px left margin, so it lines up with the 16 px glyph
    // column of the detail rows above.
    auto *dotBox = new QWidget(status);
    dotBox->setFixedWidth(16);
    auto *dotLayout = new QHBoxLayout(dotBox);
    dotLayout->setContentsMargins(4, 0, 0, 0);
    dotLayout->addWidget(presence);
    statusLayout->addWidget(dotBox);
    statusLayout->addWidget(line(member.isOnline ? QStringLiteral("Online") : QStringLiteral("Offline"),
                                 TulvaneFonts::font(12),
                                 member.isOnline ? colors::onlineGreen : colors::mutedText, status),
                            1);
    column->addWidget(status);
    return header;
}

} // namespace

PointerMenu::PointerMenu(const QString &objectName, QWidget *parent)
    : QMenu(parent)
{
    setObjectName(objectName);
    // WA_DeleteOnClose frees the menu once it closes. That is why showContactDetailsMenu can
    // return the menu without anyone keeping it.
    setAttribute(Qt::WA_DeleteOnClose);
    // A style sheet colours all entries alike, whatever their palette: a destructive entry is styled as
    // the menu's default one (see initStyleOption), a state the sheet can tell apart without a mark.
    setStyleSheet(QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 12px; padding: 4px; }"
                                 "QMenu::item { padding: 8px 14px; border-radius: 8px; }"
                                 "QMenu::item:default { color: %4; }"
                                 "QMenu::item:selected { background-color: %5; }"
                                 "QMenu::icon { padding-left: 10px; }"
                                 "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }")
                      .arg(colors::panel.name(), colors::nearWhite.name(), colors::border.name(),
                           colors::failureText.name(), colors::page.name()));
}

void PointerMenu::markDestructive(QAction *action)
{
    action->setProperty(kDestructive, true);
}

bool PointerMenu::isDestructive(const QAction *action)
{
    return action->property(kDestructive).toBool();
}

// The base class fills the option first. Only entries of the Normal type are then switched to
// DefaultItem, so separators and widget entries keep their own type. The switched entries pick up
// the failure colour from the sheet's :default rule.
void PointerMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (isDestructive(action) && option->menuItemType == QStyleOptionMenuItem::Normal)
        option->menuItemType = QStyleOptionMenuItem::DefaultItem;
}

void closeDrawerIfOpen(QWidget *)
{
    // The desktop layout opens the sidebar beside the conversation, never as a drawer.
}

QMenu *showContactDetailsMenu(QWidget *context, AppScope &scope, const WorkspaceMemberEntity &member,
                              const QPoint &globalPos)
{
    // The menu is parented to context, so it is also deleted if context goes away while the menu
    // is open.
    auto *menu = new PointerMenu(QStringLiteral("contactDetailsMenu"), context);
    auto *header = new QWidgetAction(menu);
    header->setDefaultWidget(menuHeader(&scope.mediaImageCache(), member, menu));
    // The header action is disabled so that it is not a selectable entry. Its widget is only
    // shown.
    header->setEnabled(false);
    menu->addAction(header);
    menu->addSeparator();
    QAction *rename = menu->addAction(QStringLiteral("✏️  Renomear (só pra você)"));
    rename->setObjectName(QStringLiteral("renameContact"));
    QAction *remove = menu->addAction(QStringLiteral("🚫  Remover contato"));
    remove->setObjectName(QStringLiteral("removeContact"));
    PointerMenu::markDestructive(remove);
    // The dialogs open later through queued calls, and by then context may be gone. The guarded
    // pointer lets the lambdas open nothing in that case. The member is captured by value, because
    // the reference passed in may not outlive the menu.
    const QPointer<QWidget> anchor(context);
    // The cubit is the context object of both connections, so the slots stop firing once the cubit
    // is destroyed.
    ChatCubit *chat = &scope.chatCubit();
    MediaImageCache *cache = &scope.mediaImageCache();
    // The menu closes first; the dialog opens once it is gone.
    QObject::connect(
        rename, &QAction::triggered, chat,
        [anchor, chat, cache, member] {
            if (anchor)
                showRenameContactDialog(anchor, *chat, cache, member);
        },
        Qt::QueuedConnection);
    QObject::connect(
        remove, &QAction::triggered, chat,
        [anchor, chat, member] {
            if (anchor)
                showRemoveContactDialog(anchor, *chat, member);
        },
        Qt::QueuedConnection);
    // The menu is shown at globalPos through the overlay helper, with context as the window it is
    // placed for.
    tulvane::popupInsideWindow(menu, globalPos, context);
    return menu;
}

} // namespace vesk
