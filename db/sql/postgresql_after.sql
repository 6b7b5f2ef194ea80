-- The read-only sign-on reads every table of the schema.
GRANT USAGE ON SCHEMA @SCHEMA@ TO @READER@;
GRANT SELECT ON ALL TABLES IN SCHEMA @SCHEMA@ TO @READER@;
