/*
 * Holds the emoji data: a fixed list of named categories, each parsed from a space-separated
 * string, and one combined list of all their emojis. Both are function-local statics, built on the
 * first call and returned by reference. The combined list keeps first-seen order across categories
 * and drops repeats, so an emoji listed in several categories appears once.
 */
#include "features/chat/presentation/widgets/fx/emoji_table.h"

namespace vesk {

namespace {

EmojiCategory category(const QString &name, const QString &spaced)
{
    // SkipEmptyParts drops the empty pieces that doubled or trailing spaces would give, so "a  b "
    // yields two entries.
    return {name, spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)};
}

} // namespace

// Emoji data: clang-format counts these wide characters differently on every pass.
// clang-format off
const QList<EmojiCategory> &emojiCategories()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const QList<EmojiCategory> categories {
        category(
            QStringLiteral("🔥 Populares"),
            QStringLiteral("👍 👎 ❤️ 🔥 🚀 ⚡ 👏 🎉 😂 🤔 💩 👀 💯 ✨ ✅ ❌")),
        category(QStringLiteral("🐶 Pets"),
                 QStringLiteral(
                     "🐕 🐶 🐩 🐺 🦴 🐾 🦷 🍖 🐱 🦁 🦊 🦝 🐻 🐼 🐵 🐸")),
        category(QStringLiteral("😀 Expressões"),
                 QStringLiteral("😀 😃 😄 😁 😆 😅 🤣 😂 🥲 🥹 😊 😇 🫠 😉 😌 😍 🥰 😘 😜 🤪 "
                                "🤓 "
                                "😎 "
                                "🥳 "
                                "🤠 "
                                "😱 "
                                "🤯 🥵 🥶 😴 🤐 🤫")),
        category(QStringLiteral("💻 Tech & Dev"),
                 QStringLiteral("💻 🖥️ 📱 ⌨️ 🖱️ 📡 💾 🛠️ ⚙️ ⚡ 🚨 🐛 🧪 📊 📈 📝 📌 📍 🔒 "
                                "🔑 "
                                "💡 "
                                "🤖 "
                                "🔋 "
                                "🔌")),
        category(QStringLiteral("✌️ Gestos"),
                 QStringLiteral("👋 🤚 ✋ 🖐️ 🖖 🤘 🤙 👈 👉 👆 👇 ☝️ 👍 👎 ✊ 👊 🤛 🤜 "
                                "👏 "
                                "🙌 "
                                "👐 "
                                "🤲 "
                                "🤝 🙏")),
        category(QStringLiteral("✨ Símbolos"),
                 QStringLiteral("❤️ 🧡 💛 💚 💙 💜 🖤 🤍 🤎 💔 ❣️ 💕 💞 💓 💗 💖 💘 💝 ✨ 🌟 ⭐ 💥 "
                                "⚡ "
                                "🟢 "
                                "🔴 "
                                "🟡 "
                                "🔵 "
                                "🟣 ⚫ ⚪")),
    };
    return categories;
}
// clang-format on

const QStringList &combinedEmojis()
{
    // The lambda runs once and calls emojiCategories, so the category table is always built first.
    static const QStringList combined = [] {
        QStringList all;
        // Categories in table order, then emojis in their order within each.
        for (const EmojiCategory &c : emojiCategories()) {
            for (const QString &emoji : c.emojis) {
                // A repeated emoji keeps the place of its first occurrence: one listed in the
                // first and the fifth category stays among the first category's entries.
                if (!all.contains(emoji))
                    all.append(emoji);
            }
        }
        return all;
    }();
    return combined;
}

} // namespace vesk
