// libsodium is needed only when a password is checked or set, never before the login window
// shows: it is loaded on its first call. Every function the program calls has its entry here.
#include <sodium.h>

#include "lazylibrary.h"

extern "C" {

CALVASTO_LAZY(CALVASTO_LIBSODIUM, int, sodium_init, (void), ())
CALVASTO_LAZY(CALVASTO_LIBSODIUM, int, crypto_pwhash_str,
              (char out[crypto_pwhash_STRBYTES], const char *const passwd, unsigned long long passwdlen,
               unsigned long long opslimit, size_t memlimit),
              (out, passwd, passwdlen, opslimit, memlimit))
CALVASTO_LAZY(CALVASTO_LIBSODIUM, int, crypto_pwhash_str_verify,
              (const char *str, const char *const passwd, unsigned long long passwdlen), (str, passwd, passwdlen))

}  // extern "C"
