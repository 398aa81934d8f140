-- File rows are no longer counted into MediaTotals by a trigger on each
-- insert: any trigger on the insert makes SQLite keep a statement journal
-- for every row, which cost a fast scan a third of its time. The catalogue's
-- own writer of file rows adds their totals in the same transaction
-- instead; deletes and changes of rows are still counted by their triggers,
-- and 'db check' compares the totals with a recount whoever wrote the rows.

DROP TRIGGER IF EXISTS Files_Totals_Insert
;;
