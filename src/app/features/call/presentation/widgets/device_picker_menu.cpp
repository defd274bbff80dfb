#include "device_picker_menu.h"

#include "tulvane/tulvane_overlay.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <utility>

namespace vesk {

namespace {

constexpr int kPickerRowHeight = 48;
constexpr int kMaxLabelWidth = 320;
constexpr qreal kLabelPointSize = 12.5;

QPointer<QMenu> &currentMenu()
{
    static QPointer<QMenu> menu;
    return menu;
}

QString pickerMenuStyle()
{
    // The row height is the item's: padding around a 16 px icon and one line of text.
    return QStringLiteral("QMenu::item { padding: 0px 18px 0px 12px; height: %1px; }"
                          "QMenu::icon { padding-left: 10px; }")
        .arg(kPickerRowHeight);
}

// Resumes once the menu has closed and a triggered action (which Qt reports after the close) is known,
// or once the menu is gone with the window that held it.
class MenuChoiceAwaiter
{
public:
    explicit MenuChoiceAwaiter(QMenu *menu)
        : _menu(menu)
    { }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto outcome = _outcome;
        QObject::connect(_menu, &QMenu::triggered, _menu,
                         [outcome](QAction *action) { outcome->chosen = action->data().toInt(); });
        const auto resumeOnce = [outcome, handle] {
            if (std::exchange(outcome->resuming, true))
                return;
            QTimer::singleShot(0, [handle] { handle.resume(); });
        };
        QObject::connect(_menu, &QMenu::aboutToHide, resumeOnce);
        QObject::connect(_menu, &QObject::destroyed, resumeOnce);
    }
    std::optional<int> await_resume() { return _outcome->chosen; }

private:
    struct Outcome
    {
        std::optional<int> chosen;
        bool resuming = false;
    };
    QMenu *_menu;
    std::shared_ptr<Outcome> _outcome = std::make_shared<Outcome>();
};

QMenu *buildMenu(QWidget *anchor, const QList<DevicePickerEntry> &entries)
{
    auto *menu = new QMenu(anchor->window());
    menu->setObjectName(QStringLiteral("devicePickerMenu"));
    menu->setStyleSheet(pickerMenuStyle());
    menu->setMinimumWidth(anchor->width());
    QFont font = menu->font();
    font.setPointSizeF(kLabelPointSize);
    menu->setFont(font);
    const QFontMetrics metrics(font);
    QAction *selected = nullptr;
    for (int i = 0; i < entries.size(); ++i) {
        const DevicePickerEntry &entry = entries[i];
        // Labels come from the engine and from peers: "&" shows as itself, never as a shortcut.
        QString label = metrics.elidedText(entry.label, Qt::ElideRight, kMaxLabelWidth);
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = menu->addAction(entry.icon, label);
        action->setData(i);
        action->setToolTip(entry.label);
        if (entry.selected) {
            QFont bold = font;
            bold.setWeight(QFont::DemiBold);
            action->setFont(bold);
            selected = action;
        }
    }
    if (selected)
        menu->setActiveAction(selected);
    return menu;
}

} // namespace

QMenu *openDevicePickerMenu()
{
    return currentMenu();
}

QCoro::Task<std::optional<int>> showDevicePickerMenu(QWidget *anchor, QList<DevicePickerEntry> entries)
{
    if (!anchor || !anchor->isVisible() || anchor->width() <= 0 || anchor->height() <= 0 || entries.isEmpty())
        co_return std::nullopt;
    QMenu *menu = buildMenu(anchor, entries);
    currentMenu() = menu;
    tulvane::popupInsideWindow(menu, anchor->mapToGlobal(QPoint(0, anchor->height())), anchor);
    const QPointer<QMenu> guard(menu);
    const std::optional<int> chosen = co_await MenuChoiceAwaiter(menu);
    // The window that held the menu may have been closed meanwhile, taking the menu with it.
    if (guard)
        guard->deleteLater();
    co_return chosen;
}

} // namespace vesk
