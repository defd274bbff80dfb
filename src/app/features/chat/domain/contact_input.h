#pragma once

#include <QString>
#include <optional>

namespace vesk {

// What the user typed to add a contact, read as an @handle, an e-mail address, a phone number or a name.
// Contacts given without an e-mail get a made-up address under one of two domains of our own; the
// ".invalid" top-level domain guarantees such an address never reaches a real mailbox.
struct ContactInput
{
    enum class Kind { handle, email, phone, name };

    static const QString handleDomain;
    static const QString phoneDomain;

    Kind kind = Kind::name;
    QString handle;
    QString email;
    QString name;
    QString avatar;

    // Nothing for blank input. The known name and avatar are used for handles and e-mails only.
    static std::optional<ContactInput> classify(const QString &text,
                                                const std::optional<QString> &knownName = std::nullopt,
                                                const std::optional<QString> &knownAvatar = std::nullopt);
    // Whether the address was made up here (and so means nothing to the chat server).
    static bool isSynthesised(const QString &email);
};

} // namespace vesk
