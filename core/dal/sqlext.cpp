// The loadable extension for the standard SQLite tools: with it the sqlite3 shell can check and
// read an office's file (".load libcalvasto_sqlext"), whose text columns declare our collation.
// It registers what every program connection gets, through the same function; the triggers that
// keep stored values in their storage forms stay with the program.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "dialect.h"

// The name the engine derives from the file name libcalvasto_sqlext.so.
extern "C" __attribute__((visibility("default"))) int sqlite3_calvastosqlext_init(
    sqlite3 *db, char **errorMessage, const sqlite3_api_routines *api) {
  SQLITE_EXTENSION_INIT2(api);
  if (DAL::registerJetFunctions(db)) return SQLITE_OK;
  if (errorMessage)
    *errorMessage = sqlite3_mprintf("calvasto: registrazione delle funzioni SQL non riuscita");
  return SQLITE_ERROR;
}
