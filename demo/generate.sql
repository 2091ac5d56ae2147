-- Fills one database, freshly made from schema.sql, with a believable ledger of
-- returnable packaging: items and units, warehouses of every type, and a movement
-- history of about two years up to a reference date.
--
--   psql -v seed=1 -v lines=300000 [-v refdate=2026-11-30] -f demo/generate.sql
--
-- seed     any integer; the same seed (with the same lines and refdate) gives the
--          same data, different seeds give different companies
-- lines    the number of movement lines; the number of items grows with its root
--          (about 1,500 packaging items at 300,000 lines)
-- refdate  the last day of the history (default: today)
--
-- Every value comes from a hash of (seed, stream, row number), never from the order
-- in which the server evaluates rows, so plans and parallel workers change nothing.
-- Refuses to run on tables that already hold rows (their keys collide).

\set ON_ERROR_STOP on
\if :{?seed}
\else
  DO $$ BEGIN RAISE EXCEPTION 'generate.sql: set the seed with -v seed=N'; END $$;
\endif
\if :{?lines}
\else
  DO $$ BEGIN RAISE EXCEPTION 'generate.sql: set the number of movement lines with -v lines=N'; END $$;
\endif
\if :{?refdate}
\else
  SELECT current_date AS refdate \gset
\endif

SET client_min_messages = warning;
BEGIN;
SET LOCAL jit = off;
SET LOCAL work_mem = '256MB';

SELECT set_config('vetrana_demo.seed', (:'seed')::bigint::text, true),
       set_config('vetrana_demo.lines', greatest((:'lines')::bigint, 0)::text, true),
       set_config('vetrana_demo.refdate', (:'refdate')::date::text, true) \g /dev/null

-- A uniform number in [0, 1) for row i of a stream.
CREATE FUNCTION pg_temp.u(stream integer, i bigint) RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT ((hashint8extended(i, current_setting('vetrana_demo.seed')::bigint * 1009 + stream) >> 11)
          & 9007199254740991)::double precision / 9007199254740992.0
$$;

-- Picks one element of a non-empty array with the uniform number x.
CREATE FUNCTION pg_temp.pick(a anyarray, x double precision) RETURNS anyelement
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT a[1 + least(floor(x * cardinality(a))::integer, cardinality(a) - 1)]
$$;

-- Documents are dated on working days only: one of a Saturday or Sunday moves to
-- the Friday before.
CREATE FUNCTION pg_temp.working_day(day date) RETURNS date
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT day - CASE extract(isodow FROM day) WHEN 6 THEN 1 WHEN 7 THEN 2 ELSE 0 END
$$;

CREATE TEMP TABLE params AS
SELECT current_setting('vetrana_demo.lines')::bigint AS lines,
       current_setting('vetrana_demo.refdate')::date AS refdate,
       pg_temp.working_day(current_setting('vetrana_demo.refdate')::date - 730) AS first_day,
       greatest(8, round(1500 * sqrt(current_setting('vetrana_demo.lines')::bigint / 300000.0)))::integer
           AS packaging_items;

-- Units as ledgers abbreviate them, short enough for the report's unit column.
INSERT INTO mennyisegi_egyseg (kod, lang_0000040e) VALUES
    (1, 'db'), (2, 'krt'), (3, 'garn'), (4, 'pár'), (5, 'kg'),
    (6, 'l'), (7, 'tek'), (8, 'cs'), (9, 'óra'), (10, 'rkh');

-- Packaging kinds: name, unit, list price in forints, largest usual quantity of one
-- line, and the choices for the description lines.
CREATE TEMP TABLE kind (k integer, nev text, unit integer, price numeric, qmax integer,
                        sizes text[], looks text[]);
