-- The office's functions on a PostgreSQL server: what the program's statements call once the data
-- layer has translated them, giving the results the office file gives (the file registers the same
-- functions in C++ on every connection). Run in the office's database before its tables; every
-- statement may run again on a database that already holds them.
--
-- Values as the office reads them: a date without a time, a date-time to the second, a time of
-- day on day zero (30/12/1899); yes/no stored as -1/0; texts compared without regard to letter
-- case and accents.

CREATE COLLATION IF NOT EXISTS calv_ci (provider = icu, locale = 'it-u-ks-level1', deterministic = false);

DO $$ BEGIN
  CREATE DOMAIN calv_yesno AS smallint;
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

DO $$ BEGIN
  CREATE DOMAIN calv_memo AS text COLLATE calv_ci;
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

-- ---- Numbers ---------------------------------------------------------------------------------

-- Halves to even on the exact decimal value.
CREATE OR REPLACE FUNCTION calv_round(n numeric, digits integer DEFAULT 0) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE
    WHEN abs(n * power(10::numeric, digits) - trunc(n * power(10::numeric, digits))) = 0.5
      THEN 2 * round(n * power(10::numeric, digits) / 2) / power(10::numeric, digits)
    ELSE round(n, digits) END
$$;

-- A double is rounded on its shortest decimal form (2.675 -> 2.68), as the office file does.
CREATE OR REPLACE FUNCTION calv_round(v double precision, digits integer DEFAULT 0) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN v IS NULL OR v::text IN ('NaN', 'Infinity', '-Infinity') THEN v
              ELSE calv_round(v::text::numeric, digits)::double precision END
$$;

