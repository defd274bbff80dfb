/*
 * An event filter, parented to the button it watches, clicks that button on a plain Enter press
 * and consumes the event; each clickOnEnter call installs one such filter.
 */
#include "enter_clicks.h"

#include "tulvane/tulvane_enter_key.h"

#include <QAbstractButton>

namespace vesk {

namespace {

class EnterClicks : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!tulvane::isPlainEnterPress(event))
            return false;
        // The cast holds because the filter is installed only on the button passed to
        // clickOnEnter.
        static_cast<QAbstractButton *>(watched)->click();
        return true;
    }
};

} // namespace

void clickOnEnter(QAbstractButton *button)
{
    button->installEventFilter(new EnterClicks(button));
}

} // namespace vesk
