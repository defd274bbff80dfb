// Rings the sound file named on its command line, says "ringing", and on a "quit" line on its standard
// input stops the ring and ends as the client does.
#include "core/services/ringtone_player.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    vesk::RingtonePlayer ring(QString::fromLocal8Bit(argv[1]));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&ring, &input] {
        char line[64] = {};
        const ssize_t got = read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0 || QByteArray(line).startsWith("quit")) {
            input.setEnabled(false);
            ring.stop();
            QCoreApplication::quit();
        }
    });
    ring.play();
    std::printf("ringing\n");
    std::fflush(stdout);
    return QGuiApplication::exec();
}
