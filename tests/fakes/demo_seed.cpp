/*
 * Builds the demo world on a FakeChatServer from a table of eight people. Small helpers turn those
 * people into JSON member, channel and message records. apply stores two portrait pictures,
 * registers every person, adds the channels, writes conversation history through the History
 * builder, and queues live messages and a contact request for Ana's sign-in. The file-scope
 * seedNames is set when apply starts and put back to plain when it ends; the helpers read it, so
 * every name built during that call gets the chosen style. DemoService also uses the public
 * helpers photoPath, avatarOf and named.
 */
#include "demo_seed.h"

#include "encoded_picture.h"
#include "fakes/fake_chat_server.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QStringList>

namespace vesk::fakes {

namespace {

// One demo person as three UTF-8 literals: the address, which every record built here uses as both
// user id and email; the display name before DemoSeed::named styles it; and the emoji avatar.
struct Person
{
    const char *email;
    const char *name;
    const char *avatar;
};

// The people with an account look as the client's member directory draws them (an emoji chosen by the
// address, "👤" for an address it has none for), so they look the same in lists and on what they send.
const Person ana {"ana@vesk.local", "Ana Ribeiro", "🦊"};
const Person bruno {"bruno@vesk.local", "Bruno Costa", "🐻"};
const Person diego {"diego@vesk.local", "Diego Martins", "🐼"};
const Person elisa {"elisa@vesk.local", "Elisa Prado", "🦉"};
const Person fabio {"fabio@vesk.local", "Fábio Nunes", "👤"};
const Person carla {"carla@vesk.local", "Carla Dias", "🐱"};
const Person marcos {"marcos@vesk.local", "Marcos Lima", "🎸"};
const Person lucas {"lucas@vesk.local", "Lucas Almeida", "🚲"};
// The people apply registers as known users and avatarOf searches; the order of the table matters
// to neither.
const Person people[] {ana, bruno, diego, elisa, fabio, carla, marcos, lucas};

// Reads a literal as UTF-8, which the accented names and emoji need.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The names the seed being applied gives people and channels.
DemoSeed::Names seedNames = DemoSeed::Names::plain;

// A person's display name styled by seedNames, so it differs from the literal only while apply
// runs with hostile names.
QString nameOf(const Person &person)
{
    return DemoSeed::named(seedNames, text(person.name));
}

// The chat server's record of one channel member: the address fills both user_id and email, status
// is accepted, and the role is whatever the caller passes ("admin" or "member" here).
QJsonObject member(const Person &person, const char *role)
{
    QJsonObject record {{QStringLiteral("user_id"), text(person.email)},
                        {QStringLiteral("email"), text(person.email)},
                        {QStringLiteral("user_name"), nameOf(person)},
                        {QStringLiteral("avatar"), text(person.avatar)},
                        {QStringLiteral("role"), text(role)},
                        {QStringLiteral("status"), QStringLiteral("accepted")}};
    // The colleagues with a photo on the account server show it in conversations too.
    const QString name = text(person.email).section(QLatin1Char('@'), 0, 0);
    if (name == QLatin1String("bruno") || name == QLatin1String("elisa"))
        record.insert(QStringLiteral("avatar_url"), DemoSeed::photoPath(name));
    return record;
}

// Every listed person becomes a member, and the one matching `creator` becomes admin; the name
// goes through DemoSeed::named, so hostile runs rename channels too. The creator defaults to Elisa
// and is written as creator_id even when not in `people`.
QJsonObject channel(const QString &id, const char *name, const char *type, const char *topic,
                    const QString &scope, const QList<Person> &people, bool isPrivate = false,
                    const Person &creator = elisa)
{
    QJsonArray members;
    for (const Person &person : people)
        members.append(member(person, person.email == creator.email ? "admin" : "member"));
    QJsonObject record {{QStringLiteral("id"), id},
                        {QStringLiteral("name"), DemoSeed::named(seedNames, text(name))},
                        {QStringLiteral("type"), text(type)},
                        {QStringLiteral("creator_id"), text(creator.email)},
                        {QStringLiteral("members"), members},
                        {QStringLiteral("is_private"), isPrivate},
                        {QStringLiteral("scope"), scope}};
    // A null topic leaves the key out rather than storing an empty string; the voice rooms, the
    // family group and engenharia pass none.
    if (topic)
        record.insert(QStringLiteral("topic"), text(topic));
    return record;
}

// Someone invited to a channel who has not answered yet.
QJsonObject pendingMember(const Person &person)
{
    // The same record as an accepted member with role member, and only the status changed to
    // pending.
    QJsonObject invited = member(person, "member");
    invited.insert(QStringLiteral("status"), QStringLiteral("pending"));
    return invited;
}

// Ana administers "engenharia" beside its creator, and Lucas has been invited and not yet answered.
QJsonObject engenharia(const QString &id, const QString &scope)
{
    QJsonObject record
        = channel(id, "engenharia", "text", nullptr, scope, {fabio, ana, bruno, diego}, false, fabio);
    // value() hands back a copy of the array, so it is edited and then written back under the same
    // key.
    QJsonArray members = record.value(QStringLiteral("members")).toArray();
    // Members come out in the order given, so index 1 is Ana; reordering the list above would make
    // someone else admin.
    members.replace(1, member(ana, "admin"));
    members.append(pendingMember(lucas));
    record.insert(QStringLiteral("members"), members);
    return record;
}

// Carla's reading group, to which she has invited Ana.
QJsonObject readingGroup(const QString &id)
{
    QJsonObject record
        = channel(id, "Clube do Livro", "text", "Um livro por mês",
                  QStringLiteral("personal:") + text(carla.email), {carla, marcos}, false, carla);
    QJsonArray members = record.value(QStringLiteral("members")).toArray();
    members.append(pendingMember(ana));
    record.insert(QStringLiteral("members"), members);
    return record;
}

// The message body shared by history entries and live messages; each message carries its sender's
// styled name and emoji itself, and kind is always text.
QJsonObject payload(const QString &id, const Person &from, const char *content, const QString &scope)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("sender_name"), nameOf(from)},
            {QStringLiteral("sender_avatar"), text(from.avatar)},
            {QStringLiteral("content"), text(content)},
            {QStringLiteral("kind"), QStringLiteral("text")},
            {QStringLiteral("workspace_scope"), scope}};
}

