// Guards the family screens: a wrong card, row, chip or root shown, a pairing code leaked or kept, a
// supervision answer lost, a sheet that stores what it should not, an SOS view that lies, or a
// text that claims what did not happen.
#include "family_screens_support.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    failed += vesk::runQrCodeTests(argc, argv);
    failed += vesk::runHubTests(argc, argv);
    failed += vesk::runPairingTests(argc, argv);
    failed += vesk::runSheetsTests(argc, argv);
    failed += vesk::runJuniorSeniorTests(argc, argv);
    failed += vesk::runClaimsTests(argc, argv);
    return failed;
}
