#pragma once

#include "number_sequences.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <functional>

class QMenu;
class QWidget;

namespace vesk {

class ChatCubit;
struct MessageEntity;

// The message menu (right click on a bubble, the hover bar's more button), the number chooser, the
// delete confirmation and the menu of a text selection inside a bubble.
class MessageContextMenu
{
public:
    enum class Entry { react, reply, forward, copyText, copyNumbers, edit, deleteForEveryone };

    struct Options
    {
        std::function<QDateTime()> now;
        // The forward dialog; unset: the entry is shown inactive.
        std::function<void(QWidget *context, const MessageEntity &message)> forward;
        // The reaction strip; set, "Reagir" leads the menu (the keyboard's way to what the hover bar offers).
        std::function<void()> react;
    };

    // The entries a message gets, in order; none for a nudge.
    static QList<Entry> entries(const MessageEntity &message, const QDateTime &now, bool withReact = false);
    // Own, not deleted, text, and strictly less than an hour old.
    static bool canEditOrDelete(const MessageEntity &message, const QDateTime &now);

    // Opens the menu at the global position and returns it (it deletes itself when closed); none for
    // a nudge.
    static QMenu *show(QWidget *context, ChatCubit &cubit, const MessageEntity &message,
                       const QPoint &globalPos, const Options &options);

    static void copyNumber(QWidget *context, const NumberMatch &number);
    // "Qual número copiar?": one row per number; a click copies it.
    static void showNumberChooser(QWidget *context, const QList<NumberMatch> &numbers);
    // "Apagar para todos?" with "Cancelar" and the red "Apagar para Todos".
    static void showDeleteConfirmation(QWidget *context, ChatCubit &cubit, const QString &messageId);

    // The menu of a text selection: Qt's own copy and select-all entries, plus "Copiar número(s)" when
    // the selection holds numbers.
    static QMenu *selectionMenu(QWidget *context, const QString &selected,
                                const std::function<void()> &selectAll);
};

} // namespace vesk
