/*
 * Declares a client holding only a reference to the shared transport, so it must not outlive it;
 * each public call is one account-server operation returning an Outcome.
 */
#pragma once

#include "core/outcome.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vesk {

class AccountServerTransport;

// Pairing codes for dependents and the supervision levels over them. It keeps nothing between calls.
class SupervisionClient
{
public:
    explicit SupervisionClient(AccountServerTransport &transport);

    QCoro::Task<Outcome<QString>> createPairingCode(QString dependentName, QString dependentType);
    QCoro::Task<Outcome<Done>> releaseDependent(QString dependentUserId);
    QCoro::Task<Outcome<QJsonObject>> setSupervisionLevel(QString dependentUserId, int level);
    QCoro::Task<Outcome<Done>> respondSupervisionLevel(bool approve, QString requestId);
    QCoro::Task<Outcome<QList<QJsonObject>>> pendingSupervisionRequests();
    QCoro::Task<Outcome<QList<QJsonObject>>> myDependents();

private:
    // Shared by the two list queries: runs document without variables and reads the array named by
    // field.
    QCoro::Task<Outcome<QList<QJsonObject>>> listOperation(QString document, QString field, QString fallback);

    AccountServerTransport &_transport;
};

} // namespace vesk
