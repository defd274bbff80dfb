#pragma once

#include <QColor>
#include <QIcon>

namespace vesk {

// Line icons of the top bar, drawn in the colour asked (emoji cannot take a colour).
enum class TopBarIcon { Back, Search, More };

QIcon topBarIcon(TopBarIcon icon, const QColor &colour);

} // namespace vesk
