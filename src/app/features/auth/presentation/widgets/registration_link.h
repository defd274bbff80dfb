#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;

namespace vesk {

// "Ainda não tem conta? " and a link that opens the web application's registration page in the
// browser.
class RegistrationLink : public QWidget
{
    Q_OBJECT

public:
    RegistrationLink(const QUrl &chatServer, const QString &linkText, QWidget *parent = nullptr);

    // The chat server's base address followed by "/#register".
    static QUrl registrationUrl(const QUrl &chatServer);

    QPushButton *link() const { return _link; }

private:
    QPushButton *_link;
};

} // namespace vesk
