#pragma once

#include <QIcon>
#include <QPushButton>

namespace vesk::tulvane {

class TulvaneSpinner;

// A push button that, while busy, is disabled and shows a small progress circle in place of its label.
class TulvaneBusyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TulvaneBusyButton(const QString &text, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    TulvaneSpinner *spinner() const { return _spinner; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString _text;
    QIcon _icon;
    TulvaneSpinner *_spinner;
    bool _busy = false;
};

} // namespace vesk::tulvane
