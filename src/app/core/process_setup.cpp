#include "process_setup.h"

#include "tulvane/tulvane_theme.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vesk {

namespace {

bool installed = false;
bool translationsLoaded = false;
// Hands freed heap pages back when it fires; running while a hand-back is due.
QPointer<QTimer> freedMemoryReturn;

} // namespace

bool ProcessSetup::installOnce()
{
    if (installed)
        return false;
    installed = true;
    separateLargeBlocks();

    QCoreApplication::setOrganizationName(QLatin1String(kOrganizationName));
    QCoreApplication::setApplicationName(QLatin1String(kApplicationName));

    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // Owned by the application: translators are shared by every window for the rest of the run.
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    translationsLoaded = translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder);
    if (translationsLoaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;

    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        tulvane::TulvaneTheme::install();
    return true;
}

void ProcessSetup::separateLargeBlocks()
{
#ifdef __GLIBC__
    // Setting the threshold also turns off glibc's raising of it; 128 KiB is glibc's starting value.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void ProcessSetup::returnFreedMemorySoon()
{
#ifdef __GLIBC__
    if (!freedMemoryReturn) {
        freedMemoryReturn = new QTimer(QCoreApplication::instance());
        freedMemoryReturn->setSingleShot(true);
        freedMemoryReturn->setInterval(std::chrono::seconds(1));
        QObject::connect(freedMemoryReturn, &QTimer::timeout, [] { malloc_trim(0); });
    }
    freedMemoryReturn->start();
#endif
}

bool ProcessSetup::returningFreedMemorySoon()
{
    return freedMemoryReturn && freedMemoryReturn->isActive();
}

bool ProcessSetup::qtTranslationsLoaded()
{
    return translationsLoaded;
}

} // namespace vesk
