/*
 * Builds the right-click menu of a timeline message and the dialogs it opens. entries decides
 * which actions a message gets and in what order; show turns that list into styled QMenu actions,
 * each capturing a copy of the message and a guarded pointer to the context widget, because they
 * fire later. The number actions and the deletion go through modal layers from TulvaneOverlay, and
 * deletion reaches ChatCubit only after confirmation. selectionMenu is a separate, smaller menu
 * for selected text.
 */
#include "message_context_menu.h"

#include "edit_message_dialog.h"
#include "features/chat/domain/message_entity.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/cubit/deleted_messages.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "timeline_fonts.h"
#include "timeline_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_message_colors.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_role.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The window for editing or deleting: one hour, in milliseconds.
constexpr qint64 kEditWindowMs = 3600 * 1000;

QString menuStyle()
{
    // The border colour (%2) also serves as the background of the highlighted item.
    return QStringLiteral(
               "QMenu { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px; }"
               "QMenu::item { color: %3; padding: 0 22px 0 12px; min-height: 48px; border-radius: 8px; }"
               "QMenu::item:selected { background: %2; }"
               "QMenu::item:disabled { color: %4; }"
               "QMenu::icon { padding-left: 10px; }")
        .arg(tulvane::colors::panel.name(), tulvane::colors::border.name(),
             tulvane::messageColors::bodyText.name(), tulvane::messageColors::greyText.name());
}

void notice(QWidget *context, const QString &text)
{
    tulvane::TulvaneOverlay::of(context).showSnackbar(
        tulvane::TulvaneNotice(text, tulvane::TulvaneNotice::Kind::Info, 2000));
}

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so a message's words are never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

template<typename Action>
QAction *addEntry(QMenu *menu, const QIcon &icon, const QString &text, Action action)
{
    QAction *entry = menu->addAction(icon, text);
    // The menu is the connection's context, so the handler is disconnected once the menu is
    // destroyed.
    QObject::connect(entry, &QAction::triggered, menu, action);
    return entry;
}

} // namespace

bool MessageContextMenu::canEditOrDelete(const MessageEntity &m, const QDateTime &now)
{
    // The age check is strict: a message sent 59 minutes ago qualifies, one sent 60 minutes ago
    // does not. A timestamp later than now gives a negative age and qualifies.
    return m.isMine && !m.isDeletedForEveryone && m.type == MessageType::text
        && m.timestamp.msecsTo(now) < kEditWindowMs;
}

QList<MessageContextMenu::Entry> MessageContextMenu::entries(const MessageEntity &m, const QDateTime &now,
                                                             bool withReact)
{
    // Nudges get no menu at all, so show returns no menu for them.
    if (m.type == MessageType::nudge)
        return {};
    QList<Entry> list;
    if (withReact)
        list << Entry::react;
    list << Entry::reply;
    // A message deleted for everyone has no words left to pass on or copy.
    if (m.isDeletedForEveryone)
        return list;
    list << Entry::forward;
    if (!m.content.trimmed().isEmpty())
        list << Entry::copyText;
    // The copy entry appears only when the text holds at least one number sequence.
    if (!extractNumberSequences(m.content).isEmpty())
        list << Entry::copyNumbers;
    if (canEditOrDelete(m, now))
        list << Entry::edit << Entry::deleteForEveryone;
    return list;
}

