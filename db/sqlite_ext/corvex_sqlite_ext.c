/* SQLite loadable extension: the functions of the library database's SQL dialect.
 *   RAWTOHEX(x)       the octets of a blob or text as upper-case hexadecimal digits
 *   HEXTORAW(t)       pairs of hexadecimal digits to a text holding those octets
 *   TO_DATE(t, fmt)   a date in the layout fmt (yyyy, mm, dd, hh24, mi, ss) as ISO text
 *                     "YYYY-MM-DD HH:MM:SS", comparable with the stored dates
 *   CHR(n)            a text of the one octet n (0-255)
 * Loading it also makes LIKE case-sensitive on the connection, and attaches the databases that
 * the setting file "<main database file>.attach" lists, one "NAME path" a line (NAME letters,
 * digits and "_"), so that every connection sees further table sets under their prefixes. */
#include <sqlite3ext.h>
#include <stdio.h>
#include <string.h>

SQLITE_EXTENSION_INIT1

static void rawtohex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  static const char digits[] = "0123456789ABCDEF";
  const unsigned char* in;
  char* out;
  int n, i;
  (void)argc;
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  in = (const unsigned char*)sqlite3_value_blob(argv[0]);
  n = sqlite3_value_bytes(argv[0]);
  out = sqlite3_malloc64((sqlite3_uint64)n * 2 + 1);
  if (!out) { sqlite3_result_error_nomem(ctx); return; }
  for (i = 0; i < n; ++i) {
    out[2 * i] = digits[in[i] >> 4];
    out[2 * i + 1] = digits[in[i] & 15];
  }
  sqlite3_result_text(ctx, out, n * 2, sqlite3_free);
}

static int hexval(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

static void hextoraw(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const unsigned char* in;
  char* out;
  int n, i;
  (void)argc;
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  in = sqlite3_value_text(argv[0]);
  n = sqlite3_value_bytes(argv[0]);
  if (n % 2) { sqlite3_result_error(ctx, "HEXTORAW: odd number of hexadecimal digits", -1); return; }
  out = sqlite3_malloc64((sqlite3_uint64)n / 2 + 1);
  if (!out) { sqlite3_result_error_nomem(ctx); return; }
  for (i = 0; i < n / 2; ++i) {
    int hi = hexval(in[2 * i]), lo = hexval(in[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      sqlite3_free(out);
      sqlite3_result_error(ctx, "HEXTORAW: invalid hexadecimal digit", -1);
      return;
    }
    out[i] = (char)(hi * 16 + lo);
  }
  sqlite3_result_text(ctx, out, n / 2, sqlite3_free);
}

/* Reads up to width digits at *p into *value; returns 0 when there is none. */
static int readNumber(const unsigned char** p, int width, int* value) {
  int count = 0;
  *value = 0;
  while (count < width && **p >= '0' && **p <= '9') {
    *value = *value * 10 + (**p - '0');
    ++*p;
    ++count;
  }
  return count > 0;
}

static int startsWithNoCase(const char* text, const char* word) {
  return sqlite3_strnicmp(text, word, (int)strlen(word)) == 0;
}

static void todate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const unsigned char* text;
  const char* fmt;
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  char out[80]; /* room for any six int values */
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  text = sqlite3_value_text(argv[0]);
  fmt = argc > 1 ? (const char*)sqlite3_value_text(argv[1]) : "yyyy-mm-dd";
  if (!fmt) fmt = "yyyy-mm-dd";
  while (*fmt) {
    int ok = 1;
    if (startsWithNoCase(fmt, "yyyy")) { ok = readNumber(&text, 4, &year); fmt += 4; }
    else if (startsWithNoCase(fmt, "hh24")) { ok = readNumber(&text, 2, &hour); fmt += 4; }
    else if (startsWithNoCase(fmt, "mm")) { ok = readNumber(&text, 2, &month); fmt += 2; }
    else if (startsWithNoCase(fmt, "dd")) { ok = readNumber(&text, 2, &day); fmt += 2; }
    else if (startsWithNoCase(fmt, "mi")) { ok = readNumber(&text, 2, &minute); fmt += 2; }
    else if (startsWithNoCase(fmt, "ss")) { ok = readNumber(&text, 2, &second); fmt += 2; }
    else {
      /* A separator of the layout matches any one non-digit of the text. */
      if (*text && !(*text >= '0' && *text <= '9')) ++text;
      ++fmt;
    }
    if (!ok) { sqlite3_result_error(ctx, "TO_DATE: text does not match the layout", -1); return; }
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    sqlite3_result_error(ctx, "TO_DATE: invalid date", -1);
    return;
  }
  snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  sqlite3_result_text(ctx, out, -1, SQLITE_TRANSIENT);
}

static void chr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  sqlite3_int64 n;
  char c;
  (void)argc;
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  n = sqlite3_value_int64(argv[0]);
  if (n < 0 || n > 255) { sqlite3_result_error(ctx, "CHR: value outside 0 to 255", -1); return; }
  c = (char)n;
  sqlite3_result_text(ctx, &c, 1, SQLITE_TRANSIENT);
}

static int isName(const char* name) {
  const char* c;
  if (!*name) return 0;
  for (c = name; *c; ++c)
    if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_')) return 0;
  return 1;
}

/* Attaches the databases of the setting file; a line that is no "NAME path" is passed over. */
static int attachListed(sqlite3* db) {
  const char* main = sqlite3_db_filename(db, "main");
  char settings[4096], line[4096], sql[128];
  FILE* file;
  int rc = SQLITE_OK;
  if (!main || !*main || strlen(main) + 8 > sizeof settings) return SQLITE_OK;
  snprintf(settings, sizeof settings, "%s.attach", main);
  file = fopen(settings, "r");
  if (!file) return SQLITE_OK;
  while (rc == SQLITE_OK && fgets(line, sizeof line, file)) {
    char* blank = strchr(line, ' ');
    char* end = line + strlen(line);
    sqlite3_stmt* statement = 0;
    while (end > line && (end[-1] == '\n' || end[-1] == '\r')) *--end = 0;
    if (!blank) continue;
    *blank = 0;
    if (!isName(line) || strlen(line) > 64 || !blank[1]) continue;
    snprintf(sql, sizeof sql, "ATTACH DATABASE ?1 AS %.64s", line);
    rc = sqlite3_prepare_v2(db, sql, -1, &statement, 0);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(statement, 1, blank + 1, -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_finalize(statement);
  }
  fclose(file);
  return rc;
}

#ifdef _WIN32
__declspec(dllexport)
#endif
int sqlite3_extension_init(sqlite3* db, char** errorMessage, const sqlite3_api_routines* api) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  int rc;
  SQLITE_EXTENSION_INIT2(api);
  (void)errorMessage;
  rc = sqlite3_create_function(db, "RAWTOHEX", 1, flags, 0, rawtohex, 0, 0);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "HEXTORAW", 1, flags, 0, hextoraw, 0, 0);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "TO_DATE", 1, flags, 0, todate, 0, 0);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "TO_DATE", 2, flags, 0, todate, 0, 0);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "CHR", 1, flags, 0, chr, 0, 0);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", 0, 0, 0);
  if (rc == SQLITE_OK) rc = attachListed(db);
  return rc;
}
