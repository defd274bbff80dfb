#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <memory>

class QWidget;

namespace vesk {
class Engine;
class MethodChannel;
struct MethodCall;
struct MethodResult;
} // namespace vesk

namespace vesk::host {

// Prepares every secondary window: registers the plug-ins on its engine, titles, sizes and centres
// it by kind, and serves the channel on which its app code announces its kind and preferred size.
class SubWindowSizing : public QObject
{
    Q_OBJECT

public:
    static inline const QString kChannelName = QStringLiteral("corvanek_zorp/sub_window_sizing");
    static inline const QString kDefaultTitle = QStringLiteral("Tela compartilhada - Vesk");
    static constexpr QSize kDefaultSize {960, 600};
    static constexpr QSize kCallControlSize {420, 260};

    static SubWindowSizing &instance();
    ~SubWindowSizing() override;

    // The multi-window plug-in's window-created callback.
    void onSubWindowCreated(Engine &engine);
    void attachSizingChannel(Engine &engine);
    MethodResult handleSizingCall(QWidget *window, const MethodCall &call);
    void applyWindowKind(QWidget *window);

private:
    SubWindowSizing() = default;
    void forget(QObject *window);

    QHash<QWidget *, QString> _kinds;
    QHash<QWidget *, QSize> _announcedSizes;
    QSet<QWidget *> _centred;
    QHash<QWidget *, std::shared_ptr<MethodChannel>> _channels;
};

} // namespace vesk::host
