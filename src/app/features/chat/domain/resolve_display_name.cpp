/*
 * Finds the name to show for a user by matching the identifier against workspace members.
 */
#include "resolve_display_name.h"

namespace vesk {

QString resolveDisplayName(const QString &identifier, const QList<WorkspaceMemberEntity> &members)
{
    const QString key = identifier.toLower().trimmed();
    for (const WorkspaceMemberEntity &member : members) {
        // The match ignores case and surrounding spaces; a matching member with an empty name is
        // skipped and the search goes on.
        const bool matches = member.email.toLower().trimmed() == key || member.id.toLower().trimmed() == key;
        if (matches && !member.name.isEmpty())
            return member.name;
    }
    const qsizetype at = identifier.indexOf(QLatin1Char('@'));
    return at >= 0 ? identifier.left(at) : identifier;
}

} // namespace vesk
