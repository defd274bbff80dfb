#pragma once

#include <QString>
#include <optional>

namespace vesk {

// How adding a contact ended; the add-contact dialog turns it into its next step.
enum class AddContactOutcome {
    added, // stored, its direct-message channel open
    pendingSent, // the account exists and has been sent a contact request
    notFound, // the chat server knows no such account
    checkFailed, // no answer from the server in time
    invalidInput, // blank input
};

// The extras of adding a contact: what is already known of the person (from a request or an answer),
// and whether to send that person a contact request.
struct AddContactOptions
{
    std::optional<QString> knownName;
    std::optional<QString> knownAvatar;
    std::optional<QString> knownAvatarUrl;
    bool notifyRequest = true;
};

} // namespace vesk
