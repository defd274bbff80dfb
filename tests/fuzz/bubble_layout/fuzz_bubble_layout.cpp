// libFuzzer target over a message row's layout: any text, as the message and as the text it quotes, at any
// width must be laid out, and the quote must show one or two lines of it. The first two bytes give the
// width, the third the row's kind; the rest is the text as UTF-16, lone surrogates included.
// $VESK_FONT_DIR names the folder of the interface font the client ships (build/bin/data/fonts).

#include "features/chat/domain/message_entity.h"
#include "features/chat/presentation/widgets/timeline/bubble_layout.h"
#include "tulvane/tulvane_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextLayout>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The font lists fontconfig made for the application, which is never destroyed (see below), are held
// till the process ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's thread data goes before static objects, and the application's
    // font database would reach for it.
    static auto *app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    const QDir fonts(qEnvironmentVariable("VESK_FONT_DIR"));
    const QStringList files = fonts.entryList({QStringLiteral("InterPlain-*.otf")});
    if (qEnvironmentVariableIsEmpty("VESK_FONT_DIR") || files.isEmpty()) {
        std::fprintf(stderr, "VESK_FONT_DIR must name the folder of InterPlain-*.otf\n");
        std::exit(2);
    }
    for (const QString &file : files)
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    vesk::tulvane::TulvaneFonts::load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int width = (data[0] | data[1] << 8) % 4096;
    const uint8_t kind = data[2];
    QString text(qsizetype((size - 3) / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data + 3, size_t(text.size()) * sizeof(QChar));
    vesk::MessageEntity m;
    m.id = QStringLiteral("m1");
    m.senderName = QStringLiteral("Bia");
    m.timestamp = QDateTime(QDate(2026, 3, 5), QTime(10, 30));
    m.content = text;
    m.isMine = kind & 1;
    m.replyToId = QStringLiteral("m0");
    m.replyToSender = QStringLiteral("Ana");
    m.replyToContent = text;
    vesk::BubbleRowInput input;
    input.message = &m;
    input.now = m.timestamp;
    input.showSenderHeader = kind & 2;
    input.senderDisplayName = m.senderName;
    if (kind & 4)
        input.searchQuery = text.left(kind >> 4);
    const vesk::RowLayout layout = vesk::BubbleLayout::layoutRow(input, width);
    if (!text.isEmpty()) {
        const int lines = layout.quoteLines.layout ? layout.quoteLines.layout->lineCount() : 0;
        if (lines < 1 || lines > 2)
            std::abort();
    }
    return 0;
}
