// vesk_test_server: the local stand-in for the service, for running the client on one machine.
// Prints the addresses it serves on and runs until SIGTERM or SIGINT.

#include "fakes/fake_chat_server.h"
#include "fakes/service_addresses.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("vesk_test_server: socketpair");
        return 1;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    using vesk::fakes::ServiceAddresses;
    const QUrl chatUrl = ServiceAddresses::chatServer();
    vesk::fakes::FakeChatServer chatServer;
    if (!chatServer.listen(QHostAddress(chatUrl.host()), quint16(chatUrl.port()))) {
        std::fprintf(stderr, "vesk_test_server: cannot listen on %s\n", qPrintable(chatUrl.toString()));
        return 1;
    }
    // Until the account server stands beside it, these sessions are the ones the chat server knows.
    const struct
    {
        const char *token;
        vesk::fakes::FakeChatUser user;
    } demoSessions[] = {
        {"demo-token-ana",
         {QStringLiteral("ana@vesk.local"), QStringLiteral("ana@vesk.local"), QStringLiteral("Ana")}},
        {"demo-token-bruno",
         {QStringLiteral("bruno@vesk.local"), QStringLiteral("bruno@vesk.local"), QStringLiteral("Bruno")}},
    };
    for (const auto &session : demoSessions) {
        chatServer.addToken(QString::fromLatin1(session.token), session.user);
        std::printf("vesk_test_server: chat token       %s -> %s\n", session.token,
                    qPrintable(session.user.userId));
    }
    std::printf("vesk_test_server: chat server      %s\n",
                qPrintable(ServiceAddresses::chatServer().toString()));
    std::printf("vesk_test_server: account server   %s\n",
                qPrintable(ServiceAddresses::accountServer().toString()));
    std::printf("vesk_test_server: download site    %s\n",
                qPrintable(ServiceAddresses::downloadSite().toString()));
    std::printf("vesk_test_server: ready\n");
    std::fflush(stdout);
    const int code = QCoreApplication::exec();
    std::printf("vesk_test_server: stopped\n");
    return code;
}
