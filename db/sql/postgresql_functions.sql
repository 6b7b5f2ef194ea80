-- Functions of the library database's SQL dialect and its data dictionary view, made once per
-- database in the public schema. TO_DATE, CHR (byte semantics in a SQL_ASCII database) and
-- case-sensitive LIKE are PostgreSQL's own.
CREATE OR REPLACE FUNCTION public.RAWTOHEX(bytea) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT upper(encode($1, 'hex')) $$;
CREATE OR REPLACE FUNCTION public.RAWTOHEX(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT upper(encode(textsend($1), 'hex')) $$;
CREATE OR REPLACE FUNCTION public.HEXTORAW(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT convert_from(decode($1, 'hex'), 'SQL_ASCII') $$;
CREATE OR REPLACE VIEW public.ALL_TAB_COLUMNS AS SELECT upper(table_schema::text) AS OWNER, upper(table_name::text) AS TABLE_NAME, upper(column_name::text) AS COLUMN_NAME, upper(data_type::text) AS DATA_TYPE, NULL::text AS DATA_TYPE_MOD, NULL::text AS DATA_TYPE_OWNER, character_maximum_length AS DATA_LENGTH, numeric_precision AS DATA_PRECISION, numeric_scale AS DATA_SCALE FROM information_schema.columns WHERE table_schema NOT IN ('pg_catalog', 'information_schema');
GRANT SELECT ON public.ALL_TAB_COLUMNS TO PUBLIC;
