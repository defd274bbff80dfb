#pragma once

#include <QByteArray>
#include <QString>

namespace vesk::fakes {

class FakeChatServer;

// The demo data the local service starts with, seen by Ana (ana@vesk.local): her personal space with
// contacts and a family group, and the company "Vesk Demo" with colleagues (roles and photos), channels
// (one private; one administered by Ana with an invite pending), two voice rooms, a board, direct
// messages with history, people online without a connection, unread messages, a contact request and a
// group invite.
class DemoSeed
{
public:
    static constexpr const char *kCompanyId = "corp-vesk-demo";
    static constexpr const char *kAnaEmail = "ana@vesk.local";

    // Ids of the seeded conversations.
    static QString geralId() { return QStringLiteral("chan-geral"); }
    static QString engenhariaId() { return QStringLiteral("chan-engenharia"); }
    static QString diretoriaId() { return QStringLiteral("chan-diretoria"); }
    static QString voiceRoomId() { return QStringLiteral("voice-sala"); }
    static QString dailyRoomId() { return QStringLiteral("voice-daily"); }
    static QString boardId() { return QStringLiteral("board-roadmap"); }
    static QString familyGroupId() { return QStringLiteral("grp-familia"); }
    static QString invitedGroupId() { return QStringLiteral("grp-clube-livro"); }
    // The conversation of two people in a workspace scope, as the client names it.
    static QString directMessageId(const QString &scope, const QString &a, const QString &b);
    // The emoji a demo person shows as, the same the client's member directory gives the account; empty
    // for someone else.
    static QString avatarOf(const QString &email);
    // The photo served for a colleague ("bruno" → "/uploads/avatar-bruno.png").
    static QString photoPath(const QString &person);
    // A small PNG portrait in the person's colour.
    static QByteArray portrait(int hue);

    // Names as people give them, or each with the controls that end an isolate and reverse what follows
    // inside it ("Elisa\u2069\u202E Prado"): wherever such a name is drawn without being held apart,
    // what comes after it reads backwards.
    enum class Names { plain, hostile };
    static QString named(Names names, const QString &name);

    // Places the seed on the chat server; the colleagues' accounts are DemoService's (Data::demo).
    static void apply(FakeChatServer &chat, Names names = Names::plain);
};

} // namespace vesk::fakes
