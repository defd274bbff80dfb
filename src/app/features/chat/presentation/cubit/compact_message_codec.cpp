/*
 * Turns a message entity into bytes and back: a flag word says which booleans are on and which
 * optional fields follow, then the fields come in one fixed order. Writer appends base-128
 * varints, zigzag signed numbers, length-prefixed byte strings, texts and zone-tagged times to a
 * caller's QByteArray; Reader walks a raw pointer range the same way and cuts every length to the
 * bytes left. encode and decode must visit fields in exactly the same order and under the same
 * flags, or every later field is misread.
 */
#include "compact_message_codec.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <QtEndian>

namespace vesk::compact_message_codec {

namespace {

// Bit positions are part of the encoded form: renumbering one makes bytes already encoded decode
// wrongly.
enum Flag : quint32 {
    isMine = 1U << 0,
    isRead = 1U << 1,
    isTranscribing = 1U << 2,
    isDeletedForEveryone = 1U << 3,
    // A has* bit marks an optional field as present; present fields are written in the order
    // encode lists them, not in bit order.
    hasChannelId = 1U << 4,
    hasAudioDuration = 1U << 5,
    hasAttachmentUrl = 1U << 6,
    hasAttachmentName = 1U << 7,
    hasAttachmentSize = 1U << 8,
    hasAttachmentType = 1U << 9,
    hasAudioTranscript = 1U << 10,
    hasAudioSummary = 1U << 11,
    hasEditedAt = 1U << 12,
    hasMeetingMinutes = 1U << 13,
    hasReplyToId = 1U << 14,
    hasReplyToSender = 1U << 15,
    hasReplyToContent = 1U << 16,
    isReplyToDeleted = 1U << 17,
};

// A text's bytes starting with this byte, which UTF-8 never holds, are its UTF-16 units (little-endian)
// after it: a text with a lone surrogate, which UTF-8 cannot carry, keeps it so.
constexpr char kUtf16Mark = char(0xFF);

// How a time names its zone: the instant alone does not say how it was read.
enum class Zone : quint8 { invalid, local, utc, offset, named };

class Writer
{
public:
    explicit Writer(QByteArray &out)
        : _out(out)
    { }

    // Seven bits per byte, lowest first, high bit set on every byte but the last; 300 becomes 0xAC
    // 0x02, and any value under 128 takes one byte.
    void number(quint64 value)
    {
        while (value >= 0x80) {
            _out.append(char((value & 0x7F) | 0x80));
            value >>= 7;
        }
        _out.append(char(value));
    }
    // Zigzag: 0, -1, 1, -2 map to 0, 1, 2, 3, so small negatives stay short; -3 gives 5.
    void signedNumber(qint64 value) { number((quint64(value) << 1) ^ quint64(value >> 63)); }
    void bytes(const QByteArray &value)
    {
        number(quint64(value.size()));
        _out.append(value);
    }
    void text(const QString &value)
    {
        // Well-formed text goes as UTF-8 with no mark; the mark byte cannot start valid UTF-8, so
        // Reader tells the two forms apart by the first byte.
        if (value.isValidUtf16()) {
            bytes(value.toUtf8());
            return;
        }
        // One mark byte plus two bytes per unit: a 3-unit text takes 7 bytes, then bytes()
        // prefixes the length 7.
        QByteArray units(1 + value.size() * qsizetype(sizeof(char16_t)), kUtf16Mark);
        qToLittleEndian<char16_t>(value.utf16(), value.size(), units.data() + 1);
        bytes(units);
    }
    void time(const QDateTime &value)
    {
        // An invalid time is only its zone tag; no instant follows.
        if (!value.isValid()) {
            number(quint64(Zone::invalid));
            return;
        }
        // The tag and its extra data (offset in seconds, or the zone id bytes) go before the
        // instant, the order Reader::time reads them back.
        switch (value.timeSpec()) {
        case Qt::LocalTime:
            number(quint64(Zone::local));
            break;
        case Qt::UTC:
            number(quint64(Zone::utc));
            break;
        case Qt::OffsetFromUTC:
            number(quint64(Zone::offset));
            signedNumber(value.offsetFromUtc());
            break;
        case Qt::TimeZone:
            number(quint64(Zone::named));
            bytes(value.timeZone().id());
            break;
        }
        signedNumber(value.toMSecsSinceEpoch());
    }

private:
    QByteArray &_out;
};

class Reader
{
public:
    Reader(const char *data, qsizetype size)
        : _at(data)
        , _end(data + size)
    { }

