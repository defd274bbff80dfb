/*
 * Builds two modal dialogs on the overlay of context's window: one renames a contact for this user
 * only, and one confirms removing a contact. Each function builds a content widget without a
 * parent and passes it to TulvaneOverlay::showDialog. It then wires the buttons to call ChatCubit
 * and to dismiss the returned layer, with 1 after the action and 0 on cancel. The cubit is held
 * through a QPointer and the member's e-mail is copied, so a click that comes after the cubit is
 * gone only closes the dialog. Every connection uses the layer as its context object, so the
 * connections end with the layer.
 */
#include "contact_dialogs.h"

#include "avatar_widget.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_plain_label.h"
#include "tulvane/tulvane_role.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

// Builds the filled red button of a destructive confirmation. Its border is drawn in the fill
// colour and changes only its colour on focus, so focusing the button does not change its size.
QPushButton *dangerButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %1;"
                       " border-radius: 18px; padding: 8px 18px; font-weight: 600; }"
                       "QPushButton:focus { border-color: %2; }")
            .arg(colors::dangerRed.name(), colors::white.name()));
    return button;
}

// Builds the secondary button, styled through the shared TextButton role rather than a local
// sheet.
QPushButton *textButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    tulvane::applyRole(button, tulvane::TulvaneRole::TextButton);
    return button;
}

} // namespace

tulvane::TulvaneModalLayer *showRenameContactDialog(QWidget *context, ChatCubit &chat, MediaImageCache *cache,
                                                    const WorkspaceMemberEntity &member)
{
    // The content widget has no parent. It becomes part of the dialog only through showDialog
    // below.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("renameContactDialog"));
    content->setFixedWidth(360);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new AvatarWidget(cache, {member.avatar, member.avatarUrl.value_or(QString()), {}, {}, 1},
                                     40, content));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(tulvane::plainLabel(QStringLiteral("Renomear contato"),
                                          TulvaneFonts::font(17, QFont::Bold), colors::nearWhite, content));
    QLabel *email = tulvane::plainLabel(member.email, TulvaneFonts::font(12), colors::mutedText, content);
    // The e-mail label may shrink to zero width, so a long address cannot push past the fixed 360
    // px dialog width.
    email->setMinimumWidth(0);
    email->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(email);
    head->addLayout(titles, 1);
    column->addLayout(head);
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(colors::border.name()));
    column->addWidget(divider);
    column->addWidget(tulvane::plainLabel(QStringLiteral("Como você quer chamar essa pessoa"),
                                          TulvaneFonts::font(12), colors::mutedText, content));
    // The field starts with the name as currently shown, fully selected, so typing replaces it.
    auto *field = new QLineEdit(member.name, content);
    field->setObjectName(QStringLiteral("renameField"));
    field->selectAll();
    column->addWidget(field);
    QLabel *help
        = tulvane::plainLabel(QStringLiteral("Só muda pra você — deixe em branco pra voltar ao nome dela."),
                              TulvaneFonts::font(11), colors::mutedText, content);
    help->setWordWrap(true);
    column->addWidget(help);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *cancel = textButton(QStringLiteral("Cancelar"), content);
    auto *save = new QPushButton(QStringLiteral("Salvar"), content);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);

    tulvane::TulvaneLayerOptions options;
    // The first focus goes to the field, so the user can type the new name at once.
    options.initialFocus = field;
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(context).showDialog(content, options);
    const QPointer<ChatCubit> holder(&chat);
    const QString address = member.email;
    // Save and Enter in the field both use this lambda. It sends the e-mail and the field's text,
    // untrimmed and possibly empty, to renameContact when the cubit still exists. It then
    // dismisses with 1 in either case.
    auto commit = [layer, holder, address, field] {
        if (holder)
            holder->renameContact(address, field->text());
        layer->dismiss(1);
    };
    QObject::connect(save, &QPushButton::clicked, layer, commit);
    QObject::connect(field, &QLineEdit::returnPressed, layer, commit);
    // Cancel dismisses with 0 and renames nothing.
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->dismiss(0); });
    return layer;
}

tulvane::TulvaneModalLayer *showRemoveContactDialog(QWidget *context, ChatCubit &chat,
                                                    const WorkspaceMemberEntity &member)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("removeContactDialog"));
    content->setFixedWidth(380);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    column->addWidget(tulvane::plainLabel(QStringLiteral("Remover contato?"),
                                          TulvaneFonts::font(17, QFont::Bold), colors::nearWhite, content));
    // The name goes through isolatedName before it is placed in the sentence, as it is in every
    // other shown name here.
    QLabel *body = tulvane::plainLabel(
        QStringLiteral("Remove ") + tulvane::isolatedName(member.name)
            + QStringLiteral(" da sua lista de contatos. Não apaga o histórico de conversa."),
        TulvaneFonts::font(13), colors::nearWhite, content);
    body->setWordWrap(true);
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *cancel = textButton(QStringLiteral("Cancelar"), content);
    QPushButton *remove = dangerButton(QStringLiteral("Remover"), content);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);

    tulvane::TulvaneLayerOptions options;
    // The first focus goes to Cancelar rather than Remover, so a key press that activates the
    // focused button cancels instead of removing.
    options.initialFocus = cancel;
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(context).showDialog(content, options);
    const QPointer<ChatCubit> holder(&chat);
    const QString address = member.email;
    // The contact is removed by e-mail address only while the cubit still exists. The dialog then
    // dismisses with 1 either way.
    QObject::connect(remove, &QPushButton::clicked, layer, [layer, holder, address] {
        if (holder)
            holder->removeContact(address);
        layer->dismiss(1);
    });
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->dismiss(0); });
    return layer;
}

} // namespace vesk
