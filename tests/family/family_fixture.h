#pragma once

#include "core/cubit.h"
#include "core/preferences_store.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/data/family_repository_impl.h"

#include <QDateTime>
#include <QList>
#include <QTemporaryDir>
#include <memory>

// The real family stack over one preferences store, with a clock the test sets.
struct FamilyFixture
{
    // In memory, or a file store whose writes fail until heal() (its folder is blocked by a plain file).
    explicit FamilyFixture(bool failingWrites = false);

    void block();
    void heal();
    QString storedText(const QString &key) const { return prefs->value(key).toString(); }

    QTemporaryDir dir;
    QDateTime now;
    std::unique_ptr<vesk::PreferencesStore> prefs;
    vesk::FamilyLocalDataSource store;
    vesk::FamilyRepositoryImpl repository;
};

// What a family write that the store refused reports, after its action's own prefix.
inline const QString saveFailure
    = QStringLiteral("Não foi possível salvar os dados da família neste dispositivo.");

// 14 March 2026, 10:20:30.456 local time.
QDateTime fixtureTime();

// Every state a holder emits, in order.
template<typename State> struct StateRecorder
{
    explicit StateRecorder(vesk::Cubit<State> &cubit)
    {
        QObject::connect(&cubit, &vesk::CubitBase::changed, &cubit,
                         [this, &cubit] { states.append(cubit.state()); });
    }
    QList<State> states;
};
