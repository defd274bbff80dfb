#pragma once

#include "core/services/in_memory_data_protector.h"
#include "corvanek_zorp_app.h"
#include "fakes/fake_account_server.h"
#include "fakes/fake_chat_server.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QWidget>
#include <memory>

namespace vesk {

class Engine;

// The main window as the entry point builds it (preferences, family store and repository, the root
// with its gate), talking to the account-server fake, its session file sealed in memory.
class SignInHarness
{
public:
    // Accounts every test may sign in with.
    static constexpr const char *kEmail = "ana@acme.com";
    static constexpr const char *kPassword = "segredo";

    SignInHarness();
    ~SignInHarness();

    // Preferences the client finds at start; set before start().
    void setPreference(const QString &key, const QJsonValue &value) { _preferences.insert(key, value); }
    // A session the server still accepts, written to the session file before start().
    void storeValidSession();
    // A session whose token the server does not know (it forgot it when it restarted).
    void storeForgottenSession();
    void start(int splashDurationMs = 20);
    // Takes the root and its engine apart as the harness's end does, leaving the window.
    void stop();

    CorvanekZorpApp &root() const { return *_root; }
    AppScope &scope() const { return _root->scope(); }
    ZorpAuthGate &gate() const { return *_root->gate(); }
    PageNavigator &navigator() const { return *_root->home(); }
    QWidget &window() { return _window; }
    // One request through the app's own HTTP client to the account fake and back: whatever the client
    // sent before has reached the fake, and what was queued before has run.
    bool roundTrip();
    // Every view the gate has shown, in order.
    const QList<ZorpAuthGate::View> &views() const { return _views; }

    fakes::FakeAccountServer account;
    fakes::FakeChatServer chat;
    bool listening = account.listen() && chat.listen();

    static std::shared_ptr<InMemoryDataProtector> protector();

private:
    void storeSession(const QString &token);

    QHash<QString, QJsonValue> _preferences;
    QWidget _window;
    Engine *_engine = nullptr;
    CorvanekZorpApp *_root = nullptr;
    QList<ZorpAuthGate::View> _views;
};

} // namespace vesk
