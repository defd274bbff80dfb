/*
 * Turns free text typed as a contact into a ContactInput, trying the kinds in a fixed order:
 * handle, email, phone, then name. Kinds without a real address get a made-up email under one of
 * the two reserved domains, which isSynthesised recognises.
 */
#include "contact_input.h"

#include "features/chat/domain/member_identifiers.h"

namespace vesk {

const QString ContactInput::handleDomain = QStringLiteral("handle.vesk.invalid");
const QString ContactInput::phoneDomain = QStringLiteral("phone.vesk.invalid");

namespace {

// A phone number needs this many digits and plus signs.
constexpr qsizetype kPhoneMinLength = 8;

} // namespace

std::optional<ContactInput> ContactInput::classify(const QString &text,
                                                   const std::optional<QString> &knownName,
                                                   const std::optional<QString> &knownAvatar)
{
    const QString input = text.trimmed();
    if (input.isEmpty())
        return std::nullopt;

    ContactInput contact;
    if (input.startsWith(QLatin1Char('@'))) {
        contact.kind = Kind::handle;
        // Every '@' is removed, not only the leading one, so "@Ana@x" becomes the handle "anax".
        contact.handle = QString(input).remove(QLatin1Char('@')).toLower();
        contact.email = contact.handle + QLatin1Char('@') + handleDomain;
        contact.name = knownName.value_or(QLatin1Char('@') + contact.handle);
        contact.avatar = knownAvatar.value_or(QStringLiteral("👤"));
        return contact;
    }
    // Any text with both an '@' and a '.' anywhere counts as an email, for example "a.b@c".
    if (input.contains(QLatin1Char('@')) && input.contains(QLatin1Char('.'))) {
        contact.kind = Kind::email;
        contact.email = input.toLower();
        contact.handle = localPartOf(contact.email);
        contact.name = knownName.value_or(input);
        contact.avatar = knownAvatar.value_or(QStringLiteral("📧"));
        return contact;
    }

    // Only digits and '+' are counted, so "+55 (11) 9876" gives "+55119876", nine characters,
    // which makes it a phone; the name keeps the text as typed.
    QString digits;
    for (const QChar c : input) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            digits.append(c);
    }
    contact.name = input;
    if (digits.size() >= kPhoneMinLength) {
        contact.kind = Kind::phone;
        contact.handle = QStringLiteral("tel_") + digits;
        contact.email = digits + QLatin1Char('@') + phoneDomain;
        contact.avatar = QStringLiteral("📱");
        return contact;
    }
    contact.kind = Kind::name;
    QString handle = input.toLower();
    for (QChar &c : handle) {
        if (c.isSpace())
            c = QLatin1Char('_');
    }
    contact.handle = handle;
    contact.email = handle + QLatin1Char('@') + handleDomain;
    contact.avatar = QStringLiteral("👤");
    return contact;
}

bool ContactInput::isSynthesised(const QString &email)
{
    // Only the suffix is checked, so a typed email that happens to end in either reserved domain
    // also counts as synthesised.
    return email.endsWith(QLatin1Char('@') + handleDomain) || email.endsWith(QLatin1Char('@') + phoneDomain);
}

} // namespace vesk
