#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace vesk::fakes {

// How two fake engines carry media to each other. Each listens on a loopback port that the session
// descriptions it makes name; given the peer's description, it connects to the port named there and
// sends over that connection, one JSON line per change, its name and the streams it sends ("screen",
// "camera", with their frame rate and caption). What a peer sends arrives as peerStream; a peer that
// goes away ends its streams.
class FakePeerLink : public QObject
{
    Q_OBJECT

public:
    struct Stream
    {
        bool active = false;
        int fps = 15;
        QString caption;
    };

    explicit FakePeerLink(QString name, QObject *parent = nullptr);
    ~FakePeerLink() override;

    bool listen();
    quint16 port() const;
    // The loopback port a session description names (its connection address and first media port).
    static std::optional<quint16> portIn(const QString &sdp);
    // Connects to the port the peer's description names, in place of any earlier peer.
    void connectToPeer(const QString &sdp);
    void setSending(const QString &stream, const Stream &state);
    // The call ends: both directions are dropped and the peer's streams end.
    void hangUp();

Q_SIGNALS:
    // The connection to the peer is up.
    void linked();
    void peerStream(const QString &stream, const QString &peerName, const FakePeerLink::Stream &state);

private:
    struct Inbound
    {
        QByteArray buffer;
        QString peerName;
        QHash<QString, Stream> streams;
    };

    void sendLine(const QJsonObject &line);
    void sendState(const QString &stream);
    void onInbound();
    void readInbound(QTcpSocket *socket);
    void endInbound(QTcpSocket *socket);

    QString _name;
    QTcpServer *_server;
    QPointer<QTcpSocket> _outbound;
    QHash<QString, Stream> _sending;
    QHash<QTcpSocket *, Inbound> _inbound;
};

} // namespace vesk::fakes
