#include "tulvane/tulvane_fonts.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

namespace vesk::tulvane {

namespace {

// Inter as the client draws it: a build without the contextual alternates and ligatures that turn "-->"
// into an arrow or the x of "1x4000" into a multiplication sign, made at build time (cmake/VeskFonts.cmake).
const QString kInter = QStringLiteral("Inter Plain");
const QString kDejaVu = QStringLiteral("DejaVu Sans");
const QString kEmoji = QStringLiteral("Noto Color Emoji");

void loadInterFiles()
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/data/fonts"));
    for (const QString &file : folder.entryList({QStringLiteral("InterPlain-*.otf")}))
        QFontDatabase::addApplicationFont(folder.filePath(file));
}

} // namespace

void TulvaneFonts::load()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    loadInterFiles();
    // The plain family list: hasFamily() resolves aliases through fontconfig, which costs more than the
    // rest of start-up together.
    const QStringList available = QFontDatabase::families();
    for (const QString &family : families()) {
        if (!available.contains(family))
            logLine("TulvaneFonts", QStringLiteral("font family missing: ") + family);
    }
}

QStringList TulvaneFonts::families()
{
    // Emoji before DejaVu: symbols both have (⚠️, ✅, ▶️) are meant as emoji in chat texts.
    return {kInter, kEmoji, kDejaVu};
}

QFont TulvaneFonts::bodyFont()
{
    return font(14);
}

QFont TulvaneFonts::font(int pixelSize, QFont::Weight weight)
{
    QFont result;
    result.setFamilies(families());
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

QFont TulvaneFonts::emojiFont(int pixelSize)
{
    QFont result = font(pixelSize);
    result.setFamilies({kEmoji, kInter, kDejaVu});
    return result;
}

QList<QTextLayout::FormatRange> TulvaneFonts::emojiRanges(const QString &text)
{
    constexpr char16_t kEmojiSelector = 0xFE0F;
    QList<QTextLayout::FormatRange> ranges;
    for (qsizetype at = text.indexOf(QChar(kEmojiSelector)); at > 0;
         at = text.indexOf(QChar(kEmojiSelector), at + 1)) {
        const qsizetype start = at >= 2 && text.at(at - 1).isLowSurrogate() ? at - 2 : at - 1;
        QTextLayout::FormatRange range;
        range.start = int(start);
        range.length = int(at - start + 1);
        range.format.setFontFamilies({kEmoji});
        ranges.append(range);
    }
    return ranges;
}

} // namespace vesk::tulvane
