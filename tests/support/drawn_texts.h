#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace vesk::testsupport {

// A run of text as a painter hands it to its paint engine: the characters of one run of one direction.
struct DrawnText
{
    QString text;
    bool rightToLeft = false;
};

// Every run of text `widget` and its visible children draw, painted as they would be on screen, but for
// the values of its fields (what a field holds is drawn alone).
QList<DrawnText> drawnTexts(QWidget *widget);

// The runs among `drawn` that a name's direction controls reach: a run holding a control that reorders
// text (an override, an embedding, a mark, a right-to-left or left-to-right isolate), or a run of letters
// none of which is written right to left, drawn from right to left. None when every name is held
// isolated (without its own controls, between the first-strong isolate and its end). Each with the
// runs drawn before and after it.
QStringList runsReordered(const QList<DrawnText> &drawn);

} // namespace vesk::testsupport
