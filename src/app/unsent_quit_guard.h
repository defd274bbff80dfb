#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace vesk {

// Stands between the main window's close (its close button, the tray's "Sair") and the end of the
// program while own messages wait for the server: they live only in this run, so quitting loses them.
// It asks first, saying how many; the window closes only once the user confirms.
class UnsentQuitGuard : public QObject
{
    Q_OBJECT

public:
    // `window` is the top-level window whose close ends the program; the question shows over `content`.
    UnsentQuitGuard(QWidget *window, QWidget *content, std::function<int()> unsentCount);

    // The question's text for `count` unsent messages.
    static QString questionText(int count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ask(int count);

    QPointer<QWidget> _window;
    QPointer<QWidget> _content;
    std::function<int()> _unsentCount;
    QPointer<QWidget> _question;
    bool _confirmed = false;
};

} // namespace vesk
