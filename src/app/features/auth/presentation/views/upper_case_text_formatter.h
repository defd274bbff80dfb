#pragma once

#include <QValidator>

namespace vesk {

// Turns every edit of a field into its upper-case form, keeping the cursor where it was.
class UpperCaseTextFormatter : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};

} // namespace vesk
