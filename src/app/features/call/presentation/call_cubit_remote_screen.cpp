#include "call_cubit.h"
#include "features/chat/presentation/windows/remote_screen_window_manager.h"

namespace vesk {

void CallCubit::onRemoteScreenPort(std::optional<quint16> port)
{
    _remoteScreenPort = port;
    // A stream that ended leaves no viewer up, even one never shown.
    if (!port)
        _remoteScreenWindowManager->hide();
}

QCoro::Task<void> CallCubit::expandScreenView(QString userId, QString userName)
{
    if (_remoteScreenPort)
        _remoteScreenWindowManager->showForPort(*_remoteScreenPort, userId, userName);
    co_return;
}

} // namespace vesk
