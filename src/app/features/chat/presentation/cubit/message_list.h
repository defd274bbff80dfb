#pragma once

#include "features/chat/domain/message_entity.h"

#include <QList>
#include <QSet>
#include <iterator>
#include <memory>

namespace vesk {

// The messages of one channel, oldest first, as a value. Copies share their storage; a change copies
// only the block of messages it touches and the short list of blocks, so a state can add a message to
// a channel of thousands without copying them all.
class MessageList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MessageEntity;
        using difference_type = qsizetype;
        using pointer = const MessageEntity *;
        using reference = const MessageEntity &;

        const_iterator() = default;
        reference operator*() const { return _list->at(_index); }
        pointer operator->() const { return &_list->at(_index); }
        const_iterator &operator++()
        {
            ++_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator previous = *this;
            ++_index;
            return previous;
        }
        bool operator==(const const_iterator &other) const { return _index == other._index; }

    private:
        friend class MessageList;
        const_iterator(const MessageList *list, qsizetype index)
            : _list(list)
            , _index(index)
        { }
        const MessageList *_list = nullptr;
        qsizetype _index = 0;
    };

    MessageList() = default;
    // Takes the messages over when `messages` holds them alone, copies them otherwise.
    explicit MessageList(QList<MessageEntity> messages);

    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    const MessageEntity &at(qsizetype index) const
    {
        return _blocks.at(index / kBlock)->messages.at(index % kBlock);
    }
    const MessageEntity &first() const { return at(0); }
    const MessageEntity &last() const { return at(_size - 1); }

    // Position of the first message with that id, -1 when none; looks only into blocks that hold it.
    qsizetype indexOf(const QString &id) const;
    void append(const MessageEntity &message);
    // Appends them all, taking them over when `messages` holds them alone; a list that makes a whole block
    // becomes that block without moving its messages.
    void append(QList<MessageEntity> messages);
    void replace(qsizetype index, const MessageEntity &message);
    QList<MessageEntity> toList() const;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, _size}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Every block but the last is full, so equal lists have blocks of equal content.
    bool operator==(const MessageList &other) const;

private:
    static constexpr qsizetype kBlock = 64;
    // Never changed once shared: a change makes a new block.
    struct Block
    {
        QList<MessageEntity> messages;
        QSet<QString> ids;
    };
    static std::shared_ptr<const Block> makeBlock(QList<MessageEntity> messages);

    QList<std::shared_ptr<const Block>> _blocks;
    qsizetype _size = 0;
};

} // namespace vesk