    // Stops at the first byte without the high bit, at the end of the data, or after ten bytes'
    // worth of shift; a cut-off number yields the bits read so far rather than failing.
    quint64 number()
    {
        quint64 value = 0;
        for (int shift = 0; _at < _end && shift < 64; shift += 7) {
            const auto byte = quint8(*_at++);
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        return value;
    }
    qint64 signedNumber()
    {
        const quint64 value = number();
        // Undoes zigzag: 5 gives 2 ^ -1, which is -3.
        return qint64(value >> 1) ^ -qint64(value & 1);
    }
    QByteArray bytes()
    {
        // A length past the end is cut to the bytes left, so reading stops at _end and the value
        // comes out shorter.
        const auto size = qsizetype(std::min<quint64>(number(), quint64(_end - _at)));
        QByteArray value(_at, size);
        _at += size;
        return value;
    }
    QString text()
    {
        const auto size = qsizetype(std::min<quint64>(number(), quint64(_end - _at)));
        // A leading mark means UTF-16 units follow; with an odd byte count fromUtf16 drops the
        // last byte.
        QString value
            = size > 0 && *_at == kUtf16Mark ? fromUtf16(_at + 1, size - 1) : QString::fromUtf8(_at, size);
        _at += size;
        return value;
    }
    // `like` itself, sharing its storage, when the text is the same.
    QString text(const QString &like)
    {
        const auto size = qsizetype(std::min<quint64>(number(), quint64(_end - _at)));
        if (size > 0 && *_at == kUtf16Mark) {
            QString value = fromUtf16(_at + 1, size - 1);
            _at += size;
            return value == like ? like : value;
        }
        const QUtf8StringView bytes(_at, size);
        _at += size;
        if (QAnyStringView::equal(bytes, like))
            return like;
        return bytes.toString();
    }
    QDateTime time()
    {
        // A tag number outside the enum is not rejected: it reads no extra data and falls to the
        // default case as local time.
        const auto zone = Zone(number());
        QTimeZone named;
        int offset = 0;
        if (zone == Zone::invalid)
            return {};
        if (zone == Zone::offset)
            offset = int(signedNumber());
        if (zone == Zone::named)
            named = QTimeZone(bytes());
        // Read after the zone's own data, matching Writer::time.
        const qint64 msecs = signedNumber();
        switch (zone) {
        case Zone::utc:
            return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        case Zone::offset:
            return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
        case Zone::named:
            return QDateTime::fromMSecsSinceEpoch(msecs, named);
        default:
            return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        }
    }

private:
    static QString fromUtf16(const char *units, qsizetype size)
    {
        // size / 2 units, read little-endian whatever the host's byte order.
        QString value(size / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
        qFromLittleEndian<char16_t>(units, value.size(), value.data());
        return value;
    }

    const char *_at;
    const char *_end;
};

// Content, id, sender and type have no flag and are always written; every other field is written
// only when its bit is set.
quint32 flagsOf(const MessageEntity &m)
{
    quint32 flags = 0;
    const auto set = [&flags](bool on, Flag flag) {
        if (on)
            flags |= flag;
    };
    set(m.isMine, isMine);
    set(m.isRead, isRead);
    set(m.isTranscribing, isTranscribing);
    set(m.isDeletedForEveryone, isDeletedForEveryone);
    set(m.channelId.has_value(), hasChannelId);
    set(m.audioDuration.has_value(), hasAudioDuration);
    set(m.attachmentUrl.has_value(), hasAttachmentUrl);
    set(m.attachmentName.has_value(), hasAttachmentName);
    set(m.attachmentSize.has_value(), hasAttachmentSize);
    set(m.attachmentType.has_value(), hasAttachmentType);
    set(m.audioTranscript.has_value(), hasAudioTranscript);
    set(m.audioSummary.has_value(), hasAudioSummary);
    set(m.editedAt.has_value(), hasEditedAt);
    set(m.meetingMinutes.has_value(), hasMeetingMinutes);
    set(m.replyToId.has_value(), hasReplyToId);
    set(m.replyToSender.has_value(), hasReplyToSender);
    set(m.replyToContent.has_value(), hasReplyToContent);
    set(m.isReplyToDeleted, isReplyToDeleted);
    return flags;
}

void optionalText(Writer &writer, const std::optional<QString> &value)
{
    // Writes nothing for an absent value; the flag word alone records it.
    if (value)
        writer.text(*value);
}

std::optional<QString> optionalText(Reader &reader, quint32 flags, Flag flag)
{
    // Reads a text only when its flag is set, keeping the reader aligned with what encode wrote.
    if (!(flags & flag))
        return std::nullopt;
    return reader.text();
}

} // namespace

// Appends after whatever `out` already holds, so many messages can share one array; the timestamp
// is not written.
void encode(const MessageEntity &m, QByteArray &out)
{
    Writer writer(out);
    const quint32 flags = flagsOf(m);
    // Flags go first because decode needs them to know which fields follow.
    writer.number(flags);
    writer.text(m.id);
    optionalText(writer, m.channelId);
    writer.text(m.senderName);
    writer.text(m.senderAvatar);
    writer.text(m.content);
    writer.number(quint64(m.type));
    // The count, then for each reaction its emoji text and its zigzag count.
    writer.number(quint64(m.reactions.size()));
    for (const auto &[emoji, count] : m.reactions) {
        writer.text(emoji);
        writer.signedNumber(count);
    }
    if (m.audioDuration)
        writer.signedNumber(m.audioDuration->count());
    optionalText(writer, m.attachmentUrl);
    optionalText(writer, m.attachmentName);
    if (m.attachmentSize)
        writer.signedNumber(*m.attachmentSize);
    optionalText(writer, m.attachmentType);
    optionalText(writer, m.audioTranscript);
    optionalText(writer, m.audioSummary);
    if (m.editedAt)
        writer.time(*m.editedAt);
    if (m.meetingMinutes)
        writer.bytes(QJsonDocument(*m.meetingMinutes).toJson(QJsonDocument::Compact));
    optionalText(writer, m.replyToId);
    optionalText(writer, m.replyToSender);
    optionalText(writer, m.replyToContent);
}

MessageEntity decode(const char *data, qsizetype size, const MessageEntity &previous)
{
    Reader reader(data, size);
    // Starts from a default entity, so the timestamp and every field whose flag is off keep their
    // defaults.
    MessageEntity m;
    const auto flags = quint32(reader.number());
    m.isMine = flags & isMine;
    m.isRead = flags & isRead;
    m.isTranscribing = flags & isTranscribing;
    m.isDeletedForEveryone = flags & isDeletedForEveryone;
    m.isReplyToDeleted = flags & isReplyToDeleted;
    m.id = reader.text();
    // Channel and sender are compared with the previous message's and share its storage when
    // equal; id and content are always built fresh.
    if (flags & hasChannelId)
        m.channelId = reader.text(previous.channelId.value_or(QString()));
    m.senderName = reader.text(previous.senderName);
    m.senderAvatar = reader.text(previous.senderAvatar);
    m.content = reader.text();
    m.type = MessageType(reader.number());
    // Once the data is used up every further number reads zero and every text empty, so a count
    // larger than the entries left still ends.
    const auto reactions = qsizetype(reader.number());
    for (qsizetype i = 0; i < reactions; ++i) {
        QString emoji = reader.text();
        m.reactions.append({std::move(emoji), int(reader.signedNumber())});
    }
    if (flags & hasAudioDuration)
        m.audioDuration = std::chrono::seconds(reader.signedNumber());
    m.attachmentUrl = optionalText(reader, flags, hasAttachmentUrl);
    m.attachmentName = optionalText(reader, flags, hasAttachmentName);
    if (flags & hasAttachmentSize)
        m.attachmentSize = reader.signedNumber();
    m.attachmentType = optionalText(reader, flags, hasAttachmentType);
    m.audioTranscript = optionalText(reader, flags, hasAudioTranscript);
    m.audioSummary = optionalText(reader, flags, hasAudioSummary);
    if (flags & hasEditedAt)
        m.editedAt = reader.time();
    if (flags & hasMeetingMinutes)
        m.meetingMinutes = QJsonDocument::fromJson(reader.bytes()).object();
    m.replyToId = optionalText(reader, flags, hasReplyToId);
    m.replyToSender = optionalText(reader, flags, hasReplyToSender);
    m.replyToContent = optionalText(reader, flags, hasReplyToContent);
    return m;
}

} // namespace vesk::compact_message_codec
