-- The collation and the column domains every office table on a server is made of. Each is made
-- only when missing: the functions file made with the office may have made them already.

-- Text compares and sorts without regard to letter case and accents, as in the office file.
CREATE COLLATION IF NOT EXISTS calv_ci (provider = icu, locale = 'it-u-ks-level1', deterministic = false);

DO $$
BEGIN
  IF to_regtype('calv_memo') IS NULL THEN
    CREATE DOMAIN calv_memo AS text COLLATE calv_ci;
  END IF;
  -- Yes/no, stored -1 or 0: each table's trigger turns any other non-zero into -1.
  IF to_regtype('calv_yesno') IS NULL THEN
    CREATE DOMAIN calv_yesno AS smallint;
  END IF;
END $$;
