#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <utility>

namespace vesk::tulvane {

// One notice of the snackbar queue at the bottom of the window.
struct TulvaneNotice
{
    enum class Kind { Info, Success, Failure };

    explicit TulvaneNotice(QString text_, Kind kind_ = Kind::Info, int durationMs_ = 4000,
                           std::optional<QColor> background_ = std::nullopt)
        : text(std::move(text_))
        , kind(kind_)
        , durationMs(durationMs_)
        , background(std::move(background_))
    { }

    QString text;
    Kind kind;
    int durationMs;
    // A screen's own background in place of the kind's (failures are red, successes green).
    std::optional<QColor> background;
    // A small spinner before the text, for work that is still running.
    bool spinner = false;

    bool operator==(const TulvaneNotice &) const = default;
};

} // namespace vesk::tulvane
