/*
 * Stores messages in blocks of up to kBlock encodings, each block holding the encoded bytes with
 * the end offset of each encoding, a hash of each id and each timestamp kept apart. Blocks sit
 * behind shared pointers and are never changed once placed: append copies a last block that has
 * room, fills the copy and swaps it in, and replace rebuilds its block, so copies of the container
 * keep sharing every untouched block. Reading decodes one message at a time, given the message
 * before it so equal channel and sender texts share storage.
 */
#include "compact_messages.h"

#include "compact_message_codec.h"

#include <QHash>
#include <algorithm>

namespace vesk {

namespace {

// Equal ids always give equal hashes, so a differing hash rules a message out without decoding it.
quint32 idHash(const QString &id)
{
    return quint32(qHash(id));
}

// What one allocation costs beyond the bytes asked: the allocator's header and Qt's array header.
constexpr qsizetype kAllocationOverhead = 16 + 16;

} // namespace

MessageEntity CompactMessages::Block::at(qsizetype index, const MessageEntity &previous) const
{
    // Encoding i runs from end i-1, or 0 for the first, up to end i; ends 10, 25 put message 1 in
    // bytes 10 to 24.
    const quint32 start = index == 0 ? 0 : ends.at(index - 1);
    MessageEntity message = compact_message_codec::decode(data.constData() + start,
                                                          qsizetype(ends.at(index) - start), previous);
    // Restored from its own list, since the codec leaves the timestamp out.
    message.timestamp = timestamps.at(index);
    return message;
}

void CompactMessages::Block::append(const MessageEntity &message)
{
    compact_message_codec::encode(message, data);
    // Each offset is the data size right after that message's encoding, stored in 32 bits.
    ends.append(quint32(data.size()));
    idHashes.append(idHash(message.id));
    timestamps.append(message.timestamp);
}

void CompactMessages::Block::squeeze()
{
    // Drops spare capacity once a block is filled, which bytes() counts.
    data.squeeze();
    ends.squeeze();
    idHashes.squeeze();
    timestamps.squeeze();
}

MessageEntity CompactMessages::at(qsizetype index) const
{
    // Block and position within it: index 130 with 64 per block is message 2 of block 2. Decoded
    // with no previous message, so it shares no storage.
    return _blocks.at(index / kBlock)->at(index % kBlock);
}

qsizetype CompactMessages::indexOf(const QString &id) const
{
    const quint32 hash = idHash(id);
    for (qsizetype b = 0; b < _blocks.size(); ++b) {
        const Block &block = *_blocks.at(b);
        for (qsizetype i = 0; i < block.count(); ++i) {
            // Decodes fully only on a hash match, and the decoded id settles a collision; the
            // first match wins.
            if (block.idHashes.at(i) == hash && block.at(i).id == id)
                return b * kBlock + i;
        }
    }
    return -1;
}

void CompactMessages::append(const QList<MessageEntity> &messages)
{
    // Pointers let the second overload encode straight from the caller's list without copying
    // messages.
    QList<const MessageEntity *> each;
    each.reserve(messages.size());
    for (const MessageEntity &message : messages)
        each.append(&message);
    append(each);
}

void CompactMessages::append(const QList<const MessageEntity *> &messages)
{
    qsizetype next = 0;
    while (next < messages.size()) {
        std::shared_ptr<Block> block;
        // A last block with room is copied, not changed, since other copies may share it; the copy
        // is filled and put back in its place.
        if (!_blocks.isEmpty() && _blocks.constLast()->count() < kBlock) {
            block = std::make_shared<Block>(*_blocks.constLast());
            _blocks.removeLast();
        } else {
            block = std::make_shared<Block>();
        }
        for (; next < messages.size() && block->count() < kBlock; ++next)
            block->append(*messages.at(next));
        block->squeeze();
        _blocks.append(std::move(block));
    }
    // Every stored block holds at least one message, since one is made only when messages remain.
    _size += messages.size();
}

void CompactMessages::replace(qsizetype index, const MessageEntity &message)
{
    // index must be in range; every message of the block is decoded and re-encoded into a new
    // block, with the one at index swapped for the new message.
    const Block &old = *_blocks.at(index / kBlock);
    auto block = std::make_shared<Block>();
    for (qsizetype i = 0; i < old.count(); ++i)
        block->append(i == index % kBlock ? message : old.at(i));
    block->squeeze();
    _blocks[index / kBlock] = std::move(block);
}

QList<MessageEntity> CompactMessages::expanded(qsizetype room) const
{
    QList<MessageEntity> messages;
    messages.reserve(_size + room);
    for (const auto &block : _blocks) {
        for (qsizetype i = 0; i < block->count(); ++i) {
            // Each message after the first is decoded against the one before it, across block
            // borders too.
            if (messages.isEmpty())
                messages.append(block->at(i));
            else
                messages.append(block->at(i, messages.constLast()));
        }
    }
    return messages;
}

MessageList CompactMessages::expandedList() const
{
    MessageList list;
    // Each message shares the texts it has in common with the one before it, across blocks too.
    MessageEntity previous;
    for (const auto &block : _blocks) {
        QList<MessageEntity> messages;
        messages.reserve(block->count());
        for (qsizetype i = 0; i < block->count(); ++i)
            messages.append(block->at(i, messages.isEmpty() ? previous : messages.constLast()));
        // A block is never empty, so constLast always names a message to carry into the next
        // block.
        previous = messages.constLast();
        list.append(std::move(messages));
    }
    return list;
}

qsizetype CompactMessages::bytes() const
{
    // An estimate: the pointer array, then per block the block with its shared count and the
    // capacity of each buffer, every allocation charged kAllocationOverhead.
    qsizetype total
        = _blocks.capacity() * qsizetype(sizeof(std::shared_ptr<const Block>)) + kAllocationOverhead;
    for (const auto &block : _blocks) {
        // The block and its shared pointer's count live in one allocation.
        total += qsizetype(sizeof(Block)) + 16 + kAllocationOverhead;
        total += block->data.capacity() + kAllocationOverhead;
        total += (block->ends.capacity() + block->idHashes.capacity()) * qsizetype(sizeof(quint32))
            + block->timestamps.capacity() * qsizetype(sizeof(QDateTime)) + 3 * kAllocationOverhead;
    }
    return total;
}

bool CompactMessages::operator==(const CompactMessages &other) const
{
    // Blocks compare by pointer first, so shared blocks cost no byte comparison; otherwise by
    // content, which leaves out idHashes since they follow from the encoded ids.
    return _size == other._size
        && std::equal(
               _blocks.cbegin(), _blocks.cend(), other._blocks.cbegin(),
               [](const auto &mine, const auto &theirs) { return mine == theirs || *mine == *theirs; });
}

} // namespace vesk
