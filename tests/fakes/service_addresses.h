#pragma once

#include <QUrl>

namespace vesk::fakes {

// The addresses this build's client talks to; vesk_test_server listens on exactly these by default.
struct ServiceAddresses
{
    static QUrl chatServer();
    static QUrl accountServer();
    static QUrl downloadSite();
};

} // namespace vesk::fakes
