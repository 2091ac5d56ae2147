#pragma once

#include <QStringList>

namespace vetrana {

class PgQuery;

// The two stock queries: ZQuery1 counts the warehouses of type 1 (own packaging), ZQuery2
// those of type 5 (packaging on the premises that belongs to others).
enum class StockQuery { Own, Others };

int warehouseTypeOf(StockQuery kind);

// The stock statement for a warehouse type, line by line, with the date as ":datum".
QStringList stockStatement(int warehouseType);

// Names the query ZQuery1 or ZQuery2 and gives it its statement and its eight persistent fields.
void configureStockQuery(PgQuery &query, StockQuery kind);

} // namespace vetrana
