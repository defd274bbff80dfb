/*
 * Runs the locator-and-bridge suite, then the frame-socket suite, and returns their summed failure
 * counts as the exit code.
 */
#include <QCoreApplication>

int runLocatorAndBridgeTests(int argc, char **argv);
int runFrameSocketTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failures = runLocatorAndBridgeTests(argc, argv);
    failures += runFrameSocketTests(argc, argv);
    return failures;
}
