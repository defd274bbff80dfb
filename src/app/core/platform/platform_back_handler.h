#pragma once

#include <functional>

class QWidget;

namespace vesk {

// The system back gesture. The desktop has none: the handler hands back its child unchanged, whether
// active or not, and never calls the action.
class PlatformBackHandler
{
public:
    static QWidget *wrap([[maybe_unused]] bool active, [[maybe_unused]] const std::function<void()> &onBack,
                         QWidget *child)
    {
        return child;
    }
};

} // namespace vesk
