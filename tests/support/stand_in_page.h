#pragma once

#include <QWidget>

class QPushButton;

namespace vesk::testing {

// A busy page in the client's colours standing in for the main view: a sidebar, a few messages and a
// button that counts its clicks.
class StandInPage : public QWidget
{
public:
    explicit StandInPage(QWidget *parent = nullptr);

    QPushButton *button() const { return _button; }
    int clicks() const { return _clicks; }

private:
    QPushButton *_button;
    int _clicks = 0;
};

} // namespace vesk::testing
