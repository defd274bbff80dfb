#pragma once

#include <QString>
#include <stdexcept>

namespace vesk {

// The preferences store did not take a family value; what() is the text shown after the holder's prefix.
class FamilyStoreError : public std::runtime_error
{
public:
    explicit FamilyStoreError(const QString &text);
    ~FamilyStoreError() override;

    QString text() const { return QString::fromUtf8(what()); }
};

} // namespace vesk
