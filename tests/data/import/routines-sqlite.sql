-- Triggers that name their table in another case than the table has, one with CR LF line
-- ends and one whose name holds a blank and a semicolon.
CREATE TABLE Orders (id INTEGER PRIMARY KEY, total NUMERIC(10,2));
CREATE TABLE notes (order_id INTEGER, body TEXT);
CREATE TRIGGER trg_orders_gone AFTER DELETE ON ORDERS
BEGIN
  DELETE FROM notes WHERE order_id = OLD.id;
END;
CREATE TRIGGER trg_orders_check BEFORE INSERT ON orders WHEN NEW.total < 0
BEGIN
  SELECT RAISE(ABORT, 'a total can''t be below 0');
END;
CREATE TRIGGER "trg notes; odd" AFTER INSERT ON Notes BEGIN SELECT 1; END;