INSERT INTO kind VALUES
 (1, 'EUR raklap', 1, 3500, 60, '{"1200x800 mm","1200x800 mm, EPAL","1200x800 mm, UIC"}', '{"fa, natúr","fa, hőkezelt (IPPC)"}'),
 (2, 'Egyutas raklap', 1, 1200, 80, '{"1200x800 mm","1200x1000 mm","800x600 mm"}', '{"fa, natúr","préselt forgács"}'),
 (3, 'Ipari raklap', 1, 4200, 40, '{"1200x1000 mm","1200x1200 mm"}', '{"fa, natúr","fa, hőkezelt (IPPC)"}'),
 (4, 'Félraklap', 1, 2600, 50, '{"800x600 mm","600x400 mm"}', '{"fa, natúr","műanyag, szürke"}'),
 (5, 'Gitterbox', 1, 48000, 8, '{"1240x835x970 mm","1240x835x970 mm, lehajtható oldallal"}', '{"horganyzott acél"}'),
 (6, 'Műanyag rekesz', 1, 1450, 200, '{"600x400x220 mm","600x400x320 mm","400x300x170 mm"}', '{"kék","zöld","szürke","piros","fekete"}'),
 (7, 'Sörösrekesz', 1, 1800, 300, '{"20 x 0,5 l","24 x 0,33 l"}', '{"zöld","barna","piros","fekete"}'),
 (8, 'Üdítős rekesz', 1, 1600, 250, '{"12 x 1 l","24 x 0,25 l"}', '{"kék","narancs","sárga"}'),
 (9, 'Ásványvizes rekesz', 1, 1500, 250, '{"6 x 1,5 l","12 x 0,75 l"}', '{"kék","átlátszó kék","fehér"}'),
 (10, 'Zöldséges rekesz', 1, 900, 300, '{"600x400x180 mm","400x300x150 mm"}', '{"zöld","fekete","szürke"}'),
 (11, 'Pékáru rekesz', 1, 1300, 200, '{"600x400x100 mm","600x400x150 mm"}', '{"piros","kék"}'),
 (12, 'Fa láda', 1, 1100, 150, '{"500x300x250 mm","600x400x300 mm"}', '{"fenyő","bükk"}'),
 (13, 'Gyümölcsös fa láda', 1, 650, 300, '{"5 kg-os","10 kg-os"}', '{"nyárfa","fenyő"}'),
 (14, 'Papírdoboz', 2, 180, 500, '{"400x300x300 mm","600x400x400 mm","300x200x150 mm"}', '{"barna, 5 rétegű","fehér, 3 rétegű"}'),
 (15, 'Hullámpapír tálca', 8, 120, 400, '{"600x400 mm","400x300 mm"}', '{"barna"}'),
 (16, 'Söröshordó', 1, 24000, 30, '{"30 l","50 l"}', '{"rozsdamentes acél"}'),
 (17, 'Visszaváltható üveg', 1, 50, 2000, '{"0,5 l","0,33 l","1 l"}', '{"barna","zöld","fehér"}'),
 (18, 'Szódásszifon', 1, 900, 100, '{"1 l","1,5 l"}', '{"kék","zöld","ezüst"}'),
 (19, 'Ballon', 1, 2200, 60, '{"18,9 l","11 l"}', '{"polikarbonát"}'),
 (20, 'Gázpalack', 1, 13500, 40, '{"11,5 kg","23 kg"}', '{"szürke","piros"}'),
 (21, 'IBC tartály', 1, 62000, 6, '{"1000 l","600 l"}', '{"fehér, acélrácsos"}'),
 (22, 'Kábeldob', 1, 15500, 10, '{"átmérő 1000 mm","átmérő 1400 mm"}', '{"fa","acél"}'),
 (23, 'Raklapkeret', 3, 3900, 40, '{"1200x800x200 mm"}', '{"fa, zsanéros"}'),
 (24, 'Fedőlap', 1, 650, 100, '{"1200x800 mm"}', '{"fa","műanyag"}'),
 (25, 'Tejesrekesz', 1, 1400, 200, '{"10 x 1 l","20 x 0,5 l"}', '{"fehér","kék"}'),
 (26, 'Tojásszállító tálca', 8, 300, 300, '{"30 db-os"}', '{"műanyag, szürke","préselt papír"}'),
 (27, 'Hűtőláda', 1, 8500, 20, '{"60 l","90 l"}', '{"izolált, fehér"}'),
 (28, 'Rakodólap-alátét', 4, 450, 100, '{"1200 mm"}', '{"műanyag"}');

CREATE TEMP TABLE grade (g integer, suffix text, factor numeric);
INSERT INTO grade VALUES (1, '', 1.0), (2, ' I. osztály', 1.1), (3, ' II. osztály', 0.75),
                         (4, ' (bérelt)', 1.0), (5, ' - javított', 0.6);