// Messages of a conversation, one minute apart and ending `minutesAgo` before now.
class History
{
public:
    // Only records which conversation and scope the lines go to; nothing reaches the server until
    // the object is destroyed.
    History(FakeChatServer &chat, QString channelId, QString scope, int minutesAgo)
        : _chat(chat)
        , _channelId(std::move(channelId))
        , _scope(std::move(scope))
        , _minutesAgo(minutesAgo)
    { }

    // Returns itself so lines chain on the temporary; the text pointer is kept, not copied, which
    // holds for the string literals apply passes.
    History &add(const Person &from, const char *content)
    {
        _lines.append({from, content});
        return *this;
    }

    // Writes every line at destruction, which for the temporaries in apply is the end of their
    // statement. Line i of n is stamped (minutesAgo + n − i) minutes before one shared now: with
    // 30 and four lines the stamps are 34, 33, 32 and 31 minutes ago, oldest first. Ids follow the
    // line order, "chan-geral-m1" to "chan-geral-m4".
    ~History()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (qsizetype i = 0; i < _lines.size(); ++i) {
            const qint64 at = now - qint64(_minutesAgo + _lines.size() - i) * 60'000;
            const QString id = _channelId + QStringLiteral("-m") + QString::number(i + 1);
            _chat.addHistory(
                _channelId,
                {{QStringLiteral("sender_id"), text(_lines[i].first.email)},
                 {QStringLiteral("timestamp"), at},
                 {QStringLiteral("payload"), payload(id, _lines[i].first, _lines[i].second, _scope)}});
        }
    }

private:
    FakeChatServer &_chat;
    QString _channelId;
    QString _scope;
    int _minutesAgo;
    // Each line's sender and text in the order added; that order decides both timestamp and id.
    QList<std::pair<Person, const char *>> _lines;
};

