#pragma once

#include "chat_search_matching.h"
#include "features/chat/presentation/cubit/message_list.h"

#include <QFrame>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace vesk {

class ChatCubit;

// The open conversation's search under the tab row: the query (kept in ChatState.searchQuery), the
// "n de m" counter and the steps through the matches, each reported to the body. Matching runs again
// whenever the query or the conversation's message list changes, never per keystroke alone. Enter
// steps forward, Shift+Enter back; Escape belongs to the main view.
class ChatSearchBar : public QFrame
{
    Q_OBJECT

public:
    ChatSearchBar(ChatCubit &chat, CachedTranscriptLookup cachedTranscript,
                  std::function<void(const QString &messageId)> onMatch, QWidget *parent = nullptr);

    // Follows the holder's state now (the body calls it before building a new conversation's lists).
    void follow();
    void goToNext();
    void goToPrevious();

    QLineEdit *field() const { return _field; }
    QLabel *counter() const { return _counter; }
    QToolButton *clearButton() const { return _clear; }
    QToolButton *previousButton() const { return _previous; }
    QToolButton *nextButton() const { return _next; }
    QToolButton *closeButton() const { return _close; }
    const QStringList &matches() const { return _matches; }
    int currentIndex() const { return _index; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rematch();
    void redraw();
    void report();
    void clear();

    ChatCubit &_chat;
    CachedTranscriptLookup _cachedTranscript;
    std::function<void(const QString &)> _onMatch;
    QLineEdit *_field;
    QToolButton *_clear;
    QLabel *_counter;
    QToolButton *_previous;
    QToolButton *_next;
    QToolButton *_close;
    MessageList _lastMessages;
    QString _lastQuery;
    bool _followed = false;
    QStringList _matches;
    int _index = 0;
};

} // namespace vesk