-- Partners (invented), each of a trade; an item's fourth line names the partner whose
-- packaging it is or who uses it.
CREATE TEMP TABLE partner (p integer, nev text, trade text);
INSERT INTO partner VALUES
 (1, 'Hegyalja Sörfőzde', 'ital'), (2, 'Bükki Forrásvíz', 'viz'), (3, 'Alföldi Tej Zrt.', 'tej'),
 (4, 'Mecseki Pékség', 'pek'), (5, 'Szamos Üdítő Kft.', 'viz'), (6, 'Rábaközi Malom', 'pek'),
 (7, 'Zempléni Pince', 'ital'), (8, 'Tóparti Halász Kft.', 'hal'), (9, 'Kisalföld Zöldség', 'zold'),
 (10, 'Tiszazug Gyümölcs', 'zold'), (11, 'Vértes Gáz Kft.', 'gaz'), (12, 'Duna Kábel Zrt.', 'kabel'),
 (13, 'Pannon Raklap Kft.', 'log'), (14, 'Somogyi Ásványvíz', 'viz'), (15, 'Nyírségi Alma Bt.', 'zold'),
 (16, 'Göcsej Tojás', 'tojas'), (17, 'Hortobágyi Sajt Kft.', 'tej'), (18, 'Mátra Szörp Bt.', 'viz'),
 (19, 'Körös Logisztika', 'log'), (20, 'Saját göngyöleg', 'log'), (21, 'Kőszegi Serfőző', 'ital'),
 (22, 'Dél-alföldi Pékáru', 'pek'), (23, 'Sárréti Tejüzem', 'tej'), (24, 'Badacsonyi Bor Kft.', 'ital'),
 (25, 'Hajdúsági Zöldség', 'zold'), (26, 'Ipari Gázellátó Kft.', 'gaz'), (27, 'Kárpát Logisztika', 'log'),
 (28, 'Tisza Vegyiáru Kft.', 'vegy');

-- Which trades use which kind of packaging ('*': every trade).
CREATE TEMP TABLE kind_trade (k integer, trades text[]);
INSERT INTO kind_trade VALUES
 (1, '{*}'), (2, '{*}'), (3, '{*}'), (4, '{*}'), (5, '{log,vegy,kabel,gaz}'),
 (6, '{log,ital,viz,tej,pek,zold,hal,tojas}'), (7, '{ital}'), (8, '{viz}'), (9, '{viz}'),
 (10, '{zold,hal}'), (11, '{pek}'), (12, '{zold,hal,log}'), (13, '{zold}'), (14, '{*}'),
 (15, '{zold,pek,tojas}'), (16, '{ital}'), (17, '{ital,viz,tej}'), (18, '{viz}'), (19, '{viz}'),
 (20, '{gaz}'), (21, '{vegy,tej}'), (22, '{kabel}'), (23, '{*}'), (24, '{*}'), (25, '{tej}'),
 (26, '{tojas}'), (27, '{hal,tej}'), (28, '{*}');

-- Every combination of kind, grade, size, look and partner of its trade is a possible
-- item; a shuffle by hash picks as many as the scale asks for, each at most once.
CREATE TEMP TABLE packaging AS
SELECT row_number() OVER (ORDER BY pg_temp.u(1, c.k * 1000003 + c.g * 10007 + c.s * 101 + c.l * 23 + c.p)) - 1
           AS idx,
       c.*
  FROM (SELECT kind.k, grade.g, s.s, l.l, partner.p,
               kind.nev || grade.suffix AS nev, s.size AS sor2, l.look AS sor3, partner.nev AS sor4,
               kind.unit, kind.qmax,
               greatest(10, round(kind.price * grade.factor * (0.9 + 0.2 * s.s / 3.0) / 10) * 10) AS price
          FROM kind
         CROSS JOIN grade
         CROSS JOIN LATERAL unnest(kind.sizes) WITH ORDINALITY AS s(size, s)
         CROSS JOIN LATERAL unnest(kind.looks) WITH ORDINALITY AS l(look, l)
          JOIN kind_trade ON kind_trade.k = kind.k
          JOIN partner ON '*' = ANY (kind_trade.trades) OR partner.trade = ANY (kind_trade.trades)) AS c;
