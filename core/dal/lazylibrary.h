#pragma once

// A shared library loaded on the first call of one of its functions instead of at start: the
// program defines the functions it calls (CALVASTO_LAZY, with the library header's
// declaration), each resolved once from that library itself, never from the process, which
// would find the definition again. A function left out fails the link, not the run.
//
//   CALVASTO_LAZY("libpq.so.5", int, PQntuples, (const PGresult *res), (res))

namespace DAL {

// The address of `name` in the library `file`, loading it on the first call; a DbError when
// either is missing.
void *lazySymbol(const char *file, const char *name);

}  // namespace DAL

#define CALVASTO_LAZY(file, result, name, parameters, arguments)                              \
  result name parameters {                                                                   \
    static const auto real = reinterpret_cast<decltype(&name)>(::DAL::lazySymbol(file, #name)); \
    return real arguments;                                                                   \
  }
