#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vesk::fakes {

// A gpgv that holds every run at a gate until the test opens it, then runs the real one: a signature
// check as slow as the test needs. A script in a private folder; the verifier is pointed at program().
class GatedGpgv
{
public:
    GatedGpgv();

    // False when there is no gpgv here or the script could not be written.
    bool isValid() const { return _valid; }
    QString program() const;
    // A run has started and waits at the gate.
    bool isWaiting() const;
    // Lets the waiting run, and every later one, go on.
    bool open();
    // The run that waited has ended and been collected by the process that started it.
    bool hasEnded() const;

private:
    QString pidFile() const;

    QTemporaryDir _dir;
    bool _valid = false;
};

} // namespace vesk::fakes