DELETE FROM packaging WHERE idx >= (SELECT packaging_items FROM params);

-- Items of other types share warehouses and documents with the packaging; some even
-- share a packaging name (bought for resale), so only the type tells them apart.
CREATE TEMP TABLE goods_kind (k integer, nev text, unit integer, price numeric, qmax integer,
                              tipus integer);
INSERT INTO goods_kind VALUES
 (1, 'Világos sör 0,5 l üveges', 1, 320, 600, 1), (2, 'Ásványvíz 1,5 l szénsavas', 1, 140, 900, 1),
 (3, 'Almalé 100% 1 l', 1, 420, 500, 1), (4, 'Trappista sajt', 5, 2900, 200, 4),
 (5, 'Raklapfólia 500 mm', 7, 4200, 20, 3), (6, 'Pántszalag 12 mm', 7, 3100, 15, 3),
 (7, 'Szállítási díj', 9, 9000, 4, 2), (8, 'Göngyölegbérlés díja', 10, 250, 100, 2),
 (9, 'EUR raklap', 1, 3900, 60, 1), (10, 'Műanyag rekesz', 1, 1700, 200, 1),
 (11, 'Tojás M méret', 8, 1900, 100, 4), (12, 'Kenyérliszt BL 80', 5, 310, 800, 4),
 (13, 'Propán-bután gáz', 5, 690, 300, 1), (14, 'Munkavédelmi kesztyű', 4, 450, 50, 3);

CREATE TEMP TABLE goods AS
SELECT row_number() OVER (ORDER BY pg_temp.u(2, gk.k * 1000 + partner.p)) - 1 AS idx,
       gk.nev, partner.nev AS sor2, gk.unit, gk.qmax, gk.price, gk.tipus
  FROM goods_kind gk CROSS JOIN partner;
DELETE FROM goods
 WHERE idx >= greatest(3, (SELECT packaging_items FROM params) / 5);

-- Item keys mix both kinds in one numbering, as a real item list would.
CREATE TEMP TABLE item AS
SELECT row_number() OVER (ORDER BY pg_temp.u(3, a.ord))::integer AS kod, a.*
  FROM (SELECT idx, true AS is_packaging, nev, sor2, sor3, sor4, unit, qmax, price, 6 AS tipus,
               idx AS ord
          FROM packaging
        UNION ALL
        SELECT idx, false, nev, sor2, NULL, NULL, unit, qmax, price, tipus, 1000000 + idx
          FROM goods) AS a;

INSERT INTO tetel (kod, lang_0000040e, sor2, sor3, sor4, mennyisegi_egyseg, tetel_tipus)
SELECT kod, nev, sor2, sor3, sor4, unit, tipus FROM item ORDER BY kod;

-- Warehouses. Key 0 stands for "outside" on movement lines; the row the trading
-- system keeps for it carries type 1, which the statements must not count.
CREATE TEMP TABLE site AS
SELECT pg_temp.pick(t, (s % 8) / 8.0 + 0.01) AS main, pg_temp.pick(t, ((s + 3) % 8) / 8.0 + 0.01) AS branch
  FROM (SELECT current_setting('vetrana_demo.seed')::bigint AS s,
               '{Kecskemét,Győr,Miskolc,Pécs,Szeged,Nyíregyháza,Szombathely,Eger}'::text[] AS t) AS x;

INSERT INTO raktar_nevek (kod, nev, raktar_tipus)
SELECT w.kod, w.nev, w.tipus
  FROM site, LATERAL (VALUES
    (0, 'Külső partner (nem raktár)', 1),
    (1, site.main || ' központi göngyölegraktár', 1),
    (2, site.main || ' hűtőház göngyöleg', 1),
    (3, 'Kiszállító járművek göngyölege', 1),
    (4, site.branch || ' telephely göngyölegraktár', 1),
    (5, 'Idegen göngyöleg - ' || site.main, 5),
    (6, 'Bérgöngyöleg (partnerek tulajdona)', 5),
    (7, 'Idegen göngyöleg - ' || site.branch, 5),
    (8, site.main || ' áruraktár', 2),
    (9, site.branch || ' áruraktár', 2),
    (10, 'Selejt és javításra váró', 3),
    (11, 'Bizományosi raktár', 4),
    (12, 'Tranzit raktár', 7)) AS w(kod, nev, tipus);

