-- The five tables of the trading and warehouse system that the stock queries read,
-- with the columns they use. Names are the trading system's own.

CREATE TABLE mennyisegi_egyseg (
    kod            integer PRIMARY KEY,
    lang_0000040e  varchar(40) NOT NULL          -- unit name in Hungarian
);

CREATE TABLE tetel (
    kod                integer PRIMARY KEY,
    lang_0000040e      varchar(200) NOT NULL,    -- item name in Hungarian
    sor2               varchar(200),
    sor3               varchar(200),
    sor4               varchar(200),
    mennyisegi_egyseg  integer,                  -- unit key
    tetel_tipus        integer NOT NULL          -- 6: returnable packaging
);

CREATE TABLE raktar_nevek (
    kod           integer PRIMARY KEY,
    nev           varchar(80),
    raktar_tipus  integer NOT NULL               -- 1: own packaging, 5: packaging of others
);

CREATE TABLE raktar_mozgas_fej (
    kod    integer PRIMARY KEY,
    datum  date NOT NULL
);

CREATE TABLE raktar_mozgas (
    kod                       integer PRIMARY KEY,
    raktar_mozgas_bizonylat   integer,
    tetel_kod                 integer NOT NULL,
    mennyiseg                 numeric(15,3) NOT NULL,
    netto_osszeg_huf          numeric(15,2),
    netto_arbevetel_huf       numeric(15,2),
    brutto_arbevetel_huf      numeric(15,2),
    cel_raktar_kod            integer,
    forras_raktar_kod         integer,           -- 0: from outside
    fej_kod                   integer NOT NULL,
    forras_raktar_atlagar     numeric(15,4),
    forras_raktar_fifo_ertek  numeric(15,2),
    csak_fobizonylat_tetel    smallint           -- 1: belongs only to the main document
);

CREATE INDEX raktar_mozgas_cel ON raktar_mozgas (cel_raktar_kod);
CREATE INDEX raktar_mozgas_forras ON raktar_mozgas (forras_raktar_kod);
