#pragma once

#include "core/app_scope.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace vesk {

class Engine;
class PreferencesStore;

// The root of the main window: owns the preferences store and the scope of long-lived services and
// state holders, and sets up the frame (title, the dark theme, the pt_BR locale) with the home screen.
// It lives as long as the window's engine; tearing it down removes the screens first, then closes the
// holders newest first.
class CorvanekZorpApp : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kTitle = "Corvanek Vesk";

    CorvanekZorpApp(Engine &engine, std::unique_ptr<PreferencesStore> preferences);
    ~CorvanekZorpApp() override;

    AppScope &scope() { return _scope; }
    PreferencesStore &preferences() { return *_preferences; }
    QWidget *home() const { return _home; }

private:
    std::unique_ptr<PreferencesStore> _preferences;
    AppScope _scope;
    QPointer<QWidget> _home;
};

} // namespace vesk
