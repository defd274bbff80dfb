// A program that quits while its microphone's open is held by the audio server (a suspended source), as
// a user quitting during a call on a microphone that sleeps does. It must end as any other run does.
//
//   quit_while_opening <part of the microphone's id>
//
// Exits 0 once it has quit; 2 when the microphone is not found or cannot record.

#include "features/call/data/audio_recorder.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

using vesk::AudioInputDevice;
using vesk::AudioRecorder;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString wanted = QString::fromLocal8Bit(argv[1]);
    auto recorder = std::make_unique<AudioRecorder>();
    QString id;
    for (const AudioInputDevice &device : recorder->listInputDevices()) {
        if (device.id.contains(wanted))
            id = device.id;
    }
    QString error;
    if (id.isEmpty() || !recorder->start(id, &error)) {
        std::fprintf(stderr, "quit_while_opening: no microphone %s %s\n", argv[1], qPrintable(error));
        return 2;
    }
    // The capture thread reaches the open well within this, and stays there while the source sleeps.
    QTimer::singleShot(1000, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    recorder.reset();
    std::printf("quit\n");
    return 0;
}