-- Kinds of document with their share of the lines: where the goods come from and go
-- to (o: outside, 1 and 5: those warehouse types, x: any other type).
CREATE TEMP TABLE doc_kind (d integer, src char, dst char, share double precision);
INSERT INTO doc_kind VALUES
 (1, 'o', '1', 0.20), (2, 'o', '5', 0.14), (3, 'o', 'x', 0.05),
 (4, '1', 'o', 0.14), (5, '5', 'o', 0.11), (6, 'x', 'o', 0.04),
 (7, '1', '1', 0.08), (8, '1', '5', 0.04), (9, '5', '1', 0.03), (10, '5', '5', 0.02),
 (11, '1', 'x', 0.04), (12, 'x', '1', 0.04), (13, '5', 'x', 0.02), (14, 'x', '5', 0.02),
 (15, 'x', 'x', 0.03);
CREATE TEMP TABLE doc_kind_range AS
SELECT d, src, dst, sum(share) OVER (ORDER BY d) - share AS lo FROM doc_kind;

-- Opening stock: one receipt per item into the main own warehouse and one into the
-- main warehouse for others' packaging, on the first day of the history.
CREATE TEMP TABLE opening AS
SELECT row_number() OVER (ORDER BY w.dst, p.idx) AS n, p.idx, w.dst
  FROM packaging p CROSS JOIN (VALUES (1), (5)) AS w(dst)
 ORDER BY n
 LIMIT (SELECT lines FROM params);

INSERT INTO raktar_mozgas_fej (kod, datum)
SELECT h, (SELECT first_day FROM params) FROM generate_series(1, 2) AS h;

-- Regular documents: 2 to 15 lines each, numbered in date order over two years.
CREATE TEMP TABLE doc AS
WITH cand AS (
    SELECT g, 2 + floor(14 * pg_temp.u(10, g) ^ 2)::integer AS size
      FROM generate_series(1, ((SELECT lines FROM params) + 1) / 2) AS g),
placed AS (
    SELECT g, size, (SELECT count(*) FROM opening) + sum(size) OVER (ORDER BY g) - size AS start
      FROM cand)
SELECT g + 2 AS kod, size, start, k.d, k.src, k.dst
  FROM placed
  JOIN doc_kind_range k
    ON k.d = width_bucket(pg_temp.u(11, g), (SELECT array_agg(lo ORDER BY d) FROM doc_kind_range))
 WHERE start < (SELECT lines FROM params);

CREATE TEMP TABLE doc_place AS
SELECT doc.*,
       (SELECT refdate FROM params) - 729
           + floor(729.0 * (start - (SELECT count(*) FROM opening))
                   / greatest(1, (SELECT lines FROM params) - (SELECT count(*) FROM opening)))::integer
           AS day,
       CASE src WHEN 'o' THEN 0
                WHEN '1' THEN pg_temp.pick('{1,1,1,2,3,4}'::integer[], pg_temp.u(12, kod))
                WHEN '5' THEN pg_temp.pick('{5,5,6,7}'::integer[], pg_temp.u(12, kod))
                ELSE pg_temp.pick('{8,8,9,10,11,12}'::integer[], pg_temp.u(12, kod)) END AS forras,
       pg_temp.u(13, kod) AS dst_pick
  FROM doc;

CREATE TEMP TABLE doc_full AS
SELECT kod, size, start, d, src, dst, forras,
       pg_temp.working_day(day) AS datum,
       CASE dst WHEN 'o' THEN 0
                WHEN '1' THEN pg_temp.pick(array_remove('{1,1,1,2,3,4}'::integer[], forras), dst_pick)
                WHEN '5' THEN pg_temp.pick(array_remove('{5,5,6,7}'::integer[], forras), dst_pick)
                ELSE pg_temp.pick(array_remove('{8,8,9,10,11,12}'::integer[], forras), dst_pick) END AS cel
  FROM doc_place;

INSERT INTO raktar_mozgas_fej (kod, datum)
SELECT kod, datum FROM doc_full ORDER BY kod;

