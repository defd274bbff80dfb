#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vesk {

class ChatCubit;

// Shows a refused edit, deletion or recording as a red notice at the bottom of the window: once per
// rise of the failure counter, compared with the previous state it saw (a reset lowers the counter and
// shows nothing).
class MessageActionErrorListener : public QObject
{
    Q_OBJECT
public:
    // `window`: any widget of the window the notices go to.
    MessageActionErrorListener(ChatCubit &cubit, QWidget *window, QObject *parent = nullptr);

private:
    void follow();

    ChatCubit &_cubit;
    QPointer<QWidget> _window;
    int _lastCount;
};

} // namespace vesk
