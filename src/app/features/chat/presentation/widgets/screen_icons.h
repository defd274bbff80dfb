#pragma once

#include <QColor>
#include <QIcon>

namespace vesk {

// The line and filled icons of the conversation body, the banner, the welcome card, the vault and the
// narrow hub, drawn from path data at any device pixel ratio.
class ScreenIcons
{
public:
    enum class Glyph {
        ChatBubbles,
        Chat,
        History,
        Clip,
        Search,
        ArrowUp,
        ArrowDown,
        Close,
        Clear,
        Headphones,
        People,
        Hash,
        Lock,
        Globe,
        PersonAdd,
        GroupAdd,
        House,
        Note,
        CheckCircle,
        CheckCircleOutline,
        Circle,
        Folder,
        Image,
        File,
        Download,
        Delete,
        Copy,
        ChevronRight,
        UnfoldMore,
        Speaker,
        Add,
        Checklist,
        Person,
        Tune,
        Logout,
    };

    // Drawn in `disabled` when the icon is disabled, if given; otherwise as the style dims any icon.
    static QIcon icon(Glyph glyph, const QColor &colour, const QColor &disabled = {});
    static QPixmap pixmap(Glyph glyph, const QColor &colour, int side, qreal ratio = 2.0);
};

} // namespace vesk
