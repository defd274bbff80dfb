#pragma once

#include "core/services/in_memory_data_protector.h"
#include "corvanek_zorp_app.h"
#include "fakes/demo_seed.h"
#include "fakes/demo_service.h"
#include "features/chat/presentation/cubit/chat_state.h"
#include "zorp_auth_gate.h"

#include <QHash>
#include <QJsonValue>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>

namespace vesk {

class ChatCubit;
class Engine;

// The main window as the entry point builds it, signed in with a stored session against the local
// service with its demo data (fakes::DemoSeed): the gate shows the signed-in root screen and the chat
// connection is up. Screens of the signed-in window are tested through it.
class MainWindowHarness
{
public:
    // Demo accounts (password "vesk1234").
    static constexpr const char *kAna = "u-ana";
    static constexpr const char *kCarla = "u-carla";
    // An account made by a pairing code, Ana's dependent: no e-mail, and a face the directory does not name.
    static constexpr const char *kPairedDependent = "dep-1";

    // With `names` hostile, every person, company and channel of the local service has a name of
    // fakes::DemoSeed::Names::hostile.
    explicit MainWindowHarness(fakes::DemoSeed::Names names = fakes::DemoSeed::Names::plain);
    // A second window on the local service of `first`: two people side by side. The session file is one
    // per process, so start the windows one after the other; what a window reads from it after its start
    // (a download's token, a reconnection) is the last started window's.
    explicit MainWindowHarness(MainWindowHarness &first);
    ~MainWindowHarness();

    // Set before start(): the account server knows kPairedDependent.
    void addPairedDependent();
    // Preferences the client finds at start; set before start().
    void setPreference(const QString &key, const QJsonValue &value) { _preferences.insert(key, value); }
    // Set before start(): the user has not yet answered the question for a personal e-mail address, so
    // the main view asks it after its first frame. By default it was answered on an earlier start.
    void askPersonalEmail() { _askPersonalEmail = true; }
    // Set before start(): the preferences live in this file (whose writes a test can make fail) rather
    // than in memory.
    void usePreferencesFile(const QString &path) { _preferencesFile = path; }
    // Set before start(): one step of the SOS countdown.
    void setSosTickMs(int ms) { _sosTickMs = ms; }
    // Set before start(): the profile-completion form may come up after the first frame for a user
    // without a person record. By default it was turned down on an earlier start.
    void askProfileCompletion() { _askProfileCompletion = true; }
    // Signs in as the account `userId` through a stored session, shows the window at `size` and waits
    // for the chat server's channel list. False (with a test failure) when any step does not happen.
    bool start(const QString &userId = QLatin1String(kAna), QSize size = {1280, 720});

    fakes::DemoSeed::Names names() const { return _names; }
    CorvanekZorpApp &root() const { return *_root; }
    AppScope &scope() const { return _root->scope(); }
    ZorpAuthGate &gate() const { return *_root->gate(); }
    ChatCubit &chat() const;
    const ChatState &state() const;
    QWidget &window() { return _window; }
    // The main window's engine, once started: tests register the platform plug-ins they need on it.
    Engine &engine() const { return *_engine; }
    // The root screen the gate shows while signed in.
    QWidget *rootScreen() const { return gate().currentScreen(); }
    // Resizes the window and lets the layout follow.
    void resize(QSize size);

    // Waits (up to `timeoutMs`) until the chat state satisfies `predicate`.
    bool waitForState(const std::function<bool(const ChatState &)> &predicate, int timeoutMs = 5000) const;
    // Waits until the member list of the current workspace holds `count` or more people.
    bool waitForMembers(int count, int timeoutMs = 5000) const;
    // Waits until the history of the open conversation has arrived, so its messages show.
    bool waitForHistory(int timeoutMs = 5000) const;
    // Everything this window wrote to the chat server before now has reached it: the barrier before a
    // check that something was not sent.
    bool flush();
    // Waits until the window is at rest for a picture: the announcement banner dismissed and gone
    // (unless `keepBanner`), the conversation's cross-fade over, no composer button mid-swap, and every
    // shown message list past its spinner and done scrolling. False (with a warning) when it does not settle.
    bool waitAtRest(bool keepBanner = false);

private:
    std::unique_ptr<fakes::DemoService> _ownService;

public:
    fakes::DemoService &service;
    bool listening;

    static std::shared_ptr<InMemoryDataProtector> protector();

private:
    bool storeSession(const QString &userId);

    fakes::DemoSeed::Names _names = fakes::DemoSeed::Names::plain;
    QHash<QString, QJsonValue> _preferences;
    bool _askPersonalEmail = false;
    QString _preferencesFile;
    int _sosTickMs = 1000;
    bool _askProfileCompletion = false;
    QWidget _window;
    Engine *_engine = nullptr;
    CorvanekZorpApp *_root = nullptr;
    int _probes = 0;
};

} // namespace vesk
