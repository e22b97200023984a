/*
 * Passes digits and backspace, turns a full stop or comma into the one comma, drops everything
 * else.
 */
#include "KeyFilter.h"

QChar FilterLengthKey(const QString& currentText, QChar typed)
{
    const bool hasComma = currentText.contains(QLatin1Char(','));
    if (typed == QLatin1Char('.') || typed == QLatin1Char(','))
        return hasComma ? QChar() : QLatin1Char(',');
    if (typed >= QLatin1Char('0') && typed <= QLatin1Char('9'))
        return typed;
    // Character 8 is backspace.
    if (typed == QChar(8))
        return typed;
    return QChar();
}
