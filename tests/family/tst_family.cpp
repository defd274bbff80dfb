// Guards the family features: records misread, a code redeemed wrongly, a lost SOS or supervision state.
#include "family_tests.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    failed += runFamilyRecordsTests(argc, argv);
    failed += runFamilyStoreTests(argc, argv);
    failed += runFamilyRepositoryTests(argc, argv);
    failed += runFamilyCubitTests(argc, argv);
    failed += runSosCubitTests(argc, argv);
    return failed;
}
