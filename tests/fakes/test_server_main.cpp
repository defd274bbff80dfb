// vesk_test_server: the local stand-in for the service, for running the client on one machine.
// Prints the addresses it serves on and the demo accounts, and runs until SIGTERM or SIGINT.
//
//   vesk_test_server [--chat-port N] [--account-port N] [--download-port N]    (0 takes any free port)
//                    [--file-piece-ms N]    (files sent in 64 KiB pieces N ms apart, to watch a download)

#include "fakes/demo_service.h"
#include "fakes/service_addresses.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes into [1], and [0] is watched from the event loop, so the quit happens
// outside the handler.
int signalPipe[2] = {-1, -1};

// Only write is called here, because it is async-signal-safe while Qt calls are not.
void onSignal(int)
{
    const char byte = 1;
    // The result is ignored. Each signal only adds a byte, and one readable byte is enough to end
    // the loop.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    using vesk::fakes::ServiceAddresses;
    QCommandLineParser options;
    // The default is the port ServiceAddresses gives the chat server, so a run without options
    // serves the usual address.
    const QCommandLineOption chatPort(QStringLiteral("chat-port"), QStringLiteral("Chat server port."),
                                      QStringLiteral("port"),
                                      QString::number(ServiceAddresses::chatServer().port()));
    const QCommandLineOption accountPort(QStringLiteral("account-port"),
                                         QStringLiteral("Account server port."), QStringLiteral("port"),
                                         QString::number(ServiceAddresses::accountServer().port()));
    const QCommandLineOption downloadPort(QStringLiteral("download-port"),
                                          QStringLiteral("Download site port."), QStringLiteral("port"),
                                          QString::number(ServiceAddresses::downloadSite().port()));
    const QCommandLineOption filePieceMs(
        QStringLiteral("file-piece-ms"),
        QStringLiteral("Milliseconds between the 64 KiB pieces of a stored file."), QStringLiteral("ms"),
        QStringLiteral("0"));
    options.addOptions({chatPort, accountPort, downloadPort, filePieceMs});
    options.addHelpOption();
    // Exits by itself on --help or on an option it does not know.
    options.process(app);

    // The pair is created before the handlers are installed, so a signal never finds `signalPipe`
    // still holding -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("vesk_test_server: socketpair");
        return 1;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    // The byte is never read, because quitting is all that follows.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    vesk::fakes::DemoService service(vesk::fakes::DemoService::Data::demo);
    // A value that is not a number reads as 0 ms.
    service.chat().files().setPieceInterval(std::chrono::milliseconds(options.value(filePieceMs).toInt()));
    // The ports are kept as the text given, under a server name, so that on failure the message
    // can print exactly what was asked for the name listen reports in `failed`.
    const QHash<QString, QString> ports {{QStringLiteral("chat"), options.value(chatPort)},
                                         {QStringLiteral("account"), options.value(accountPort)},
                                         {QStringLiteral("download"), options.value(downloadPort)}};
    QString failed;
    // A value that is not a number converts to 0, which takes any free port.
    if (!service.listen({quint16(ports[QStringLiteral("chat")].toUInt()),
                         quint16(ports[QStringLiteral("account")].toUInt()),
                         quint16(ports[QStringLiteral("download")].toUInt())},
                        &failed)) {
        // scripts/run.sh reads the port from this line to say what holds it.
        std::fprintf(stderr, "vesk_test_server: cannot listen on the %s port %s of 127.0.0.1\n",
                     qPrintable(failed), qPrintable(ports.value(failed)));
        return 1;
    }
    // Prints baseUrl rather than the option, so a port of 0 shows the port actually taken.
    std::printf("vesk_test_server: chat server      %s\n", qPrintable(service.chat().baseUrl().toString()));
    std::printf("vesk_test_server: account server   %s\n",
                qPrintable(service.account().baseUrl().toString()));
    std::printf("vesk_test_server: download site  %s\n",
                qPrintable(service.downloadSite().baseUrl().toString()));
    // An account with an empty company name is labelled as a personal account.
    for (const auto &user : vesk::fakes::DemoService::demoAccounts(vesk::fakes::DemoService::Data::demo))
        std::printf(
            "vesk_test_server: demo account     %s / %s (%s)\n", qPrintable(user.email),
            qPrintable(user.password),
            qPrintable(user.companyName.isEmpty() ? QStringLiteral("conta pessoal") : user.companyName));
    // "ready" comes after every address, and the flush sends it at once even when stdout is a
    // pipe, so a reader waiting for it has the addresses already.
    std::printf("vesk_test_server: ready\n");
    std::fflush(stdout);
    const int code = QCoreApplication::exec();
    std::printf("vesk_test_server: stopped\n");
    return code;
}
