// The bare reference of the idle client: what any Qt widgets window with a WebSocket holds idle, with none
// of our code and none of the libraries we chose. It loads only what such a window loads (Qt Core, Gui,
// Widgets, Network and WebSockets, the platform plug-in, fontconfig, and libssl and libcrypto, as Qt sets
// up TLS for any WebSocket), registers the interface's font faces, shows a 1280 x 720 window with lines of
// text in the interface's weights and sizes with an emoji, and opens a WebSocket to the chat service. It
// prints "first-frame" once painted and "socket-open" or "socket-closed" once the service has answered,
// then idles until it is killed.
//
//   idle_bare_window WS-URL

#include "first_paint_probe.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebSocket>
#include <cstdio>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: idle_bare_window WS-URL\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QDir fonts(QStringLiteral(VESK_BIN_DIR "/data/fonts"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.otf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        for (const int pixels : {12, 14, 16, 20}) {
            auto *line = new QLabel(QStringLiteral("Espaço Pessoal — Carla Dias, Marcos Lima 🦊"));
            QFont font;
            font.setFamilies({QStringLiteral("Inter Plain"), QStringLiteral("Noto Color Emoji"),
                              QStringLiteral("DejaVu Sans")});
            font.setPixelSize(pixels);
            font.setWeight(weight);
            line->setFont(font);
            layout->addWidget(line);
        }
    }
    const FirstPaintProbe probe(window, [] { say("first-frame"); });
    QWebSocket socket;
    QObject::connect(&socket, &QWebSocket::connected, [] { say("socket-open"); });
    QObject::connect(&socket, &QWebSocket::disconnected, [] { say("socket-closed"); });
    socket.open(QUrl(QString::fromLocal8Bit(argv[1])));
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}
