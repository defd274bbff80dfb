#pragma once

#include <QToolButton>

namespace vesk {

class AppScope;

// The button that opens the family hub as a page over the main view: the family emoji in a rounded
// square (the rail says "Família", the narrow hub "Vesk Família").
class FamilyHubButton : public QToolButton
{
    Q_OBJECT

public:
    FamilyHubButton(AppScope &scope, const QString &tooltip, int side = 44, QWidget *parent = nullptr);

    // Pushes the hub on the page stack that holds `from`.
    static void openHub(AppScope &scope, QWidget *from);
};

} // namespace vesk
