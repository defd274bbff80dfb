#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QSessionManager;
class QWidget;

namespace vesk {

// Stands between the main window's close (its close button, the tray's "Sair") and the end of the
// program while own messages wait for the server: they live only in this run, so quitting loses them.
// It asks first, saying how many; the window closes only once the user confirms. The desktop session's
// end asks the same question, and is cancelled when the user stays.
class UnsentQuitGuard : public QObject
{
    Q_OBJECT

public:
    // `window` is the top-level window whose close ends the program; the question shows over `content`.
    UnsentQuitGuard(QWidget *window, QWidget *content, std::function<int()> unsentCount);

    // The question's text for `count` unsent messages.
    static QString questionText(int count);

    // Asks and waits for the answer while messages are unsent: true when the program may end (nothing
    // unsent, or the user chose to quit), false when the user stays.
    bool confirmEnd();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onCommitDataRequest(QSessionManager &manager);
    // Shows the question; `closeWindow` closes the window once the user confirms.
    void ask(int count, bool closeWindow);

    QPointer<QWidget> _window;
    QPointer<QWidget> _content;
    std::function<int()> _unsentCount;
    QPointer<QWidget> _question;
    bool _confirmed = false;
};

} // namespace vesk
