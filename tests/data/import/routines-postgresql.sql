-- Triggers and routines of a small shop: a trigger on a partitioned table (which the
-- engine copies onto each partition), triggers in a second schema, the internal
-- triggers behind a foreign key, overloaded functions, a procedure, aggregates and an
-- extension's functions.
CREATE EXTENSION fuzzystrmatch;
CREATE SCHEMA ledger;

CREATE TABLE customers (id integer PRIMARY KEY, name text NOT NULL, touched timestamp);
CREATE TABLE orders (id integer NOT NULL, customer_id integer REFERENCES customers (id), at date NOT NULL,
                     total numeric(10,2)) PARTITION BY RANGE (at);
CREATE TABLE orders_2025 PARTITION OF orders FOR VALUES FROM ('2025-01-01') TO ('2026-01-01');
CREATE TABLE orders_2026 PARTITION OF orders FOR VALUES FROM ('2026-01-01') TO ('2027-01-01');
CREATE TABLE ledger.entries (id integer PRIMARY KEY, customer_id integer REFERENCES customers (id), amount numeric(10,2));

CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.touched := now();
  RETURN NEW;
END
$$;
CREATE FUNCTION ledger.audit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$;
CREATE TRIGGER trg_customers_touch BEFORE UPDATE OF name ON customers FOR EACH ROW EXECUTE FUNCTION touch();
CREATE TRIGGER trg_customers_audit AFTER INSERT OR DELETE ON customers FOR EACH STATEMENT EXECUTE FUNCTION ledger.audit();
CREATE TRIGGER trg_orders_check AFTER INSERT ON orders FOR EACH ROW WHEN (NEW.total < 0) EXECUTE FUNCTION ledger.audit();
CREATE TRIGGER trg_entries_audit AFTER UPDATE ON ledger.entries FOR EACH ROW EXECUTE FUNCTION ledger.audit();

CREATE FUNCTION area(r integer) RETURNS numeric LANGUAGE sql IMMUTABLE AS 'SELECT 3.14159 * r * r';
CREATE FUNCTION area(w numeric, h numeric) RETURNS numeric LANGUAGE sql AS $$SELECT w * h -- the text ends ]]> here
$$;
CREATE FUNCTION ledger.balance(customer integer) RETURNS numeric LANGUAGE sql STABLE
  AS 'SELECT coalesce(sum(amount), 0) FROM ledger.entries WHERE customer_id = customer';
CREATE PROCEDURE ledger.post(customer integer, amount numeric, INOUT id integer) LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO ledger.entries (id, customer_id, amount) VALUES (id, customer, amount);
END
$$;
CREATE AGGREGATE product(numeric) (SFUNC = numeric_mul, STYPE = numeric, INITCOND = '1');
CREATE AGGREGATE ledger.total_of(numeric) (SFUNC = numeric_add, STYPE = numeric, COMBINEFUNC = numeric_add,
                                           INITCOND = '0', PARALLEL = SAFE);
CREATE AGGREGATE running(integer) (SFUNC = int4pl, STYPE = integer, MSFUNC = int4pl, MINVFUNC = int4mi,
                                   MSTYPE = integer, INITCOND = '0', MINITCOND = '0');
