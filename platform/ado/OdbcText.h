#pragma once
// The key=value pairs of an ODBC connection string, read as the driver manager reads
// them. Plain text work: no ODBC call, so the core reads a stored string with it too.

#include <QList>
#include <QPair>
#include <QString>

namespace platform::ado::odbc {

// How a driver reads its connection string. The default is how ODBC describes it, and
// how the driver manager and most drivers read it.
struct Reading {
    bool braces = true;       // {...} keeps a value together, ";" included ("}}" is "}")
    bool keepBraces = false;  // ... and the value keeps its braces, "}}" as written
    bool trim = true;         // blanks around keys and unbraced values do not count
};
// The key=value pairs of an ODBC connection string in order, as a driver that reads it
// so sees them.
QList<QPair<QString, QString>> attributes(const QString& connectionString, const Reading& reading = {});
// The value of the first key of that name (any case); found tells whether there is one.
QString attribute(const QString& connectionString, const char* key, bool* found = nullptr);

}  // namespace platform::ado::odbc