INSERT INTO raktar_mozgas (kod, raktar_mozgas_bizonylat, tetel_kod, mennyiseg, netto_osszeg_huf,
                           netto_arbevetel_huf, brutto_arbevetel_huf, cel_raktar_kod,
                           forras_raktar_kod, fej_kod, forras_raktar_atlagar,
                           forras_raktar_fifo_ertek, csak_fobizonylat_tetel)
SELECT o.n, 100000 + (o.dst / 5) + 1, i.kod, q, q * p.price, 0, 0, o.dst, 0, (o.dst / 5) + 1, 0, 0, 0
  FROM opening o
  JOIN packaging p ON p.idx = o.idx
  JOIN item i ON i.is_packaging AND i.idx = o.idx
 CROSS JOIN LATERAL (SELECT (2 * p.qmax + floor(p.qmax * pg_temp.u(20, o.n)))::numeric AS q) AS qq;

-- One line of a regular document: most lines move packaging, one in ten other goods;
-- popular items take most lines. Issues are a little smaller than receipts, so stock
-- stays mostly positive. Amounts are whole forints, or whole fillér (hundredths) for
-- prices and FIFO values, worked out in integers, which become numeric quickly.
CREATE TEMP TABLE line AS
SELECT kod, fej_kod, src, dst, cel, forras, NOT is_goods AS is_packaging,
       floor(popularity * CASE WHEN is_goods THEN (SELECT count(*) FROM goods)
                               ELSE (SELECT count(*) FROM packaging) END)::bigint AS idx,
       qpick, vpick, flagpick
  FROM (SELECT d.start + j AS kod, d.kod AS fej_kod, d.src, d.dst, d.cel, d.forras,
               pg_temp.u(30, d.start + j) < 0.1 AS is_goods,
               pg_temp.u(31, d.start + j) ^ 1.7 AS popularity,
               pg_temp.u(32, d.start + j) AS qpick,
               pg_temp.u(33, d.start + j) AS vpick,
               pg_temp.u(34, d.start + j) AS flagpick
          FROM doc_full d
         CROSS JOIN LATERAL generate_series(1, d.size) AS j
         WHERE d.start + j <= (SELECT lines FROM params)) AS x;
ANALYZE line;
CREATE TEMP TABLE item_price AS
SELECT kod, is_packaging, idx, qmax, price::double precision AS price FROM item;
ANALYZE item_price;

INSERT INTO raktar_mozgas (kod, raktar_mozgas_bizonylat, tetel_kod, mennyiseg, netto_osszeg_huf,
                           netto_arbevetel_huf, brutto_arbevetel_huf, cel_raktar_kod,
                           forras_raktar_kod, fej_kod, forras_raktar_atlagar,
                           forras_raktar_fifo_ertek, csak_fobizonylat_tetel)
SELECT kod, 100000 + fej_kod, tetel_kod, q,
       CASE WHEN src = 'o' THEN q * round(price * (0.9 + 0.2 * vpick))::bigint
            ELSE round(q * avg_filler / 100.0)::bigint END,
       CASE WHEN dst = 'o' THEN q * deposit ELSE 0 END,
       CASE WHEN dst = 'o' THEN round(q * deposit * 1.27)::bigint ELSE 0 END,
       cel,
       -- A few old receipts were recorded without a source warehouse.
       CASE WHEN src = 'o' AND flagpick >= 0.999 THEN NULL ELSE forras END,
       fej_kod,
       CASE WHEN src = 'o' THEN 0 ELSE avg_filler::numeric * 0.01 END,
       CASE WHEN src = 'o' THEN 0
            ELSE round(q * price * (93 + 14 * vpick))::bigint::numeric * 0.01 END,
       CASE WHEN flagpick < 0.03 THEN 1 WHEN flagpick < 0.05 THEN NULL ELSE 0 END
  FROM (SELECT l.*, i.kod AS tetel_kod, i.price,
               (1 + floor(i.qmax * CASE WHEN l.src = 'o' THEN 1.0 ELSE 0.8 END * l.qpick ^ 2))::bigint
                   AS q,
               round(i.price * (95 + 10 * l.vpick))::bigint AS avg_filler,
               round(i.price * 1.05)::bigint AS deposit
          FROM line l
          JOIN item_price i ON i.is_packaging = l.is_packaging AND i.idx = l.idx) AS v;

COMMIT;
ANALYZE;
