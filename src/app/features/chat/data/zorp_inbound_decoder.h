#pragma once

#include "features/chat/domain/chat_identity.h"
#include "inbound_event.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace vesk {

// Turns the server's envelopes into typed events. Pure: no socket, no signals, no log, so the same code
// runs in the client, the fuzz target and the ingest benchmark.
class ZorpInboundDecoder
{
public:
    struct Result
    {
        std::optional<InboundEvent> event;
        // A line that cannot be decoded; the caller logs it and goes on with the next line.
        QString error;
        // A well-formed envelope refused on purpose (a contact request naming a sender it did not come from,
        // a server-only type relayed from a peer).
        QString dropped;
    };

    // One envelope per line; lines are trimmed and blank ones skipped. The views point into the frame.
    static QList<QByteArrayView> splitFrame(QByteArrayView frame);
    static Result decodeLine(QByteArrayView line, const ChatIdentity &identity);
    // The envelope type a kind of call message came under.
    static QString typeName(SignalingKind kind);
    static QString typeName(CallControlKind kind);
};

} // namespace vesk
