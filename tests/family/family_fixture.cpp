/*
 * Builds what the family tests share: a temporary directory, a preferences store (file-backed only
 * when writes must fail), and a repository whose clock returns the fixture's `now`. Placing a
 * plain file named "blocked" makes the store's path unwritable until heal removes it.
 */
#include "family_fixture.h"

#include <QDir>
#include <QFile>

using namespace vesk;

namespace {

std::unique_ptr<PreferencesStore> openStore(const QTemporaryDir &dir, bool fileBacked)
{
    if (!fileBacked)
        return PreferencesStore::inMemory();
    return PreferencesStore::open(dir.filePath(QStringLiteral("blocked/preferences.json")));
}

} // namespace

QDateTime fixtureTime()
{
    return QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30, 456));
}

FamilyFixture::FamilyFixture(bool failingWrites)
    : now(fixtureTime())
    , prefs(openStore(dir, failingWrites))
    , store(*prefs)
    , repository(store, [this] { return now; })
{
    if (failingWrites)
        block();
}

void FamilyFixture::block()
{
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    // A directory left there is removed first, so the file can take its name.
    QDir(blocked).removeRecursively();
    QFile blocker(blocked);
    blocker.open(QIODevice::WriteOnly);
}

void FamilyFixture::heal()
{
    QFile::remove(dir.filePath(QStringLiteral("blocked")));
}
