// The PostgreSQL client library, loaded on its first call. Only offices on a server use it, and
// linked at start it (with the TLS, Kerberos and LDAP libraries it pulls in) doubled the dynamic
// loader's work before the login window. Every libpq function the program calls has its entry
// here; one left out fails the link ("undefined reference to PQ…"): add it with the declaration
// of libpq-fe.h.
#include <libpq-fe.h>

#include "lazylibrary.h"

// Each entry below passes CALVASTO_LIBPQ as the library file to lazySymbol, so that one name
// decides which file every function here is loaded from. The arguments list must repeat the
// parameter names in the same order, because it is pasted straight after the resolved pointer as
// the forwarding call.
#define CALVASTO_PQ(result, name, parameters, arguments) \
  CALVASTO_LAZY(CALVASTO_LIBPQ, result, name, parameters, arguments)

extern "C" {

// These definitions have C linkage, so they stand in for the declarations in libpq-fe.h, and the
// include above must come first for decltype(&name) to work. A parameter list that differs from
// the header's does not compile, because two C-linkage functions cannot share a name. On the first
// call of each function, its own function-local static runs lazySymbol, which opens the library
// (only counting it again if it is already loaded) and looks the name up. Later calls jump
// straight to that address. If lazySymbol throws DbError, the static is left uninitialised, so the
// next call of that function tries the lookup again.
CALVASTO_PQ(PGconn *, PQconnectdb, (const char *conninfo), (conninfo))
CALVASTO_PQ(PGconn *, PQconnectdbParams,
            (const char *const *keywords, const char *const *values, int expand_dbname),
            (keywords, values, expand_dbname))
CALVASTO_PQ(PGPing, PQpingParams, (const char *const *keywords, const char *const *values, int expand_dbname),
            (keywords, values, expand_dbname))
CALVASTO_PQ(PQconninfoOption *, PQconninfoParse, (const char *conninfo, char **errmsg), (conninfo, errmsg))
CALVASTO_PQ(void, PQconninfoFree, (PQconninfoOption * connOptions), (connOptions))
CALVASTO_PQ(void, PQfinish, (PGconn * conn), (conn))
CALVASTO_PQ(void, PQreset, (PGconn * conn), (conn))
CALVASTO_PQ(char *, PQdb, (const PGconn *conn), (conn))
CALVASTO_PQ(ConnStatusType, PQstatus, (const PGconn *conn), (conn))
CALVASTO_PQ(int, PQbackendPID, (const PGconn *conn), (conn))
CALVASTO_PQ(int, PQsocket, (const PGconn *conn), (conn))
CALVASTO_PQ(PGTransactionStatusType, PQtransactionStatus, (const PGconn *conn), (conn))
CALVASTO_PQ(char *, PQerrorMessage, (const PGconn *conn), (conn))
CALVASTO_PQ(PQnoticeProcessor, PQsetNoticeProcessor, (PGconn * conn, PQnoticeProcessor proc, void *arg),
            (conn, proc, arg))

CALVASTO_PQ(PGresult *, PQexec, (PGconn * conn, const char *query), (conn, query))
CALVASTO_PQ(PGresult *, PQexecParams,
            (PGconn * conn, const char *command, int nParams, const Oid *paramTypes,
             const char *const *paramValues, const int *paramLengths, const int *paramFormats,
             int resultFormat),
            (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
CALVASTO_PQ(PGresult *, PQprepare,
            (PGconn * conn, const char *stmtName, const char *query, int nParams, const Oid *paramTypes),
            (conn, stmtName, query, nParams, paramTypes))
CALVASTO_PQ(PGresult *, PQexecPrepared,
            (PGconn * conn, const char *stmtName, int nParams, const char *const *paramValues,
             const int *paramLengths, const int *paramFormats, int resultFormat),
            (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
CALVASTO_PQ(int, PQsendQuery, (PGconn * conn, const char *query), (conn, query))
CALVASTO_PQ(int, PQsendQueryParams,
            (PGconn * conn, const char *command, int nParams, const Oid *paramTypes,
             const char *const *paramValues, const int *paramLengths, const int *paramFormats,
             int resultFormat),
            (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
CALVASTO_PQ(int, PQsetSingleRowMode, (PGconn * conn), (conn))
CALVASTO_PQ(int, PQsendQueryPrepared,
            (PGconn * conn, const char *stmtName, int nParams, const char *const *paramValues,
             const int *paramLengths, const int *paramFormats, int resultFormat),
            (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
CALVASTO_PQ(int, PQenterPipelineMode, (PGconn * conn), (conn))
CALVASTO_PQ(int, PQexitPipelineMode, (PGconn * conn), (conn))
CALVASTO_PQ(int, PQpipelineSync, (PGconn * conn), (conn))
CALVASTO_PQ(PGpipelineStatus, PQpipelineStatus, (const PGconn *conn), (conn))
CALVASTO_PQ(PGresult *, PQgetResult, (PGconn * conn), (conn))
CALVASTO_PQ(int, PQconsumeInput, (PGconn * conn), (conn))
CALVASTO_PQ(PGnotify *, PQnotifies, (PGconn * conn), (conn))
CALVASTO_PQ(int, PQputCopyData, (PGconn * conn, const char *buffer, int nbytes), (conn, buffer, nbytes))
CALVASTO_PQ(int, PQputCopyEnd, (PGconn * conn, const char *errormsg), (conn, errormsg))

CALVASTO_PQ(ExecStatusType, PQresultStatus, (const PGresult *res), (res))
CALVASTO_PQ(char *, PQresultErrorMessage, (const PGresult *res), (res))
CALVASTO_PQ(char *, PQresultErrorField, (const PGresult *res, int fieldcode), (res, fieldcode))
CALVASTO_PQ(char *, PQcmdStatus, (PGresult * res), (res))
CALVASTO_PQ(char *, PQcmdTuples, (PGresult * res), (res))
CALVASTO_PQ(int, PQntuples, (const PGresult *res), (res))
CALVASTO_PQ(int, PQnfields, (const PGresult *res), (res))
CALVASTO_PQ(char *, PQfname, (const PGresult *res, int field_num), (res, field_num))
CALVASTO_PQ(Oid, PQftable, (const PGresult *res, int field_num), (res, field_num))
CALVASTO_PQ(int, PQftablecol, (const PGresult *res, int field_num), (res, field_num))
CALVASTO_PQ(Oid, PQftype, (const PGresult *res, int field_num), (res, field_num))
CALVASTO_PQ(char *, PQgetvalue, (const PGresult *res, int tup_num, int field_num), (res, tup_num, field_num))
CALVASTO_PQ(int, PQgetlength, (const PGresult *res, int tup_num, int field_num), (res, tup_num, field_num))
CALVASTO_PQ(int, PQgetisnull, (const PGresult *res, int tup_num, int field_num), (res, tup_num, field_num))
CALVASTO_PQ(void, PQclear, (PGresult * res), (res))

CALVASTO_PQ(unsigned char *, PQunescapeBytea, (const unsigned char *strtext, size_t *retbuflen),
            (strtext, retbuflen))
CALVASTO_PQ(void, PQfreemem, (void *ptr), (ptr))

}  // extern "C"
