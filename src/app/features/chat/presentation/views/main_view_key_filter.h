#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace vesk {

class ChatCubit;

// The main view's keys, seen before the focused field: Ctrl+F or Meta+F opens the conversation search
// from anywhere in the window; Escape closes it when no dialog, sheet or menu is open (those take their
// own Escape). Key repeats and releases pass through. Lives as long as the view it watches for.
class MainViewKeyFilter : public QObject
{
    Q_OBJECT

public:
    MainViewKeyFilter(QWidget *view, ChatCubit &chat);
    ~MainViewKeyFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool somethingOpenAbove() const;

    QPointer<QWidget> _view;
    QPointer<ChatCubit> _chat;
};

} // namespace vesk
