#include "tulvane/tulvane_fonts.h"

#include "core/log.h"
#include "tulvane/tulvane_emoji_clusters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QRawFont>

namespace vesk::tulvane {

namespace {

// Inter as the client draws it: a build without the contextual alternates and ligatures that turn "-->"
// into an arrow or the x of "1x4000" into a multiplication sign, made at build time (cmake/VeskFonts.cmake).
const QString kInter = QStringLiteral("Inter Plain");
const QString kDejaVu = QStringLiteral("DejaVu Sans");
const QString kEmoji = QStringLiteral("Noto Color Emoji");

// The faces the client draws with, upright and italic (cmake/VeskFonts.cmake builds the same ones): each
// face registered costs fontconfig a scan of its file before the first frame.
const char *const kInterFaces[] = {"Regular",        "Italic", "Medium",     "MediumItalic", "SemiBold",
                                   "SemiBoldItalic", "Bold",   "BoldItalic", "Black",        "BlackItalic"};

void loadInterFiles()
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/data/fonts"));
    for (const char *face : kInterFaces) {
        const QString file = folder.filePath(QStringLiteral("InterPlain-%1.otf").arg(QLatin1String(face)));
        if (QFontDatabase::addApplicationFont(file) < 0)
            logLine("TulvaneFonts", QStringLiteral("cannot load the font file ") + file);
    }
}

bool emojiFontHas(char32_t c)
{
    // Made once and kept: a raw font must not outlive the application's font database at exit.
    static const QRawFont *const emoji = [] {
        QFont font(kEmoji);
        font.setStyleStrategy(QFont::NoFontMerging);
        return new QRawFont(QRawFont::fromFont(font));
    }();
    return emoji->supportsCharacter(c);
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
    QList<QTextLayout::FormatRange> ranges;
    for (const TextSpan &span : emojiClusters(text, emojiFontHas)) {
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