QMenu *MessageContextMenu::show(QWidget *context, ChatCubit &cubit, const MessageEntity &message,
                                const QPoint &globalPos, const Options &options)
{
    // options.now can fix the clock; otherwise the current time decides the edit window.
    const QDateTime now = options.now ? options.now() : QDateTime::currentDateTime();
    const QList<Entry> list = entries(message, now, bool(options.react));
    // Returns null without creating a menu, so callers have to handle the null result.
    if (list.isEmpty())
        return nullptr;
    const QList<NumberMatch> numbers = extractNumberSequences(message.content);
    auto *menu = new QMenu(context);
    // The menu deletes itself when closed, so the caller never has to free it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("messageContextMenu"));
    menu->setStyleSheet(menuStyle());
    menu->setFont(TimelineFonts::font(14));
    const QColor iconColour = tulvane::messageColors::bodyText;
    // Actions run after the menu closes, when the context widget may already be gone; every
    // handler checks this pointer first.
    QPointer<QWidget> where(context);
    // Deleted while the menu is open: nothing of it may be copied or forwarded any more.
    QObject::connect(&cubit, &CubitBase::changed, menu, [menu, &cubit, id = message.id] {
        if (wasDeletedForEveryone(cubit.state(), id))
            menu->close();
    });
    for (const Entry entry : list) {
        switch (entry) {
        case Entry::react:
            addEntry(menu, TimelineIcons::glyph(QStringLiteral("☺"), iconColour), QStringLiteral("Reagir"),
                     options.react);
            break;
        case Entry::reply:
            addEntry(menu, TimelineIcons::glyph(QStringLiteral("↩"), iconColour), QStringLiteral("Responder"),
                     [&cubit, message] { cubit.setReplyingTo(message); });
            break;
        case Entry::forward: {
            QAction *action = menu->addAction(TimelineIcons::glyph(QStringLiteral("↪"), iconColour),
                                              QStringLiteral("Encaminhar"));
            if (options.forward) {
                const auto forward = options.forward;
                QObject::connect(action, &QAction::triggered, menu, [forward, where, message] {
                    if (where)
                        forward(where, message);
                });
            } else {
                // With no forward callback, the entry stays visible but disabled.
                action->setEnabled(false);
            }
            break;
        }
        case Entry::copyText:
            addEntry(menu, ScreenIcons::icon(ScreenIcons::Glyph::Copy, iconColour),
                     QStringLiteral("Copiar texto"), [where, message] {
                         QApplication::clipboard()->setText(message.content);
                         if (where)
                             notice(where, QStringLiteral("📋 Texto copiado"));
                     });
            break;
        case Entry::copyNumbers:
            addEntry(menu, TimelineIcons::glyph(QStringLiteral("#"), iconColour),
                     numbers.size() == 1 ? QStringLiteral("Copiar número") : QStringLiteral("Copiar números"),
                     [where, numbers] {
                         if (!where)
                             return;
                         if (numbers.size() == 1)
                             copyNumber(where, numbers.first());
                         else
                             showNumberChooser(where, numbers);
                     });
            break;
        case Entry::edit:
            addEntry(menu, TimelineIcons::glyph(QStringLiteral("✎"), iconColour), QStringLiteral("Editar"),
                     [where, &cubit, message] {
                         if (where)
                             EditMessageDialog::show(where, cubit, message);
                     });
            break;
        case Entry::deleteForEveryone:
            addEntry(menu, TimelineIcons::glyph(QStringLiteral("🗑"), tulvane::colors::dangerRed),
                     QStringLiteral("Apagar para Todos"), [where, &cubit, id = message.id] {
                         if (where)
                             showDeleteConfirmation(where, cubit, id);
                     });
            break;
        }
    }
    // Opened at the cursor but kept inside the context widget's window.
    tulvane::popupInsideWindow(menu, globalPos, context);
    return menu;
}

void MessageContextMenu::copyNumber(QWidget *context, const NumberMatch &number)
{
    // The clipboard gets the digits, while the notice shows the number as written in the message.
    QApplication::clipboard()->setText(number.digits);
    notice(context, QStringLiteral("🔢 Número copiado: ") + number.text);
}

void MessageContextMenu::showNumberChooser(QWidget *context, const QList<NumberMatch> &numbers)
{
    // Created without a parent; showDialog takes it into the modal layer.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("numberChooser"));
    content->setMaximumWidth(300);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(6);
    column->addWidget(plainLabel(QStringLiteral("Qual número copiar?"), TimelineFonts::font(15, QFont::Bold),
                                 tulvane::colors::white, content));
    auto *rule = new QFrame(content);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(tulvane::colors::border.name()));
    column->addWidget(rule);
    QPointer<QWidget> where(context);
    for (const NumberMatch &number : numbers) {
        auto *row = new QPushButton(number.text, content);
        row->setFont(TimelineFonts::mono(14));
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 8px; color: %1; "
                                          "background: transparent; border: none; border-radius: 8px; }"
                                          "QPushButton:hover, QPushButton:focus { background: %2; }")
                               .arg(tulvane::messageColors::bodyText.name(), tulvane::colors::border.name()));
        QObject::connect(row, &QPushButton::clicked, row, [row, where, number] {
            // The chooser closes before copying, and nothing is copied if the context widget has
            // gone.
            if (auto *layer = tulvane::TulvaneModalLayer::enclosing(row))
                layer->dismiss(1);
            if (where)
                copyNumber(where, number);
        });
        column->addWidget(row);
    }
    tulvane::TulvaneLayerOptions options;
    options.cornerRadius = 16;
    tulvane::TulvaneOverlay::of(context).showDialog(content, options);
}

