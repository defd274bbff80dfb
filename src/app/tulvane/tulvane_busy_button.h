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
    // While busy, show this label with the progress circle where the icon was, instead of the circle
    // alone.
    void setBusyText(const QString &text) { _busyText = text; }
    bool isBusy() const { return _busy; }
    TulvaneSpinner *spinner() const { return _spinner; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();

    QString _busyText;
    QString _text;
    QIcon _icon;
    QSize _iconSize;
    TulvaneSpinner *_spinner;
    bool _busy = false;
};

} // namespace vesk::tulvane
