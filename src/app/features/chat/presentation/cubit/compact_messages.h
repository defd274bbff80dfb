#pragma once

#include "features/chat/domain/message_entity.h"
#include "message_list.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <memory>

namespace vesk {

// The older messages of a conversation that is not open, oldest first, each in a compact encoded form
// (compact_message_codec.h) that holds all it had, its timestamp kept as it is. Copies share their storage in
// blocks, as MessageList does, so a state that adds or changes one copies only its block.
class CompactMessages
{
public:
    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    MessageEntity at(qsizetype index) const;
    // Position of the message with that id, -1 when none.
    qsizetype indexOf(const QString &id) const;
    void append(const QList<MessageEntity> &messages);
    void append(const QList<const MessageEntity *> &messages);
    void replace(qsizetype index, const MessageEntity &message);
    // All of them in full form, in a list with room for `room` more.
    QList<MessageEntity> expanded(qsizetype room = 0) const;
    // All of them in full form, block by block, never in one long list.
    MessageList expandedList() const;
    // The heap bytes the messages take: their encodings, the blocks' indexes and the allocations'
    // bookkeeping.
    qsizetype bytes() const;

    // Every block but the last is full, so equal contents have blocks of equal content.
    bool operator==(const CompactMessages &other) const;

private:
    static constexpr qsizetype kBlock = 64;
    // Never changed once shared: a change makes a new block.
    struct Block
    {
        QByteArray data;
        // Where each message's encoding ends in `data`.
        QList<quint32> ends;
        // A short hash of each message's id, so a look-up decodes only the messages it may be.
        QList<quint32> idHashes;
        QList<QDateTime> timestamps;

        qsizetype count() const { return ends.size(); }
        MessageEntity at(qsizetype index, const MessageEntity &previous = {}) const;
        void append(const MessageEntity &message);
        void squeeze();
        bool operator==(const Block &other) const
        {
            return data == other.data && ends == other.ends && timestamps == other.timestamps;
        }
    };

    QList<std::shared_ptr<const Block>> _blocks;
    qsizetype _size = 0;
};

} // namespace vesk
