-- PostgreSQL: the prefix is a schema. The functions and the ALL_TAB_COLUMNS view are made once
-- per database by postgresql_functions.sql.
CREATE SCHEMA @SCHEMA@;
