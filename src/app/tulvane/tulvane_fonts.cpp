#include "tulvane/tulvane_fonts.h"

#include "core/log.h"
#include "tulvane/tulvane_emoji_clusters.h"

#include <QDir>
#include <QFontDatabase>

namespace vesk::tulvane {

namespace {

const QString kInter = QStringLiteral("Inter");
const QString kDejaVu = QStringLiteral("DejaVu Sans");
const QString kEmoji = QStringLiteral("Noto Color Emoji");
// Where Debian's fonts-inter puts the files, used only when fontconfig does not list the family.
const QString kInterFolder = QStringLiteral("/usr/share/fonts/opentype/inter");

void loadInterFiles()
{
    const QStringList files
        = QDir(kInterFolder).entryList({QStringLiteral("Inter-*.otf"), QStringLiteral("Inter-*.ttf")});
    for (const QString &file : files)
        QFontDatabase::addApplicationFont(QDir(kInterFolder).filePath(file));
}

} // namespace

void TulvaneFonts::load()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // The plain family list: hasFamily() resolves aliases through fontconfig, which costs more than the
    // rest of start-up together.
    QStringList available = QFontDatabase::families();
    if (!available.contains(kInter)) {
        loadInterFiles();
        available = QFontDatabase::families();
    }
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
    QList<QTextLayout::FormatRange> ranges;
    for (const TextSpan &span : emojiClusters(text)) {
        QTextLayout::FormatRange range;
        range.start = int(span.start);
        range.length = int(span.length);
        range.format.setFontFamilies({kEmoji});
        // Without merging, the selectors and joiners the emoji font has no glyph for stay in its run
        // instead of falling back to another font, which would cut the sequence into pieces.
        range.format.setFontStyleStrategy(
            QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
        ranges.append(range);
    }
    return ranges;
}

} // namespace vesk::tulvane
