#include "upper_case_text_formatter.h"

namespace vesk {

QValidator::State UpperCaseTextFormatter::validate(QString &input, int &pos) const
{
    const int tailLength = int(input.size()) - pos;
    input = input.toUpper();
    // Some letters grow when upper-cased ("ß" becomes "SS"): keep the cursor before the same tail.
    pos = qBound(0, int(input.size()) - tailLength, int(input.size()));
    return Acceptable;
}

} // namespace vesk
