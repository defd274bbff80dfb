#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vesk {

namespace tulvane {
class TulvaneModalLayer;
}

// The family screens' confirmation: a dark dialog with a title, a text, a button that only closes it
// and a red button that closes it, then runs `onConfirm`.
tulvane::TulvaneModalLayer *showFamilyConfirm(QWidget *over, const QString &title, const QString &text,
                                              const QString &stayText, const QString &confirmText,
                                              std::function<void()> onConfirm);

} // namespace vesk