// Wraps a body as a pushed event of `type` from `sender`; channel_id is left out when empty, as
// for the contact request apply sends.
QJsonObject envelope(const char *type, const QJsonObject &body, const QString &channelId,
                     const Person &sender)
{
    QJsonObject wrapped {{QStringLiteral("type"), text(type)},
                         {QStringLiteral("payload"), body},
                         {QStringLiteral("sender_id"), text(sender.email)}};
    if (!channelId.isEmpty())
        wrapped.insert(QStringLiteral("channel_id"), channelId);
    return wrapped;
}

// A message that arrives right after Ana signs in: it is stored too, so opening the conversation shows
// it once.
void liveMessage(FakeChatServer &chat, const QString &channelId, const QString &id, const Person &from,
                 const char *content, const QString &scope)
{
    // One timestamp for both copies, and the stored and pushed payloads are the same object, so
    // they carry the same id.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject body = payload(id, from, content, scope);
    chat.addHistory(channelId,
                    {{QStringLiteral("sender_id"), text(from.email)},
                     {QStringLiteral("timestamp"), now},
                     {QStringLiteral("payload"), body}});
    QJsonObject live = envelope("chat_message", body, channelId, from);
    live.insert(QStringLiteral("timestamp"), now);
    // Queued for Ana's address only; nothing is pushed to anyone else who signs in.
    chat.addOnSignIn(text(ana.email), live);
}

} // namespace

QString DemoSeed::directMessageId(const QString &scope, const QString &a, const QString &b)
{
    QStringList ids {a.trimmed().toLower(), b.trimmed().toLower()};
    ids.sort();
    return QStringLiteral("dm_") + scope + QStringLiteral("::") + ids[0] + QStringLiteral("::") + ids[1];
}

// A linear search of the people table that ignores case; an address not in it gets an empty
// string, which DemoService passes on as that account's avatar.
QString DemoSeed::avatarOf(const QString &email)
{
    for (const Person &person : people) {
        if (email.compare(text(person.email), Qt::CaseInsensitive) == 0)
            return text(person.avatar);
    }
    return {};
}

QString DemoSeed::photoPath(const QString &person)
{
    return QStringLiteral("/uploads/avatar-") + person + QStringLiteral(".png");
}

