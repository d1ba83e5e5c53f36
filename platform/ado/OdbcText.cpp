/*
 * Splits an ODBC connection string into its key=value pairs in one left-to-right scan, as the
 * Reading asks, and finds a key among them. attribute reads with the default Reading, so braces
 * keep a value together and blanks are trimmed, and the first pair whose key matches in any case
 * wins.
 */
#include "platform/ado/OdbcText.h"

namespace platform::ado::odbc {

QList<QPair<QString, QString>> attributes(const QString& connectionString, const Reading& reading) {
    QList<QPair<QString, QString>> list;
    const QString& t = connectionString;
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype eq = t.indexOf(QLatin1Char('='), i);
        const qsizetype semi = t.indexOf(QLatin1Char(';'), i);
        // A stretch with no "=" before the next ";" holds no pair and is skipped, and the scan
        // ends if no ";" follows: in "x;a=1" the "x" is passed over and only a=1 is read.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            if (semi < 0) break;
            i = semi + 1;
            continue;
        }
        QString key = t.mid(i, eq - i);
        if (reading.trim) key = key.trimmed();
        i = eq + 1;
        if (reading.trim)
            while (i < n && t[i].isSpace()) ++i;
        QString value;
        bool braced = false;
        if (reading.braces && i < n && t[i] == QLatin1Char('{')) {
            // {...}: everything up to the first "}" not doubled, ";" included.
            qsizetype j = i + 1;
            // Reading "{a}}b;c};d=1" gives a=... the value "a}b;c": the doubled brace is one "}",
            // and the ";" inside stays part of the value.
            for (; j < n; ++j) {
                if (t[j] == QLatin1Char('}')) {
                    if (j + 1 < n && t[j + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        ++j;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += t[j];
            }
            // keepBraces takes the raw text from the opening "{" to just past the closing one, so
            // the value keeps "}}" doubled as written.
            if (reading.keepBraces) value = t.mid(i, j - i);
            braced = true;
            i = j;
        }
        // Any text between the closing brace and the next ";" is passed over and belongs to no
        // value.
        const qsizetype next = t.indexOf(QLatin1Char(';'), i);
        if (!braced) {
            value = t.mid(i, (next < 0 ? n : next) - i);
            if (reading.trim) value = value.trimmed();
        }
        i = next < 0 ? n : next + 1;
        // A pair whose key is empty, as in "=x", is read past but not kept.
        if (!key.isEmpty()) list.append({key, value});
    }
    return list;
}

QString attribute(const QString& connectionString, const char* key, bool* found) {
    for (const auto& [k, v] : attributes(connectionString))
        if (k.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
            if (found) *found = true;
            return v;
        }
    if (found) *found = false;
    return QString();
}

}  // namespace platform::ado::odbc
