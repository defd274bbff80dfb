// The screen-share side of CallCubit: the engine's displays and windows, the chosen target, and
// sharing on and off.
#include "call_cubit.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "features/call/domain/call_repository.h"

#include <QPointer>

namespace vesk {

// Both lists come straight from the repository, failures included.
QCoro::Task<Outcome<QList<DisplayInfo>>> CallCubit::listDisplays()
{
    return _repository.listDisplays();
}

QCoro::Task<Outcome<QList<WindowInfo>>> CallCubit::listWindows()
{
    return _repository.listWindows();
}

// A display and a window exclude each other. Only the display choice is stored in preferences; a
// window choice lasts for this run only.
void CallCubit::switchDisplay(const DisplayInfo &display)
{
    _selectedDisplay = display;
    _selectedWindow.reset();
    _preferences.setValue(QStringLiteral("preferred_display_id"), display.id);
}

void CallCubit::switchWindow(const WindowInfo &window)
{
    _selectedWindow = window;
    _selectedDisplay.reset();
}

// Fails when listing fails or returns nothing. Otherwise it picks the first display flagged
// primary, else the first listed. For example, [5, 7 primary] gives 7, and [5, 7] gives 5.
QCoro::Task<Outcome<qint64>> CallCubit::primaryDisplayId()
{
    const auto displays = co_await _repository.listDisplays();
    if (!displays.ok())
        co_return Outcome<qint64>::failure(displays.error());
    if (displays.value().isEmpty())
        co_return Outcome<qint64>::failure(QStringLiteral("the engine lists no display"));
    for (const DisplayInfo &display : displays.value()) {
        if (display.isPrimary)
            co_return Outcome<qint64>::success(display.id);
    }
    co_return Outcome<qint64>::success(displays.value().first().id);
}

QCoro::Task<void> CallCubit::toggleScreenShare()
{
    QPointer<CallCubit> self(this);
    const bool sharing = state().session.isScreenSharing;
    // A placeholder; every branch overwrites it.
    Outcome<Done> result = Outcome<Done>::success({});
    if (sharing) {
        result = co_await _repository.stopScreenShare();
    } else if (_selectedWindow) {
        result = co_await _repository.startScreenShare(_selectedWindow->id, QStringLiteral("window"));
    } else if (_selectedDisplay) {
        result = co_await _repository.startScreenShare(_selectedDisplay->id, QStringLiteral("display"));
    } else {
        // With nothing chosen the primary display is shared; id 0 need not name any display.
        const Outcome<qint64> primary = co_await primaryDisplayId();
        // Checked here as well, because the second await follows at once.
        if (!self)
            co_return;
        if (primary.ok())
            result = co_await _repository.startScreenShare(primary.value(), QStringLiteral("display"));
        else
            result = Outcome<Done>::failure(primary.error());
    }
    if (!self)
        co_return;
    // On failure the sharing flag keeps its old value, and only the error is shown.
    if (!result.ok()) {
        updateSession([&result](CallSessionEntity &s) {
            s.errorMessage = QStringLiteral("Erro ao alternar compartilhamento de tela: ") + result.error();
        });
        co_return;
    }
    // Flipped from the value read before any await, so the state reports what this toggle asked
    // for.
    updateSession([sharing](CallSessionEntity &s) { s.isScreenSharing = !sharing; });
}

} // namespace vesk
