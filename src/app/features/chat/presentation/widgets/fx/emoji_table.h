#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vesk {

// One page of the emoji picker: its tab label and its emojis in order.
struct EmojiCategory
{
    QString name;
    QStringList emojis;
};

// The six categories in their fixed order; emojis keep their variation selector (U+FE0F).
const QList<EmojiCategory> &emojiCategories();

// Every category's emojis joined in category order, each only at its first place.
const QStringList &combinedEmojis();

} // namespace vesk
