-- Changes the desks are told of. The alert checks of every desk look for rows flagged for their
-- operator every few seconds; instead of asking the server each time, a desk listens on a channel
-- named after each table it reads and asks again only when a statement has written that table.
-- A statement announces once, whatever the rows it wrote, and the server sends equal
-- announcements of one transaction once, at its commit. Run after the tables exist; every
-- statement may run again on a database that already holds them.

CREATE OR REPLACE FUNCTION calv_announce() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify(TG_TABLE_NAME, '');
  RETURN NULL;
END $$;

-- Deletions are left out: a row going away never makes an alert appear.
CREATE OR REPLACE TRIGGER calv_announce AFTER INSERT OR UPDATE ON activity
  FOR EACH STATEMENT EXECUTE FUNCTION calv_announce();
CREATE OR REPLACE TRIGGER calv_announce AFTER INSERT OR UPDATE ON news_employee_rt
  FOR EACH STATEMENT EXECUTE FUNCTION calv_announce();
-- The message alert joins the message itself: a flag whose message arrives later counts then.
CREATE OR REPLACE TRIGGER calv_announce AFTER INSERT OR UPDATE ON news
  FOR EACH STATEMENT EXECUTE FUNCTION calv_announce();
