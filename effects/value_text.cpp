#include "value_text.h"

#include <QLocale>

QString generalNumberText(double value) {
    // QLocale::toString would group digits ("20 000", "-9 999"); only the separator is the user's.
    QString text = QString::number(value, 'g', 15);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}
