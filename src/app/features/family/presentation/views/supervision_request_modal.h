#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace vesk {

class AppScope;
class AuthCubit;

// The dependent's dialog for a supervision level its manager asked for: "Recusar" or "Aceitar". Only
// the buttons close it (neither the barrier nor Esc), and it closes before the answer is sent.
class SupervisionRequestModal : public QWidget
{
    Q_OBJECT

public:
    struct Request
    {
        QString requestId;
        int requestedLevel = 0;
    };

    SupervisionRequestModal(AuthCubit &auth, Request request, QWidget *parent = nullptr);

    // When signed in, asks for the pending requests and shows the first one over `over`'s window; a
    // failure, an empty list, a malformed request or a screen already gone shows nothing. Completes once
    // the dialog is shown.
    static QCoro::Task<> checkAndShow(AppScope &scope, QWidget *over);
    // A request from the server's map; none when its id is not a text or its level not an integer.
    static std::optional<Request> parse(const QJsonObject &entry);

    const Request &request() const { return _request; }
    QPushButton *rejectButton() const { return _reject; }
    QPushButton *acceptButton() const { return _accept; }

private:
    void answer(bool accept);

    AuthCubit &_auth;
    Request _request;
    QPushButton *_reject;
    QPushButton *_accept;
};

} // namespace vesk
