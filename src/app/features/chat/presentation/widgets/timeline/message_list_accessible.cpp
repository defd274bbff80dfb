/*
 * Exposes a MessageListView to assistive tools. A factory creates a list interface for the view,
 * and that list hands out one item interface per message, registered and cached by message id.
 * Items look up their row from the id on every call, so they stay correct while rows shift and
 * report invalid once their message leaves the list; forgetGone prunes those. An item's name comes
 * from MessageListView::accessibleText, built from the row's computed layout, and its actions
 * drive the view's current row and menu.
 */
#include "message_list_accessible.h"

#include "features/chat/domain/message_entity.h"
#include "message_filter_model.h"
#include "message_list_view.h"
#include "timeline_texts.h"

#include <QTextLayout>
#include <QWindow>

namespace vesk {

namespace {

QAccessibleInterface *messageListFactory(const QString &className, QObject *object)
{
    // Matches the exact class name, so only objects whose most-derived meta class is
    // MessageListView get this interface.
    if (className != QLatin1String(MessageListView::staticMetaObject.className()))
        return nullptr;
    auto *view = qobject_cast<MessageListView *>(object);
    return view ? new MessageListAccessible(view) : nullptr;
}

QString drawnText(const TextBlock &block)
{
    if (block.isEmpty())
        return {};
    // Line separators in the laid-out text become newlines and surrounding whitespace is dropped;
    // an empty block reads as nothing.
    return block.layout->text().replace(QChar::LineSeparator, QLatin1Char('\n')).trimmed();
}

// What the bubble holds besides its text, as a listener would want it said.
QString attachmentText(const MessageEntity &m, const RowLayout &layout)
{
    switch (m.type) {
    case MessageType::image:
        return QStringLiteral("Imagem");
    case MessageType::video:
        return QStringLiteral("Vídeo");
    case MessageType::file:
        // Without a size the card reads "Arquivo" where the size goes.
        return QStringLiteral("Arquivo ") + layout.fileNameText
            + (m.attachmentSize.value_or(0) > 0 ? QStringLiteral(", ") + layout.fileSizeText : QString());
    case MessageType::audioPtt: {
        // For example, a voice note with a transcript reads "Mensagem de voz, <duration>,
        // transcrição: <text>".
        QString said = QStringLiteral("Mensagem de voz, ") + timeline::minutesSeconds(layout.clipSeconds);
        if (const QString transcript = drawnText(layout.transcript); !transcript.isEmpty())
            said += QStringLiteral(", transcrição: ") + transcript;
        return said;
    }
    case MessageType::meetingMinutes:
        return QStringLiteral("Ata da reunião: ") + drawnText(layout.minutesTitle);
    default:
        return {};
    }
}

} // namespace

QString MessageListView::accessibleText(int row)
{
    if (!_model || row < 0 || row >= rowCount())
        return {};
    const MessageEntity &m = _model->message(row);
    const RowLayout &layout = layoutFor(row);
    // Deleted rows and call pills read only their fixed text, the pill followed by its time;
    // nudges and regular bubbles go on to the sender and time.
    switch (layout.kind) {
    case RowLayout::Kind::deleted:
        return MessageEntity::deletedText();
    case RowLayout::Kind::callPill:
        return layout.pillText + QStringLiteral(", ") + timeline::clockText(m.timestamp);
    case RowLayout::Kind::nudge:
    case RowLayout::Kind::regular:
        break;
    }
    // The sender's name as a header would show it, whether or not this row shows one.
    BubbleRowInput input = inputFor(row);
    input.showSenderHeader = true;
    // The decorator may rewrite the input before its sender name is read.
    if (_inputDecorator)
        _inputDecorator(input);
    // Parts are joined with ", " in this order: sender, time, reply quote, attachment, text,
    // reactions. Sender and time are always present; the others are skipped when empty.
    QStringList parts {input.senderDisplayName, timeline::clockText(m.timestamp)};
    if (layout.kind == RowLayout::Kind::nudge) {
        parts << drawnText(layout.nudgeText);
        return parts.join(QStringLiteral(", "));
    }
    if (!layout.quote.isNull())
        parts << QStringLiteral("em resposta a ") + layout.quoteSender
                + (layout.quoteText.isEmpty() ? QString() : QStringLiteral(": ") + layout.quoteText);
    if (const QString attachment = attachmentText(m, layout); !attachment.isEmpty())
        parts << attachment;
    if (const QString text = drawnText(layout.text); !text.isEmpty())
        parts << text;
    if (!layout.chipTexts.isEmpty())
        parts << QStringLiteral("reações: ") + layout.chipTexts.join(QStringLiteral(", "));
    return parts.join(QStringLiteral(", "));
}

MessageListAccessible::MessageListAccessible(MessageListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{ }

// Releases every item this list registered, so none of them outlive the list in the registry.
MessageListAccessible::~MessageListAccessible()
{
    for (const QAccessible::Id id : std::as_const(_items))
        QAccessible::deleteAccessibleInterface(id);
}

void MessageListAccessible::install()
{
    static bool installed = false;
    if (!std::exchange(installed, true))
        QAccessible::installFactory(messageListFactory);
}

void MessageListAccessible::forgetGone(MessageListView *view)
{
    // Nothing to prune while no assistive tool is active.
    if (!QAccessible::isActive())
        return;
    if (auto *list = dynamic_cast<MessageListAccessible *>(QAccessible::queryAccessibleInterface(view)))
        list->prune();
}

void MessageListAccessible::prune()
{
    // An item is dropped when its registered interface is already gone or its message no longer
    // has a row.
    for (auto it = _items.begin(); it != _items.end();) {
        QAccessibleInterface *item = QAccessible::accessibleInterface(it.value());
        if (item && item->isValid()) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        it = _items.erase(it);
    }
}

MessageListView *MessageListAccessible::view() const
{
    return static_cast<MessageListView *>(widget());
}

int MessageListAccessible::childCount() const
{
    return view()->messages() ? view()->rowCount() : 0;
}

QAccessibleInterface *MessageListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    const QString id = view()->messages()->message(index).id;
    // Items are keyed by message id rather than row, so a message keeps its interface while rows
    // shift. If the registered interface was deleted, a new one is made and replaces the entry.
    if (const auto known = _items.constFind(id); known != _items.cend()) {
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(*known))
            return item;
    }
    auto *item = new MessageItemAccessible(view(), id);
    _items.insert(id, QAccessible::registerAccessibleInterface(item));
    return item;
}

int MessageListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *item = dynamic_cast<const MessageItemAccessible *>(child);
    return item ? item->row() : -1;
}

QAccessibleInterface *MessageListAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates; a point outside the viewport hits no child.
    const QPoint inView = view()->viewport()->mapFromGlobal(QPoint(x, y));
    if (!view()->viewport()->rect().contains(inView))
        return nullptr;
    const QModelIndex index = view()->indexAt(inView);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *MessageListAccessible::focusChild() const
{
    // Only the view's current row counts, and only while the view has keyboard focus.
    if (!view()->hasFocus())
        return nullptr;
    const int row = view()->currentRow();
    return row >= 0 ? child(row) : nullptr;
}

MessageItemAccessible::MessageItemAccessible(MessageListView *view, QString messageId)
    : _view(view)
    , _id(std::move(messageId))
{ }

int MessageItemAccessible::row() const
{
    if (!_view || !_view->messages())
        return -1;
    const int row = _view->messages()->rowOf(_id);
    // A row at or past the view's rowCount also counts as absent, as does a message that is not
    // shown.
    return row < _view->rowCount() ? row : -1;
}

bool MessageItemAccessible::isValid() const
{
    return row() >= 0;
}

QWindow *MessageItemAccessible::window() const
{
    // QPointer clears _view when the view is destroyed, so these return null instead of touching a
    // dead widget.
    return _view ? _view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *MessageItemAccessible::parent() const
{
    return _view ? QAccessible::queryAccessibleInterface(_view.data()) : nullptr;
}

QString MessageItemAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid())
        return {};
    return _view->accessibleText(row());
}

QRect MessageItemAccessible::rect() const
{
    const int r = row();
    if (r < 0)
        return {};
    // visualRect is in viewport coordinates; its top-left is mapped to global so the rect matches
    // the coordinates childAt takes.
    const QRect shown = _view->visualRect(_view->messages()->index(r, 0));
    return QRect(_view->viewport()->mapToGlobal(shown.topLeft()), shown.size());
}

QAccessible::State MessageItemAccessible::state() const
{
    QAccessible::State state;
    const int r = row();
    if (r < 0) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    // Selected simply means current here; focused also needs the view to have focus.
    const bool current = _view->currentRow() == r;
    state.selected = current;
    state.focused = current && _view->hasFocus();
    const QRect shown = _view->visualRect(_view->messages()->index(r, 0));
    // Offscreen when the row's rect misses the viewport entirely, for example when it is scrolled
    // out of view.
    state.offscreen = !_view->viewport()->rect().intersects(shown);
    state.invisible = !_view->isVisible();
    return state;
}

void *MessageItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

QStringList MessageItemAccessible::actionNames() const
{
    return {setFocusAction(), showMenuAction()};
}

void MessageItemAccessible::doAction(const QString &actionName)
{
    const int r = row();
    if (r < 0)
        return;
    // Every action, whatever its name, first focuses the view and makes the row current; only
    // showMenu also opens the menu.
    _view->setFocus(Qt::OtherFocusReason);
    _view->moveCurrentTo(r);
    if (actionName == showMenuAction())
        _view->openCurrentMenu();
}

QStringList MessageItemAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == showMenuAction())
        return {QStringLiteral("Menu"), QStringLiteral("Shift+F10")};
    return {};
}

} // namespace vesk