void MessageContextMenu::showDeleteConfirmation(QWidget *context, ChatCubit &cubit, const QString &messageId)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("deleteConfirmation"));
    content->setFixedWidth(400);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    column->addWidget(plainLabel(QStringLiteral("Apagar para todos?"), TimelineFonts::font(18, QFont::Bold),
                                 tulvane::colors::white, content));
    column->addWidget(
        plainLabel(QStringLiteral("Esta mensagem será apagada para todos os participantes. Essa ação "
                                  "não pode ser desfeita."),
                   TimelineFonts::font(14), tulvane::messageColors::bodyText, content));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), content);
    tulvane::applyRole(cancel, tulvane::TulvaneRole::TextButton);
    auto *confirm = new QPushButton(QStringLiteral("Apagar para Todos"), content);
    confirm->setObjectName(QStringLiteral("confirmDelete"));
    confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: "
                       "10px; padding: 10px 18px; font-weight: 600; }")
            .arg(tulvane::colors::dangerRed.name(), tulvane::colors::white.name()));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    tulvane::TulvaneLayerOptions options;
    options.cornerRadius = 16;
    // Focus starts on Cancel, so pressing a key at once does not delete.
    options.initialFocus = cancel;
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(context).showDialog(content, options);
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->dismiss(0); });
    // Guarded, since the dialog can outlive the cubit; a confirm after that only closes the
    // dialog.
    QPointer<ChatCubit> holder(&cubit);
    QObject::connect(confirm, &QPushButton::clicked, layer, [layer, holder, messageId] {
        // Cancel dismisses with 0 and confirm with 1, and the layer closes before the deletion
        // request goes out.
        layer->dismiss(1);
        if (holder)
            holder->deleteMessageForEveryone(messageId);
    });
}

QMenu *MessageContextMenu::selectionMenu(QWidget *context, const QString &selected,
                                         const std::function<void()> &selectAll)
{
    // Unlike show, this menu is not set to delete itself on close; the caller receives it and pops
    // it up.
    auto *menu = new QMenu(context);
    menu->setStyleSheet(menuStyle());
    // Worded as Qt words a text's own menu, in the language of its translations.
    const auto qtEntry = [](const char *text, QKeySequence::StandardKey key) {
        QString label = QCoreApplication::translate("QWidgetTextControl", text);
        // After the tab, QMenu shows the native shortcut text as a right-aligned column.
        label.append(QLatin1Char('\t'));
        label.append(QKeySequence(key).toString(QKeySequence::NativeText));
        return label;
    };
    addEntry(menu, QIcon::fromTheme(QStringLiteral("edit-copy")), qtEntry("&Copy", QKeySequence::Copy),
             [selected] { QApplication::clipboard()->setText(selected); });
    menu->addSeparator();
    addEntry(menu, QIcon::fromTheme(QStringLiteral("edit-select-all")),
             qtEntry("Select All", QKeySequence::SelectAll), selectAll);
    const QList<NumberMatch> numbers = extractNumberSequences(selected);
    if (!numbers.isEmpty()) {
        menu->addSeparator();
        addEntry(menu, QIcon(),
                 numbers.size() == 1 ? QStringLiteral("Copiar número") : QStringLiteral("Copiar números"),
                 [numbers] {
                     QStringList digits;
                     for (const NumberMatch &number : numbers)
                         digits << number.digits;
                     // All matches are copied together, their digits joined by comma and space:
                     // matches with digits "123" and "456" give "123, 456".
                     QApplication::clipboard()->setText(digits.join(QStringLiteral(", ")));
                 });
    }
    return menu;
}

} // namespace vesk
