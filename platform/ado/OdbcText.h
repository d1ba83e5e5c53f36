#pragma once
// The key=value pairs of an ODBC connection string, read as the driver manager reads
// them. Plain text work: no ODBC call, so the core reads a stored string with it too.

#include <QList>
#include <QPair>
#include <QString>

namespace platform::ado::odbc {

// The key=value pairs of an ODBC connection string in order, values unquoted ({...}
// with "}}" standing for "}", so a ";" inside braces stays in its value).
QList<QPair<QString, QString>> attributes(const QString& connectionString);
// The value of the first key of that name (any case); found tells whether there is one.
QString attribute(const QString& connectionString, const char* key, bool* found = nullptr);

}  // namespace platform::ado::odbc