CREATE OR REPLACE FUNCTION calv_number(t text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE s text := btrim(t);
BEGIN
  IF t IS NULL THEN RETURN NULL; END IF;
  -- The text's own collation may be the office's case-blind one, which no pattern takes.
  IF s COLLATE "C" ~ '^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$' THEN RETURN s::double precision; END IF;
  IF s COLLATE "C" ~ '^[-+]?[0-9]*,[0-9]+$' OR s COLLATE "C" ~ '^[-+]?[0-9]+,$' THEN RETURN replace(s, ',', '.')::double precision; END IF;
  RAISE EXCEPTION 'Tipo non corrispondente: ''%'' non è un numero', t;
END $$;

-- A whole number as the office takes one: halves to even.
CREATE OR REPLACE FUNCTION calv_whole(v double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT calv_round(v, 0)::bigint $$;

CREATE OR REPLACE FUNCTION cdbl(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION cdbl(t text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT calv_number(t) $$;

CREATE OR REPLACE FUNCTION clng(v double precision) RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE w bigint := calv_whole(v);
BEGIN
  IF w NOT BETWEEN -2147483648 AND 2147483647 THEN RAISE EXCEPTION 'Overflow'; END IF;
  RETURN w;
END $$;
CREATE OR REPLACE FUNCTION clng(t text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT clng(calv_number(t)) $$;

CREATE OR REPLACE FUNCTION cint(v double precision) RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE w bigint := calv_whole(v);
BEGIN
  IF w NOT BETWEEN -32768 AND 32767 THEN RAISE EXCEPTION 'Overflow'; END IF;
  RETURN w;
END $$;
CREATE OR REPLACE FUNCTION cint(t text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT cint(calv_number(t)) $$;

-- ---- Truth -----------------------------------------------------------------------------------

-- A value tested as a condition: non-zero numbers are true; NULL and texts holding no number
-- are false. Patterns are matched in the "C" collation: a column's case-blind one takes none.
CREATE OR REPLACE FUNCTION calv_true(v double precision) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce(v <> 0, false) $$;
CREATE OR REPLACE FUNCTION calv_true(b boolean) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce(b, false) $$;
CREATE OR REPLACE FUNCTION calv_true(t text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN btrim(t) COLLATE "C" ~ '^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$'
              THEN btrim(t)::double precision <> 0 ELSE false END
$$;

-- NOT of a bare value: 0 -> -1, other numbers -> 0; texts holding a number or True/False the
-- same; other texts and NULL -> NULL.
CREATE OR REPLACE FUNCTION calv_not(v double precision) RETURNS smallint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v = 0 THEN -1 WHEN v <> 0 THEN 0 END::smallint $$;
CREATE OR REPLACE FUNCTION calv_not(b boolean) RETURNS smallint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN b THEN 0 WHEN NOT b THEN -1 END::smallint $$;
CREATE OR REPLACE FUNCTION calv_not(t text) RETURNS smallint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE
    WHEN btrim(t) COLLATE "C" ~ '^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$'
      THEN CASE WHEN btrim(t)::double precision = 0 THEN -1 ELSE 0 END
    WHEN lower(btrim(t)) = 'true' THEN 0
    WHEN lower(btrim(t)) = 'false' THEN -1 END::smallint
$$;

-- ---- Text ------------------------------------------------------------------------------------

-- &: texts joined, NULL read as ''; NULL only when every operand is NULL.
CREATE OR REPLACE FUNCTION calv_concat(VARIADIC parts text[]) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN cardinality(array_remove(parts, NULL)) = 0 THEN NULL ELSE array_to_string(parts, '') END
$$;

-- + between two texts joins them (numbers and dates add with the server's own +).
CREATE OR REPLACE FUNCTION calv_add_text(a text, b text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT a || b $$;
DO $$ BEGIN
  CREATE OPERATOR + (LEFTARG = text, RIGHTARG = text, FUNCTION = calv_add_text);
EXCEPTION WHEN duplicate_function OR duplicate_object THEN NULL;
END $$;

-- A date-time moved by a number of days, fractions being the time.
CREATE OR REPLACE FUNCTION calv_add_days(a timestamp, n double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT a + make_interval(secs => round(n * 86400)) $$;
DO $$ BEGIN
  CREATE OPERATOR + (LEFTARG = timestamp, RIGHTARG = double precision, FUNCTION = calv_add_days);
EXCEPTION WHEN duplicate_function OR duplicate_object THEN NULL;
END $$;

-- The key the office's collation compares by: lower case, accents and other combining marks
-- dropped. LIKE matches these keys.
CREATE OR REPLACE FUNCTION calv_fold(t text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT lower(regexp_replace(normalize(t COLLATE "C", NFD), '[\u0300-\u036f\u1ab0-\u1aff\u1dc0-\u1dff\u20d0-\u20ff\ufe20-\ufe2f]', '', 'g')
               COLLATE "und-x-icu")
$$;
CREATE OR REPLACE FUNCTION calv_fold(v anynonarray) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT calv_fold(v::text) $$;

CREATE OR REPLACE FUNCTION calv_length(t text, n double precision) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE w bigint := calv_whole(n);
BEGIN
  IF w < 0 THEN RAISE EXCEPTION 'Argomento non valido: ''%''', n; END IF;
  RETURN least(w, 1073741824);
END $$;

CREATE OR REPLACE FUNCTION jet_left(t text, n double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT left(t, calv_length(t, n)::integer) $$;
CREATE OR REPLACE FUNCTION jet_left(v anynonarray, n double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT jet_left(cstr(v), n) $$;
CREATE OR REPLACE FUNCTION jet_right(t text, n double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT right(t, calv_length(t, n)::integer) $$;
CREATE OR REPLACE FUNCTION jet_right(v anynonarray, n double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT jet_right(cstr(v), n) $$;

CREATE OR REPLACE FUNCTION mid(t text, start double precision, len double precision DEFAULT NULL)
RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE s bigint;
BEGIN
  IF t IS NULL OR start IS NULL THEN RETURN NULL; END IF;
  s := calv_whole(start);
  IF s < 1 THEN RAISE EXCEPTION 'Argomento non valido: ''%''', start; END IF;
  IF len IS NULL THEN RETURN substr(t, s::integer); END IF;
  RETURN substr(t, s::integer, calv_length(t, len)::integer);
END $$;

CREATE OR REPLACE FUNCTION len(t text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT length(t) $$;
CREATE OR REPLACE FUNCTION len(v anynonarray) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT length(cstr(v)) $$;
CREATE OR REPLACE FUNCTION ucase(t text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT upper(t) $$;
CREATE OR REPLACE FUNCTION lcase(t text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT lower(t) $$;

-- Nz: the value, or the alternative when it is NULL ('' without one).
CREATE OR REPLACE FUNCTION nz(v text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce(v, '') $$;
CREATE OR REPLACE FUNCTION nz(v anycompatible, alt anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce(v, alt) $$;

-- ---- Dates and times -------------------------------------------------------------------------

-- Which parts a text holds, and its moment (a bare time on day zero). The forms the office
-- reads: YYYY-MM-DD, D/M/YYYY or D/M/YY (day first), D-M-YYYY, D.M.YYYY, each with an optional
-- time; H:MM, H:MM:SS, H.MM.SS. NULL when the text is none of these.
CREATE OR REPLACE FUNCTION calv_moment(t text, OUT at timestamp, OUT has_date boolean, OUT has_time boolean)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  s text := btrim(t);
  m text[];
  y integer; mo integer; d integer;
  rest text;
  secs integer := 0;
BEGIN
  has_date := false;
  has_time := false;
  IF s IS NULL THEN RETURN; END IF;
  m := regexp_match(s, '^([0-9]{4})([-/])([0-9]{1,2})\2([0-9]{1,2})(.*)$');
  IF m IS NOT NULL THEN
    y := m[1]::integer; mo := m[3]::integer; d := m[4]::integer; rest := m[5];
  ELSE
    m := regexp_match(s, '^([0-9]{1,2})([-/.])([0-9]{1,2})\2([0-9]+)(.*)$');
    IF m IS NOT NULL AND ((m[2] = '/' AND length(m[4]) IN (2, 4)) OR (m[2] <> '/' AND length(m[4]) = 4)) THEN
      d := m[1]::integer; mo := m[3]::integer; y := m[4]::integer; rest := m[5];
      IF length(m[4]) = 2 THEN y := CASE WHEN y < 30 THEN 2000 + y ELSE 1900 + y END; END IF;
    END IF;
  END IF;
  IF y IS NOT NULL THEN
    IF y < 100 OR mo NOT BETWEEN 1 AND 12 OR d < 1 OR d > extract(day FROM (make_date(y, mo, 1) + interval '1 month - 1 day')) THEN
      RETURN;
    END IF;
    has_date := true;
    IF rest <> '' THEN
      m := regexp_match(rest, '^[ T]\s*(.*)$');
      IF m IS NULL THEN has_date := false; RETURN; END IF;
      rest := m[1];
    END IF;
  ELSE
    rest := s;
  END IF;
  IF rest <> '' THEN
    m := regexp_match(rest, '^([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\.[0-9]{1,9})?)?$');
    IF m IS NULL THEN
      m := regexp_match(rest, '^([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{1,2})$');
    END IF;
    IF m IS NULL OR m[1]::integer > 23 OR m[2]::integer > 59 OR coalesce(m[3], '0')::integer > 59 THEN
      has_date := false; RETURN;
    END IF;
    secs := m[1]::integer * 3600 + m[2]::integer * 60 + coalesce(m[3], '0')::integer;
    has_time := true;
  END IF;
  IF NOT has_date AND NOT has_time THEN RETURN; END IF;
  at := (CASE WHEN has_date THEN make_date(y, mo, d) ELSE DATE '1899-12-30' END)::timestamp
        + make_interval(secs => secs);
END $$;

-- Any value used as a date: the moment; a number is an OLE date (days since day zero, the
-- fraction being the time of day).
CREATE OR REPLACE FUNCTION calv_ts(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION calv_ts(v date) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v::timestamp $$;
CREATE OR REPLACE FUNCTION calv_ts(v time) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT DATE '1899-12-30' + v $$;
CREATE OR REPLACE FUNCTION calv_ts(v double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT DATE '1899-12-30' + trunc(v)::integer + make_interval(secs => round(abs(v - trunc(v)) * 86400))
$$;
CREATE OR REPLACE FUNCTION calv_ts(t text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE r record;
BEGIN
  IF t IS NULL THEN RETURN NULL; END IF;
  r := calv_moment(t);
  IF r.at IS NULL THEN RAISE EXCEPTION 'Tipo non corrispondente: ''%'' non è una data o un''ora', t; END IF;
  RETURN r.at;
END $$;

-- The storage text of a moment with the parts it has: a date, a time, or both.
CREATE OR REPLACE FUNCTION calv_storage_text(at timestamp, has_date boolean, has_time boolean) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE
    WHEN has_date AND NOT has_time THEN to_char(at, 'YYYY-MM-DD')
    WHEN has_time AND NOT has_date THEN to_char(at, 'HH24:MI:SS')
    ELSE to_char(at, 'YYYY-MM-DD HH24:MI:SS') END
$$;

CREATE OR REPLACE FUNCTION dateserial(y double precision, m double precision, d double precision) RETURNS date
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE yy bigint := calv_whole(y); mm bigint := calv_whole(m); dd bigint := calv_whole(d); r date;
BEGIN
  IF yy IS NULL OR mm IS NULL OR dd IS NULL THEN RETURN NULL; END IF;
  IF yy BETWEEN 0 AND 99 THEN yy := yy + CASE WHEN yy < 30 THEN 2000 ELSE 1900 END; END IF;
  -- Months and days roll over: month 13 is January of the next year, day 0 the last day of
  -- the month before.
  IF yy * 12 + mm - 1 NOT BETWEEN 0 AND 240000 OR abs(dd) > 4000000 THEN
    RAISE EXCEPTION 'Data non valida';
  END IF;
  r := (make_date(((yy * 12 + mm - 1) / 12)::integer, ((yy * 12 + mm - 1) % 12)::integer + 1, 1) + (dd - 1)::integer);
  IF extract(year FROM r) NOT BETWEEN 100 AND 9999 THEN RAISE EXCEPTION 'Data non valida'; END IF;
  RETURN r;
END $$;

CREATE OR REPLACE FUNCTION timeserial(h double precision, m double precision, s double precision) RETURNS time
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT TIME '00:00' + make_interval(secs => (((calv_whole(h) * 3600 + calv_whole(m) * 60 + calv_whole(s)) % 86400 + 86400) % 86400))
$$;

CREATE OR REPLACE FUNCTION calv_interval(iv text, n double precision) RETURNS interval
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE w bigint := calv_whole(n);
BEGIN
  CASE lower(btrim(iv))
    WHEN 'yyyy' THEN RETURN make_interval(years => w::integer);
    WHEN 'q' THEN RETURN make_interval(months => (w * 3)::integer);
    WHEN 'm' THEN RETURN make_interval(months => w::integer);
    WHEN 'y', 'd', 'w' THEN RETURN make_interval(days => w::integer);
    WHEN 'ww' THEN RETURN make_interval(days => (w * 7)::integer);
    WHEN 'h' THEN RETURN make_interval(hours => w::integer);
    WHEN 'n' THEN RETURN make_interval(mins => w::integer);
    WHEN 's' THEN RETURN make_interval(secs => w);
    ELSE RAISE EXCEPTION 'Intervallo non valido: ''%''', iv;
  END CASE;
END $$;

-- DateAdd keeps its input's kind: a time stays a time of day, a text gives the text of the parts
-- it had (a date moved by hours gains its time).
CREATE OR REPLACE FUNCTION dateadd(iv text, n double precision, d timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT d + calv_interval(iv, n) $$;
CREATE OR REPLACE FUNCTION dateadd(iv text, n double precision, d date) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT d::timestamp + calv_interval(iv, n) $$;
CREATE OR REPLACE FUNCTION dateadd(iv text, n double precision, d time) RETURNS time
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT (calv_ts(d) + calv_interval(iv, n))::time $$;
CREATE OR REPLACE FUNCTION dateadd(iv text, n double precision, d text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE r record; at timestamp;
BEGIN
  IF iv IS NULL OR n IS NULL OR d IS NULL THEN RETURN NULL; END IF;
  r := calv_moment(d);
  IF r.at IS NULL THEN RAISE EXCEPTION 'Tipo non corrispondente: ''%'' non è una data o un''ora', d; END IF;
  at := r.at + calv_interval(iv, n);
  IF NOT r.has_date AND at::date = DATE '1899-12-30' THEN RETURN to_char(at, 'HH24:MI:SS'); END IF;
  IF NOT r.has_time AND at::time = TIME '00:00' THEN RETURN to_char(at, 'YYYY-MM-DD'); END IF;
  RETURN to_char(at, 'YYYY-MM-DD HH24:MI:SS');
END $$;

-- Boundaries crossed between a and b, not whole periods elapsed. `first`: the week's first day
-- (1 = Sunday ... 7 = Saturday, 0 = Monday).
CREATE OR REPLACE FUNCTION calv_datediff(iv text, a timestamp, b timestamp, first integer) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  days bigint;
  sa integer; sb integer;
  f integer := CASE WHEN first = 0 THEN 2 ELSE first END;
BEGIN
  IF iv IS NULL OR a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  IF f NOT BETWEEN 1 AND 7 THEN RAISE EXCEPTION 'Primo giorno della settimana non valido'; END IF;
  days := b::date - a::date;
  sa := extract(epoch FROM a::time)::integer;
  sb := extract(epoch FROM b::time)::integer;
  CASE lower(btrim(iv))
    WHEN 'yyyy' THEN RETURN extract(year FROM b) - extract(year FROM a);
    WHEN 'q' THEN RETURN (extract(year FROM b) * 4 + (extract(month FROM b) - 1)::integer / 3)
                       - (extract(year FROM a) * 4 + (extract(month FROM a) - 1)::integer / 3);
    WHEN 'm' THEN RETURN (extract(year FROM b) * 12 + extract(month FROM b)) - (extract(year FROM a) * 12 + extract(month FROM a));
    WHEN 'y', 'd' THEN RETURN days;
    WHEN 'w' THEN RETURN trunc(days / 7.0);
    WHEN 'ww' THEN
      RETURN ((b::date - ((extract(dow FROM b)::integer + 1 - f + 7) % 7)) - (a::date - ((extract(dow FROM a)::integer + 1 - f + 7) % 7))) / 7;
    WHEN 'h' THEN RETURN days * 24 + sb / 3600 - sa / 3600;
    WHEN 'n' THEN RETURN days * 1440 + sb / 60 - sa / 60;
    WHEN 's' THEN RETURN days * 86400 + sb - sa;
    ELSE RAISE EXCEPTION 'Intervallo non valido: ''%''', iv;
  END CASE;
END $$;

CREATE OR REPLACE FUNCTION datediff(iv text, a anycompatible, b anycompatible, first double precision DEFAULT 1)
RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT calv_datediff(iv, calv_ts(a), calv_ts(b), calv_whole(first)::integer)
$$;

CREATE OR REPLACE FUNCTION year(v anyelement) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(year FROM calv_ts(v))::integer $$;
CREATE OR REPLACE FUNCTION year(t text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(year FROM calv_ts(t))::integer $$;
CREATE OR REPLACE FUNCTION month(v anyelement) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(month FROM calv_ts(v))::integer $$;
CREATE OR REPLACE FUNCTION month(t text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(month FROM calv_ts(t))::integer $$;
CREATE OR REPLACE FUNCTION day(v anyelement) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(day FROM calv_ts(v))::integer $$;
CREATE OR REPLACE FUNCTION day(t text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(day FROM calv_ts(t))::integer $$;
CREATE OR REPLACE FUNCTION hour(v anyelement) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(hour FROM calv_ts(v))::integer $$;
CREATE OR REPLACE FUNCTION hour(t text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(hour FROM calv_ts(t))::integer $$;
CREATE OR REPLACE FUNCTION minute(v anyelement) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(minute FROM calv_ts(v))::integer $$;
CREATE OR REPLACE FUNCTION minute(t text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(minute FROM calv_ts(t))::integer $$;
CREATE OR REPLACE FUNCTION second(v anyelement) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT trunc(extract(second FROM calv_ts(v)))::integer $$;
CREATE OR REPLACE FUNCTION second(t text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT trunc(extract(second FROM calv_ts(t)))::integer $$;

-- Sunday = 1 unless `first` names another first day.
CREATE OR REPLACE FUNCTION calv_weekday(at timestamp, first double precision) RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE f integer := coalesce(calv_whole(first), 1);
BEGIN
  IF at IS NULL THEN RETURN NULL; END IF;
  IF f NOT BETWEEN 0 AND 7 THEN RAISE EXCEPTION 'Primo giorno della settimana non valido'; END IF;
  IF f = 0 THEN f := 2; END IF;
  RETURN (extract(dow FROM at)::integer + 1 - f + 7) % 7 + 1;
END $$;
CREATE OR REPLACE FUNCTION weekday(v anyelement, first double precision DEFAULT 1) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT calv_weekday(calv_ts(v), first) $$;
CREATE OR REPLACE FUNCTION weekday(t text, first double precision DEFAULT 1) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT calv_weekday(calv_ts(t), first) $$;

-- ---- Conversions to text ---------------------------------------------------------------------

-- CStr: as the Italian office writes a value: numbers with a decimal comma, dates in storage
-- form (a date-time at midnight as the bare day).
CREATE OR REPLACE FUNCTION cstr(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT replace(v::text, '.', ',') $$;
CREATE OR REPLACE FUNCTION cstr(v bigint) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION cstr(v integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION cstr(v date) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT to_char(v, 'YYYY-MM-DD') $$;
CREATE OR REPLACE FUNCTION cstr(v timestamp) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN v::time = TIME '00:00' THEN to_char(v, 'YYYY-MM-DD') ELSE to_char(v, 'YYYY-MM-DD HH24:MI:SS') END
$$;
CREATE OR REPLACE FUNCTION cstr(v time) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT to_char(v, 'HH24:MI:SS') $$;
CREATE OR REPLACE FUNCTION cstr(v text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION cstr(v boolean) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v THEN '-1' ELSE '0' END $$;

-- ---- Format ----------------------------------------------------------------------------------

-- Format of a moment: d dd ddd dddd, m mm mmm mmmm (minutes right after h/hh or before s/ss),
-- yy yyyy, y (day of year), q, w, ww, h hh, n nn, s ss, AM/PM and A/P, "quoted" and \escaped
-- literals, and the named formats; Italian day and month names.
CREATE OR REPLACE FUNCTION calv_format_moment(at timestamp, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  days_long text[] := ARRAY['domenica','lunedì','martedì','mercoledì','giovedì','venerdì','sabato'];
  days_short text[] := ARRAY['dom','lun','mar','mer','gio','ven','sab'];
  months_long text[] := ARRAY['gennaio','febbraio','marzo','aprile','maggio','giugno','luglio','agosto',
                              'settembre','ottobre','novembre','dicembre'];
  months_short text[] := ARRAY['gen','feb','mar','apr','mag','giu','lug','ago','set','ott','nov','dic'];
  pat text := pattern;
  named text := lower(btrim(pattern));
  letters text[] := '{}';  -- per token: a letter, or '' for a literal
  counts integer[] := '{}';
  lits text[] := '{}';
  uppers boolean[] := '{}';
  twelve boolean := false;
  i integer := 1;
  n integer := length(pattern);
  c text; lc text; k integer; j integer; close integer;
  out text := '';
  d date := at::date;
  secs integer := extract(epoch FROM at::time)::integer;
  h integer; hh integer;
  jan1 date;
BEGIN
  IF at IS NULL THEN RETURN NULL; END IF;
  IF named = 'general date' THEN
    pat := CASE WHEN d <> DATE '1899-12-30' AND secs <> 0 THEN 'dd/mm/yyyy hh:nn:ss'
                WHEN d <> DATE '1899-12-30' THEN 'dd/mm/yyyy' ELSE 'hh:nn:ss' END;
  ELSIF named = 'long date' THEN pat := 'dddd d mmmm yyyy';
  ELSIF named = 'medium date' THEN pat := 'dd-mmm-yy';
  ELSIF named = 'short date' THEN pat := 'dd/mm/yyyy';
  ELSIF named = 'long time' THEN pat := 'hh:nn:ss';
  ELSIF named = 'medium time' THEN pat := 'hh:nn AM/PM';
  ELSIF named = 'short time' THEN pat := 'hh:nn';
  END IF;
  n := length(pat);
  WHILE i <= n LOOP
    c := substr(pat, i, 1);
    lc := lower(c);
    IF c = '"' THEN
      close := strpos(substr(pat, i + 1), '"');
      IF close = 0 THEN close := n - i + 1; END IF;
      letters := letters || ''::text; counts := counts || 0; lits := lits || substr(pat, i + 1, close - 1); uppers := uppers || true;
      i := i + close + 1;
    ELSIF c = '\' THEN
      letters := letters || ''::text; counts := counts || 0; lits := lits || substr(pat, i + 1, 1); uppers := uppers || true;
      i := i + 2;
    ELSIF upper(substr(pat, i, 5)) = 'AM/PM' THEN
      letters := letters || 'a'::text; counts := counts || 1; lits := lits || ''::text; uppers := uppers || (c = upper(c));
      twelve := true; i := i + 5;
    ELSIF upper(substr(pat, i, 3)) = 'A/P' THEN
      letters := letters || 'p'::text; counts := counts || 1; lits := lits || ''::text; uppers := uppers || (c = upper(c));
      twelve := true; i := i + 3;
    ELSIF strpos('dmyhnswq', lc) > 0 THEN
      k := 0;
      WHILE i <= n AND lower(substr(pat, i, 1)) = lc LOOP k := k + 1; i := i + 1; END LOOP;
      letters := letters || lc; counts := counts || k; lits := lits || ''::text; uppers := uppers || true;
    ELSE
      letters := letters || ''::text; counts := counts || 0; lits := lits || c; uppers := uppers || true;
      i := i + 1;
    END IF;
  END LOOP;
  -- m after h/hh, or before s/ss, stands for minutes.
  FOR t IN 1 .. coalesce(array_length(letters, 1), 0) LOOP
    IF letters[t] = 'm' AND counts[t] <= 2 THEN
      j := t - 1;
      WHILE j >= 1 AND letters[j] = '' LOOP j := j - 1; END LOOP;
      k := t + 1;
      WHILE k <= array_length(letters, 1) AND letters[k] = '' LOOP k := k + 1; END LOOP;
      IF (j >= 1 AND letters[j] = 'h') OR (k <= array_length(letters, 1) AND letters[k] = 's') THEN
        letters[t] := 'n';
      END IF;
    END IF;
  END LOOP;
  h := secs / 3600;
  FOR t IN 1 .. coalesce(array_length(letters, 1), 0) LOOP
    k := counts[t];
    CASE letters[t]
      WHEN '' THEN out := out || lits[t];
      WHEN 'd' THEN
        out := out || CASE k WHEN 1 THEN extract(day FROM d)::text
                             WHEN 2 THEN to_char(d, 'DD')
                             WHEN 3 THEN days_short[extract(dow FROM d)::integer + 1]
                             WHEN 4 THEN days_long[extract(dow FROM d)::integer + 1]
                             ELSE to_char(d, 'DD/MM/YYYY') END;
      WHEN 'm' THEN
        out := out || CASE k WHEN 1 THEN extract(month FROM d)::text
                             WHEN 2 THEN to_char(d, 'MM')
                             WHEN 3 THEN months_short[extract(month FROM d)::integer]
                             ELSE months_long[extract(month FROM d)::integer] END;
      WHEN 'y' THEN
        out := out || CASE k WHEN 1 THEN extract(doy FROM d)::text
                             WHEN 2 THEN lpad((extract(year FROM d)::integer % 100)::text, 2, '0')
                             ELSE lpad(extract(year FROM d)::text, 4, '0') END;
      WHEN 'q' THEN out := out || ((extract(month FROM d)::integer - 1) / 3 + 1)::text;
      WHEN 'w' THEN
        IF k = 1 THEN
          out := out || (extract(dow FROM d)::integer + 1)::text;
        ELSE
          jan1 := make_date(extract(year FROM d)::integer, 1, 1);
          out := out || ((extract(doy FROM d)::integer - 1 + extract(dow FROM jan1)::integer) / 7 + 1)::text;
        END IF;
      WHEN 'h' THEN
        hh := h;
        IF twelve THEN hh := CASE WHEN h % 12 = 0 THEN 12 ELSE h % 12 END; END IF;
        out := out || CASE WHEN k >= 2 THEN lpad(hh::text, 2, '0') ELSE hh::text END;
      WHEN 'n' THEN out := out || CASE WHEN k >= 2 THEN lpad((secs / 60 % 60)::text, 2, '0') ELSE (secs / 60 % 60)::text END;
      WHEN 's' THEN out := out || CASE WHEN k >= 2 THEN lpad((secs % 60)::text, 2, '0') ELSE (secs % 60)::text END;
      WHEN 'a' THEN out := out || CASE WHEN uppers[t] THEN '' ELSE '' END
                              || CASE WHEN h < 12 THEN CASE WHEN uppers[t] THEN 'AM' ELSE 'am' END
                                      ELSE CASE WHEN uppers[t] THEN 'PM' ELSE 'pm' END END;
      WHEN 'p' THEN out := out || CASE WHEN h < 12 THEN CASE WHEN uppers[t] THEN 'A' ELSE 'a' END
                                      ELSE CASE WHEN uppers[t] THEN 'P' ELSE 'p' END END;
      ELSE NULL;
    END CASE;
  END LOOP;
  RETURN out;
END $$;

-- Whether a pattern formats numbers: a 0 or # place outside quotes, or a named number format.
CREATE OR REPLACE FUNCTION calv_is_number_pattern(pattern text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE quoted boolean := false; i integer := 1; c text;
BEGIN
  IF lower(btrim(pattern)) IN ('general number', 'fixed', 'standard', 'percent') THEN RETURN true; END IF;
  WHILE i <= length(pattern) LOOP
    c := substr(pattern, i, 1);
    IF c = '"' THEN quoted := NOT quoted;
    ELSIF c = '\' THEN i := i + 1;
    ELSIF NOT quoted AND c IN ('0', '#') THEN RETURN true;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN false;
END $$;

-- A number pattern taken apart once: one row per section (positive; negative; zero) holding
-- {written, prefix, suffix, int_zeros, dec_zeros, dec_places, grouping, percent, seen, to_char
-- form}; NULL for the general form. Called with a constant pattern it is worked out when the
-- statement is planned, so a list formatting thousands of rows does not parse it on each.
CREATE OR REPLACE FUNCTION calv_number_pattern(pattern text) RETURNS text[]
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  p text := pattern;
  secs text[] := '{}';
  cur text := '';
  quoted boolean := false;
  i integer; c text; sec text; lit text; close integer;
  prefix text; suffix text; int_zeros integer; dec_zeros integer; dec_places integer;
  seen boolean; after_point boolean; grouping boolean; percent boolean;
  out text[] := '{}';
BEGIN
  IF pattern = '' OR lower(btrim(pattern)) = 'general number' THEN RETURN NULL; END IF;
  CASE lower(btrim(pattern))
    WHEN 'fixed' THEN p := '0.00';
    WHEN 'standard' THEN p := '#,##0.00';
    WHEN 'percent' THEN p := '0.00%';
    ELSE NULL;
  END CASE;
  i := 1;
  WHILE i <= length(p) LOOP
    c := substr(p, i, 1);
    IF c = '"' THEN quoted := NOT quoted; END IF;
    IF c = '\' AND i < length(p) THEN
      cur := cur || c || substr(p, i + 1, 1);
      i := i + 2;
      CONTINUE;
    END IF;
    IF c = ';' AND NOT quoted THEN secs := secs || cur; cur := '';
    ELSE cur := cur || c;
    END IF;
    i := i + 1;
  END LOOP;
  secs := secs || cur;
  FOREACH sec IN ARRAY secs LOOP
    prefix := ''; suffix := ''; int_zeros := 0; dec_zeros := 0; dec_places := 0;
    seen := false; after_point := false; grouping := false; percent := false;
    i := 1;
    WHILE i <= length(sec) LOOP
      c := substr(sec, i, 1);
      lit := NULL;
      IF c = '"' THEN
        close := strpos(substr(sec, i + 1), '"');
        IF close = 0 THEN close := length(sec) - i + 1; END IF;
        lit := substr(sec, i + 1, close - 1);
        i := i + close;
      ELSIF c = '\' THEN
        lit := substr(sec, i + 1, 1);
        i := i + 1;
      ELSIF c IN ('0', '#') THEN
        seen := true;
        IF after_point THEN
          dec_places := dec_places + 1;
          IF c = '0' THEN dec_zeros := dec_places; END IF;
        ELSIF c = '0' THEN
          int_zeros := int_zeros + 1;
        END IF;
      ELSIF c = '.' AND NOT after_point THEN
        after_point := true; seen := true;
      ELSIF c = ',' AND seen AND NOT after_point THEN
        grouping := true;
      ELSE
        IF c = '%' THEN percent := true; END IF;
        lit := c;
      END IF;
      IF lit IS NOT NULL THEN
        IF seen THEN suffix := suffix || lit; ELSE prefix := prefix || lit; END IF;
      END IF;
      i := i + 1;
    END LOOP;
    out := out || ARRAY[ARRAY[
      CASE WHEN sec <> '' THEN 't' ELSE '' END, prefix, suffix, int_zeros::text, dec_zeros::text,
      dec_places::text, CASE WHEN grouping THEN 't' ELSE '' END, CASE WHEN percent THEN 't' ELSE '' END,
      CASE WHEN seen THEN 't' ELSE '' END,
      'FM999999999999999990' || CASE WHEN dec_places > 0 THEN '.' || repeat('0', dec_places) ELSE '' END]];
  END LOOP;
  RETURN out;
END $$;

-- A number shown by a pattern calv_number_pattern took apart: Italian separators in the result.
CREATE OR REPLACE FUNCTION calv_format_parsed(v double precision, secs text[]) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  n integer := coalesce(array_length(secs, 1), 0);
  s integer := 1; x numeric; digits text; whole text; frac text := ''; dot integer; g integer;
  dec_zeros integer; int_zeros integer; r text;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF secs IS NULL THEN RETURN cstr(v); END IF;
  IF v = 0 AND n >= 3 AND secs[3][1] = 't' THEN s := 3;
  ELSIF v < 0 AND n >= 2 AND secs[2][1] = 't' THEN s := 2;
  END IF;
  IF secs[s][9] = '' THEN
    r := secs[s][2] || secs[s][3];
  ELSE
    x := calv_round(((CASE WHEN s = 3 THEN 0 ELSE abs(v) END) * CASE WHEN secs[s][8] = 't' THEN 100 ELSE 1 END)
                    ::text::numeric, secs[s][6]::integer);
    digits := to_char(x, secs[s][10]);
    whole := digits;
    dot := strpos(digits, '.');
    IF dot > 0 THEN
      dec_zeros := secs[s][5]::integer;
      whole := substr(digits, 1, dot - 1);
      frac := substr(digits, dot + 1);
      WHILE length(frac) > dec_zeros AND right(frac, 1) = '0' LOOP frac := left(frac, -1); END LOOP;
    END IF;
    int_zeros := secs[s][4]::integer;
    IF whole = '0' AND int_zeros = 0 THEN whole := ''; END IF;
    whole := lpad(whole, greatest(length(whole), int_zeros), '0');
    IF secs[s][7] = 't' THEN
      g := length(whole) - 3;
      WHILE g > 0 LOOP
        whole := left(whole, g) || '.' || substr(whole, g + 1);
        g := g - 3;
      END LOOP;
    END IF;
    r := secs[s][2] || whole || CASE WHEN frac <> '' THEN ',' || frac ELSE '' END || secs[s][3];
  END IF;
  -- A negative value shown with the positive section keeps its sign, unless it rounds to 0.
  IF s = 1 AND v < 0 AND r ~ '[1-9]' THEN RETURN '-' || r; END IF;
  RETURN r;
END $$;

CREATE OR REPLACE FUNCTION calv_format_number(v double precision, pattern text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT calv_format_parsed(v, calv_number_pattern(pattern)) $$;

CREATE OR REPLACE FUNCTION calv_format(v double precision, pattern text DEFAULT '') RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN v IS NULL THEN NULL
              WHEN coalesce(pattern, '') = '' THEN cstr(v)
              WHEN calv_is_number_pattern(pattern) THEN calv_format_number(v, pattern)
              ELSE calv_format_moment(calv_ts(v), pattern) END
$$;
CREATE OR REPLACE FUNCTION calv_format(v timestamp, pattern text DEFAULT '') RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN v IS NULL THEN NULL
              WHEN coalesce(pattern, '') = '' OR calv_is_number_pattern(pattern) THEN cstr(v)
              ELSE calv_format_moment(v, pattern) END
$$;
CREATE OR REPLACE FUNCTION calv_format(v date, pattern text DEFAULT '') RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT calv_format(v::timestamp, pattern) $$;
CREATE OR REPLACE FUNCTION calv_format(v time, pattern text DEFAULT '') RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN v IS NULL THEN NULL
              WHEN coalesce(pattern, '') = '' OR calv_is_number_pattern(pattern) THEN cstr(v)
              ELSE calv_format_moment(calv_ts(v), pattern) END
$$;
-- A text is formatted as the number or the date it holds, and shown unchanged when it holds
-- neither.
CREATE OR REPLACE FUNCTION calv_format(v text, pattern text DEFAULT '') RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE r record; num double precision;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF coalesce(pattern, '') = '' THEN RETURN v; END IF;
  IF calv_is_number_pattern(pattern) THEN
    BEGIN
      num := calv_number(v);
    EXCEPTION WHEN OTHERS THEN
      RETURN v;
    END;
    RETURN calv_format_number(num, pattern);
  END IF;
  r := calv_moment(v);
  IF r.at IS NULL THEN RETURN v; END IF;
  RETURN calv_format_moment(r.at, pattern);
END $$;
