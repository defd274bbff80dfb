#pragma once

#include <QWidget>

class QLabel;

namespace vesk {

// The sign-in pages' footer: the maker's name and a small badge with the running version.
class SignInFooter : public QWidget
{
    Q_OBJECT

public:
    explicit SignInFooter(QWidget *parent = nullptr);

    QLabel *versionBadge() const { return _badge; }

private:
    QLabel *_badge;
};

} // namespace vesk
