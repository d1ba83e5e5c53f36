#pragma once
// The column lists of a structure document (an index's Column_Name and Descending) read
// back into their items. The lists join their items with "," and quote nothing, so a
// column whose name holds a comma or a blank at either end, and an indexed expression
// such as "COALESCE(n, 0)", can only be told apart by the names of the table's own
// columns.

#include <QList>
#include <QString>
#include <QStringList>

namespace ddl {

struct ListItem {
    QString text;             // a column's name as its table has it, or an expression
    bool expression = false;  // text is an expression over the columns, not a name
};

// The items of 'list', a list of the table whose columns are named 'columns', in order.
// A column's name is found as it stands (a comma or blank in it and all), else without
// regard to case, else trimmed of blanks next to the commas (lists written by hand:
// "a, b"). Where the names can be read more than one way the reading with the fewest
// expressions, then the longest names, wins. Whatever names no column is an expression,
// trimmed, running to the next comma outside parentheses and quotes. Without any
// column names (a table the document lists no columns of) every item is a name,
// trimmed, but one holding a parenthesis, which is an expression. Empty items are
// left out.
QList<ListItem> SplitColumnList(const QString& list, const QStringList& columns);

}  // namespace ddl
