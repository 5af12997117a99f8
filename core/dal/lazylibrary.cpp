#include "lazylibrary.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include "dberror.h"

namespace DAL {

void *lazySymbol(const char *file, const char *name) {
  // Loaded once for good: a library already loaded is only counted again.
  void *library = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
  if (!library)
    throw DbError(SQLITE_CANTOPEN, QStringLiteral("Libreria %1 non disponibile: %2")
                                       .arg(QString::fromLatin1(file), QString::fromLocal8Bit(dlerror())));
  void *symbol = dlsym(library, name);
  if (!symbol)
    throw DbError(SQLITE_CANTOPEN, QStringLiteral("Nella libreria %1 manca la funzione %2")
                                       .arg(QString::fromLatin1(file), QString::fromLatin1(name)));
  return symbol;
}

}  // namespace DAL
