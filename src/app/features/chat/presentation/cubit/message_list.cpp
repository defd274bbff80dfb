#include "message_list.h"

#include <algorithm>

namespace vesk {

std::shared_ptr<const MessageList::Block> MessageList::makeBlock(QList<MessageEntity> messages)
{
    auto block = std::make_shared<Block>();
    block->ids.reserve(messages.size());
    for (const MessageEntity &message : messages)
        block->ids.insert(message.id);
    block->messages = std::move(messages);
    return block;
}

MessageList::MessageList(QList<MessageEntity> messages)
{
    append(std::move(messages));
}

qsizetype MessageList::indexOf(const QString &id) const
{
    for (qsizetype b = 0; b < _blocks.size(); ++b) {
        const Block &block = *_blocks.at(b);
        if (!block.ids.contains(id))
            continue;
        for (qsizetype i = 0; i < block.messages.size(); ++i) {
            if (block.messages.at(i).id == id)
                return b * kBlock + i;
        }
    }
    return -1;
}

void MessageList::append(const MessageEntity &message)
{
    if (_blocks.isEmpty() || _blocks.constLast()->messages.size() == kBlock) {
        _blocks.append(makeBlock({message}));
    } else {
        auto block = std::make_shared<Block>(*_blocks.constLast());
        block->messages.append(message);
        block->ids.insert(message.id);
        _blocks.last() = std::move(block);
    }
    ++_size;
}

void MessageList::append(QList<MessageEntity> messages)
{
    const qsizetype count = messages.size();
    qsizetype next = 0;
    if (!_blocks.isEmpty() && _blocks.constLast()->messages.size() < kBlock && count > 0) {
        QList<MessageEntity> last = _blocks.constLast()->messages;
        for (; next < count && last.size() < kBlock; ++next)
            last.append(std::move(messages[next]));
        _blocks.last() = makeBlock(std::move(last));
    }
    if (next == 0 && count == kBlock && messages.isDetached()) {
        _blocks.append(makeBlock(std::move(messages)));
        _size += count;
        return;
    }
    _blocks.reserve(_blocks.size() + (count - next + kBlock - 1) / kBlock);
    for (; next < count; next += kBlock) {
        const qsizetype end = std::min(next + kBlock, count);
        QList<MessageEntity> block;
        block.reserve(end - next);
        for (qsizetype i = next; i < end; ++i)
            block.append(std::move(messages[i]));
        _blocks.append(makeBlock(std::move(block)));
    }
    _size += count;
}

void MessageList::replace(qsizetype index, const MessageEntity &message)
{
    QList<MessageEntity> messages = _blocks.at(index / kBlock)->messages;
    messages[index % kBlock] = message;
    _blocks[index / kBlock] = makeBlock(std::move(messages));
}

QList<MessageEntity> MessageList::toList() const
{
    QList<MessageEntity> messages;
    messages.reserve(_size);
    for (const auto &block : _blocks)
        messages.append(block->messages);
    return messages;
}

bool MessageList::operator==(const MessageList &other) const
{
    if (_size != other._size)
        return false;
    for (qsizetype b = 0; b < _blocks.size(); ++b) {
        const auto &mine = _blocks.at(b);
        const auto &theirs = other._blocks.at(b);
        if (mine != theirs && mine->messages != theirs->messages)
            return false;
    }
    return true;
}

} // namespace vesk
