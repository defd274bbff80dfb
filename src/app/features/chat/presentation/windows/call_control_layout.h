#pragma once

#include <QSizeF>
#include <QString>
#include <QVariantMap>

namespace vesk {

// The sizes and choices of the call-control window's screens, as pure functions of what they show.
class CallControlLayout
{
public:
    enum class Preview { group, cardsCentred, cardsWithScreen, cardsWithPresenterCard };

    // The side of the two person cards in a panel whose inner size is `inner`.
    static double cardSide(const QSizeF &inner, bool compact);
    // Columns and side of the group view's tiles for `tiles` tiles (participants and the own one).
    static int groupColumns(int tiles);
    static double groupTileSide(double innerWidth, int tiles);
    // Which preview the window shows: a listed group (even an empty one) wins, then the remote screen.
    static Preview choosePreview(const QVariantMap &snapshot, bool hasRemoteScreen);
    // What the presenter card says is being broadcast, and whether it is a window (else a display).
    static QString presenterTarget(const QVariantMap &snapshot);
    static bool presenterTargetIsWindow(const QVariantMap &snapshot);
    // The recording badge, or nothing while not recording.
    static QString recordingBadge(const QVariantMap &snapshot);

    // A snapshot value that is a text, else an empty text.
    static QString text(const QVariantMap &snapshot, const QString &key);
};

} // namespace vesk