// Drawn on a 96-unit canvas scaled by four: a head circle, and a body ellipse that runs past the
// bottom edge, in a lighter, less saturated tint of `hue` over the background.
QByteArray DemoSeed::portrait(int hue)
{
    // Large enough to stay sharp on a call card, as uploaded photos are.
    QImage image(384, 384, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv(hue, 120, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(hue, 60, 250));
    painter.drawEllipse(QRectF(30, 16, 36, 36));
    painter.drawEllipse(QRectF(14, 58, 68, 60));
    // Ends the painter before encoding, so the image is no longer being painted on when it is
    // saved.
    painter.end();
    return encodedPicture(image, "PNG");
}

// Hostile names get the two controls at the first space, or at the middle when there is no space
// or the space leads: "Elisa Prado" becomes "Elisa" + controls + " Prado", and "Ana" becomes "A" +
// controls + "na". Empty names come back unchanged, so Carla's empty company name stays empty.
QString DemoSeed::named(Names names, const QString &name)
{
    if (names == Names::plain || name.isEmpty())
        return name;
    const qsizetype space = name.indexOf(QLatin1Char(' '));
    const qsizetype at = space > 0 ? space : name.size() / 2;
    return name.left(at) + QStringLiteral("\u2069\u202E") + name.mid(at);
}

// Sets seedNames first because every helper below reads it, and puts it back to plain at the end
// so later calls of those helpers are unaffected.
void DemoSeed::apply(FakeChatServer &chat, Names names)
{
    seedNames = names;
    const QString company = QLatin1String(kCompanyId);
    const QString personalScope = QStringLiteral("personal:") + text(ana.email);
    // Stores the pictures under the file names photoPath points at, for the two colleagues that
    // member() and DemoService give photos.
    chat.files().store(QStringLiteral("avatar-bruno.png"), portrait(25));
    chat.files().store(QStringLiteral("avatar-elisa.png"), portrait(280));

    // Every person becomes a known user whose id and email are both the address, with the same
    // emoji the member records carry.
    for (const Person &person : people) {
        chat.addKnownUser({text(person.email), text(person.email), nameOf(person)});
        chat.setAvatarOf(text(person.email), text(person.avatar));
    }

    // Carla, Marcos and Lucas are left out: they belong to Ana's personal space or are only
    // invited.
    const QList<Person> everyone {ana, bruno, diego, elisa, fabio};
    chat.addChannel(
        channel(geralId(), "geral", "text", "Avisos e conversa de toda a empresa", company, everyone));
    chat.addChannel(engenharia(engenhariaId(), company));
    // Private, with only Ana and Elisa; Elisa, the default creator, is its admin.
    chat.addChannel(channel(diretoriaId(), "diretoria", "text", "Planejamento do trimestre", company,
                            {ana, elisa}, true));
    chat.addChannel(channel(voiceRoomId(), "Sala de Voz", "voice_huddle", nullptr, company, everyone));
    chat.addChannel(channel(dailyRoomId(), "Daily", "voice_huddle", nullptr, company, everyone, false, ana));
    chat.addChannel(channel(boardId(), "Roadmap", "board", "Prioridades do produto", company, everyone));
    chat.addChannel(channel(familyGroupId(), "Família Ribeiro", "text", nullptr, personalScope,
                            {ana, carla, marcos}, false, ana));
    chat.addChannel(readingGroup(invitedGroupId()));

    // Each History is a temporary, so its messages are written when its statement ends, before the
    // next conversation starts.
    History(chat, geralId(), company, 30)
        .add(elisa, "Bom dia, pessoal! A reunião geral de sexta foi para as 15h.")
        .add(bruno, "Anotado. Vou levar os números do suporte.")
        .add(diego, "Alguém sabe se a sala grande já está reservada?")
        .add(elisa, "Está sim, reservei ontem.");
    History(chat, engenhariaId(), company, 10)
        .add(fabio, "Subi a correção do login no ramo principal.")
        .add(ana, "Ótimo, vou revisar depois do almoço.");
    History(chat, diretoriaId(), company, 120).add(elisa, "Rascunho do orçamento anexado no board.");
    // The Ana–Bruno conversation exists only as history under the id directMessageId builds; no
    // channel record is added for it.
    History(chat, directMessageId(company, text(ana.email), text(bruno.email)), company, 5)
        .add(bruno, "Oi Ana, conseguiu ver a proposta?")
        .add(ana, "Vi sim! Só tenho duas dúvidas sobre os prazos.")
        .add(bruno, "Manda aqui que eu respondo.");
    History(chat, familyGroupId(), personalScope, 60)
        .add(carla, "Domingo tem almoço na casa da vó 🍝")
        .add(marcos, "Levo a sobremesa!");

    // Two unread engenharia messages and the first message of a conversation with Diego, each
    // stored now and also pushed when Ana signs in.
    liveMessage(chat, engenhariaId(), QStringLiteral("live-eng-1"), diego, "Build da noite passou ✅",
                company);
    liveMessage(chat, engenhariaId(), QStringLiteral("live-eng-2"), diego, "Podemos publicar amanhã?",
                company);
    liveMessage(chat, directMessageId(company, text(ana.email), text(diego.email)),
                QStringLiteral("live-dm-1"), diego, "Ana, tem um minuto para uma call rápida?", company);

    // Colleagues online without a connection of their own.
    chat.addAlwaysOnline(text(bruno.email));
    chat.addAlwaysOnline(text(diego.email));

    // Ana's personal contacts.
    chat.addContactOf(text(ana.email), text(carla.email), nameOf(carla), text(carla.avatar));
    chat.addContactOf(text(ana.email), text(marcos.email), nameOf(marcos), text(marcos.avatar));

    // The contact request from Lucas belongs to no channel, so the envelope leaves channel_id out.
    chat.addOnSignIn(text(ana.email),
                     envelope("contact_request",
                              {{QStringLiteral("sender_email"), text(lucas.email)},
                               {QStringLiteral("sender_name"), nameOf(lucas)},
                               {QStringLiteral("sender_avatar"), text(lucas.avatar)},
                               {QStringLiteral("target_identifier"), text(ana.email)}},
                              {}, lucas));
    seedNames = Names::plain;
}

} // namespace vesk::fakes
